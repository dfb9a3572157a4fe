#pragma once
// The RH67 disk-interface camera (kind 44, KAI CCD, 1600 x 1200): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaRH67USB3Sdk : public TKaiCamera<CRadUvaUSB3Lib> {
public:
    CRadUvaRH67USB3Sdk();
};
