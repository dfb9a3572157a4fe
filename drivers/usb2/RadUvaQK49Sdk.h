#pragma once
// The QK49 plain USB2 CMOS camera: 248 x 248, one 16-bit control word for gain and exposure.
#include "drivers/usb2/Usb2SchemeModel.h"

class CRadUvaQK49Sdk : public CUsb2SchemeModel {
public:
    CRadUvaQK49Sdk();
};
