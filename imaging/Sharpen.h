#pragma once
// Mode LUT_SHARPEN of ImgApplyLut: an unsharp mask. Each interior sample is
// pushed away from the average of the (2R+1) x (2R+1) box around it by
// strength/10 of the difference and clamped to the range. The border (R
// pixels on the left and top, R+1 on the right and bottom) is not written.
// The source is only read and must be a different image from the destination.
#include <cstdint>

#include "imaging/ApplyLut.h"
#include "imaging/kernels/SharpenKernels.h"

// A negative radius counts as 0. A difference outside the strength table
// (samples at or above the range) takes the table's end entry.
// byteRow is the row kernel of byte samples without a fourth byte.
void SharpenRegion(const IMGDESC& dst, const IMGDESC& src, const LUTLAYOUT& layout, int32_t radius,
                   int32_t strength, SharpenByteRowFn byteRow);
