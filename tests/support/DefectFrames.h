#pragma once
// Frames for the tests of the defect pass: frames with a few defects as
// cameras give them, and the pass's rule applied pixel by pixel.
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"
#include "tests/support/RawImage.h"

namespace zmtest {

// A gentle slope with a little noise and a few defects: single spikes,
// pairs and short clusters (whose replacement changes what the next
// pixel's test sees), some on columns where the pass's spans of 64 columns
// meet, and on every seventh row spikes every 37 columns. 8 or 16 bits.
void MakeSparseDefects(CRawImage& image, uint32_t seed);

// The defect rule on the ROI, pixel by pixel in scan order, in place: a
// pixel at least threshold away from the mean of its four neighbours at
// distance d takes that mean. The positions replaced, in that order,
// relative to the ROI.
std::vector<POINT> ApplyDefectRule(CRawImage& image, const IMGRECT& roi, int32_t d, int64_t threshold);

bool SamePositions(const std::vector<POINT>& a, const std::vector<POINT>& b);

}  // namespace zmtest
