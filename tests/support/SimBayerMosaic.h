#pragma once
// A colour sensor's picture for a simulated USB2 camera (a frame painter of
// CSimUsb2Device). Every pixel of the sensor array has the colour of one
// fixed 2 x 2 mosaic, named like the colour phases of the USB2 frame
// conversion (0: green, red / blue, green from the array's row 0, column 0),
// at that colour's level. A frame carries the sensor window that the camera's
// registers 1 to 4 hold (row start, column start, rows - 1, columns - 1): one
// window row per raw line from line 0, each from sample firstSample of its
// line on. The mirror bits of the mirror register turn the read-out order
// round as the sensor's mirrors do (rows: the last window row comes first;
// columns: each row from its last column), so the first delivered pixel's
// colour moves with them. Sub-sampled read-out is not modelled.
//
// Levels have `bits` significant bits: an 8-bit transfer carries their upper
// 8 bits, a 16-bit one a word whose first byte holds the upper 8 bits and
// whose second byte the bits below them.
#include "tests/support/SimUsb2Device.h"

#include <cstdint>

namespace zmtest {

struct SIMBAYERMOSAIC {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    int32_t bits = 8;
    int32_t phase = 0;          // the mosaic at the array's row 0, column 0
    uint32_t lineSamples = 0;   // samples per raw line
    uint32_t firstSample = 0;   // the window's first sample in each line
    uint32_t mirrorRegister = 32;
    uint32_t rowMirrorBit = 0x8000;
    uint32_t columnMirrorBit = 0x4000;
};

// The painter of `device` (which owns it; it reads the device's sensor
// registers under the device's lock, as painters run).
CSimUsb2Device::FramePainter SimBayerMosaicPainter(const CSimUsb2Device& device, const SIMBAYERMOSAIC& mosaic);

// The level of the mosaic's colour at sensor row, column.
uint32_t SimBayerLevel(const SIMBAYERMOSAIC& mosaic, uint32_t row, uint32_t column);

}  // namespace zmtest
