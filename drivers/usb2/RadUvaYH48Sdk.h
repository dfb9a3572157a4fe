#pragma once
// The YH48 plain USB2 CMOS camera: 752 x 480, automatic exposure and gain, start-up lists by chip version from camera data.
#include "drivers/usb2/Usb2SchemeModel.h"

class CRadUvaYH48Sdk : public CUsb2SchemeModel {
public:
    CRadUvaYH48Sdk();
};
