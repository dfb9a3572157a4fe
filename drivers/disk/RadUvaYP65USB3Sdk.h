#pragma once
// The YP65 disk-interface camera (kind 45, KAI CCD, 2336 x 1752): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaYP65USB3Sdk : public TKaiCamera<CRadUvaUSB3Lib> {
public:
    CRadUvaYP65USB3Sdk();
};
