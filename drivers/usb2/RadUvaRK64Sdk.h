#pragma once
// The RK64 plain USB2 CMOS camera: 3840 x 2748, window programmed inside a grouped-parameter hold, start-up MIR_Initialize, mirrors checked by read-back.
#include "drivers/usb2/Usb2Cmos16Model.h"

class CRadUvaRK64Sdk : public CUsb2Cmos16Model {
public:
    CRadUvaRK64Sdk();
};
