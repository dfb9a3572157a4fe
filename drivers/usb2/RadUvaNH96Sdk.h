#pragma once
// The NH96 plain USB2 CCD camera: 1280 x 960, 48-bit serial words.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaNH96Sdk : public CUsb2CcdModel {
public:
    CRadUvaNH96Sdk();
};
