// The window and output-depth forms every class runs (SensorRegionForms) and
// the helpers the classes with a window programme of their own share.
#include "drivers/j5/sensors/SensorBase.h"
#include "drivers/j5/sensors/SensorRegionForms.h"
#include "drivers/j5/sensors/SensorRegionMath.h"

namespace {

// Each class has a row in g_SensorRegionForms, and its Roi, Report and Depth forms decide how
// SetROI, GetROI and SetBitDepth behave. SetROI normally checks the window against the array,
// writes the registers its form needs and stores the window in m_Geometry. GetROI reports from
// that stored copy, and ReapplyRoi feeds it back into SetROI after a change of depth. The
// remaining methods are bounds checks and line-length writes, some of them made in standby.
const SENSORREGIONFORM& RegionFormOf(const CSensorBase& s)
{
    return g_SensorRegionForms[s.Class()];
}

void WriteLineCount(CSensorBase& s, int64_t height)
{
    // Low byte first: a height of 1080 (0x438) puts 0x38 in 0x40 and 0x04 in 0x41. Bits above 15
    // are dropped.
    s.WriteSensorRegister(0x40, uint32_t(height) & 0xFF);
    s.WriteSensorRegister(0x41, (uint32_t(height) >> 8) & 0xFF);
}

// The mode already held in m_Geometry stays, so a mode passed to SetROI is not stored on the paths
// that end here.
int32_t StoreKeepingMode(CSensorBase& s, const SENSORWINDOW& w)
{
    s.StoreRoi(int32_t(w.x), int32_t(w.width), int32_t(w.y), int32_t(w.height), s.m_Geometry.m_RoiMode);
    return 1;
}

int32_t SetImx675Roi(CSensorBase& s, int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // Mode 0 refuses a misaligned window outright; other modes go straight to the rounding below.
    if (mode == 0 && (!IsMultipleOf(x, 2) || !IsMultipleOf(y, 2) || !IsMultipleOf(width, 16) || !IsMultipleOf(height, 4)))
        return 0;
    const SENSORWINDOW w = RoundedWindow(x, width, y, height, 4);
    if (!s.FitsArray(w))
        return 0;
    // Runs before the new window is stored, so this call still finds the previous one in
    // m_Geometry.
    s.SetExposureTimeUs(s.m_Geometry.m_ExposureTimeUs.Value);
    return StoreKeepingMode(s, w);
}

}  // namespace

int32_t CSensorBase::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const ROIFORM form = RegionFormOf(*this).Roi;
    // The one form that stores the caller's mode, and it does so without rounding or a bounds
    // check.
    if (form == ROIFORM::AsPassed) {
        StoreRoi(x, width, y, height, mode);
        return 1;
    }
    if (form == ROIFORM::Imx675)
        return SetImx675Roi(*this, x, width, y, height, mode);
    if (form != ROIFORM::Rounded && form != ROIFORM::LineScan && form != ROIFORM::LineCount && form != ROIFORM::Rh24)
        return AnswerOf(SLOT_SET_ROI, 0);
    // LineCount takes the window exactly as passed; the other forms that reach this line round it
    // first, so the bounds check applies to the rounded window.
    const SENSORWINDOW w = form == ROIFORM::LineCount ? SENSORWINDOW{x, width, y, height} : RoundedWindow(x, width, y, height);
    if (!FitsArray(w))
        return 0;
    if (form == ROIFORM::LineScan || form == ROIFORM::LineCount)
        WriteLineCount(*this, w.height);
    // The starts carry fixed offsets: a window at 0,0 writes 68 to 0x04 and 132 to 0x06.
    // m_Geometry keeps the starts without them.
    if (form == ROIFORM::Rh24) {
        WriteSensorRegister(0x04, uint32_t(w.y + 68));
        WriteSensorRegister(0x05, uint32_t(w.height));
        WriteSensorRegister(0x06, uint32_t(w.x + 132));
        WriteSensorRegister(0x07, uint32_t(w.width));
    }
    return StoreKeepingMode(*this, w);
}

int32_t CSensorBase::GetROI(int32_t* x, int32_t* width, int32_t* y, int32_t* height, int32_t* mode)
{
    // A refused call leaves all five outputs untouched. StoredMode0 reports mode 0 whatever mode
    // is stored.
    const ROIREPORT report = RegionFormOf(*this).Report;
    if (report == ROIREPORT::None || !x || !width || !y || !height || !mode)
        return 0;
    *x = m_Geometry.m_RoiX;
    *width = m_Geometry.m_RoiWidth;
    *y = m_Geometry.m_RoiY;
    *height = m_Geometry.m_RoiHeight;
    *mode = report == ROIREPORT::StoredMode0 ? 0 : m_Geometry.m_RoiMode;
    return 1;
}

namespace {

constexpr int32_t kDepth16 = 16;
constexpr int32_t kDepth8 = 8;

int32_t DepthOf(int32_t selector)
{
    return selector ? kDepth16 : kDepth8;
}

int32_t SetImx226Depth(CSensorBase& s, int32_t selector)
{
    const bool wide = selector == 1;
    s.WriteSensorRegisterChecked(0x214, wide ? 90 : 188);
    s.WriteSensorRegisterChecked(0x215, wide ? 3 : 1);
    s.m_Geometry.m_LineLength = wide ? 4576 : 2368;
    s.m_Geometry.m_BitDepth = DepthOf(selector);
    // Comes last so that SetROI runs with the new line length and depth already in m_Geometry.
    s.ReapplyRoi();
    return 1;
}

int32_t SetRh24Depth(CSensorBase& s, int32_t selector)
{
    const bool wide = selector == 1;
    int32_t format = 0;
    // Only bit 0 of 0x21C changes, so the register is read first; a failed read returns before
    // anything is written.
    if (!s.ReadSensorRegister(0x21C, &format))
        return 0;
    s.WriteSensorRegister(0x21C, wide ? uint32_t(format) | 1 : uint32_t(format) & ~1u);
    s.WriteSensorRegister(0x21A, wide ? 156 : 208);
    const int32_t answer = s.WriteSensorRegister(0x21B, wide ? 3 : 2);
    s.m_Geometry.m_LineLength = wide ? 7392 : 5760;
    return answer;
}

int32_t SetKp76Depth(CSensorBase& s, int32_t selector)
{
    constexpr uint8_t kFormat = 110;
    if (!s.m_Controller || !s.m_Controller->WriteFpgaRegister(kFormat, selector ? 2 : 0))
        return 0;
    // Stored only once the controller has accepted the write, so a refusal leaves the old depth in
    // place.
    s.m_Geometry.m_BitDepth = DepthOf(selector);
    return 1;
}

int32_t SetNp62Depth(CSensorBase& s, int32_t selector)
{
    constexpr uint8_t kFormat = 56;
    // The sense is inverted against SetKp76Depth: a non-zero selector writes 0, and zero writes 1.
    return s.m_Controller && s.m_Controller->WriteFpgaRegister(kFormat, selector ? 0 : 1) ? 1 : 0;
}

}  // namespace

int32_t CSensorBase::SetBitDepth(int32_t selector)
{
    const DEPTHFORM form = RegionFormOf(*this).Depth;
    switch (form) {
    case DEPTHFORM::Answer: return AnswerOf(SLOT_SET_BIT_DEPTH, 0);
    case DEPTHFORM::Imx226: return SetImx226Depth(*this, selector);
    case DEPTHFORM::Rh24: return SetRh24Depth(*this, selector);
    case DEPTHFORM::Kp76: return SetKp76Depth(*this, selector);
    case DEPTHFORM::Np62: return SetNp62Depth(*this, selector);
    case DEPTHFORM::Reapply:
    case DEPTHFORM::ReapplyResult:
    case DEPTHFORM::ReapplyExposure: break;
    }
    // Only the three Reapply forms get here. The depth is stored first, so SetROI already sees it
    // when the window is applied again.
    m_Geometry.m_BitDepth = DepthOf(selector);
    const int32_t applied = ReapplyRoi();
    if (form == DEPTHFORM::ReapplyExposure)
        SetExposureTime(m_Geometry.m_ExposureTime.Value);
    // Only ReapplyResult passes on a refused window; the other two answer 1 regardless.
    return form == DEPTHFORM::ReapplyResult ? applied : 1;
}

bool CSensorBase::FitsArray(int64_t x, int64_t width, int64_t y, int64_t height) const
{
    // The 64-bit sums keep x + width from overflowing for 32-bit inputs. A window that ends
    // exactly at the maximum fits, and so does one of zero size.
    return x >= 0 && width >= 0 && y >= 0 && height >= 0 && x + width <= m_Geometry.m_MaxWidth &&
           y + height <= m_Geometry.m_MaxHeight;
}

bool CSensorBase::FitsArray(const SENSORWINDOW& w) const
{
    return FitsArray(w.x, w.width, w.y, w.height);
}

bool CSensorBase::FitsArrayInMode(int64_t x, int64_t width, int64_t y, int64_t height, int32_t mode) const
{
    // In mode 1, starts at or below zero count as 0: x = -8, y = 0 is judged on size alone, while
    // x = -8, y = 4 is refused.
    const bool unsentStarts = mode == 1 && x <= 0 && y <= 0;
    return unsentStarts ? FitsArray(0, width, 0, height) : FitsArray(x, width, y, height);
}

void CSensorBase::StoreRoi(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    m_Geometry.m_RoiX = x;
    m_Geometry.m_RoiWidth = width;
    m_Geometry.m_RoiY = y;
    m_Geometry.m_RoiHeight = height;
    m_Geometry.m_RoiMode = mode;
}

int32_t CSensorBase::ReapplyRoi()
{
    const SENSORGEOMETRY& g = m_Geometry;
    return SetROI(g.m_RoiX, g.m_RoiWidth, g.m_RoiY, g.m_RoiHeight, g.m_RoiMode);
}

// ---- register pairs and line length of the Sony heads -------------------------------------------

bool CSensorBase::WriteSensorPair(uint32_t low, int64_t value, uint32_t highMask)
{
    const bool lowWritten = WriteSensorRegisterChecked(low, uint32_t(value) & 0xFF) != 0;
    // Written even if the low byte failed, though success needs both. With mask 0x0F, 0x1234 gives
    // 0x34 at low and 0x02 at low + 1.
    const bool highWritten = WriteSensorRegisterChecked(low + 1, (uint32_t(value) >> 8) & highMask) != 0;
    return lowWritten && highWritten;
}

uint32_t CSensorBase::CroppedBits(int64_t width, int64_t height) const
{
    // Bit 0 marks a cropped width and bit 1 a cropped height, so the full array gives 0 and a
    // window cropped both ways gives 3.
    return (width != m_Geometry.m_MaxWidth ? 1u : 0u) | (height != m_Geometry.m_MaxHeight ? 2u : 0u);
}

int32_t CSensorBase::WriteLineLengthRegisters(uint32_t value)
{
    return WriteSensorPair(0x2D8, value, 0xFF) ? 1 : 0;
}

int32_t CSensorBase::WriteLineLengthInStandby(uint32_t second, int32_t value)
{
    const auto write = [this, value] { return WriteLineLengthRegisters(uint32_t(value)); };
    // Standby is entered only when the value differs from the last one applied; an unchanged value
    // is still written, but directly.
    const int32_t written = value != m_LinePeriodApplied ? RunInStandby(second, write) : write();
    // A failed write leaves the old record, so a retry with the same new value goes through
    // standby again.
    if (written)
        m_LinePeriodApplied = value;
    return written;
}

int32_t CSensorBase::WriteLineLengthStandby528(int32_t value)
{
    // 0x210 is 528 in decimal, the number in the method's name; 0x20C is likewise 524 below.
    return WriteLineLengthInStandby(0x210, value);
}

int32_t CSensorBase::WriteLineLengthStandby524(int32_t value)
{
    return WriteLineLengthInStandby(0x20C, value);
}
