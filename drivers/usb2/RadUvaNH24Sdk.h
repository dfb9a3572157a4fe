#pragma once
// The NH24 plain USB2 CCD camera: 1360 x 1024, gain and exposure in sensor registers 2 and 1.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaNH24Sdk : public CUsb2CcdModel {
public:
    CRadUvaNH24Sdk();
};
