#pragma once
// The RN39 plain USB2 CCD camera: 1280 x 960, gain and exposure in sensor registers 2 and 1.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaRN39Sdk : public CUsb2CcdModel {
public:
    CRadUvaRN39Sdk();
};
