/*
 * Checks the window against the head's frame memory layout, writes slot count and memory sizes to
 * the FPGA, and records the frame length and ROI.
 */
#include "drivers/j5/sensors/FrameMemoryWindow.h"
#include "drivers/j5/sensors/SensorKP76.h"

#include "platform/Sleep.h"

namespace {

constexpr FRAMEMEMORYHEAD kKp76{4, 4, 4, 0, 4};
constexpr uint8_t kSlotCount = 10;
constexpr int32_t kLineMargin = 332;

}  // namespace

int32_t CSensorKP76::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // A null controller or a window that does not fit ends the call before the register writes and
    // the geometry update below.
    if (!m_Controller || !FrameMemoryWindowFits(*this, kKp76, x, width, y, height))
        return 0;
    CControllerBase& c = *m_Controller;
    const FRAMEMEMORYSIZES sizes = FrameMemorySizes(kKp76, 2, width, height);
    c.WriteFpgaRegister(63, 0);
    WriteFpgaWord(58, uint16_t(kSlotCount));
    WriteFrameMemorySizes(c, kKp76, sizes);
    Sleep(100);
    ClearFrameMemoryOffsets(c);
    // A height of 1000 gives a frame length of 1332.
    m_Geometry.m_FrameLength = height + kLineMargin;
    StoreRoi(x, width, y, height, mode);
    c.WriteFpgaRegister(140, 0);
    Sleep(500);
    return 1;
}
