/*
 * Checks or rounds a window, turns its columns into block and offset fields and its rows into
 * register values, and writes them. The rounded window is stored before the exposure is run again.
 */
#include "drivers/j5/sensors/SensorQP29.h"

#include "drivers/j5/sensors/SensorRegionMath.h"

namespace {

struct COLUMNFIELD {
    uint32_t Block, Offset;
};

constexpr COLUMNFIELD kFullStart{0, 27};
constexpr COLUMNFIELD kFullEnd{15, 31};
constexpr int64_t kFirstBlockEnd = 20;
constexpr int64_t kBlockColumns = 32;
constexpr int64_t kOffsetBase = 27;
constexpr int64_t kRowBase = 16;

// A column on the low 8 bits of its value: its block of 32 and the offset in it.
COLUMNFIELD ColumnField(int64_t value)
{
    // Column 8 gives block 0 and offset 8 / 4 + 27 = 29; column 0 gives 27, the same as
    // kFullStart.
    const int64_t s = value & 0xFF;
    if (s <= kFirstBlockEnd)
        return {0, uint32_t(s / 4 + kOffsetBase)};
    const int64_t block = (s - kFirstBlockEnd) / kBlockColumns + 1;
    return {uint32_t(block), uint32_t(s - kBlockColumns * block - kFirstBlockEnd)};
}

}  // namespace

int32_t CSensorQP29::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // Mode 0 refuses a misaligned window. Other modes round it: x = 5 becomes 8 and width = 30
    // becomes 32.
    if (mode == 0 && (!IsMultipleOf(x, 2) || !IsMultipleOf(y, 2) || !IsMultipleOf(width, 16) || !IsMultipleOf(height, 4)))
        return 0;
    const SENSORWINDOW w = RoundedWindow(x, width, y, height, 4);
    if (!FitsArray(w))
        return 0;
    const int64_t rx = w.x;
    const int64_t rw = w.width;
    const int64_t ry = w.y;
    const int64_t rh = w.height;
    const bool fullWidth = rw == m_Geometry.m_MaxWidth;
    const COLUMNFIELD start = fullWidth ? kFullStart : ColumnField(rx);
    const COLUMNFIELD end = fullWidth ? kFullEnd : ColumnField(rx + rw);
    // With ry = 0 and rh = 200 the last row is 199 / 2 + 16 = 115.
    const int64_t lastRow = (((ry + rh) & 0xFF) - 1) / 2 + kRowBase;
    WriteSensorRegisterChecked(0x608, 0);
    WriteSensorRegisterChecked(0x609, uint32_t(((ry / 2) & 0x7F) + kRowBase));
    WriteSensorRegisterChecked(0x60A, uint32_t(lastRow >> 8) & 3);
    WriteSensorRegisterChecked(0x60B, uint32_t(lastRow) & 0xFF);
    WriteSensorRegisterChecked(0x60F, end.Block << 4 | start.Block);
    WriteSensorRegisterChecked(0x611, start.Offset);
    WriteSensorRegisterChecked(0x610, end.Offset);
    // The rounded values are kept, not those passed, and the mode already held stays.
    StoreRoi(int32_t(rx), int32_t(rw), int32_t(ry), int32_t(rh), m_Geometry.m_RoiMode);
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    return 1;
}
