#pragma once
// The NH47 disk-interface camera (kind 48, KAI CCD, 6576 x 4384): binning,
// gain and exposure through its timing generator.
#include "drivers/disk/KaiCamera.h"
#include "drivers/disk/RadUvaUSB3KodakLib.h"

class CRadUvaNH47USB3Sdk : public TKaiCamera<CRadUvaUSB3KodakLib> {
public:
    CRadUvaNH47USB3Sdk();
};
