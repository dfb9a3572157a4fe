#pragma once
// The HN36 plain USB2 CCD camera: 1280 x 960, as the RN39 without a trigger.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaHN36Sdk : public CUsb2CcdModel {
public:
    CRadUvaHN36Sdk();
};
