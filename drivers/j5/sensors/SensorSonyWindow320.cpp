// The window programmes and output depth of the Sony sensors whose window
// goes through the 0x320 register group (IMX487, IMX536, IMX535): the read-out
// registers of each ROI mode, the window pairs 0x320-0x327 with their high
// bytes masked to 0x1F and the cropped bits in 0x304, then the frame and line
// lengths. A request is refused before anything is written.
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX535.h"
#include "drivers/j5/sensors/SensorIMX536.h"
#include "drivers/j5/sensors/SensorRegionMath.h"

using namespace j5exposure;

namespace {

constexpr uint32_t kSensorSonyWindow320Cropped = 0x304;
constexpr uint32_t kSensorSonyWindow320Window = 0x320;  // starts and sizes: 0x320, 0x322, 0x324, 0x326
constexpr uint32_t kHighMask = 0x1F;
constexpr int32_t kSonyWindow320Depth16 = 16;

struct REGVALUE {
    uint32_t reg;
    uint32_t value;
};

// The read-out registers of one ROI mode in the order written.
struct READOUT {
    REGVALUE regs[7];
    int32_t count;
};

bool IsDepth16(const CSensorBase& s)
{
    return s.m_Geometry.m_BitDepth == kSonyWindow320Depth16;
}

int32_t SelectorDepth(int32_t selector)
{
    return selector ? 16 : 8;
}

// A window that the mode programmes must lie on the array: starts not
// negative, the far edges inside (summed in 64 bits).
bool AllMultiplesOf(int64_t grain, int64_t x, int64_t width, int64_t y, int64_t height)
{
    return IsMultipleOf(x, grain) && IsMultipleOf(width, grain) && IsMultipleOf(y, grain) && IsMultipleOf(height, grain);
}

// Mode 0 of the IMX487 and IMX536: multiples of 16 within their size range.
bool AcceptsMode0(const CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height)
{
    return AllMultiplesOf(16, x, width, y, height) && width >= 608 && width <= 2856 && height >= 16 &&
           height <= 2848 && s.FitsArray(x, width, y, height);
}

void WriteRegisters(CSensorBase& s, const READOUT& readout)
{
    for (int32_t i = 0; i < readout.count; ++i)
        s.WriteSensorRegisterChecked(readout.regs[i].reg, readout.regs[i].value);
}

// Horizontal start, vertical start, width and height into 0x320-0x327.
void WriteWindowPairs(CSensorBase& s, int64_t hStart, int64_t vStart, int64_t width, int64_t height)
{
    s.WriteSensorPair(kSensorSonyWindow320Window, hStart, kHighMask);
    s.WriteSensorPair(kSensorSonyWindow320Window + 2, vStart, kHighMask);
    s.WriteSensorPair(kSensorSonyWindow320Window + 4, width, kHighMask);
    s.WriteSensorPair(kSensorSonyWindow320Window + 6, height, kHighMask);
}

// The window of the IMX487 and IMX536: the full array in mode 1, else the
// request counted from the far edges; stored halved in the half modes.
void ProgrammeWindow(CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const SENSORGEOMETRY& g = s.m_Geometry;
    if (mode == 1) {
        width = g.m_MaxWidth;
        height = g.m_MaxHeight;
        WriteWindowPairs(s, 0, 0, width, height);
    } else {
        WriteWindowPairs(s, int64_t(g.m_MaxWidth) - x - width, int64_t(g.m_MaxHeight) - y - height, width, height);
    }
    const int32_t d = IsHalfMode(mode) ? 2 : 1;
    s.StoreRoi(x, width / d, y, height / d, mode);
}

// The line time in microseconds of `clocks` sensor clocks; 0 when it is not
// positive (no pixel clock).
double LineTimeUs(const CSensorBase& s, double clocks)
{
    const double t = clocks * 1000 / s.m_Geometry.m_PixelClockKHz;
    return t > 0 ? t : 0;
}

// (t + 2.47) / 1e6 seconds running free; ((offset + 1) x t + 2.53) / 1e6 in
// trigger mode 1; 0 without a line time.
double ExposureSecMinOf(const CSensorBase& s, double clocks, int32_t offsetLines, bool byTrigger)
{
    const double t = LineTimeUs(s, clocks);
    if (t == 0)
        return 0;
    if (byTrigger && s.m_TriggerMode == 1)
        return ((offsetLines + 1) * t + 2.53) / 1000000;
    return (t + 2.47) / 1000000;
}

// ---- IMX487 --------------------------------------------------------------------------------------------

constexpr READOUT kImx487Readout[3] = {
    {{{0x23C, 1}, {0x2E2, 4}, {0x2E3, 24}, {0x2E5, 4}, {0x2E6, 12}, {0x996, 0}}, 6},
    {{{0x23C, 10}, {0x2E2, 8}, {0x2E3, 48}, {0x2E5, 8}, {0x2E6, 24}, {0x996, 0}}, 6},
    {{{0x23C, 18}, {0x2E2, 8}, {0x2E3, 48}, {0x2E5, 8}, {0x2E6, 24}, {0x996, 4}}, 6},
};

bool Imx487Accepts(const CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    switch (mode) {
    case 0: return AcceptsMode0(s, x, width, y, height);
    case 1: return x <= 0 && y <= 0;
    case 17: return AllMultiplesOf(32, x, width, y, height) && s.FitsArray(x, width, y, height);
    default: return false;
    }
}

// ---- IMX536 --------------------------------------------------------------------------------------------

constexpr READOUT kImx536Readout[2] = {
    {{{0x23C, 1}, {0x2E2, 4}, {0x2E3, 24}, {0x2E6, 12}, {0x996, 0}}, 5},
    {{{0x23C, 10}, {0x2E2, 8}, {0x2E3, 44}, {0x2E6, 20}, {0x996, 4}}, 5},
};

bool Imx536Accepts(const CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const SENSORGEOMETRY& g = s.m_Geometry;
    switch (mode) {
    case 0: return AcceptsMode0(s, x, width, y, height);
    case 1: return x <= 0 && y <= 0 && width == g.m_EffectiveWidth && height == g.m_EffectiveHeight;
    default: return false;
    }
}

}  // namespace

// ---- IMX487 --------------------------------------------------------------------------------------------

int32_t CSensorIMX487::GetLineLengthForMode(int32_t mode, int32_t depth)
{
    if (mode != 0 && !IsHalfMode(mode))
        return 0;
    const int32_t line = IsHalfMode(mode) ? 342 : 609;
    return depth == kSonyWindow320Depth16 ? 2 * line : line;
}

double CSensorIMX487::ComputeExposureSecMin() const
{
    const double clocks = IsHalfMode(m_Geometry.m_RoiMode) ? 248.8 : 443;
    return ExposureSecMinOf(*this, IsDepth16(*this) ? 2 * clocks : clocks, m_ReadoutOffsetLines, true);
}

int32_t CSensorIMX487::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Imx487Accepts(*this, x, width, y, height, mode))
        return 0;
    const SENSORGEOMETRY& g = m_Geometry;
    m_LinePeriodValue = GetLineLengthForMode(mode, g.m_BitDepth);
    const bool window = mode == 0;
    m_FramePeriodValue = !window ? 1576 : height != g.m_MaxHeight ? height + 144 : 2992;
    m_ReadoutOffsetLines = window ? 4 : 8;
    WriteSensorRegisterChecked(kSensorSonyWindow320Cropped, window ? CroppedBits(width, height) : 0);
    WriteRegisters(*this, kImx487Readout[window ? 0 : mode == 1 ? 1 : 2]);
    ProgrammeWindow(*this, x, width, y, height, mode);
    WriteFrameLength(uint32_t(m_FramePeriodValue));
    WriteLineLengthStandby528(m_LinePeriodValue);
    return 1;
}

int32_t CSensorIMX487::SetBitDepth(int32_t selector)
{
    const int32_t depth = SelectorDepth(selector);
    m_LinePeriodValue = GetLineLengthForMode(m_Geometry.m_RoiMode, depth);
    if (m_LinePeriodValue != m_LinePeriodApplied)
        WriteLineLengthStandby528(m_LinePeriodValue);
    m_Geometry.m_BitDepth = depth;
    m_Geometry.m_ExposureSecMin = ComputeExposureSecMin();
    ReapplyRoi();
    return 1;
}

// ---- IMX536 --------------------------------------------------------------------------------------------

int32_t CSensorIMX536::WriteLineLength(int32_t value)
{
    const int32_t written = IsDepth16(*this) ? 2 * value : value;
    if (!WriteLineLengthRegisters(uint32_t(written)))
        return 0;
    m_LinePeriodApplied = written;
    return 1;
}

int32_t CSensorIMX536::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Imx536Accepts(*this, x, width, y, height, mode))
        return 0;
    const bool window = mode == 0;
    m_LinePeriodValue = window ? 609 : 342;
    m_FramePeriodValue = window ? height + 144 : 1556;
    WriteSensorRegisterChecked(kSensorSonyWindow320Cropped, window ? CroppedBits(width, height) : 0);
    WriteRegisters(*this, kImx536Readout[window ? 0 : 1]);
    ProgrammeWindow(*this, x, width, y, height, mode);
    WriteFrameLength(uint32_t(m_FramePeriodValue));
    WriteLineLength(m_LinePeriodValue);
    return 1;
}

// The exposure minimum follows the new depth, as on the IMX487.
int32_t CSensorIMX536::SetBitDepth(int32_t selector)
{
    m_LinePeriodApplied = 609;
    WriteLineLength(609);
    const int32_t depth = SelectorDepth(selector);
    const double clocks = m_Geometry.m_RoiMode == 0 ? 443 : 248.8;
    m_Geometry.m_ExposureSecMin = ExposureSecMinOf(*this, depth == kSonyWindow320Depth16 ? 2 * clocks : clocks, 0, false);
    m_Geometry.m_BitDepth = depth;
    ReapplyRoi();
    return 1;
}

// ---- IMX535 --------------------------------------------------------------------------------------------

namespace {

// The IMX535's values by mode: 0, then 1 and 17.
struct IMX535FORM {
    uint8_t Fpga90;
    uint32_t Period;  // 0x2D0/0x2D1 and 0x2D2/0x2D3
    READOUT Readout;
    int32_t ReadoutOffsetLines;
    uint8_t Fpga72, Fpga76;
};

constexpr IMX535FORM kImx535Forms[3] = {
    {0, 4128, {{{0x23C, 0}, {0x2E2, 4}, {0x2E3, 20}, {0x2E5, 4}, {0x2E6, 8}}, 5}, 4, 68, 16},
    {1, 2064, {{{0x23C, 8}, {0x2E2, 8}, {0x2E3, 32}, {0x2E5, 8}, {0x2E6, 16}}, 5}, 8, 36, 8},
    {2, 2064, {{{0x23C, 16}, {0x2E2, 8}, {0x2E3, 32}, {0x2E5, 8}, {0x2E6, 16}}, 5}, 8, 36, 8},
};

bool Imx535Accepts(const CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    bool aligned = false;
    switch (mode) {
    case 0: aligned = AllMultiplesOf(16, x, width, y, height) && height >= 16 && height <= 3008; break;
    case 1: aligned = x <= 0 && y <= 0; break;
    case 17: aligned = AllMultiplesOf(32, x, width, y, height); break;
    default: return false;
    }
    return aligned && s.FitsArrayInMode(x, width, y, height, mode);
}

void WriteFpgaWordVerified(CSensorBase& s, uint8_t low, int64_t value)
{
    s.WriteFpgaRegisterVerified(low, uint8_t(value & 0xFF));
    s.WriteFpgaRegisterVerified(uint8_t(low + 1), uint8_t((value >> 8) & 0xFF));
}

}  // namespace

int32_t CSensorIMX535::GetLineLengthForMode(int32_t mode, int32_t depth)
{
    if (mode != 0 && !IsHalfMode(mode))
        return 0;
    const int32_t line = IsHalfMode(mode) ? 455 : 842;
    return depth == kSonyWindow320Depth16 ? 2 * line : line;
}

double CSensorIMX535::ComputeExposureSecMin() const
{
    const double clocks = m_TriggerMode == 0 && IsHalfMode(m_Geometry.m_RoiMode) ? 331 : 612.4;
    return ExposureSecMinOf(*this, IsDepth16(*this) ? 2 * clocks : clocks, m_ReadoutOffsetLines, true);
}

int32_t CSensorIMX535::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Imx535Accepts(*this, x, width, y, height, mode))
        return 0;
    const SENSORGEOMETRY& g = m_Geometry;
    const bool window = mode == 0;
    const IMX535FORM& form = kImx535Forms[window ? 0 : mode == 1 ? 1 : 2];
    const int64_t d = window ? 1 : 2;
    m_LinePeriodValue = GetLineLengthForMode(mode, g.m_BitDepth);
    m_FramePeriodValue = !window ? 1632 : height != g.m_MaxHeight ? height + 136 : 3144;
    m_ReadoutOffsetLines = form.ReadoutOffsetLines;
    WriteFpgaRegisterVerified(159, 1);
    WriteFpgaRegisterVerified(90, form.Fpga90);
    RunInStandby(0x210, [this, &form] {
        WriteSensorPair(0x2D0, form.Period, 0xFF);
        WriteSensorPair(0x2D2, form.Period, 0xFF);
        WriteRegisters(*this, form.Readout);
        return 1;
    });
    const int64_t sentWidth = RoundDownTo(width / d, 4);
    const int64_t sentHeight = RoundDownTo(height / d, 8);
    WriteSensorRegisterChecked(kSensorSonyWindow320Cropped, window && height != g.m_MaxHeight ? 2 : 0);
    WriteWindowPairs(*this, window ? x : 0, window ? int64_t(g.m_MaxHeight) - y - height : 4, sentWidth, sentHeight);
    StoreRoi(x, int32_t(sentWidth), y, int32_t(sentHeight), mode);
    if (WriteSensorBytes(kFrame2D4, uint32_t(m_FramePeriodValue), ORDER_LMH, kChecked))
        m_FramePeriodApplied = m_FramePeriodValue;
    if (m_LinePeriodValue != m_LinePeriodApplied)
        WriteLineLengthStandby528(m_LinePeriodValue);
    WriteFpgaWordVerified(*this, 68, sentWidth);
    WriteFpgaWordVerified(*this, 64, sentHeight);
    WriteFpgaRegisterVerified(72, form.Fpga72);
    WriteFpgaRegisterVerified(73, 0);
    WriteFpgaRegisterVerified(76, form.Fpga76);
    WriteFpgaRegisterVerified(77, 0);
    WriteFpgaRegisterVerified(159, 0);
    m_RoiDirty = 0;
    return 1;
}

// The exposure minimum follows the new depth: it is SetExposureSec's lower
// limit, and the old depth's would let a 16-bit exposure go below the real one.
int32_t CSensorIMX535::SetBitDepth(int32_t selector)
{
    const int32_t depth = SelectorDepth(selector);
    m_LinePeriodValue = GetLineLengthForMode(m_Geometry.m_RoiMode, depth);
    if (m_LinePeriodValue != m_LinePeriodApplied)
        WriteLineLengthStandby528(m_LinePeriodValue);
    m_Geometry.m_BitDepth = depth;
    m_Geometry.m_ExposureSecMin = ComputeExposureSecMin();
    m_RoiDirty = 1;
    return 1;
}
