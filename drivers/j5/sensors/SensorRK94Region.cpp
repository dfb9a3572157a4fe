/*
 * Programmes the RK94 window: sizes and counts go to FPGA registers, row and column ranges to the
 * sensor as packed 56-bit payloads, all with gate register 140 at 1. The line count goes out
 * before the gate is set, and register 52 is cycled after it is released.
 */
#include "drivers/j5/sensors/FrameMemoryWindow.h"
#include "drivers/j5/sensors/SensorRK94.h"

#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr FRAMEMEMORYHEAD kRk94{16, 16, 2, 28, 8};
constexpr uint8_t kRK94RegionGate = 140;
constexpr uint8_t kBurst = 63;
constexpr uint64_t kShortFrame = 0x400000;
constexpr uint32_t kRK94RegionGatePauseMs = 100;
constexpr int32_t kRK94RegionLineMargin = 332;
constexpr int64_t kTapPixels = 2464;
constexpr int64_t kTapUnits = 154;

uint64_t LineRange(int64_t y, int64_t height)
{
    // For y = 0 and height = 100 the range is 28 to 87.
    const uint64_t first = uint64_t((y / 2 + 28) & 0x1FFF);
    const uint64_t last = uint64_t((y / 2 + height / 2 + 37) & 0x1FFF);
    return (last << 16 | first) << 8 | 0x18BC000000001Bull;
}

// The column range in 16-pixel units within taps of 2464 pixels.
uint64_t ColumnRange(int64_t x, int64_t width)
{
    const uint64_t c0 = uint64_t((x / 16 + 8) % kTapUnits);
    const uint64_t t0 = uint64_t(((x + 128) / kTapPixels) & 0xF);
    const int64_t c1 = ((x + width + 16) / 16 + 8) % kTapUnits;
    // An end on a tap boundary belongs to the tap before: x + width = 2320 gives c1 = 0, so the
    // end is unit 153 and the tap drops from 1 to 0.
    const uint64_t end = c1 == 0 ? kTapUnits - 1 : uint64_t(c1 - 1);
    const uint64_t t1 = uint64_t(((x + width + 144) / kTapPixels - (c1 == 0 ? 1 : 0)) & 0xF);
    return (t1 << 32 | end << 24 | t0 << 16 | c0 << 8) | 0xFF0000000005ull;
}

}  // namespace

int32_t CSensorRK94::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!m_Controller || !FrameMemoryWindowFits(*this, kRk94, x, width, y, height))
        return 0;
    CControllerBase& c = *m_Controller;
    uint8_t format = 0;
    // A failed read keeps the pixel size found earlier.
    if (c.ReadFpgaRegister(110, &format))
        m_BytesPerPixel = (format & 2) ? 2 : 1;
    const FRAMEMEMORYSIZES sizes = FrameMemorySizes(kRk94, uint64_t(m_BytesPerPixel), width, height);
    // The cap keeps the line count within the 14 low bits that the constant leaves clear.
    WriteSensorRegisterAlt(17, std::min<uint64_t>(uint64_t(height) + kRK94RegionLineMargin, 0x3FFF) | 0x244AC9F5C000ull);
    c.WriteFpgaRegister(kRK94RegionGate, 1);
    Sleep(kRK94RegionGatePauseMs);
    WriteFpgaWord(58, uint16_t(sizes.Slots));
    WriteFpgaWord(82, uint16_t(height));
    WriteFpgaWord(88, uint16_t(width / 16));
    WriteFrameMemorySizes(c, kRk94, sizes);
    WriteSensorRegisterAlt(23, LineRange(y, height));
    WriteSensorRegisterAlt(25, ColumnRange(x, width));
    ClearFrameMemoryOffsets(c);
    m_TransferSize = sizes.FrameBytes;
    m_BufferFrames = sizes.Slots;
    m_Geometry.m_FrameLength = height + kRK94RegionLineMargin;
    StoreRoi(x, width, y, height, mode);
    // The new frame length and window are stored first, so this call finds them in place.
    SetExposureSec(m_Geometry.m_ExposureSecValue);
    c.WriteFpgaRegister(kBurst, sizes.FrameBytes <= kShortFrame ? 0 : 3);
    c.WriteFpgaRegister(kRK94RegionGate, 0);
    Sleep(kRK94RegionGatePauseMs);
    c.WriteFpgaRegister(52, 0);
    c.WriteFpgaRegister(52, 1);
    return 1;
}
