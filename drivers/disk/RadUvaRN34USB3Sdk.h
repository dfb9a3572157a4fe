#pragma once
// The RN34 disk-interface camera (kind 46, KAI CCD, 3296 x 2472): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaRN34USB3Sdk : public TKaiCamera<CRadUvaUSB3Lib> {
public:
    CRadUvaRN34USB3Sdk();
};
