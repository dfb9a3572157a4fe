/*
 * Programs start, size and skip registers for an accepted window and records the resulting line
 * and frame lengths with the ROI.
 */
#include "drivers/j5/sensors/Mt9Window.h"
#include "drivers/j5/sensors/SensorMT9P001.h"

namespace {

constexpr int32_t kMT9P001RegionLineMargin[3] = {956, 1555, 2888};
// Clears bits 0 to 2 and 4 to 5 to make room for kSkipBits and keeps the rest: 0x0033 becomes
// 0x0011 in mode 1.
constexpr uint32_t kSkipKeep = 0xFFC8;
constexpr uint32_t kSkipBits[3] = {0, 0x11, 0x33};
// Entries must stay powers of two, since SizeRegister uses step - 1 as a bit mask.
constexpr int32_t kSpan[3] = {1, 2, 4};

// The row or column size register: the span aligned down to the mode's step, plus 1.
uint32_t SizeRegister(int32_t value, int32_t mode)
{
    const int32_t step = kSpan[mode];
    return uint32_t(((value + step - 1) & ~(step - 1)) + 1);
}

}  // namespace

int32_t CSensorMT9P001::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // Has to come first, because mode indexes tables of three entries below.
    if (!Mt9WindowAccepted(*this, MT9FAMILY::J, x, width, y, height, mode))
        return 0;
    const MT9SIZE out = Mt9OutputSize(MT9FAMILY::J, width, height, mode);
    int32_t rowSkip = 0;
    int32_t columnSkip = 0;
    // Read before the writes below, so that the bits outside the skip fields can be put back.
    ReadSensorRegister(0x22, &rowSkip);
    ReadSensorRegister(0x23, &columnSkip);
    WriteSensorRegister(0x01, uint32_t(y + 52));
    WriteSensorRegister(0x02, uint32_t(x + 16));
    WriteSensorRegister(0x03, SizeRegister(height, mode));
    WriteSensorRegister(0x04, SizeRegister(width, mode));
    WriteSensorRegister(0x05, 0);
    WriteSensorRegister(0x06, 25);
    WriteSensorRegister(0x22, (uint32_t(rowSkip) & kSkipKeep) | kSkipBits[mode]);
    WriteSensorRegister(0x23, (uint32_t(columnSkip) & kSkipKeep) | kSkipBits[mode]);
    // In mode 0 an output 2592 wide gives 2592 + 956 = 3548.
    m_Geometry.m_LineLength = out.Width + kMT9P001RegionLineMargin[mode];
    m_Geometry.m_FrameLength = y + out.Height + 25;
    StoreRoi(x, out.Width, y, out.Height, mode);
    return 1;
}
