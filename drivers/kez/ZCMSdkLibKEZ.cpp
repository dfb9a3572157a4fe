/*
 * Gives the camera models on this board their common base: default answers for optional features,
 * exposure and firmware records, FPGA register access and frame-size set-up. A model fills the
 * records through protected setters, and the public getters report them with a supported flag.
 * Register calls go to the selected unit and cut register numbers and values to 8 bits, so wider
 * values are split over neighbouring registers. For a new frame, the geometry is applied first,
 * then AnnounceFrameSize sends the resulting transfer size to the FPGA and can refresh the
 * alternate-transfer flags.
 */
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"
#include "platform/UserFolders.h"

namespace {

constexpr uint32_t kColorGainDefault = 14;
constexpr uint16_t kKezFpgaDepth = 14;
constexpr uint16_t kKezFpgaClock = 15;
constexpr uint16_t kKezFpgaFrameSize = 0;  // registers 0 to 3, low byte first
constexpr uint32_t kQH32StartPauseMs = 2;
constexpr uint64_t kAlternateBytes = 3072000;
constexpr size_t kDebugLogChars = 512;

struct KEZDEPTHROW {
    uint8_t wide;    // FPGA 14 for 16 bits
    uint8_t narrow;  // for 8 bits
    bool startTransfer;
};
// Indexed by KEZDEPTH, so the rows must stay in the enum's order; a row left out at the end would
// be filled with zeros without an error. In each row the 16-bit value is the 8-bit value with bit
// 0 set.
constexpr KEZDEPTHROW kDepthRows[int(KEZDEPTH::Count)] = {
    {1, 0, false},        // Standard
    {0x85, 0x84, true},   // QH32
    {0x85, 0x84, false},  // QP32
    {5, 4, false},        // RK64
    {9, 8, false},        // Infrared
};

}  // namespace

// Construction steps 2 and 3: the attributes and exposure records are set
// where they are declared; the debug-log path names a file beside the
// executable that nothing writes.
CZCMSdkLibKEZ::CZCMSdkLibKEZ()
{
    std::u16string folder = GetProgramFolder();
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    // Cut to 511 characters, leaving room for a terminator within 512. An empty folder gives the
    // bare file name.
    m_DebugLogPath = (folder + u"DEBUGLOG.txt").substr(0, kDebugLogChars - 1);
}

CZCMSdkLibKEZ::~CZCMSdkLibKEZ() = default;

void CZCMSdkLibKEZ::WriteDebugLog(const char16_t*) {}

void CZCMSdkLibKEZ::PrepareUnits(const char* deviceBaseName)
{
    // The name is stored first so that the probe runs with the model's own name.
    SetDeviceBaseName(deviceBaseName);
    ProbeDevices();
}

bool CZCMSdkLibKEZ::UnitOpens()
{
    // The session is a local object, so it lasts only for this test.
    CUsb2Session session(m_Unit);
    return bool(session);
}

// ---- slots 6, 9 and 10 ----------------------------------------------------------------------

int32_t CZCMSdkLibKEZ::SetTransfer16Bit(int32_t on16)
{
    // The kept flag also decides in SetAlternateFlags whether the transfer size is doubled.
    m_Transfer16Bit = on16;
    Usb2WritePath(m_Unit, USB2_PATH_TRANSFER_MODE, 0, 1);
    const KEZDEPTHROW& row = kDepthRows[int(m_Depth)];
    WriteFpgaRegister(kKezFpgaDepth, on16 ? row.wide : row.narrow);
    if (row.startTransfer) {
        Sleep(kQH32StartPauseMs);
        StartTransfer();
    }
    return 1;
}

int32_t CZCMSdkLibKEZ::ReadIo(uint8_t n, uint8_t* byte)
{
    return Usb2KezReadIo(m_Unit, n, byte);
}

int32_t CZCMSdkLibKEZ::WriteIo(uint8_t n, uint8_t value)
{
    return Usb2KezWriteIo(m_Unit, n, value);
}

// ---- slots 14 to 33 ---------------------------------------------------------------------------

int32_t CZCMSdkLibKEZ::Reserved14() { return 0; }
uint8_t CZCMSdkLibKEZ::GetPertierVoltage() { return 0; }
int32_t CZCMSdkLibKEZ::SetPertierVoltage(int32_t) { return 0; }
int32_t CZCMSdkLibKEZ::IsSensorTemperatureAvailable() { return 0; }
int32_t CZCMSdkLibKEZ::GetSensorTemperature(double*) { return 0; }
int32_t CZCMSdkLibKEZ::GetAttribute1() { return m_Attribute1; }
int32_t CZCMSdkLibKEZ::GetAttribute2() { return m_Attribute2; }
int32_t CZCMSdkLibKEZ::IsExposureUnitsSupported() { return m_UnitsSupported; }
// Refuses and leaves the record untouched; a model that supports units overrides this and can
// store the new value with KeepExposureUnits.
int32_t CZCMSdkLibKEZ::SetExposureUnits(int32_t) { return 0; }
int32_t CZCMSdkLibKEZ::IsExposureSecondsSupported() { return m_SecondsSupported; }
int32_t CZCMSdkLibKEZ::SetExposureSeconds(double) { return 0; }
int32_t CZCMSdkLibKEZ::GetPertierMonitor() { return -1; }
int32_t CZCMSdkLibKEZ::ApplyPixelClockMode() { return 0; }

namespace {

template <class T>
int32_t Report(T* out, T field, int32_t supported)
{
    // A null output is skipped, so a caller can ask for the supported flag alone.
    if (out)
        *out = field;
    return supported;
}

}  // namespace

// The units getters write their field even when units are unsupported, so callers must go by the
// result, not by the output.
int32_t CZCMSdkLibKEZ::GetExposureUnits(int32_t* value) { return Report(value, m_UnitsCurrent, m_UnitsSupported); }
int32_t CZCMSdkLibKEZ::GetExposureUnitsMin(int32_t* value) { return Report(value, m_UnitsMin, m_UnitsSupported); }
int32_t CZCMSdkLibKEZ::GetExposureUnitsMax(int32_t* value) { return Report(value, m_UnitsMax, m_UnitsSupported); }
int32_t CZCMSdkLibKEZ::GetExposureUnitsDefault(int32_t* value)
{
    return Report(value, m_UnitsDefault, m_UnitsSupported);
}

// The base has no seconds record: the outputs stay as they were.
int32_t CZCMSdkLibKEZ::GetExposureSeconds(double* seconds)
{
    return m_SecondsSupported ? Report(seconds, m_SecondsCurrent, m_SecondsSupported) : 0;
}
int32_t CZCMSdkLibKEZ::GetExposureSecondsMin(double* seconds)
{
    return m_SecondsSupported ? Report(seconds, m_SecondsMin, m_SecondsSupported) : 0;
}
int32_t CZCMSdkLibKEZ::GetExposureSecondsMax(double* seconds)
{
    return m_SecondsSupported ? Report(seconds, m_SecondsMax, m_SecondsSupported) : 0;
}
int32_t CZCMSdkLibKEZ::GetExposureSecondsDefault(double* seconds)
{
    return m_SecondsSupported ? Report(seconds, m_SecondsDefault, m_SecondsSupported) : 0;
}

void CZCMSdkLibKEZ::SetExposureUnitsRecord(int32_t supported, int32_t min, int32_t max, int32_t def, int32_t current)
{
    // Stored as given, with no check that the default or current value lies between min and max.
    m_UnitsSupported = supported;
    m_UnitsMin = min;
    m_UnitsMax = max;
    m_UnitsDefault = def;
    m_UnitsCurrent = current;
}

void CZCMSdkLibKEZ::SetExposureSecondsRecord(int32_t supported, double min, double max, double def, double current)
{
    m_SecondsSupported = supported;
    m_SecondsMin = min;
    m_SecondsMax = max;
    m_SecondsDefault = def;
    m_SecondsCurrent = current;
}

void CZCMSdkLibKEZ::KeepFirmwareRecord(uint16_t version, uint16_t year, uint8_t month, uint8_t day)
{
    m_FirmwareVersion = version;
    m_FirmwareYear = year;
    m_FirmwareMonth = month;
    m_FirmwareDay = day;
}

// Answered only once the record was read (a version of 0 is not).
int32_t CZCMSdkLibKEZ::GetDeviceInfo(uint16_t* version, uint16_t* year, uint8_t* month, uint8_t* day)
{
    if (m_FirmwareVersion == 0)
        return 0;
    Report(version, m_FirmwareVersion, 1);
    Report(year, m_FirmwareYear, 1);
    Report(month, m_FirmwareMonth, 1);
    Report(day, m_FirmwareDay, 1);
    return 1;
}

// ---- registers ------------------------------------------------------------------------------------

int32_t CZCMSdkLibKEZ::ReadFpgaRegister(uint16_t reg, uint32_t* value)
{
    uint32_t read = 0;
    const int32_t done = Usb2ReadPath(m_Unit, USB2_PATH_FPGA8_READ, reg & 0xFF, &read);
    // A failed read gives 0, which is also a valid register value, so the result has to be checked
    // to tell them apart.
    if (value)
        *value = done ? read : 0;
    return done;
}

int32_t CZCMSdkLibKEZ::WriteFpgaRegister(uint16_t reg, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_FPGA8_WRITE, reg & 0xFF, value & 0xFF);
}

int32_t CZCMSdkLibKEZ::WriteFpgaPair(uint16_t low, uint32_t value)
{
    // The high byte is written even when the low one failed. 0x1234 puts 0x34 in `low` and 0x12 in
    // the next register; bits above 15 are dropped.
    const int32_t first = WriteFpgaRegister(low, value & 0xFF);
    const int32_t second = WriteFpgaRegister(uint16_t(low + 1), (value >> 8) & 0xFF);
    return first && second ? 1 : 0;
}

int32_t CZCMSdkLibKEZ::ReadFpgaPair(uint16_t low, uint32_t* value)
{
    uint32_t lo = 0, hi = 0;
    // On failure the output stays untouched, unlike ReadFpgaRegister, which zeroes it. The pointer
    // must not be null.
    if (!ReadFpgaRegister(low, &lo) || !ReadFpgaRegister(uint16_t(low + 1), &hi))
        return 0;
    *value = lo | hi << 8;
    return 1;
}

int32_t CZCMSdkLibKEZ::WriteSensorGain9(uint16_t low, uint32_t value)
{
    if (!WriteSensorRegister(low, value & 0xFF))
        return 0;
    // Gain 300 (0x12C) goes out as 0x2C and then 1. This second write's result is not reported.
    WriteSensorRegister(uint16_t(low + 1), (value >> 8) & 1);
    return 1;
}

uint32_t CZCMSdkLibKEZ::ReadSensorGain9(uint16_t low)
{
    uint32_t lowByte = 0, high = 0;
    ReadSensorRegister(low, &lowByte);
    ReadSensorRegister(uint16_t(low + 1), &high);
    // The same 0x2C and 1 read back as 0x12C, or 300.
    return lowByte | high << 8;
}

int32_t CZCMSdkLibKEZ::SetPixelClockMode(int32_t mode)
{
    return WriteFpgaRegister(kKezFpgaClock, uint32_t(mode));
}

int32_t CZCMSdkLibKEZ::GetPixelClockMode(int32_t* mode)
{
    uint32_t value = 0;
    const int32_t done = ReadFpgaRegister(kKezFpgaClock, &value);
    if (mode)
        *mode = int32_t(value);
    return done;
}

int32_t CZCMSdkLibKEZ::SetColorGain(uint16_t reg, uint32_t value)
{
    // The qualified call runs the CZCMSdkLib version even if a model overrides
    // WriteSensorRegister.
    return IsColorGainRegister(reg) ? CZCMSdkLib::WriteSensorRegister(reg, value & 0xFF) : 0;
}

uint32_t CZCMSdkLibKEZ::GetColorGainDefault(uint16_t reg)
{
    return IsColorGainRegister(reg) ? kColorGainDefault : 0;
}

// ---- frames ----------------------------------------------------------------------------------------

void CZCMSdkLibKEZ::AnnounceFrameSize(uint32_t pauseMs, bool setAlternate)
{
    // A size of 360960 (0x58200) is sent as 0x00, 0x82, 0x05, 0x00. The write results are not
    // checked, and the copy below is kept either way.
    for (uint16_t i = 0; i < 4; ++i)
        WriteFpgaRegister(uint16_t(kKezFpgaFrameSize + i), (m_TransferSize >> (8 * i)) & 0xFF);
    if (pauseMs)
        Sleep(pauseMs);
    m_FrameSizeCopy = m_TransferSize;
    if (setAlternate)
        SetAlternateFlags();
}

void CZCMSdkLibKEZ::SetAlternateFlags()
{
    // Widened to 64 bits before doubling so that a large size cannot overflow. A size of 1,536,000
    // reaches the limit exactly at 16 bits and sets both flags; at 8 bits it clears them.
    const uint64_t bytes = uint64_t(m_TransferSize) * (m_Transfer16Bit ? 2 : 1);
    const int32_t alternate = bytes >= kAlternateBytes ? 1 : 0;
    m_CaptureAlternate = alternate;
    m_SnapshotAlternate = alternate;
}

void CZCMSdkLibKEZ::ClearAlternateFlags()
{
    m_CaptureAlternate = 0;
    m_SnapshotAlternate = 0;
}

bool CZCMSdkLibKEZ::GeometryPossible(int32_t width, int32_t lines)
{
    // Static and without any transfer, so a model can refuse a region before it touches the
    // sensor.
    return width >= 1 && lines >= 1;
}

bool CZCMSdkLibKEZ::ApplyGeometry(int32_t width, int32_t lines, int32_t ringCount)
{
    // Turns the status code into true or false; callers must still test it after GeometryPossible
    // has passed.
    return SetGeometry(width, 0, width, lines, 0, lines, ringCount) == USB2_OK;
}
