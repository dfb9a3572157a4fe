/*
 * Turns a window size into one of seven drive modes and sends that mode's registers. SetROI looks
 * up the mode, lets SetDriveMode check the head variant and write the FPGA timing and sensor
 * blocks, and stores the window only on success. m_DriveMode remembers the last mode so that a
 * repeat costs nothing.
 */
#include "drivers/j5/sensors/SensorIMX159.h"

#include "platform/Sleep.h"

#include <iterator>

namespace {

constexpr int32_t kDriveModes = 7;
// Any size that is not in kSizes runs in this mode, for example 1920 x 1080. Mode 1 has no size
// and is reached only by calling SetDriveMode directly.
constexpr int32_t kOtherSizeMode = 2;
constexpr uint8_t kVariantRegister = 22;
constexpr uint8_t kLargeVariant = 8;  // drive modes 0-2
constexpr uint8_t kSmallVariant = 4;  // drive modes 3-6
constexpr int32_t kFirstSmallMode = 3;
constexpr uint32_t kIMX159RegionStandbyPauseMs = 10;

struct IMX159SIZE {
    int32_t Width, Height, Mode;
};
constexpr IMX159SIZE kSizes[] = {{4672, 3504, 0}, {2336, 1346, 3}, {1552, 898, 4}, {1552, 1168, 5}, {1552, 700, 6}};

constexpr uint8_t kTimingRegisters[9] = {50, 51, 52, 53, 61, 76, 77, 72, 73};
// The row is the drive mode and the column matches kTimingRegisters, so both tables must keep the
// same order.
constexpr uint8_t kTimings[kDriveModes][9] = {
    {232, 3, 174, 17, 1, 54, 0, 19, 0}, {140, 1, 198, 13, 0, 0, 0, 0, 0},  {140, 1, 160, 10, 0, 28, 0, 11, 0},
    {164, 1, 66, 5, 0, 28, 0, 11, 0},   {163, 1, 144, 3, 1, 20, 0, 11, 0}, {163, 1, 158, 4, 1, 20, 0, 11, 0},
    {163, 1, 202, 2, 1, 20, 0, 11, 0},
};

using REGISTERVALUE = std::pair<uint32_t, uint32_t>;
// Sent in this order; the last entry puts 4 into the mode register before the pause.
constexpr REGISTERVALUE kPrepare[] = {
    {0x23F, 0}, {0x26C, 4},   {0x25A, 18}, {0x263, 32}, {0x283, 17}, {0x284, 18}, {0x28D, 17}, {0x2AA, 0},
    {0x2B6, 1}, {0x2B9, 0},   {0x2C4, 112}, {0x2C9, 1}, {0x2D8, 0},  {0x2EC, 146}, {0x2F1, 187}, {0x2F3, 68},
    {0x3B5, 255}, {0x3B6, 7}, {0x3B9, 1},  {0x3BA, 0},  {0x3BB, 2},  {0x3BC, 0},  {0x200, 4},
};
constexpr REGISTERVALUE kFinish[] = {
    {0x232, 0}, {0x233, 0}, {0x234, 0}, {0x235, 0}, {0x275, 128}, {0x276, 7}, {0x277, 128}, {0x278, 7},
    {0x206, 125}, {0x207, 1},
};
constexpr uint32_t kIMX159RegionModeRegister = 0x200;

int32_t DriveModeOfSize(int32_t width, int32_t height)
{
    for (const IMX159SIZE& size : kSizes) {
        if (size.Width == width && size.Height == height)
            return size.Mode;
    }
    return kOtherSizeMode;
}

}  // namespace

// The window is stored only when the head took its drive mode, so the
// camera never sizes its frames for a window the head does not send.
int32_t CSensorIMX159::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t)
{
    // The start position is not sent to the head, only stored below.
    if (!SetDriveMode(DriveModeOfSize(width, height)))
        return 0;
    m_Geometry.m_RoiX = x;
    m_Geometry.m_RoiY = y;
    m_Geometry.m_RoiWidth = width;
    m_Geometry.m_RoiHeight = height;
    return 1;
}

int32_t CSensorIMX159::SetDriveMode(int32_t mode)
{
    if (mode == m_DriveMode)
        return 1;
    if (mode < 0 || mode >= kDriveModes)
        return 0;
    if (CControllerBase* c = m_Controller) {
        uint8_t variant = 0;
        const uint8_t expected = mode < kFirstSmallMode ? kLargeVariant : kSmallVariant;
        // Checked before the first write, so a refusal leaves the head unchanged: 2336 x 1346 is
        // mode 3 and needs variant 4, so a head that reads 8 answers 0.
        if (!c->ReadFpgaRegister(kVariantRegister, &variant) || variant != expected)
            return 0;
        for (size_t i = 0; i < std::size(kTimingRegisters); ++i)
            c->WriteFpgaRegister(kTimingRegisters[i], kTimings[mode][i]);
    }
    for (auto [reg, value] : kPrepare)
        WriteSensorRegister(reg, value);
    Sleep(kIMX159RegionStandbyPauseMs);
    // The mode goes in above the low four bits, which stay 4: mode 3 writes 52 and mode 6 writes
    // 100.
    WriteSensorRegister(kIMX159RegionModeRegister, 4 + 16 * uint32_t(mode));
    for (auto [reg, value] : kFinish)
        WriteSensorRegister(reg, value);
    m_DriveMode = mode;
    return 1;
}
