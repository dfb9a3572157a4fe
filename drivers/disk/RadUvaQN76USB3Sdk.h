#pragma once
// The QN76 disk-interface camera (kind 38, CCD, 656 x 494): the CCD group
// with its row; the camera sends rows of 672 bytes, 656 pixels and fill,
// which the copy out drops.
#include "drivers/disk/RadUvaUSB3CCDLib.h"

class CRadUvaQN76USB3Sdk : public CRadUvaUSB3CCDLib {
public:
    CRadUvaQN76USB3Sdk();
    // Rows of 672, 336, 168 or 84 bytes (modes 0-3) times the rows, in
    // whole sectors: 332,288 for the full frame.
    uint32_t GetFrameBufferSize() override;

protected:
    // The window's rows, each from its 672-byte row, into rows of the width
    // rounded up to 4 bytes.
    void CopyOut(void* destination, const uint8_t* slot) override;
};
