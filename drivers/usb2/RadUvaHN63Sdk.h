#pragma once
// The HN63 plain USB2 CCD camera: 1600 x 1200.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaHN63Sdk : public CUsb2CcdModel {
public:
    CRadUvaHN63Sdk();
};
