#pragma once
// The HN78 plain USB2 CMOS camera: 1280 x 1024, sensor registers 8-bit with
// 16-bit values, start-up programme A.
#include "drivers/usb2/Usb2Cmos8Model.h"

class CRadUvaHN78Sdk : public CUsb2Cmos8Model {
public:
    CRadUvaHN78Sdk();
};
