/*
 * Drives five infrared camera kinds through one class: a constant row gives names, window and
 * ranges, and the row's form (Y26, Y42 or PK74) decides which branch a method takes. Open selects
 * and resets the device, then applies window, gain, mirror and trigger through the ordinary
 * setters. Values wider than a byte are split over neighbouring FPGA registers and joined again on
 * reading. Y26 keeps trigger and gain in one control register, changed by read-modify-write.
 * SetROI answers 0 for success, whereas the register setters answer 0 for failure.
 */
#include "drivers/kez/KezInfraredModel.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kRingCount = 4;
// The comparison is strict: 3071999 keeps the normal reads and 3072000 switches.
constexpr uint32_t kAlternateFrom = 3071999;  // pixels of one transfer above which the alternate reads are used

// FPGA registers.
constexpr uint16_t kFpgaFrameSize = 0;   // 0-3
constexpr uint16_t kFpgaRestart = 6;
constexpr uint16_t kFpgaWindow = 16;     // 16-19: column, row, width, height - 1
// Y26 uses this register twice while opening: the first unit byte goes into it, and later the
// control value replaces that byte.
constexpr uint16_t kFpgaControl = 20;    // Y26: bit 0 trigger, bit 1 gain
constexpr uint16_t kFpgaUnitBytes = 20;  // Y26: 20-23 from the unit's memory
constexpr uint16_t kFpgaOptions = 23;    // Y42: bits 1 and 2 cleared at open
constexpr uint16_t kFpgaGain = 24;
constexpr uint16_t kFpgaPeltier = 25;
constexpr uint16_t kFpgaMonitorHigh = 26;
constexpr uint16_t kFpgaMonitorLow = 27;
constexpr uint16_t kFpgaReadAtOpen = 28;  // Y42: 28-31 read once, not used
constexpr uint16_t kFpgaExposure = 32;    // 32-33 (PK74: 32-34)

constexpr uint32_t kControlTriggerBit = 1;
constexpr uint32_t kControlGainBit = 2;
constexpr uint32_t kControlAtOpen = 6;
// 0xF9 is all ones except bits 1 and 2.
constexpr uint32_t kOptionsKeep = 0xF9;
constexpr uint32_t kRestartPulse = 16;
constexpr uint32_t kFrameSizeHold = 255;
// Answered for Y26 when the control register cannot be read; it lies outside the model's gain
// range of 0 to 1, so it cannot be mistaken for a setting.
constexpr uint32_t kGainUnread = 170;

constexpr uint32_t kY26ExposureMax = 65500;
constexpr uint32_t kY42ExposureMax = 0x7FFF;
constexpr uint32_t kPK74ExposureMax = 0xFFFF;

constexpr char kUnitTag[8] = {'V', 'A', 'V', 'I', '-', 'V', '2', '6'};
constexpr int kUnitBytes = 4;

// The monitor: 12 bits over the board's 3.3 V reference (a single-precision constant).
constexpr double kMonitorReference = double(3.3f);
constexpr double kMonitorSteps = 4096.0;

// clang-format off
constexpr KEZINFRAREDMODEL kRows[] = {
    // kind, base name, form, full window, slot 6, exposure min/max/default, gain min/max/default, cooler offset/max
    {3,  "RUvoY26ZELT",     KEZIRFORM::Y26,  640, 512, KEZDEPTH::RK64,     1, 65500, 100,   0, 1,   1,  0,  127},
    {4,  "RUvoY42ZELT",     KEZIRFORM::Y42,  320, 256, KEZDEPTH::Infrared, 0, 32767, 100,   0, 255, 32, 0,  127},
    {6,  "RUvoY42REDE",     KEZIRFORM::Y42,  320, 256, KEZDEPTH::Infrared, 0, 32767, 100,   0, 255, 32, 0,  127},
    {5,  "RUvoPK74ZELT",    KEZIRFORM::PK74, 128, 128, KEZDEPTH::Infrared, 5, 65535, 10000, 0, 255, 32, 42, 180},
    {17, "RUvoPK74ZELTTEC", KEZIRFORM::PK74, 128, 128, KEZDEPTH::Infrared, 5, 65535, 10000, 0, 255, 32, 42, 180},
};
// clang-format on
static_assert(kRows[3].peltierMax + kRows[3].peltierOffset <= 255, "the cooler register holds every level");

bool ModeAccepted(int32_t mode)
{
    return (mode >= 0 && mode <= 3) || mode == 17 || mode == 18;
}

}  // namespace

// An unknown kind gets the first row, kind 3, so the result is always usable but does not prove
// that the kind was known.
const KEZINFRAREDMODEL& CKezInfraredModel::RowOfKind(int32_t kind)
{
    for (const KEZINFRAREDMODEL& row : kRows) {
        if (row.kind == kind)
            return row;
    }
    return kRows[0];
}

// Depth and device names are set before Open(0) uses the object. The result of Open is dropped, so
// construction also completes when no camera can be opened.
CKezInfraredModel::CKezInfraredModel(const KEZINFRAREDMODEL& row) : m_Row(row)
{
    m_Depth = row.depth;
    PrepareUnits(row.deviceBaseName);
    Open(0);
}

CKezInfraredModel::~CKezInfraredModel() = default;

// ---- open ----------------------------------------------------------------------------------------

int32_t CKezInfraredModel::Open(int32_t index)
{
    // A device that cannot be selected ends the call before any register is touched.
    const int32_t selected = SelectOpenableDevice(index);
    if (selected != USB2_OK)
        return selected;
    ResetDevice();
    // Has to follow the reset and come before the control register is set below, because the unit
    // bytes also cover register 20.
    if (m_Row.form == KEZIRFORM::Y26)
        LoadUnitSettings();
    // Only the two option bits change. If the read fails nothing is written, since the other bits
    // would be unknown.
    uint32_t options = 0;
    if (m_Row.form == KEZIRFORM::Y42 && ReadFpgaRegister(kFpgaOptions, &options))
        WriteFpgaRegister(kFpgaOptions, options & kOptionsKeep);
    SetROI(0, 0, m_Row.fullWidth, m_Row.fullHeight, 0);
    // SetGlobalGain writes nothing on PK74, so the call is left out for it.
    if (m_Row.form != KEZIRFORM::PK74)
        SetGlobalGain(m_Row.gainDefault);
    // The qualified name runs the base class version directly and bypasses any override.
    CZCMSdkLib::SetMirrorV(0);
    SetExtTrigger(0);
    // Comes after the gain and trigger setters, which edit the same register. The value 6 keeps
    // the gain bit set, in line with the default gain of 1, and the trigger bit clear.
    if (m_Row.form == KEZIRFORM::Y26)
        WriteFpgaRegister(kFpgaControl, kControlAtOpen);
    if (m_Row.form == KEZIRFORM::Y42) {
        uint32_t unused = 0;
        for (uint16_t i = 0; i < 4; ++i)
            ReadFpgaRegister(uint16_t(kFpgaReadAtOpen + i), &unused);
    }
    return USB2_OK;
}

// A memory that cannot be read, or holds another tag, leaves the FPGA as it is.
void CKezInfraredModel::LoadUnitSettings()
{
    uint8_t tag[sizeof kUnitTag] = {};
    // One failed read gives up at once, before anything has been written.
    for (uint16_t i = 0; i < sizeof tag; ++i) {
        if (!Usb2ReadBoardRegister(m_Unit, kTagAddress + i, &tag[i]))
            return;
    }
    if (std::memcmp(tag, kUnitTag, sizeof tag) != 0)
        return;
    // All four bytes are read before the first is written, so a failure midway cannot leave a
    // mixed set in the FPGA.
    uint8_t bytes[kUnitBytes] = {};
    for (uint16_t i = 0; i < kUnitBytes; ++i) {
        if (!Usb2ReadBoardRegister(m_Unit, kUnitBytesAddress + i, &bytes[i]))
            return;
    }
    for (uint16_t i = 0; i < kUnitBytes; ++i)
        WriteFpgaRegister(uint16_t(kFpgaUnitBytes + i), bytes[i]);
}

// ---- window ----------------------------------------------------------------------------------------

int32_t CKezInfraredModel::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // The sums are made in 64 bits so that huge offsets cannot overflow and slip past the limit.
    // On a 320-wide model, x = 64 with width 256 just fits and x = 65 is refused.
    if (x < 0 || y < 0 || width < 4 || height < 3 || int64_t(x) + width > m_Row.fullWidth ||
        int64_t(y) + height > m_Row.fullHeight || !ModeAccepted(mode))
        return 1;
    if (m_Row.form == KEZIRFORM::PK74) {
        // One line more is sent; the first `height` are delivered.
        if (SetGeometry(width, 0, width, height + 1, 1, height, kRingCount) != USB2_OK)
            return 1;
        // PK74 gets no window registers, so no line offset is kept for its frames.
        m_OffsetY = 0;
        m_FieldOffsetY = 0;
    } else if (!ApplyGeometry(width, height, kRingCount)) {
        return 1;
    }
    // Window and mode are recorded only after the geometry has been accepted; the early returns
    // above leave both as they were.
    KeepWindow(x, y, width, height);
    m_ReadoutMode = mode;
    WriteFpgaWindow(x, y, width, height);
    WriteFrameSize();
    // The pause separates announcing the new size to the FPGA from storing the copy of it.
    Sleep(kAnnouncePauseMs);
    KeepFrameSizeCopy(m_TransferSize);
    const int32_t alternate = m_TransferSize > kAlternateFrom ? 1 : 0;
    m_CaptureAlternate = alternate;
    m_SnapshotAlternate = alternate;
    return 0;
}

void CKezInfraredModel::WriteFpgaWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_Row.form == KEZIRFORM::PK74)
        return;
    // Positions and sizes are sent in units of 4 pixels on Y26 and 2 on Y42. Both full windows
    // become 160 by 128 units, sent as 160 and 127 because the height goes out less one.
    // Remainders are dropped: x = 6 on Y26 is sent as 1, which is column 4.
    const int32_t shift = m_Row.form == KEZIRFORM::Y26 ? 2 : 1;
    const int32_t words[4] = {x >> shift, y >> shift, width >> shift, (height >> shift) - 1};
    for (uint16_t i = 0; i < 4; ++i)
        WriteFpgaRegister(uint16_t(kFpgaWindow + i), uint32_t(words[i]) & 0xFF);
}

// Y26 writes the size low byte first; the others hold FPGA 0 at 255 while
// the upper bytes change, then write its own byte last.
void CKezInfraredModel::WriteFrameSize()
{
    const uint32_t size = m_TransferSize;
    // Byte i of the size goes to register i, so 0x50000 is sent as 0, 0, 5, 0.
    if (m_Row.form == KEZIRFORM::Y26) {
        for (uint16_t i = 0; i < 4; ++i)
            WriteFpgaRegister(uint16_t(kFpgaFrameSize + i), (size >> (8 * i)) & 0xFF);
        return;
    }
    WriteFpgaRegister(kFpgaFrameSize, kFrameSizeHold);
    for (uint16_t i = 1; i < 4; ++i)
        WriteFpgaRegister(uint16_t(kFpgaFrameSize + i), (size >> (8 * i)) & 0xFF);
    WriteFpgaRegister(kFpgaFrameSize, size & 0xFF);
    // PK74 needs register 6 pulsed to 16 and back to 0, and this happens only after the complete
    // new size is in place.
    if (m_Row.form == KEZIRFORM::PK74) {
        WriteFpgaRegister(kFpgaRestart, kRestartPulse);
        WriteFpgaRegister(kFpgaRestart, 0);
    }
}

// ---- exposure and gain ---------------------------------------------------------------------------------

int32_t CKezInfraredModel::SetExposureTime(uint32_t value)
{
    // The 16-bit exposure is stored shifted left by two across three registers. 10000 becomes
    // 0x9C40, so register 32 gets 0x40, 33 gets 0x9C and 34 gets 0. The two lowest bits of
    // register 32 are always 0.
    if (m_Row.form == KEZIRFORM::PK74) {
        if (!WriteFpgaRegister(kFpgaExposure, (value << 2) & 0xFF))
            return 0;
        WriteFpgaRegister(kFpgaExposure + 1, (value >> 6) & 0xFF);
        return WriteFpgaRegister(kFpgaExposure + 2, (value >> 14) & 3);
    }
    uint32_t e = value;
    // Y26 refuses 0 and stops at 65500; Y42 allows 0 and stops at 32767. Both limits keep the
    // upper byte within one register.
    if (m_Row.form == KEZIRFORM::Y26)
        e = std::clamp(e, 1u, kY26ExposureMax);
    else if (e > kY42ExposureMax)
        e = kY42ExposureMax;
    if (!WriteFpgaRegister(kFpgaExposure, e & 0xFF))
        return 0;
    return WriteFpgaRegister(kFpgaExposure + 1, e >> 8);
}

uint32_t CKezInfraredModel::GetExposureTime()
{
    if (m_Row.form != KEZIRFORM::PK74) {
        // A failed read is reported as 0, which on Y42 is also a legal exposure.
        uint32_t lines = 0;
        return ReadFpgaPair(kFpgaExposure, &lines) ? lines : 0;
    }
    uint32_t r[3] = {};
    for (uint16_t i = 0; i < 3; ++i) {
        if (!ReadFpgaRegister(uint16_t(kFpgaExposure + i), &r[i]))
            return 0;
    }
    // Reverses the PK74 split: 0x9C shifted left by 6 is 9984, and 0x40 shifted right by 2 adds
    // 16, giving 10000 again.
    const uint32_t value = ((r[2] << 8 | r[1]) << 6) | (r[0] >> 2);
    // Extra bits in the third register could push the value past 16 bits, so it is capped at the
    // model's maximum.
    return std::min(value, kPK74ExposureMax);
}

// Changes the masked bits and keeps the others, so that trigger and gain do not disturb each
// other: with the register at 6, setting the trigger bit gives 7. A failed read stops the change
// instead of writing a guess.
int32_t CKezInfraredModel::UpdateControlBit(uint32_t mask, bool set)
{
    uint32_t control = 0;
    if (!ReadFpgaRegister(kFpgaControl, &control))
        return 0;
    return WriteFpgaRegister(kFpgaControl, set ? control | mask : control & ~mask);
}

int32_t CKezInfraredModel::SetGlobalGain(uint32_t value)
{
    switch (m_Row.form) {
    case KEZIRFORM::Y26:
        // Y26 has two gain levels. Only the low byte decides, so 1 to 255 select the upper one.
        return UpdateControlBit(kControlGainBit, (value & 0xFF) != 0);
    case KEZIRFORM::Y42:
        return WriteFpgaRegister(kFpgaGain, value);
    default:
        // PK74 has no gain write here and reports success, so common code can call this for every
        // form.
        return 1;
    }
}

uint32_t CKezInfraredModel::GetGlobalGain()
{
    uint32_t value = 0;
    // Moves bit 1 down so that the answer is 0 or 1, matching what SetGlobalGain takes.
    if (m_Row.form == KEZIRFORM::Y26)
        return ReadFpgaRegister(kFpgaControl, &value) ? (value & kControlGainBit) >> 1 : kGainUnread;
    ReadFpgaRegister(kFpgaGain, &value);
    return value;
}

// ---- trigger ------------------------------------------------------------------------------------------------

int32_t CKezInfraredModel::SetExtTrigger(int32_t on)
{
    switch (m_Row.form) {
    case KEZIRFORM::Y26:
        // The trigger register is written first, then the control bit. The register takes any
        // non-zero mode as 1, while the control bit is set for mode 1 alone.
        if (!WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0) || !UpdateControlBit(kControlTriggerBit, on == 1))
            return 0;
        break;
    case KEZIRFORM::Y42:
        return WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0);
    case KEZIRFORM::PK74:
        // PK74 switches its trigger on with 5 where the other forms use 1.
        if (!WriteFpgaRegister(kFpgaTrigger, on ? 5 : 0))
            return 0;
        break;
    }
    // Reached only after the writes of the case have succeeded, so a failure leaves the recorded
    // mode unchanged.
    m_TriggerMode = on;
    return 1;
}

// The second argument has no effect on these models.
int32_t CKezInfraredModel::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

// ---- sensor registers and colour gains ------------------------------------------------------------------------

int32_t CKezInfraredModel::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // PK74 does not pass sensor register access to the base class. Reads report success with 0,
    // and writes report success without sending anything, so shared code runs on unchanged.
    if (m_Row.form != KEZIRFORM::PK74)
        return CZCMSdkLibKEZ::ReadSensorRegister(address, value);
    if (value)
        *value = 0;
    return 1;
}

int32_t CKezInfraredModel::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return m_Row.form == KEZIRFORM::PK74 ? 1 : CZCMSdkLibKEZ::WriteSensorRegister(address, value);
}

int32_t CKezInfraredModel::SetColorGain(uint16_t reg, uint32_t value)
{
    // On PK74 colour gains are accepted and dropped, and GetColorGain then answers 0.
    return m_Row.form == KEZIRFORM::PK74 ? 1 : CZCMSdkLibKEZ::SetColorGain(reg, value);
}

uint32_t CKezInfraredModel::GetColorGain(uint16_t reg)
{
    return m_Row.form == KEZIRFORM::PK74 ? 0 : CZCMSdkLibKEZ::GetColorGain(reg);
}

// ---- the cooler ------------------------------------------------------------------------------------------------

// A register beyond the panels' range (left so by other software, or a
// write that did not arrive) reads as the panels' maximum.
uint8_t CKezInfraredModel::GetPertierVoltage()
{
    uint32_t level = 0;
    // The test against the offset also protects the unsigned subtraction below from wrapping. On
    // PK74 a register value of 100 reads as level 58, and 250 is capped to 180.
    if (!ReadFpgaRegister(kFpgaPeltier, &level) || level < uint32_t(m_Row.peltierOffset))
        return 0;
    return uint8_t(std::min(level - uint32_t(m_Row.peltierOffset), uint32_t(m_Row.peltierMax)));
}

// The panels offer 0 to the model's maximum; a level beyond it would wrap
// in the register, so it is clamped first.
int32_t CKezInfraredModel::SetPertierVoltage(int32_t level)
{
    const int32_t clamped = std::clamp(level, 0, m_Row.peltierMax);
    // With the PK74 offset of 42, levels 0 to 180 occupy 42 to 222 in the register;
    // GetPertierVoltage takes the same offset off again.
    return WriteFpgaRegister(kFpgaPeltier, uint32_t(clamped + m_Row.peltierOffset));
}

int32_t CKezInfraredModel::GetPertierMonitor()
{
    uint32_t high = 0, low = 0;
    // -1 marks a failed read, as a real reading is never negative.
    if (!ReadFpgaRegister(kFpgaMonitorHigh, &high))
        return -1;
    ReadFpgaRegister(kFpgaMonitorLow, &low);
    // Joins eight upper bits and four lower ones into a 12-bit sample, then scales it to
    // thousandths of the reference unit. The result is truncated, and the single-precision 3.3
    // lies slightly below 3.3, so a half-scale sample of 2048 gives 1649 and not 1650.
    const uint32_t v = (high & 0xFF) << 4 | (low & 0x0F);
    return int32_t(double(v) * kMonitorReference / kMonitorSteps * 1000.0);
}
