#pragma once
// The HN28 disk-interface camera (kind 39, CCD, 1360 x 1024): the CCD group
// with its row.
#include "drivers/disk/RadUvaUSB3CCDLib.h"

class CRadUvaHN28USB3Sdk : public CRadUvaUSB3CCDLib {
public:
    CRadUvaHN28USB3Sdk();
};
