#pragma once
// The KAI-sensor camera whose frames arrive in two transfers (NH47) groups
// under this class: a transfer holds half a frame.
#include "drivers/disk/RadUvaUSB3Lib.h"

class CRadUvaUSB3KodakLib : public CRadUvaUSB3Lib {
public:
    ~CRadUvaUSB3KodakLib() override;
    // The bytes of one half-frame transfer at the current binning mode:
    // half the binned frame, rounded up to whole sectors.
    virtual uint32_t GetBinnedSize();
};
