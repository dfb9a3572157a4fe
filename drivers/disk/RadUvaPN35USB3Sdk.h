#pragma once
// The PN35 disk-interface camera (kind 43, KAI CCD, 1024 x 1024): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaPN35USB3Sdk : public TKaiCamera<CRadUvaUSB3Lib> {
public:
    CRadUvaPN35USB3Sdk();
};
