#pragma once
// The YK86 plain USB2 CMOS camera: 2560 x 1920, sensor registers 8-bit with
// 16-bit values, start-up programme D.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaYK86Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaYK86Sdk();
};
