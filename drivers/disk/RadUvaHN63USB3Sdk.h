#pragma once
// The HN63 disk-interface camera (kind 41, CCD, 1600 x 1200): the CCD group
// with its row.
#include "drivers/disk/RadUvaUSB3CCDLib.h"

class CRadUvaHN63USB3Sdk : public CRadUvaUSB3CCDLib {
public:
    CRadUvaHN63USB3Sdk();
};
