/*
 * Checks a window against the array and the grain of its mode, reduces it to the size the mode can
 * deliver, and programs the FPGA window before the sensor's read-out registers. The reduced size,
 * not the requested one, is stored and sets the frame length.
 */
#include "drivers/j5/sensors/SensorIMX226.h"

#include "drivers/j5/sensors/SensorRegionMath.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kFullMode = 0;
constexpr int32_t kSubsampleMode = 1;
constexpr int32_t kBinningMode = 17;
constexpr int32_t kFullWidthLimit = 4000;
constexpr int32_t kFullHeightLimit = 3000;
constexpr int32_t kHalfWidthLimit = 2048;
constexpr int32_t kHalfHeightLimit = 1080;
constexpr uint32_t kSettlePauseMs = 100;
constexpr int32_t kFrameMargin = 46;

// The read-out of a mode: FPGA 80, 81, 84, 85 and sensor 0x03, 0x04, 0x05, 0xB6.
struct IMX226READOUT {
    uint8_t Fpga[4];
    uint8_t Sensor[4];
};
constexpr uint8_t kReadoutFpga[4] = {80, 81, 84, 85};
constexpr uint32_t kReadoutSensor[4] = {0x03, 0x04, 0x05, 0xB6};
constexpr IMX226READOUT kFullReadout{{7, 12, 57, 3}, {0x11, 0, 7, 0x47}};
constexpr IMX226READOUT kHalfReadout{{168, 8, 16, 2}, {0x33, 0x89, 0x4D, 0x67}};

// Below its limit a dimension is halved; at the limit it stays.
int32_t HalfDimension(int32_t value, int32_t limit)
{
    // With a limit of 2048, 1600 becomes 800 but 2048 stays 2048.
    return value < limit ? value / 2 : limit;
}

}  // namespace

// Negative starts and windows beyond the array are refused: their start
// registers would take negative values.
int32_t CSensorIMX226::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const bool full = mode == kFullMode;
    // Modes 1 and 17 share one path and differ only in the mode stored at the end. The fit is
    // tested on the size as requested, before any reduction.
    if ((!full && mode != kSubsampleMode && mode != kBinningMode) || x < 0 || y < 0 || !FitsArray(x, width, y, height))
        return 0;
    // Rows must be a multiple of 2 in full mode and 4 otherwise; columns are a multiple of 8 in
    // both.
    const int32_t rowGrain = full ? 2 : 4;
    if (!IsMultipleOf(x, 8) || !IsMultipleOf(width, 8) || !IsMultipleOf(y, rowGrain) || !IsMultipleOf(height, rowGrain))
        return 0;
    int32_t w = width;
    int32_t h = height;
    if (full) {
        w = std::min(w, kFullWidthLimit);
        h = std::min(h, kFullHeightLimit);
    } else if (w != kHalfWidthLimit || h != kHalfHeightLimit) {
        // Each dimension is capped first and then halved on its own: 4000 x 3000 gives 2048 x
        // 1080, while 1600 x 1200 gives 800 x 1080.
        w = HalfDimension(std::min(w, kHalfWidthLimit), kHalfWidthLimit);
        h = HalfDimension(std::min(h, kHalfHeightLimit), kHalfHeightLimit);
    }
    const IMX226READOUT& readout = full ? kFullReadout : kHalfReadout;
    if (CControllerBase* c = m_Controller) {
        WriteFpgaWord(64, uint16_t(h));
        WriteFpgaWord(68, uint16_t(w));
        for (int32_t i = 0; i < 4; ++i)
            c->WriteFpgaRegister(kReadoutFpga[i], readout.Fpga[i]);
        // Full mode moves the first row one further when mirrored: y = 100 gives 141 instead of
        // 140, and 114 in the half modes.
        WriteFpgaWord(72, uint16_t(full ? y + (m_Geometry.m_MirrorVValue == 1 ? 41 : 40) : y + 14));
        WriteFpgaWord(76, uint16_t(full ? x + 64 : x + 32));
        c->WriteFpgaRegister(46, full ? 1 : 0);
    }
    for (int32_t i = 0; i < 4; ++i)
        WriteSensorRegister(kReadoutSensor[i], readout.Sensor[i]);
    Sleep(kSettlePauseMs);
    // x and y are kept as requested; only the size is the reduced one.
    StoreRoi(x, w, y, h, mode);
    // The frame is 46 lines longer than the window: 1080 rows give 1126.
    m_Geometry.m_FrameLength = h + kFrameMargin;
    return 1;
}
