#pragma once
// The RN83 plain USB2 CCD camera: 1360 x 1024.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaRN83Sdk : public CUsb2CcdModel {
public:
    CRadUvaRN83Sdk();
};
