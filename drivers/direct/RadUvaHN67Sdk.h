#pragma once
// The HN67 plain USB2 CCD camera: 1360 x 1024.
#include "drivers/direct/Usb2CcdModel.h"

class CRadUvaHN67Sdk : public CUsb2CcdModel {
public:
    CRadUvaHN67Sdk();
};
