// The window programmes of the short-wave-infrared heads (IMX990-IMX993):
// the read-out registers of each ROI mode, the window pairs 0x320-0x327, the
// frame and line lengths, and the flag that tells the trigger set-up that the
// window changed. The IMX992 and IMX993 enter standby for a new mode or depth
// and follow a new depth with their line length and exposure minimum.
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX991.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorIMX993.h"
#include "drivers/j5/sensors/SensorRegionMath.h"

using namespace j5exposure;

namespace {

constexpr uint32_t kSensorSonyWindowSwirCropped = 0x304;
constexpr uint32_t kSensorSonyWindowSwirReadout = 0x23C;
constexpr uint32_t kSensorSonyWindowSwirWindow = 0x320;  // starts and sizes: 0x320, 0x322, 0x324, 0x326
// Passed to RunInStandby for the IMX992 and IMX993 read-out block.
constexpr uint32_t kStandby524 = 0x20C;

// Orientations 3 and 4 make both SetRedeRoi and SetHeadRoi measure the vertical start from the far
// edge.
bool CountsFromBottom(const CSensorBase& s)
{
    return s.m_Geometry.m_ReadoutOrientation == 3 || s.m_Geometry.m_ReadoutOrientation == 4;
}

// The caller chooses the mask of the high bytes: 0x07 from SetRedeRoi, 0x1F from SetHeadRoi.
void WriteSwirWindowPairs(CSensorBase& s, const SENSORWINDOW& w, uint32_t highMask)
{
    s.WriteSensorPair(kSensorSonyWindowSwirWindow, w.x, highMask);
    s.WriteSensorPair(kSensorSonyWindowSwirWindow + 2, w.y, highMask);
    s.WriteSensorPair(kSensorSonyWindowSwirWindow + 4, w.width, highMask);
    s.WriteSensorPair(kSensorSonyWindowSwirWindow + 6, w.height, highMask);
}

// Whether the window or mode differs from the stored one.
bool DiffersFromStored(const CSensorBase& s, const SENSORWINDOW& w, int32_t mode)
{
    // Must run before StoreRoi, which replaces the values compared here. The caller passes the
    // window in the form it is about to store, rounded, flipped or halved, so an unchanged request
    // compares equal.
    const SENSORGEOMETRY& g = s.m_Geometry;
    return w.x != g.m_RoiX || w.y != g.m_RoiY || w.width != g.m_RoiWidth || w.height != g.m_RoiHeight ||
           mode != g.m_RoiMode;
}

// ---- IMX990, IMX991 ----------------------------------------------------------------------------------

// The frame bases of a class: mode 0 at the effective height (and any mode
// but 0 and 1), and mode 1.
struct REDEFORM {
    int32_t FullBase, HalfBase;
};

// Bases, not register values: SetRedeRoi scales them, so 1068 is written as 1078 and 552 as 557.
constexpr REDEFORM kImx990Form{1068, 552};
constexpr REDEFORM kImx991Form{556, 296};

// Rounds the request to the grid instead of refusing unaligned values, and in mode 1 halves the
// size first. Returns 0 with nothing written when a start is negative or the rounded window leaves
// the array.
int32_t SetRedeRoi(CSensorBase& s, const REDEFORM& form, int32_t& roiChanged, int32_t x, int32_t width, int32_t y,
                   int32_t height, int32_t mode)
{
    const SENSORGEOMETRY& g = s.m_Geometry;
    const bool half = mode == 1;
    const bool cropped = mode == 0 && height != g.m_EffectiveHeight;
    const int64_t d = half ? 2 : 1;
    SENSORWINDOW w{RoundUpTo(x, 8), RoundDownTo(width / d, 4), RoundUpTo(y, 8), RoundDownTo(height / d, 8)};
    // The sign test uses the raw starts, because rounding up can lift a small negative start to 0.
    if (x < 0 || y < 0 || !s.FitsArray(w))
        return 0;
    const bool fast = s.GetBoardVersionBit14() != 0;
    // A cropped window takes its own height plus 36: height 512 gives base 548. Modes other than 0
    // and 1 take FullBase.
    const int64_t base = half ? form.HalfBase : cropped ? int64_t(height) + 36 : form.FullBase;
    // The flip uses the rounded height and comes after the fit test. On an array 1024 high, a
    // window of height 512 at y 128 starts at 1024 - 512 - 128 = 384.
    if (CountsFromBottom(s))
        w.y = g.m_MaxHeight - w.height - w.y;
    // Added after the flip, so the 4 lines count the same way in both orientations. The stored y
    // includes them.
    if (cropped)
        w.y += 4;
    s.WriteSensorRegisterChecked(kSensorSonyWindowSwirReadout, half ? 17 : 0);
    s.WriteSensorRegisterChecked(kSensorSonyWindowSwirCropped, cropped ? 2 : 0);
    WriteSwirWindowPairs(s, w, 0x07);
    // The cast drops the fraction: base 548 x 1.30925 / 1.29599 is about 553.6 and is written as
    // 553, low byte first.
    const int64_t frame = int64_t(double(base) * 1.30925e-05 / 1.29599e-05);
    s.WriteSensorRegisterChecked(0x2D4, uint32_t(frame) & 0xFF);
    s.WriteSensorRegisterChecked(0x2D5, (uint32_t(frame) >> 8) & 0xFF);
    // The board version bit alone picks the line length here; mode and depth play no part.
    const int32_t line = fast ? 516 : 972;
    s.WriteLineLengthRegisters(uint32_t(line));
    s.m_Geometry.m_LineLength = line;
    s.m_Geometry.m_FrameLength = int32_t(frame);
    // The flag is raised here and not cleared, so a change stays visible after a later call with
    // the same window.
    if (DiffersFromStored(s, w, mode))
        roiChanged = 1;
    s.StoreRoi(int32_t(w.x), int32_t(w.width), int32_t(w.y), int32_t(w.height), mode);
    return 1;
}

// ---- IMX992, IMX993 ----------------------------------------------------------------------------------

struct HEADFORM {
    int32_t MaxWidth, MaxHeight;  // of a mode-0 window
    // FullFrame serves mode 17 and mode 0 at full height, HalfFrame mode 1.
    int32_t FullFrame, HalfFrame;
    bool Imx993;
    // Microseconds added to the line time in SetHeadDepth.
    double ExposureOffsetUs;
};

// FullFrame is MaxHeight plus 84 (2056 + 84 = 2140), the same margin SetHeadRoi adds to a cropped
// height.
constexpr HEADFORM kImx992Form{2688, 2056, 2140, 1116, false, 14.802};
constexpr HEADFORM kImx993Form{2176, 1544, 1628, 860, true, 0};

// Unlike SetRedeRoi, this refuses an unaligned request and rounds nothing.
bool HeadAccepts(const CSensorBase& s, const HEADFORM& form, int32_t x, int32_t width, int32_t y, int32_t height,
                 int32_t mode)
{
    bool aligned = false;
    switch (mode) {
    case 0:
        aligned = IsMultipleOf(x, 8) && IsMultipleOf(width, 8) && IsMultipleOf(y, 4) && IsMultipleOf(height, 4) &&
                  width >= 8 && width <= form.MaxWidth && height >= 4 && height <= form.MaxHeight;
        break;
    // The size is left to FitsArrayInMode, since this mode programmes the whole array.
    case 1: aligned = x <= 0 && y <= 0; break;
    case 17:
        aligned = IsMultipleOf(x, 32) && IsMultipleOf(width, 32) && IsMultipleOf(y, 32) && IsMultipleOf(height, 32);
        break;
    default: return false;
    }
    return aligned && s.FitsArrayInMode(x, width, y, height, mode);
}

// The read-out registers; the IMX993 also sets its 0x430 bits when it can
// read them.
void WriteHeadReadout(CSensorBase& s, const HEADFORM& form, int32_t mode, uint32_t cropped)
{
    s.WriteSensorRegisterChecked(kSensorSonyWindowSwirReadout, mode == 1 ? 17 : 0);
    s.WriteSensorRegisterChecked(kSensorSonyWindowSwirCropped, cropped);
    s.WriteSensorRegisterChecked(0x400, mode == 17 ? 172 : 36);
    if (!form.Imx993)
        return;
    // Keeps the two low bits and replaces the rest: 0x57 becomes 0x2B. If the read fails, 0x430
    // and 0x431 are both left alone.
    int32_t value = 0;
    if (s.ReadSensorRegisterChecked(0x430, &value)) {
        s.WriteSensorRegisterChecked(0x430, (uint32_t(value) & 3) | 0x28);
        s.WriteSensorRegisterChecked(0x431, 0);
    }
}

// Decides window, frame, line and standby from the old geometry first, then writes, and stores the
// new window last but for the lengths. roiChanged and roiBitDepth belong to the calling sensor
// object and carry over between calls.
int32_t SetHeadRoi(CSensorBase& s, const HEADFORM& form, int32_t& roiChanged, int32_t& roiBitDepth, int32_t x,
                   int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!HeadAccepts(s, form, x, width, y, height, mode))
        return 0;
    SENSORGEOMETRY& g = s.m_Geometry;
    const bool window = mode == 0;
    const SENSORWINDOW sent = window ? SENSORWINDOW{x, width, CountsFromBottom(s) ? int64_t(g.m_MaxHeight) - y - height : y,
                                                    height}
                                     : SENSORWINDOW{0, g.m_MaxWidth, 4, g.m_MaxHeight};
    // A mode-0 window 1000 lines high gets 1084.
    const int32_t frame = mode == 1 ? form.HalfFrame : window && height != g.m_MaxHeight ? height + 84 : form.FullFrame;
    // The 16-bit doubling applies to mode 0 alone; the other modes keep 489 at either depth.
    const int32_t line = window && g.m_BitDepth == 16 ? 978 : 489;
    const uint32_t cropped = window ? s.CroppedBits(width, height) : 0;
    // Negative means no depth has been recorded yet; adopting the current one keeps the first call
    // from counting as a depth change.
    if (roiBitDepth < 0)
        roiBitDepth = g.m_BitDepth;
    // Compared with the stored mode, so it has to precede StoreRoi.
    bool standby = mode != g.m_RoiMode;
    if (g.m_BitDepth != roiBitDepth) {
        roiBitDepth = g.m_BitDepth;
        standby = true;
    }
    const auto readout = [&] {
        WriteHeadReadout(s, form, mode, cropped);
        return 1;
    };
    if (standby)
        s.RunInStandby(kStandby524, readout);
    else
        readout();
    s.WriteFpgaRegisterVerified(90, uint8_t(mode == 1 ? 1 : mode == 17 ? 2 : 0));
    WriteSwirWindowPairs(s, sent, 0x1F);
    // The sensor is sent full sizes, while the stored size is that of the resulting image: half
    // the array in modes 1 and 17.
    const int32_t d = window ? 1 : 2;
    const SENSORWINDOW stored{x, (window ? width : g.m_MaxWidth) / d, y, (window ? height : g.m_MaxHeight) / d};
    if (DiffersFromStored(s, stored, mode))
        roiChanged = 1;
    s.StoreRoi(x, int32_t(stored.width), y, int32_t(stored.height), mode);
    // The applied period changes only when the write succeeded, so it keeps describing what the
    // sensor holds.
    if (s.WriteSensorBytes(kFrame2D4, uint32_t(frame), ORDER_LMH, kChecked))
        s.m_FramePeriodApplied = frame;
    s.WriteLineLengthStandby524(line);
    return 1;
}

// The line length of the depth, its exposure minimum, the depth, then the
// stored window again.
int32_t SetHeadDepth(CSensorBase& s, const HEADFORM& form, int32_t selector)
{
    s.m_LinePeriodValue = selector ? 978 : 489;
    s.WriteLineLengthStandby524(s.m_LinePeriodValue);
    SENSORGEOMETRY& g = s.m_Geometry;
    // Uses the applied line length, so it follows the line write. With 978 applied at 100000 kHz:
    // 2 x 355.7 x 1000 / 100000 x 2 = 14.228 us, and the IMX992 offset makes it 29.03 us.
    const double lineUs = s.m_LinePeriodApplied / 489.0 * 355.7 * 1000 / g.m_PixelClockKHz * 2;
    g.m_ExposureSecMin = (lineUs + form.ExposureOffsetUs) / 1000000;
    g.m_BitDepth = selector ? 16 : 8;
    // The new depth must be stored before this: SetHeadRoi takes its line length from m_BitDepth
    // and enters standby when that differs from the depth it last recorded.
    s.ReapplyRoi();
    return 1;
}

}  // namespace

int32_t CSensorIMX990::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetRedeRoi(*this, kImx990Form, m_RoiChanged, x, width, y, height, mode);
}

int32_t CSensorIMX991::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetRedeRoi(*this, kImx991Form, m_RoiChanged, x, width, y, height, mode);
}

int32_t CSensorIMX992::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetHeadRoi(*this, kImx992Form, m_RoiChanged, m_RoiBitDepth, x, width, y, height, mode);
}

int32_t CSensorIMX992::SetBitDepth(int32_t selector)
{
    return SetHeadDepth(*this, kImx992Form, selector);
}

int32_t CSensorIMX993::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetHeadRoi(*this, kImx993Form, m_RoiChanged, m_RoiBitDepth, x, width, y, height, mode);
}

int32_t CSensorIMX993::SetBitDepth(int32_t selector)
{
    return SetHeadDepth(*this, kImx993Form, selector);
}
