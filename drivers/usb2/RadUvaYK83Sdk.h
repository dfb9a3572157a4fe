#pragma once
// The YK83 plain USB2 CCD camera: 1360 x 1024, camera registers checked against its table.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaYK83Sdk : public CUsb2CcdModel {
public:
    CRadUvaYK83Sdk();
};
