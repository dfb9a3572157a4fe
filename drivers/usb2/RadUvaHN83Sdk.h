#pragma once
// The HN83 plain USB2 CCD camera: 2456 x 2058 read by two taps, 48-bit serial words.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaHN83Sdk : public CUsb2CcdModel {
public:
    CRadUvaHN83Sdk();
};
