#pragma once
// The HN79 disk-interface camera (kind 42, CCD, 2456 x 2058): the CCD group
// with its row.
#include "drivers/disk/RadUvaUSB3CCDLib.h"

class CRadUvaHN79USB3Sdk : public CRadUvaUSB3CCDLib {
public:
    CRadUvaHN79USB3Sdk();
};
