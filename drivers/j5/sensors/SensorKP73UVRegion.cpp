/*
 * Sets the rows the KP73UV head delivers, at a fixed width of 2048 from column 0. The row count
 * and first row are forwarded to the head one after the other, and the region is then stored in
 * the geometry.
 */
#include "drivers/j5/sensors/SensorKP73UV.h"

#include "drivers/j5/sensors/SensorRegionMath.h"
#include "platform/Sleep.h"

namespace {

constexpr int32_t kHeadWidth = 2048;
constexpr uint8_t kKP73UVRegionBusy = 32;
constexpr int32_t kBusyRounds = 100;
constexpr uint32_t kBusyPauseMs = 5;
constexpr uint8_t kKP73UVRegionForward = 160;
constexpr uint8_t kKP73UVRegionForwardWindow = 4;
constexpr int64_t kTwelveBits = 0x0FFF;

// FPGA 32 read every 5 ms while it shows bit 0; ends on a clear bit, a
// failed read or after 100 rounds.
void WaitWindowIdle(CControllerBase& c)
{
    for (int32_t round = 0; round < kBusyRounds; ++round) {
        uint8_t busy = 0;
        if (!c.ReadFpgaRegister(kKP73UVRegionBusy, &busy) || !(busy & 1))
            return;
        Sleep(kBusyPauseMs);
    }
}

}  // namespace

int32_t CSensorKP73UV::SetROI(int32_t, int32_t, int32_t y, int32_t height, int32_t)
{
    const int64_t top = RoundUpTo(y, 2);
    const int64_t lines = RoundUpTo(height, 2);
    if (m_Geometry.m_MaxWidth < kHeadWidth || !FitsArray(0, 0, top, lines))
        return 0;
    // Without a controller the register writes are skipped, but the region is still stored and the
    // result is 1.
    if (CControllerBase* c = m_Controller) {
        WriteFpgaWord(154, uint16_t(lines & kTwelveBits));
        // Nothing is reported back: after a failed read or 100 busy rounds the remaining writes go
        // ahead.
        WaitWindowIdle(*c);
        // Two lines more than word 154 received: 1080 lines give 1080 there and 1082 here.
        WriteFpgaWord(235, uint16_t((lines + 2) & kTwelveBits));
        c->WriteFpgaRegister(kKP73UVRegionForward, kKP73UVRegionForwardWindow);
        WriteFpgaWord(233, uint16_t(top & kTwelveBits));
        c->WriteFpgaRegister(kKP73UVRegionForward, kKP73UVRegionForwardWindow);
    }
    // Stores the fixed columns, not the caller's x and width, and keeps the mode already set.
    StoreRoi(0, kHeadWidth, int32_t(top), int32_t(lines), m_Geometry.m_RoiMode);
    return 1;
}
