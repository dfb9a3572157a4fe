/*
 * Moves the GLUX9701's readout window: it derives the frame period from the height, then writes
 * the row registers and the exposure in an order that depends on whether the window shrinks.
 */
#include "drivers/j5/sensors/SensorGLUX9701.h"

#include "platform/Sleep.h"

namespace {

constexpr int32_t kSmallestHeight = 8;
constexpr int32_t kFullFrameMargin = 30;
constexpr int32_t kPeriodMargin = 28;
constexpr uint32_t kRestartPauseMs = 10;

}  // namespace

// A window is refused when it starts above the array or ends below it: the
// start counted from the bottom would turn negative.
int32_t CSensorGLUX9701::SetROI(int32_t, int32_t, int32_t y, int32_t height, int32_t mode)
{
    SENSORGEOMETRY& g = m_Geometry;
    if (height < kSmallestHeight || y < 0 || !FitsArray(0, 0, y, height))
        return 0;
    g.m_FrameLength = height == g.m_MaxHeight ? height + kFullFrameMargin : height;
    m_FramePeriodValue = g.m_FrameLength + kPeriodMargin;
    const uint32_t start = uint32_t(g.m_MaxHeight - y - height);
    const uint32_t lines = uint32_t(height + 2);
    const auto writeRows = [&] {
        WriteSensorRegister(0x16, start & 0xFF);
        WriteSensorRegister(0x17, (lines & 0x1F) << 3 | ((start >> 8) & 7));
        WriteSensorRegister(0x18, (lines >> 5) & 0x3F);
    };
    // SetExposureTime already works with the new m_FramePeriodValue. The height compared here is
    // the previous window's, so StoreRoi has to stay last.
    if (height < g.m_RoiHeight) {
        SetExposureTime(g.m_ExposureTime.Value);
        writeRows();
        WriteSensorRegisterChecked(0x00, 0);
        Sleep(kRestartPauseMs);
        WriteSensorRegisterChecked(0x00, 4);
    } else {
        writeRows();
        SetExposureTime(g.m_ExposureTime.Value);
    }
    StoreRoi(0, g.m_MaxWidth, y, height, mode);
    return 1;
}
