#pragma once
// The YP34 plain USB2 CMOS camera: 1600 x 1200, 8-bit registers and values behind a 3-byte capability table.
#include "drivers/usb2/Usb2SchemeModel.h"

class CRadUvaYP34Sdk : public CUsb2SchemeModel {
public:
    CRadUvaYP34Sdk();
};
