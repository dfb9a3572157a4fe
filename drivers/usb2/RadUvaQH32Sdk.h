#pragma once
// The QH32 plain USB2 CMOS camera: 2592 x 1944, sensor registers 8-bit with
// 16-bit values, start-up programme D.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaQH32Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaQH32Sdk();
};
