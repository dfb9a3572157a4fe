#pragma once
// The QK54 plain USB2 CMOS camera: 1280 x 1024, sensor registers 8-bit with
// 16-bit values, start-up programme A.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaQK54Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaQK54Sdk();
};
