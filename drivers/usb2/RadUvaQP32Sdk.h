#pragma once
// The QP32 plain USB2 CMOS camera: 3488 x 2616, window programmed inside a grouped-parameter hold, start-up list E.
#include "drivers/usb2/Usb2Cmos16Model.h"

class CRadUvaQP32Sdk : public CUsb2Cmos16Model {
public:
    CRadUvaQP32Sdk();
};
