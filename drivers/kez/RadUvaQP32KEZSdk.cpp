/*
 * Drives KEZ sensors with 16-bit register addresses over USB: start-up, window and binning,
 * exposure, gains, clock, mirrors and trigger. ProgramWindow turns a requested window into
 * register values through the model's window16 rule, so related models differ by that table, their
 * gain rule and their start-up list rather than by code. Register 0x3040 is shared by the read
 * mode and the two mirrors, so both change it by read-modify-write and keep each other's bits.
 * Start-up has to come before windows and settings, because it resets the sensor and loads its
 * base values.
 */
#include "drivers/kez/RadUvaQP32KEZSdk.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>

namespace {

constexpr int32_t kQP32KEZKind = 81;
constexpr uint16_t kQP32ExposureRegister = 0x3012;
constexpr uint16_t kQP32KEZGainRegister = 0x305E;
constexpr uint16_t kReadModeRegister = 0x3040;
constexpr uint16_t kQP32KEZClockRegister = 0x306;
constexpr uint16_t kQP32FpgaClock = 15;
constexpr uint32_t kQP32ExposureMax = 0x3FFF;
constexpr uint32_t kQP32MirrorH = 0x4000;
constexpr uint32_t kQP32MirrorV = 0x8000;

// The order is part of the data: 0x301A is written four times, gaining bit 3, then bit 2, then bit
// 8 as the steps between them go out. 0x306 = 0x20 is what SetPixelClockMode writes for mode 0.
const KEZSTEP kQP32Startup[] = {
    {0x300, 4}, {0x304, 4}, {0x306, 0x20}, {0x308, 8}, {0x3016, 0x101, KEZ_OR}, {0x301A, 0x10D0},
    {0x0008, 0x150}, {0x301A, 0x10D8}, {0x316C, 0xB468}, {0x3044, 0x594}, {0x3080, 0x80, KEZ_OR},
    {0x308E, 0xD66A}, {0x3098, 0xECA4}, {0x309A, 0xA5A4}, {0x309C, 0x9900}, {0x30B2, 0xC000},
    {0x30E2, 0xFF}, {0x30E6, 0xFF}, {0x30EA, 0xA404}, {0x30EE, 0xA40C}, {0x30F2, 0xA404},
    {0x30FE, 0x705A}, {0x3100, 0x6C5C}, {0x3102, 0xA25A}, {0x3106, 0x581C}, {0x311A, 0x6E1C},
    {0x3128, 0xA402}, {0x312A, 0xA602}, {0x3170, 0x814}, {0x317A, 0x8002}, {0x317C, 0x8002},
    {0x31C0, 0xFF}, {0x31C8, 0xA608}, {0x31CA, 0xFF}, {0x31CC, 0xFF}, {0x31CE, 0xA502}, {0x31D0, 0xFF},
    {0x3088, 0x60F8}, {0x301A, 0x10DC}, {0x202, 0x1B5}, {0x3028, 8}, {0x302A, 8}, {0x302C, 0xC},
    {0x302E, 8}, {0x3030, 8}, {0x3026, 0xFC7F}, {0x301A, 0x11DC}, {0x3070, 4},
};

// The read-mode register by region mode: kept bits, set bits, binning.
struct READMODE {
    int32_t mode;
    // Each keep mask includes 0xC000, the mirror bits. With vertical mirror on, mode 1 turns
    // 0x8041 into (0x8041 & 0xF2C3) | 0xC3 = 0x80C3, and mode 0 turns that back into 0x8041.
    uint16_t keep, set;
    int32_t f;
};
constexpr READMODE kReadModes[] = {
    {0, 0xF241, 0x41, 1}, {1, 0xF2C3, 0xC3, 2}, {2, 0xF3C7, 0x1C7, 4}, {17, 0xF6C3, 0x4C3, 2}, {18, 0xFFC7, 0xDC7, 4},
};

// Null means no row applies: ProgramWindow then uses a divisor of 1 and writes 0x3040 back as it
// read it. A model with binningOnlyModes012 gets null for modes 17 and 18 too.
const READMODE* ReadModeOf(const KEZWINDOW16& rule, int32_t mode)
{
    for (const READMODE& row : kReadModes) {
        if (row.mode == mode && !(rule.binningOnlyModes012 && mode > 2))
            return &row;
    }
    return nullptr;
}

int32_t Binned(const KEZWINDOW16& rule, int32_t size, int32_t f)
{
    if (f == 1)
        return size;
    // Rounding up takes 5 by 4 to 2. The other rule lifts the quotient to a multiple of f: 2616 by
    // 4 is 654, plus 3 is 657, rounded down to 656.
    return rule.halfRoundsUp ? (size + f - 1) / f : KezRoundDown(size / f + f - 1, f);
}

bool IsBinnedMode(int32_t mode)
{
    return mode == 17 || mode == 18;
}

}  // namespace

CRadUvaQP32KEZSdk::CRadUvaQP32KEZSdk(int32_t kind, GAINRULE gain) : CRadUvaKEZCmosSdk(kind), m_Gain(gain) {}

// Opens the first device during construction, when virtual calls reach this class's versions. The
// protected constructor has no such call in its body, so a derived class decides for itself when
// to open.
CRadUvaQP32KEZSdk::CRadUvaQP32KEZSdk() : CRadUvaQP32KEZSdk(kQP32KEZKind, {0xFF, 0x1080})
{
    Open(0);
}

int32_t CRadUvaQP32KEZSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    return Usb2ReadPath(m_Unit, USB2_PATH_SENSOR16_READ, address, value);
}

int32_t CRadUvaQP32KEZSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_WRITE, address, value & 0xFFFF);
}

bool CRadUvaQP32KEZSdk::IsChannelRegister(uint16_t reg) const
{
    return reg == 0x3056 || reg == 0x3058 || reg == 0x305A || reg == 0x305C;
}

std::span<const KEZSTEP> CRadUvaQP32KEZSdk::StartupList() const
{
    return kQP32Startup;
}

void CRadUvaQP32KEZSdk::InitSensor()
{
    // The reset comes first because it would undo register values written before it.
    WriteSensorRegister(0x301A, 1);
    WriteFpgaRegister(kQP32FpgaClock, 0);
    const std::span<const KEZSTEP> list = StartupList();
    RunSteps(list.data(), list.size());
}

void CRadUvaQP32KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetExtTrigger(0, 0);
}

int32_t CRadUvaQP32KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // The model must have a window16 table; it is dereferenced without a test.
    const KEZWINDOW16& rule = *m_Model.window16;
    const READMODE* readMode = ReadModeOf(rule, mode);
    const int32_t f = readMode ? readMode->f : 1;
    const int32_t outWidth = Binned(rule, width, f);
    const int32_t outHeight = Binned(rule, height, f);
    // Tested before anything is stored, so a refused size leaves the kept mode and window as they
    // were.
    if (!GeometryPossible(outWidth, outHeight))
        return 1;
    m_ReadoutMode = mode;
    uint32_t readModeValue = SensorValue(kReadModeRegister);
    if (readMode)
        readModeValue = (readModeValue & readMode->keep) | readMode->set;
    const int32_t xStart = KezRoundDown(x + rule.xOffset, rule.alignStart);
    const int32_t yStart = KezRoundDown(y + rule.yOffset, rule.alignStart);
    // With lineFloorModes012 set, modes above 2 take the output width plus lineAdd as it is, even
    // when that is below the minimum.
    const bool floor = !rule.lineFloorModes012 || mode <= 2;
    const int32_t lineMin = IsBinnedMode(mode) ? rule.lineMinBinned : rule.lineMin;
    const int32_t line = rule.lineScale * (floor ? std::max(outWidth + rule.lineAdd, lineMin) : outWidth + rule.lineAdd);
    const bool binned = IsBinnedMode(mode);
    KeepWindow(x, y, width, height);
    // The sensor's window registers are written after the geometry is accepted; a failure here
    // returns 1 with the sensor still on its former window.
    if (!ApplyGeometry(outWidth, outHeight, 4))
        return 1;
    // The start and end addresses span the unbinned window, while 0x34C, 0x34E and the line and
    // frame lengths follow the binned output. Mixing the two sizes would crop the picture instead
    // of binning it.
    const KEZSTEP window[] = {
        {0x104, 1},
        {kReadModeRegister, uint16_t(readModeValue)},
        {0x344, uint16_t(xStart)},
        {0x348, uint16_t(xStart + width + rule.endPastSize)},
        {0x346, uint16_t(yStart)},
        {0x34A, uint16_t(yStart + height + rule.endPastSize)},
        {0x400, 0},
        {0x404, 16},
        {0x34C, uint16_t(outWidth)},
        {0x34E, uint16_t(outHeight)},
        {0x342, uint16_t(line)},
        {0x340, uint16_t(outHeight + rule.frameAdd)},
        {0x3010, binned ? rule.r3010Binned : rule.r3010},
        {0x3014, binned ? rule.r3014Binned : rule.r3014},
    };
    RunSteps(window);
    if (rule.writes3018)
        WriteSensorRegister(0x3018, 0);
    SensorValue(0x30D4);
    const uint32_t r3044 = SensorValue(0x3044);
    const uint32_t r301A = SensorValue(0x301A);
    // These closings add their bits to values read back after the window went out, so the other
    // bits of 0x3044 and 0x301A survive. The default closing replaces 0x301A whole instead.
    switch (rule.closing) {
    case KEZEND_QP32:
        WriteSensorRegister(0x3044, r3044 | 4);
        WriteSensorRegister(0x301A, r301A | 2);
        WriteSensorRegister(0x104, 0);
        break;
    case KEZEND_RK64:
        WriteSensorRegister(0x301A, r301A | 2);
        WriteSensorRegister(0x104, 0);
        break;
    default:
        WriteSensorRegister(0x301A, 0x10DE);  // 0x104 stays 1
        break;
    }
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaQP32KEZSdk::SetExposureTime(uint32_t value)
{
    const uint32_t lines = value == 0 ? 1 : value >= 0x4000 ? kQP32ExposureMax : value;
    return WriteSensorRegister(kQP32ExposureRegister, lines);
}

uint32_t CRadUvaQP32KEZSdk::GetExposureTime()
{
    return SensorValue(kQP32ExposureRegister);
}

int32_t CRadUvaQP32KEZSdk::SetGlobalGain(uint32_t value)
{
    // With mask 0xFF and bits 0x1080, a value of 0x20 is written as 0x10A0 and read back as 0x20.
    // Bit 7 is already set by the model's bits, so 0x90 reads back as 0x10.
    return WriteSensorRegister(kQP32KEZGainRegister, (value & m_Gain.mask) | m_Gain.bits);
}

uint32_t CRadUvaQP32KEZSdk::GetGlobalGain()
{
    return SensorValue(kQP32KEZGainRegister) & 0x7F;
}

int32_t CRadUvaQP32KEZSdk::SetColorGain(uint16_t reg, uint32_t value)
{
    return IsChannelRegister(reg) ? WriteSensorRegister(reg, (value & m_Gain.mask) | m_Gain.bits) : 0;
}

uint32_t CRadUvaQP32KEZSdk::GetColorGain(uint16_t reg)
{
    return IsChannelRegister(reg) ? SensorValue(reg) & 0x7F : 0;
}

int32_t CRadUvaQP32KEZSdk::SetPixelClockMode(int32_t mode)
{
    return WriteSensorRegister(kQP32KEZClockRegister, mode == 1 ? 16 : mode == 2 ? 64 : 32);
}

int32_t CRadUvaQP32KEZSdk::GetPixelClockMode(int32_t* mode)
{
    uint32_t value = 0;
    const int32_t done = ReadSensorRegister(kQP32KEZClockRegister, &value);
    // A register value other than 16 or 64 reports mode 0, so a failed read has to be told from
    // the return code.
    if (mode)
        *mode = value == 16 ? 1 : value == 64 ? 2 : 0;
    return done;
}

int32_t CRadUvaQP32KEZSdk::SetExtTrigger(int32_t on, int32_t option)
{
    // The FPGA goes first: if that write fails, the sensor's trigger registers are untouched.
    // m_TriggerMode changes after the last write succeeds, and the results of the three writes
    // between are not looked at.
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 0x25 : 0))
        return 0;
    WriteSensorRegister(0x3046, 0);
    WriteSensorRegister(0x3048, 0x20);
    WriteSensorRegister(0x3162, 0x9F);
    if (!WriteSensorRegister(0x3160, option ? 4 : 0))
        return 0;
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaQP32KEZSdk::SetExtTrigger(int32_t on)
{
    return SetExtTrigger(on, 0);
}

void CRadUvaQP32KEZSdk::PutReadModeBit(uint32_t bit, int32_t on)
{
    // The inverted bit is the keep mask, so a mirror change leaves the binning bits alone. An on
    // value other than 1 clears the bit.
    ChangeSensor(kReadModeRegister, ~bit, on == 1 ? bit : 0);
}

int32_t CRadUvaQP32KEZSdk::SetMirrorH(int32_t on)
{
    PutReadModeBit(kQP32MirrorH, on);
    m_MirrorH = on;
    return 0;
}

int32_t CRadUvaQP32KEZSdk::SetMirrorV(int32_t on)
{
    PutReadModeBit(kQP32MirrorV, on);
    m_MirrorV = on;
    return 0;
}
