/*
 * Sets the rows the KN58 head delivers: a line total goes to FPGA word 154 and, once the head
 * answers, the row count and first row are forwarded to it.
 */
#include "drivers/j5/sensors/SensorKN58.h"

#include "drivers/j5/sensors/SensorRegionMath.h"
#include "platform/Sleep.h"

namespace {

constexpr uint8_t kBusy = 32;
constexpr int32_t kAnswerRounds = 100;
constexpr uint32_t kRoundPauseMs = 5;
constexpr uint8_t kForward = 160;
constexpr uint8_t kForwardWindow = 4;
constexpr int32_t kHdrDoubleLines = 2;

}  // namespace

int32_t CSensorKN58::SetROI(int32_t, int32_t, int32_t y, int32_t height, int32_t)
{
    const int64_t top = RoundUpTo(y, 2);
    const int64_t lines = RoundUpTo(height, 2);
    if (!m_Controller || !FitsArray(0, 0, top, lines))
        return 0;
    // 1080 lines give 1082, or 2 * 1080 + 3 = 2163 in extended HDR mode 2.
    WriteFpgaWord(154, uint16_t(m_HdrModeEx == kHdrDoubleLines ? 2 * lines + 3 : lines + 2));
    bool answered = false;
    for (int32_t round = 0; round < kAnswerRounds && !answered; ++round) {
        answered = WaitFpgaResponse(kBusy) != 0;
        if (!answered)
            Sleep(kRoundPauseMs);
    }
    if (!answered)
        return 0;
    WriteFpgaWord(235, uint16_t(lines + 2));
    WriteFpgaWord(233, uint16_t(top));
    // One forward strobe sends both words, so it must follow them.
    m_Controller->WriteFpgaRegister(kForward, kForwardWindow);
    // A head that does not answer leaves the stored region unchanged.
    m_Geometry.m_RoiY = int32_t(top);
    m_Geometry.m_RoiHeight = int32_t(lines);
    return 1;
}
