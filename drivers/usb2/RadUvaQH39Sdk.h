#pragma once
// The QH39 plain USB2 CCD camera: 1360 x 1024, as the NH24 without a trigger.
#include "drivers/usb2/Usb2CcdModel.h"

class CRadUvaQH39Sdk : public CUsb2CcdModel {
public:
    CRadUvaQH39Sdk();
};
