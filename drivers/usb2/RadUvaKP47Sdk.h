#pragma once
// The KP47 plain USB2 CMOS camera: 1600 x 1200, sensor registers 8-bit with
// 16-bit values, start-up programme B.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaKP47Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaKP47Sdk();
};
