#pragma once
// The QH47 plain USB2 CCD camera: 2288 x 1700, exposure in eight steps.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaQH47Sdk : public CUsb2CcdModel {
public:
    CRadUvaQH47Sdk();
};
