#pragma once
// The NH82 plain USB2 CMOS camera: 2592 x 1944, a register list per readout mode from camera data.
#include "drivers/usb2/Usb2SchemeModel.h"

class CRadUvaNH82Sdk : public CUsb2SchemeModel {
public:
    CRadUvaNH82Sdk();
};
