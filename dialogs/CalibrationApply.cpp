/*
 * Copies the selected calibration's unit and decimals into a measurement style and derives its
 * lengths per pixel.
 */
#include "dialogs/CalibrationApply.h"

#include <cstdlib>

namespace {

void TakePerPixel(double length, int32_t a, int32_t b, double& perPixel)
{
    // Added in 64 bits against overflow. Reaches 30 and -30 cancel to a span of 0, which leaves
    // perPixel as it was.
    const int64_t span = std::llabs(int64_t(a) + int64_t(b));
    if (length != 0.0 && span != 0)
        perPixel = length / double(span);
}

}  // namespace

bool ApplyCalibration(CScaleChain& chain, int32_t select, CMeasureBase& style)
{
    const SCALEPARAM* scale = SelectScale(chain, select);
    if (!scale)
        return false;
    style.m_Unit = scale->Unit;
    style.m_Decimals = scale->Da;
    TakePerPixel(scale->x, scale->Size.right, scale->Size.left, style.m_XPerPixel);
    TakePerPixel(scale->y, scale->Size.bottom, scale->Size.top, style.m_YPerPixel);
    return true;
}
