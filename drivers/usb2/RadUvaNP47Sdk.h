#pragma once
// The NP47 plain USB2 CMOS camera: 2048 x 1536, sensor registers 8-bit with
// 16-bit values, start-up programme C.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaNP47Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaNP47Sdk();
};
