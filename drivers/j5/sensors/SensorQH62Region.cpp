/*
 * Programmes the QH62 window while gate register 140 is held at 1: slot count, sizes, column and
 * row ranges go out between two pauses. The window is then stored and the exposure run again
 * before the gate returns to 0.
 */
#include "drivers/j5/sensors/FrameMemoryWindow.h"
#include "drivers/j5/sensors/SensorQH62.h"

#include "platform/Sleep.h"

namespace {

constexpr FRAMEMEMORYHEAD kQh62{6, 6, 2, 24, 8};
constexpr uint8_t kGate = 140;
constexpr uint32_t kGatePauseMs = 30;
constexpr int32_t kQH62RegionLineMargin = 116;

}  // namespace

int32_t CSensorQH62::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!m_Controller || !FrameMemoryWindowFits(*this, kQh62, x, width, y, height))
        return 0;
    CControllerBase& c = *m_Controller;
    uint8_t format = 0;
    // One byte per pixel needs a successful read with bit 0 set; a failed read counts as 2.
    const uint64_t bytes = c.ReadFpgaRegister(56, &format) && (format & 1) ? 1 : 2;
    const FRAMEMEMORYSIZES sizes = FrameMemorySizes(kQh62, bytes, width, height);
    c.WriteFpgaRegister(kGate, 1);
    Sleep(kGatePauseMs);
    WriteFpgaWord(58, uint16_t(sizes.Slots));
    WriteFpgaWord(82, uint16_t(height / 2));
    WriteFpgaWord(86, uint16_t(x / 6 + 14));
    WriteFpgaWord(88, uint16_t(width / 6));
    WriteFrameMemorySizes(c, kQh62, sizes);
    const uint32_t first = uint32_t(y / 2) & 0x7FF;
    const uint32_t last = uint32_t(height / 2 - 1 + y / 2) & 0x7FF;
    // For y = 100 and height = 200 this packs first 50 and last 149.
    WriteSerialRegister(148, last << 11 | first);
    Sleep(kGatePauseMs);
    m_Geometry.m_FrameLength = height + kQH62RegionLineMargin;
    StoreRoi(x, width, y, height, mode);
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    c.WriteFpgaRegister(kGate, 0);
    Sleep(kGatePauseMs);
    return 1;
}
