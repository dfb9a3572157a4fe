// The window programmes of the Sony sensors whose window goes through the
// 0x300 or 0x500 register group: the window-mode bits (bit 0 horizontally
// cropped, bit 1 vertically cropped), the starts counted from the far edge,
// the sizes, the read-out and line-length registers, and the frame length
// that follows the window. Every sensor write is a checked write; a request
// is refused before anything is written.
#include "drivers/j5/sensors/SensorIMX174.h"
#include "drivers/j5/sensors/SensorIMX250.h"
#include "drivers/j5/sensors/SensorIMX252.h"
#include "drivers/j5/sensors/SensorIMX264.h"
#include "drivers/j5/sensors/SensorIMX265.h"
#include "drivers/j5/sensors/SensorIMX273.h"
#include "drivers/j5/sensors/SensorRegionMath.h"

#include <algorithm>
#include <cmath>

using namespace j5exposure;

namespace {

// The registers of one class's window group: the window-mode register, the
// low registers of the start and size pairs (the high byte follows at the
// next address) and the masks of the high bytes.
struct SONYWINDOWREGS {
    uint32_t Mode, HStart, VStart, Width, Height;
    uint32_t HMask, VMask;
};

constexpr SONYWINDOWREGS kGroup300{0x300, 0x301, 0x303, 0x305, 0x307, 0x07, 0x07};
constexpr SONYWINDOWREGS kGroup500{0x500, 0x510, 0x512, 0x514, 0x516, 0x1F, 0x0F};
constexpr SONYWINDOWREGS kGroup500Narrow{0x500, 0x510, 0x512, 0x514, 0x516, 0x07, 0x07};

constexpr uint32_t kSensorSonyWindowReadout = 0x20D;
constexpr uint32_t kSonyWindowLineLength = 0x214;
constexpr int32_t kNotWritten = -1;

// What one request programmes, in the order written: window-mode bits,
// starts, sizes, then the read-out and line-length registers where the class
// has them.
struct SONYWINDOWPLAN {
    uint32_t ModeBits;
    int64_t HStart, VStart, Width, Height;
    int32_t Readout;
    int32_t Line;
};

// The window group, then the read-out and line length; true when the line
// length was written whole (or the class writes none).
bool WriteWindowGroup(CSensorBase& s, const SONYWINDOWREGS& r, const SONYWINDOWPLAN& p)
{
    s.WriteSensorRegisterChecked(r.Mode, p.ModeBits);
    s.WriteSensorPair(r.HStart, p.HStart, r.HMask);
    s.WriteSensorPair(r.VStart, p.VStart, r.VMask);
    s.WriteSensorPair(r.Width, p.Width, r.HMask);
    s.WriteSensorPair(r.Height, p.Height, r.VMask);
    if (p.Readout != kNotWritten)
        s.WriteSensorRegisterChecked(kSensorSonyWindowReadout, uint32_t(p.Readout));
    return p.Line == kNotWritten || s.WriteSensorPair(kSonyWindowLineLength, p.Line, 0xFF);
}

bool IsFullArray(const CSensorBase& s, int64_t width, int64_t height)
{
    return s.CroppedBits(width, height) == 0;
}

// The half modes divide the sizes by two.
int64_t DivisorOf(int32_t mode)
{
    return mode == 1 ? 2 : 1;
}

// ---- IMX250, IMX264 ------------------------------------------------------------------------------

enum class WIDEFORM : uint8_t { Imx250, Imx264 };

// The IMX264 takes its crop bits from the requested size: a request of 2040
// is sent as 2032 but counts as uncropped.
int32_t SetImx250FamilyRoi(CSensorBase& s, WIDEFORM form, int32_t x, int32_t width, int32_t y, int32_t height,
                           int32_t mode)
{
    const bool half = mode == 1;
    const int64_t d = DivisorOf(mode);
    const SENSORWINDOW w{RoundUpTo(x, 4), RoundDownTo(width / d, 16), RoundUpTo(y, 4), RoundDownTo(height / d, 4)};
    if (x < 0 || y < 0 || !s.FitsArray(w))
        return 0;
    SENSORGEOMETRY& g = s.m_Geometry;
    const bool imx264 = form == WIDEFORM::Imx264;
    uint32_t bits = 0;
    if (!half)
        bits = imx264 ? (width < 2033 ? 1u : 0u) | (height != g.m_MaxHeight ? 2u : 0u) : s.CroppedBits(w.width, w.height);
    const int32_t line = imx264 ? 996 : g.m_BitDepth == 16 && !half ? 1164 : 582;
    WriteWindowGroup(s, imx264 ? kGroup500Narrow : kGroup500,
                     {bits, g.m_MaxWidth - w.width - w.x, g.m_MaxHeight - w.height - w.y, w.width, w.height,
                      half ? 0x11 : 0, line});
    const int64_t frame = imx264 ? (int64_t(height) + 46) / d : half ? 1066 : int64_t(height) + 46;
    g.m_FrameLength = int32_t(frame);
    s.StoreRoi(int32_t(w.x), int32_t(w.width), int32_t(w.y), int32_t(w.height), mode);
    if (imx264)
        return 1;
    g.m_LineLength = line;
    const double us = std::trunc(line * 0.013289036544850499 / 100 * g.m_ExposureTime.Min);
    g.m_ExposureTimeUs.Min = ToI32(std::max(1.0, us));
    return 1;
}

// ---- IMX252, IMX265 ------------------------------------------------------------------------------

// The alignment of x and y, width, height by mode: 0, 1, any other.
struct ALIGNMENT {
    int64_t Start, Width, Height;
};

constexpr ALIGNMENT kImx252Alignment[3] = {{2, 16, 4}, {4, 32, 4}, {8, 64, 8}};

struct IMX252FORM {
    int32_t Line[3];     // mode 0 at 8 bits, mode 0 at 16 bits, mode 1
    bool WritesLine;
    int32_t FrameExtra;  // frame = height + extra outside mode 1
    int32_t HalfFrame;
};

constexpr IMX252FORM kImx252Form{{444, 888, 396}, true, 38, 810};
constexpr IMX252FORM kImx265Form{{2256, 2256, 2212}, false, 32, 804};

int32_t SetImx252FamilyRoi(CSensorBase& s, const IMX252FORM& form, int32_t x, int32_t width, int32_t y, int32_t height,
                           int32_t mode)
{
    const bool half = mode == 1;
    const ALIGNMENT& a = kImx252Alignment[mode == 0 ? 0 : half ? 1 : 2];
    if (!IsMultipleOf(x, a.Start) || !IsMultipleOf(y, a.Start) || !IsMultipleOf(width, a.Width) ||
        !IsMultipleOf(height, a.Height) || !s.FitsArray(x, width, y, height))
        return 0;
    SENSORGEOMETRY& g = s.m_Geometry;
    const int64_t d = DivisorOf(mode);
    const int64_t sentWidth = RoundDownTo(width / d, 4);
    const int32_t line = form.Line[half ? 2 : g.m_BitDepth == 16 ? 1 : 0];
    WriteWindowGroup(s, kGroup500,
                     {half ? 0u : 3u, int64_t(g.m_MaxWidth) + 8 - x - width, int64_t(g.m_MaxHeight) + 8 - y - height,
                      sentWidth, RoundDownTo(height, 4) + 4, half ? 0x11 : 0, form.WritesLine ? line : kNotWritten});
    const int64_t frame = half ? form.HalfFrame : int64_t(height) + form.FrameExtra;
    s.WriteSensorBytes(kFrame210, uint32_t(frame), ORDER_LMH, kChecked);
    g.m_LineLength = line;
    g.m_FrameLength = int32_t(frame);
    s.StoreRoi(x, int32_t(sentWidth), y, int32_t(RoundDownTo(height / d, 4)), half ? 1 : 0);
    s.SetExposureTimeUs(g.m_ExposureTimeUs.Value);
    return 1;
}

}  // namespace

// ---- IMX174 --------------------------------------------------------------------------------------------

int32_t CSensorIMX174::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const int64_t d = DivisorOf(mode);
    const bool exact = width == 1056 && height == 950;
    const SENSORWINDOW w{RoundUpTo(x, 4), exact ? width : RoundDownTo(width / d, 16), RoundUpTo(y, exact ? 2 : 4),
                         exact ? height : RoundDownTo(height / d, 4)};
    if (x < 0 || y < 0 || !FitsArray(w))
        return 0;
    SENSORGEOMETRY& g = m_Geometry;
    WriteWindowGroup(*this, kGroup300,
                     {mode == 1 ? 0u : CroppedBits(w.width, w.height), g.m_MaxWidth - w.x - w.width,
                      g.m_MaxHeight - w.height - w.y, w.width, w.height, kNotWritten, kNotWritten});
    m_LinePeriodValue = 720;
    m_FramePeriodValue = IsFullArray(*this, w.width, w.height) ? 1254 : int32_t(w.height + 37);
    WriteFrameLength(uint32_t(m_FramePeriodValue));
    StoreRoi(x, width, y, height, g.m_RoiMode);
    return 1;
}

// ---- IMX250, IMX264 --------------------------------------------------------------------------------------

int32_t CSensorIMX250::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetImx250FamilyRoi(*this, WIDEFORM::Imx250, x, width, y, height, mode);
}

int32_t CSensorIMX264::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetImx250FamilyRoi(*this, WIDEFORM::Imx264, x, width, y, height, mode);
}

// ---- IMX252, IMX265 --------------------------------------------------------------------------------------

int32_t CSensorIMX252::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetImx252FamilyRoi(*this, kImx252Form, x, width, y, height, mode);
}

int32_t CSensorIMX265::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    return SetImx252FamilyRoi(*this, kImx265Form, x, width, y, height, mode);
}

// ---- IMX273 ----------------------------------------------------------------------------------------------

namespace {

// The IMX273's values by kind of window: a cropped mode-0 window, the full
// array in mode 0, and the full-array read-out of modes 1 and 17.
struct IMX273FORM {
    int32_t Line;
    int32_t Frame;  // negative: the window's height + 42
    double ExposureSecMin, ExposureSecDefault;
};

constexpr IMX273FORM kImx273Forms[3] = {
    {238, kNotWritten, 1.743e-05, 0.00355198},
    {286, 1130, 1.807e-05, 0.00426622},
    {218, 586, 1.7165e-05, 0.00325066},
};

bool Imx273Accepts(const CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (mode == 1 || mode == 17)
        return x <= 0 && y <= 0 && IsMultipleOf(x, 8) && IsMultipleOf(y, 4) && IsMultipleOf(width, 8) &&
               IsMultipleOf(height, 4);
    if (mode != 0)
        return false;
    const int32_t minWidth = s.m_Geometry.m_BitDepth == 16 ? 260 : 516;
    return IsMultipleOf(x, 8) && IsMultipleOf(y, 2) && IsMultipleOf(width, 8) && IsMultipleOf(height, 2) &&
           width >= minWidth && height >= 4 && x >= 0 && y >= 0 && s.FitsArray(x, width, y, height);
}

}  // namespace

int32_t CSensorIMX273::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Imx273Accepts(*this, x, width, y, height, mode))
        return 0;
    SENSORGEOMETRY& g = m_Geometry;
    const bool window = mode == 0;
    const IMX273FORM& form = kImx273Forms[!window ? 2 : IsFullArray(*this, width, height) ? 1 : 0];
    const SONYWINDOWPLAN plan =
        window ? SONYWINDOWPLAN{CroppedBits(width, height), int64_t(g.m_MaxWidth) - x - width + 8,
                                int64_t(g.m_MaxHeight) - y - height + 4, width, height, 0, form.Line}
               : SONYWINDOWPLAN{0, 4, 2, g.m_MaxWidth, g.m_MaxHeight, mode == 1 ? 0x11 : 0x22, form.Line};
    m_LinePeriodValue = form.Line;
    if (WriteWindowGroup(*this, kGroup500, plan))
        m_LinePeriodApplied = form.Line;
    m_FramePeriodValue = form.Frame == kNotWritten ? height + 42 : form.Frame;
    WriteFrameLength(uint32_t(m_FramePeriodValue));
    const int32_t d = window ? 1 : 2;
    StoreRoi(x, width / d, y, height / d, mode);
    g.m_ExposureSecMin = form.ExposureSecMin;
    g.m_ExposureSecDefault = form.ExposureSecDefault;
    return 1;
}
