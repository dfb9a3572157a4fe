#pragma once
// The PK65 plain USB2 CMOS camera: 1600 x 1200 in YCbCr 4:2:2, paged registers.
#include "drivers/usb2/Usb2SchemeModel.h"

class CRadUvaPK65Sdk : public CUsb2SchemeModel {
public:
    CRadUvaPK65Sdk();
};
