/*
 * Checks a window, writes its sizes to the FPGA, sends its line range to the head as command 28,
 * then stores the geometry and sets the exposure again.
 */
#include "drivers/j5/sensors/FrameMemoryWindow.h"
#include "drivers/j5/sensors/SensorNP62.h"

#include "platform/Sleep.h"

namespace {

constexpr FRAMEMEMORYHEAD kNp62{12, 12, 2, 0, 8};
constexpr uint8_t kNP62RegionSlotCount = 16;
constexpr int32_t kNP62RegionLineMargin = 96;
constexpr uint32_t kPauseMs = 100;

uint64_t LineWindow(int64_t y, int64_t height)
{
    const uint64_t first = uint64_t((y + 84) / 2);
    const uint64_t last = uint64_t((int64_t(first) + height / 2 - 1) & 0x7FF);
    // The first line sits in bits 14-24 and the last in bits 25-35, which the constant leaves
    // clear. With y 0 and height 100, first is 42 and last is 91.
    return ((last << 11 | (first & 0x7FF)) << 14) | 0x9550000028C4ull;
}

}  // namespace

int32_t CSensorNP62::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!m_Controller || !FrameMemoryWindowFits(*this, kNp62, x, width, y, height))
        return 0;
    CControllerBase& c = *m_Controller;
    const FRAMEMEMORYSIZES sizes = FrameMemorySizes(kNp62, 2, width, height);
    WriteFpgaWord(58, uint16_t(kNP62RegionSlotCount));
    WriteFpgaWord(82, uint16_t(height / 2));
    WriteFpgaWord(86, uint16_t(x / 12 + 10));
    WriteFpgaWord(88, uint16_t(width / 12));
    WriteFrameMemorySizes(c, kNp62, sizes);
    SendBoardCommand(28, LineWindow(y, height));
    Sleep(kPauseMs);
    ClearFrameMemoryOffsets(c);
    m_Geometry.m_FrameLength = height + kNP62RegionLineMargin;
    StoreRoi(x, width, y, height, mode);
    // Comes after the new frame length and window are stored, so the held exposure is applied with
    // them in place.
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    Sleep(kPauseMs);
    return 1;
}
