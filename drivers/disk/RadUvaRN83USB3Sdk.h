#pragma once
// The RN83 disk-interface camera (kind 40, CCD, 1360 x 1024): the CCD group
// with its row, and the external trigger of its timing generator.
#include "drivers/disk/RadUvaUSB3CCDLib.h"

class CRadUvaRN83USB3Sdk : public CRadUvaUSB3CCDLib {
public:
    CRadUvaRN83USB3Sdk();
    // The pairs at registers 32 and 33 read, the trigger bits changed and
    // written back (register 33 twice, as the pairs overlap), under the
    // pause guard. 1, also when capture was not paused (nothing written).
    int32_t SetExtTrigger(int32_t on, int32_t) override;
};
