#pragma once
// The QH34 disk-interface camera (kind 47, KAI CCD, 4896 x 3264): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaQH34USB3Sdk : public TKaiCamera<CRadUvaUSB3Lib> {
public:
    CRadUvaQH34USB3Sdk();
};
