/*
 * Runs a 640 x 512 camera through three register sets: byte-wide sensor registers, board control
 * registers and FPGA registers. Opening selects and resets the device, sends the start-up list,
 * reads the firmware record and then sets window, mirrors and trigger. That order matters, since
 * window and mirror timings depend on the firmware version, and exposure is worked out from the
 * frame length the window call stores. Exposure times become sensor lines, and a count that does
 * not fit the frame stretches it. A mutex guards sensor writes, and the temperature read holds it
 * across its whole sequence.
 */
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"

#include "drivers/kez/ReverseLines.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kDeviceBaseName = "RUvoQ75SWIRKEZ";
constexpr int32_t kFullWidth = 640;
constexpr int32_t kFullHeight = 512;
constexpr int32_t kQ75SWIRRingCount = 4;

// Exposure records: 100-microsecond units and seconds.
constexpr int32_t kUnitsMin = 1, kUnitsMax = 20000, kUnitsDefault = 14;
constexpr double kSecondsMin = 0.000020333, kSecondsMax = 2.0, kSecondsDefault = 0.0138;
constexpr uint64_t kNsPerUnit = 100000;
constexpr double kUnitsPerSecond = 10000.0;
constexpr double kLineOffsetNs = 7372.0;
constexpr double kNsPerLine = 13383.444862040516;

// Pauses (ms).
constexpr uint32_t kInterfaceSettleMs = 500;
constexpr uint32_t kAfterListMs = 10;
constexpr uint32_t kStandbyLeaveMs = 50;
constexpr uint32_t kAfterStartupMs = 200;
constexpr uint32_t kStepMs = 100;
constexpr uint32_t kControlReadMs = 6;

// Board control registers.
constexpr uint8_t kControlInterface = 32;
constexpr uint8_t kControlUpdate = 96;
constexpr uint8_t kControlLines = 64;      // 64-65
constexpr uint8_t kControlColumns = 68;    // 68-69
constexpr uint8_t kControlTriggerT = 72;   // 72-73
constexpr uint8_t kControlTriggerU = 76;   // 76-77
constexpr uint8_t kControlPeriod = 80;     // 80-82
constexpr uint8_t kControlPulse = 84;      // 84-85
constexpr uint8_t kControlTrigger = 88;
constexpr uint8_t kControlWindow = 90;
constexpr uint8_t kControlExposure0 = 133;
constexpr uint8_t kControlExposure1 = 134;
constexpr uint8_t kControlExposure2 = 155;
constexpr uint8_t kControlFirmware = 16;   // 16-21
constexpr uint16_t kPulseClocks = 730;
constexpr uint32_t kPeriodAdd = 9;

// Control writes after the frame size, in order.
struct CONTROLWRITE {
    uint8_t reg, value;
};
// Registers in pairs hold the low byte first: 64-65 give 0 + 2 * 256 = 512 lines, 68-69 give 128 +
// 512 = 640 columns, and 80-81 give 556, the same number as the full-height frame length in
// SetROI.
constexpr CONTROLWRITE kStartupControl[] = {
    {32, 1}, {64, 0}, {65, 2}, {68, 128}, {69, 2}, {80, 44}, {81, 2}, {84, 195}, {85, 2}, {88, 0}, {89, 0}, {96, 1},
};

// Sensor registers.
constexpr uint16_t kStandby = 0x200;
constexpr uint16_t kStreamClear = 0x20C;
constexpr uint16_t kBinning = 0x23C;
constexpr uint16_t kFrameLength = 0x2D4;  // three bytes, low first
constexpr uint16_t kLineLength = 0x2D8;   // two bytes, low first
constexpr uint16_t kWindowMode = 0x304;
constexpr uint16_t kWindow = 0x320;       // x, y, width, height: low byte, then bits 8-10
constexpr uint16_t kMirrors = 0x404;
constexpr uint16_t kTriggerMode = 0x430;
constexpr uint16_t kTriggerArm = 0x432;
constexpr uint16_t kShutter = 0x440;      // three bytes, low first
constexpr uint16_t kTriggerEnable = 0x600;
constexpr uint16_t kQ75SWIRGainLow = 0x714;
constexpr uint16_t kTemperatureLatch = 0x788;
constexpr uint16_t kTemperatureLow = 0x690;
constexpr uint16_t kTemperatureHigh = 0x691;
constexpr uint16_t kFirstListAddress = 0x206;
constexpr uint16_t kLastListAddress = 0x19C2;
constexpr size_t kStartupWrites = 304;

constexpr int32_t kLineLengthClocks = 1004;
constexpr uint32_t kShutterLines = 15;      // the shortest shutter, and the long exposure's
constexpr uint32_t kTriggerOnMode = 19, kTriggerOffMode = 17;

// FPGA registers.
constexpr uint16_t kFpgaDepth = 14;
constexpr uint32_t kFpgaTriggerOn = 9;

// Firmware versions up to this one take the older trigger timing.
constexpr uint32_t kOldFirmware = 260;

int32_t RoundUp4(int32_t value)
{
    return (value + 3) & ~3;
}

// The values that depend on the shape of the window. SetROI picks one set for mode 1, one for full
// height and one for a partial window.
struct WINDOWREADOUT {
    uint32_t binning, windowMode, frameLength, control90;
};

}  // namespace

const KEZNAMEDWRITE CRadUvaQ75SWIRKEZSdk::kStartupLeading[3] = {{0x206, 128}, {0x207, 1}, {0x240, 2}};
// The two-byte values here match what SetROI writes for a full 8-bit frame: 44 and 2 make a frame
// length of 556, and 236 and 3 make a line length of 1004.
const KEZNAMEDWRITE CRadUvaQ75SWIRKEZSdk::kStartupNamed[10] = {
    {0x2D0, 240}, {0x2D4, 44}, {0x2D5, 2}, {0x2D8, 236}, {0x2D9, 3},
    {0x400, 37},  {0x404, 0},  {0x714, 0}, {0x715, 0},   {0x788, 50},
};

// The exposure ranges are recorded and the units prepared before anything is opened. With openFlag
// 0 the device stays unopened until Open is called.
CRadUvaQ75SWIRKEZSdk::CRadUvaQ75SWIRKEZSdk(int32_t openFlag)
{
    m_Depth = KEZDEPTH::RK64;
    SetAttribute1(0);
    SetExposureUnitsRecord(1, kUnitsMin, kUnitsMax, kUnitsDefault, kUnitsDefault);
    SetExposureSecondsRecord(1, kSecondsMin, kSecondsMax, kSecondsDefault, kSecondsDefault);
    PrepareUnits(kDeviceBaseName);
    if (openFlag)
        Open(0);
}

CRadUvaQ75SWIRKEZSdk::~CRadUvaQ75SWIRKEZSdk() = default;

// ---- registers -----------------------------------------------------------------------------

int32_t CRadUvaQ75SWIRKEZSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // Takes no lock, because GetSensorTemperature calls it while already holding m_RegisterLock,
    // and a std::mutex must not be locked twice by one thread.
    return Usb2ReadPath(m_Unit, USB2_PATH_SENSOR16_BYTE_WAIT_READ, address, value);
}

// For callers that already hold m_RegisterLock; others go through WriteSensorRegister.
int32_t CRadUvaQ75SWIRKEZSdk::WriteSensorUnlocked(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_BYTE_WRITE, address, value & 0xFF);
}

int32_t CRadUvaQ75SWIRKEZSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    std::lock_guard<std::mutex> guard(m_RegisterLock);
    return WriteSensorUnlocked(address, value);
}

int32_t CRadUvaQ75SWIRKEZSdk::WriteSensorRegister(uint16_t address, uint32_t value, int32_t)
{
    return WriteSensorRegister(address, value);
}

// Stops at the first failed write and leaves the earlier ones in place. The pause follows each
// step, the last included, so three steps at 100 ms take at least 300 ms.
bool CRadUvaQ75SWIRKEZSdk::WriteSensorSteps(const KEZNAMEDWRITE* steps, size_t count, uint32_t pauseMs)
{
    for (size_t i = 0; i < count; ++i) {
        if (!WriteSensorRegister(steps[i].address, steps[i].value))
            return false;
        if (pauseMs)
            Sleep(pauseMs);
    }
    return true;
}

int32_t CRadUvaQ75SWIRKEZSdk::WriteControlRegister(uint8_t reg, uint8_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_CONTROL_WRITE, reg, value);
}

int32_t CRadUvaQ75SWIRKEZSdk::ReadControlRegister(uint8_t reg, uint8_t* value)
{
    // One block carries both the request and the answer: byte 0 is the command on the way out and
    // the register's value on return. It is therefore used only when the status is good, and a
    // failed read stores 0.
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_CONTROL_READ;
    block.bytes[1] = reg;
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(
        m_Unit, [&](HUSB2 handle) { return Usb2Ask(handle, block, kControlReadMs); }, kControlReadMs, &status);
    if (value)
        *value = status == USB2_OK ? block.bytes[0] : 0;
    return status == USB2_OK ? 1 : 0;
}

// ---- open and start-up -------------------------------------------------------------------------

int32_t CRadUvaQ75SWIRKEZSdk::Open(int32_t index)
{
    // Clearing the record first means that a failed read in ReadFirmwareRecord cannot leave the
    // values of a device opened earlier.
    KeepFirmwareRecord(0, 0, 0, 0);
    const int32_t selected = SelectOpenableDevice(index);
    if (selected != USB2_OK)
        return selected;
    ResetDevice();
    RunStartup();
    Sleep(kAfterStartupMs);
    // Must follow RunStartup, which reads the firmware version that selects the timing here. It
    // also stores the frame length and readout mode that later calls rely on.
    SetROI(0, 0, kFullWidth, kFullHeight, 0);
    // SetMirrorH rewrites control registers 76-77, which SetROI has just written, so the order of
    // the two calls decides which value stays.
    SetMirrorH(0);
    SetMirrorV(0);
    SetExtTrigger(0, 1);
    return USB2_OK;
}

void CRadUvaQ75SWIRKEZSdk::RunStartup()
{
    WriteControlRegister(kControlInterface, 1);
    WriteControlRegister(kControlUpdate, 1);
    Sleep(kInterfaceSettleMs);
    const KEZSENSORLIST list = {kModel,           kStartupProgramme, kStartupWrites,
                                kFirstListAddress, kLastListAddress, kStartupLeading,
                                std::size(kStartupLeading), kStartupNamed, std::size(kStartupNamed)};
    std::vector<KEZNAMEDWRITE> writes;
    // A list that does not load skips only the sensor writes; the standby, FPGA and control steps
    // below still run.
    if (LoadKezSensorList(list, writes)) {
        for (const KEZNAMEDWRITE& write : writes)
            WriteSensorRegister(write.address, write.value);
    }
    Sleep(kAfterListMs);
    WriteSensorRegister(kStandby, 0);
    Sleep(kStandbyLeaveMs);
    WriteSensorRegister(kStreamClear, 0);
    constexpr uint32_t kFullFrame = uint32_t(kFullWidth) * kFullHeight;
    // The full frame is 640 * 512 = 327680 = 0x50000 pixels, so registers 0 to 3 receive 0, 0, 5
    // and 0, low byte first.
    for (uint16_t i = 0; i < 4; ++i)
        WriteFpgaRegister(i, (kFullFrame >> (8 * i)) & 0xFF);
    WriteFpgaRegister(kFpgaTrigger, 0);
    WriteFpgaRegister(kFpgaDepth, 4);
    for (const CONTROLWRITE& write : kStartupControl)
        WriteControlRegister(write.reg, write.value);
    ReadFirmwareRecord();
}

// The record is kept only when all six registers read.
void CRadUvaQ75SWIRKEZSdk::ReadFirmwareRecord()
{
    uint8_t r[6] = {};
    for (uint8_t i = 0; i < 6; ++i) {
        if (!ReadControlRegister(uint8_t(kControlFirmware + i), &r[i]))
            return;
    }
    KeepFirmwareRecord(uint16_t(r[0] | r[1] << 8), uint16_t(r[2] | r[3] << 8), r[4], r[5]);
}

// ---- window --------------------------------------------------------------------------------------

int32_t CRadUvaQ75SWIRKEZSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Returns 1 for a refused window and 0 for success, the reverse of the register calls. The
    // sums are made in 64 bits so that a huge x or y cannot overflow and slip past the limits.
    if (x < 0 || y < 0 || width < 8 || height < 8 || int64_t(x) + width > kFullWidth ||
        int64_t(y) + height > kFullHeight || mode < 0 || mode > 1)
        return 1;
    const int32_t b = mode == 1 ? 1 : 0;
    const int32_t outWidth = width >> b;
    const int32_t outHeight = height >> b;
    // A width of 101 in mode 0 is sent as 104 columns while 101 are delivered; ExtractImage drops
    // the surplus.
    const int32_t l = RoundUp4(outWidth);
    const int32_t m = RoundUp4(outHeight);
    // The frame sent is l x m; the window asked for is what is delivered.
    if (SetGeometry(l, 0, outWidth, m, 0, outHeight, kQ75SWIRRingCount) != USB2_OK)
        return 1;
    KeepWindow(x, y, width, height);
    m_ReadoutMode = mode;
    // The start line is rounded up to a multiple of 4, so y = 10 gives 12. A partial window in
    // mode 0 replaces this value below.
    int32_t o = RoundUp4(y);
    WINDOWREADOUT readout{0, 0, uint32_t(m + 36), 1};
    if (mode == 1) {
        readout = {17, 0, 296, 2};
    } else if (m == kFullHeight) {
        readout = {0, 0, m_Transfer16Bit ? 1248u : 556u, 0};
    } else {
        readout.windowMode = 2;
        // A partial window is placed from the far edge: y = 10 and height = 100 give 516 - 10 -
        // 100 = 406, with a frame length of 100 + 36 = 136.
        o = kFullHeight + 4 - y - height;
    }
    WriteSensorRegister(kBinning, readout.binning);
    WriteSensorRegister(kWindowMode, readout.windowMode);
    WriteControlRegister(kControlWindow, uint8_t(readout.control90));
    // Each window register: its low byte (the column start a multiple of 4), then bits 8-10.
    const uint32_t window[4] = {uint32_t(x + 3), uint32_t(o), uint32_t(l), uint32_t(m)};
    for (uint16_t i = 0; i < 4; ++i) {
        // Adding 3 before the split lets the carry reach the high byte: x = 253 gives 256, written
        // as 0 and then 1.
        WriteSensorRegister(uint16_t(kWindow + 2 * i), window[i] & (i == 0 ? 0xFCu : 0xFFu));
        WriteSensorRegister(uint16_t(kWindow + 2 * i + 1), (window[i] >> 8) & 7);
    }
    // SetExposureTime and WriteTriggerTiming calculate from this value, so it has to match the
    // frame length written below.
    m_FrameLength = int32_t(readout.frameLength);
    m_LineLength = kLineLengthClocks;
    WriteSensorRegister(kFrameLength, readout.frameLength & 0xFF);
    WriteSensorRegister(kFrameLength + 1, (readout.frameLength >> 8) & 0xFF);
    WriteSensorRegister(kLineLength, kLineLengthClocks & 0xFF);
    WriteSensorRegister(kLineLength + 1, kLineLengthClocks >> 8);
    // Version 260 itself still takes the older timing.
    const bool old = FirmwareVersion() <= kOldFirmware;
    uint32_t t = 0, u = 0;
    if (old)
        t = 21, u = mode == 1 ? 22 : 38;
    else if (mode == 1)
        t = 23, u = m_MirrorH ? 24 : 8;
    else
        t = m == kFullHeight ? 25 : 21, u = 8;
    const uint32_t pairs[4][2] = {{kControlTriggerT, t}, {kControlTriggerU, u}, {kControlLines, uint32_t(m)},
                                  {kControlColumns, uint32_t(l)}};
    for (const auto& pair : pairs) {
        WriteControlRegister(uint8_t(pair[0]), uint8_t(pair[1]));
        WriteControlRegister(uint8_t(pair[0] + 1), uint8_t(pair[1] >> 8));
    }
    if (m_TransferSize != FrameSizeCopy())
        AnnounceFrameSize(kStepMs, false);
    SetAlternateFlags();
    return 0;
}

// The width is passed in samples but the source line length in bytes: 101 delivered columns out of
// 104 sent, at 16 bits, use a line length of 208 bytes. That is how the padding columns are passed
// over.
int32_t CRadUvaQ75SWIRKEZSdk::ExtractImage(void* destination, const void* source)
{
    const size_t sample = m_Transfer16Bit ? 2 : 1;
    ReverseLines(destination, source, size_t(m_ActiveWidth), size_t(m_ActiveLines),
                 size_t(m_RawWidth) * sample, sample);
    return 0;
}

// ---- exposure --------------------------------------------------------------------------------------

uint32_t CRadUvaQ75SWIRKEZSdk::LinesOfNanoseconds(uint64_t ns)
{
    // A time of 1400000 ns gives (1400000 - 7372) / 13383.44 = 104.06, cut to 104 lines. The
    // shortest allowed time, 20333 ns, comes to 0.97 and is raised to one line.
    const double lines = (double(ns) - kLineOffsetNs) / kNsPerLine;
    return lines < 1.0 ? 1u : uint32_t(lines);
}

bool CRadUvaQ75SWIRKEZSdk::WriteLongFrameLength(uint32_t c)
{
    const uint8_t low = uint8_t(c), middle = uint8_t(c >> 8), high = uint8_t(c >> 16);
    const uint16_t lowReg = kFrameLength, middleReg = kFrameLength + 1, highReg = kFrameLength + 2;
    // Two seconds come to 149437 lines, so c = 149452 = 0x247CC. It is written from the high byte
    // down as 0x02, 0x47, 0xCC, with a 100 ms pause after each.
    if (c >= 0x10000) {
        const KEZNAMEDWRITE steps[] = {{highReg, high}, {middleReg, middle}, {lowReg, low}};
        return WriteSensorSteps(steps, std::size(steps), kStepMs);
    }
    if (middle < uint8_t(uint32_t(m_FrameLength) >> 8)) {
        const KEZNAMEDWRITE first[] = {{middleReg, middle}};
        const KEZNAMEDWRITE rest[] = {{highReg, 0}, {lowReg, low}};
        return WriteSensorSteps(first, 1, kStepMs) && WriteSensorSteps(rest, std::size(rest), 0);
    }
    // The high byte is written as 0 because an earlier, longer exposure may have left a value
    // there.
    const KEZNAMEDWRITE steps[] = {{highReg, 0}, {middleReg, middle}, {lowReg, low}};
    return WriteSensorSteps(steps, std::size(steps), 0);
}

// Puts back the window's own frame length, which a preceding long exposure may have stretched in
// the sensor. m_FrameLength itself is not changed by stretching.
void CRadUvaQ75SWIRKEZSdk::WriteShortFrameLength()
{
    const uint32_t f = uint32_t(m_FrameLength);
    WriteSensorRegister(kFrameLength + 2, f >> 16);
    WriteSensorRegister(kFrameLength + 1, (f >> 8) & 0xFF);
    WriteSensorRegister(kFrameLength, f & 0xFF);
}

int32_t CRadUvaQ75SWIRKEZSdk::SetExposureTime(uint32_t e)
{
    const uint32_t f = uint32_t(m_FrameLength);
    int32_t result = 1;
    // With a frame of 556 lines, 541 lines still fit, since 541 + 15 = 556; 542 lines take the
    // long path with a frame of 557. The sum is made in 64 bits so that a very large count cannot
    // wrap and look short.
    if (uint64_t(e) + kShutterLines > f) {
        const KEZNAMEDWRITE shutter[] = {{kShutter, kShutterLines}, {kShutter + 1, 0}, {kShutter + 2, 0}};
        if (!WriteLongFrameLength(e + kShutterLines) || !WriteSensorSteps(shutter, std::size(shutter), kStepMs))
            return 0;
    } else {
        WriteShortFrameLength();
        // The shutter value is what remains of the frame: 104 lines in a frame of 556 give 452 =
        // 0x1C4, written as 0xC4 and 1. A longer exposure therefore means a smaller value.
        const uint32_t s = f - e;
        if (WriteSensorRegister(kShutter, s & 0xFF)) {
            WriteSensorRegister(kShutter + 1, (s >> 8) & 0x0F);
            WriteSensorRegister(kShutter + 2, 0);
        } else {
            result = 0;
        }
    }
    if (result)
        m_KeptExposure = e;
    // The trigger's exposure and period are derived from the kept exposure, so they must be
    // rewritten whenever it changes in trigger mode.
    if (m_TriggerMode)
        WriteTriggerTiming();
    return result;
}

int32_t CRadUvaQ75SWIRKEZSdk::ApplyLines(uint64_t ns)
{
    return SetExposureTime(LinesOfNanoseconds(ns)) != 0 ? 1 : 0;
}

int32_t CRadUvaQ75SWIRKEZSdk::SetExposureUnits(int32_t units)
{
    // Out-of-range requests are clamped, not refused: 25000 units become 20000, which is 2
    // seconds. Both records are updated only after the sensor accepted the value, so they stay in
    // step.
    const int32_t u = std::clamp(units, kUnitsMin, kUnitsMax);
    if (!ApplyLines(uint64_t(u) * kNsPerUnit))
        return 0;
    KeepExposureUnits(u);
    KeepExposureSeconds(u / kUnitsPerSecond);
    return 1;
}

int32_t CRadUvaQ75SWIRKEZSdk::SetExposureSeconds(double seconds)
{
    // Clamping does not remove a NaN, and converting one to an integer is undefined, so such input
    // has to be refused first.
    if (!std::isfinite(seconds))
        return 0;
    const double s = std::clamp(seconds, kSecondsMin, kSecondsMax);
    if (!ApplyLines(uint64_t(s * 1e9)))
        return 0;
    KeepExposureSeconds(s);
    // The unit record is cut to whole units: 0.00256 s is kept as 25.
    KeepExposureUnits(int32_t(s * kUnitsPerSecond));
    return 1;
}

// ---- gain ----------------------------------------------------------------------------------------------

int32_t CRadUvaQ75SWIRKEZSdk::SetGlobalGain(uint32_t value)
{
    return WriteSensorGain9(kQ75SWIRGainLow, value);
}

uint32_t CRadUvaQ75SWIRKEZSdk::GetGlobalGain()
{
    return ReadSensorGain9(kQ75SWIRGainLow);
}

// ---- trigger and mirrors ----------------------------------------------------------------------------------

void CRadUvaQ75SWIRKEZSdk::WriteTriggerTiming()
{
    const uint32_t e = m_KeptExposure;
    // Register 88 stays at 0 while the multi-byte values below are changed and is set to 2 only
    // once they are complete.
    WriteControlRegister(kControlTrigger, 0);
    WriteControlRegister(kControlExposure0, uint8_t(e));
    WriteControlRegister(kControlExposure1, uint8_t(e >> 8));
    // The third exposure byte lies at 155, apart from 133 and 134, so these writes cannot become a
    // loop over consecutive registers.
    WriteControlRegister(kControlExposure2, uint8_t(e >> 16));
    WriteControlRegister(kControlPulse, uint8_t(kPulseClocks));
    WriteControlRegister(kControlPulse + 1, uint8_t(kPulseClocks >> 8));
    // An exposure of 104 lines with a frame length of 556 gives 104 + 556 + 9 = 669 = 0x29D, sent
    // as 0x9D, 2 and 0.
    const uint32_t v = e + uint32_t(m_FrameLength) + kPeriodAdd;
    for (uint8_t i = 0; i < 3; ++i)
        WriteControlRegister(uint8_t(kControlPeriod + i), uint8_t(v >> (8 * i)));
    WriteControlRegister(kControlTrigger, 2);
}

int32_t CRadUvaQ75SWIRKEZSdk::SetExtTrigger(int32_t on)
{
    if (on) {
        WriteFpgaRegister(kFpgaTrigger, kFpgaTriggerOn);
        // Called directly because m_TriggerMode is set only at the end, so SetExposureTime has not
        // yet been keeping these registers up to date.
        WriteTriggerTiming();
        const KEZNAMEDWRITE steps[] = {{kStandby, 1}, {kStreamClear, 0}, {kTriggerMode, kTriggerOnMode}};
        WriteSensorSteps(steps, std::size(steps), kStepMs);
        WriteSensorRegister(kTriggerArm, 1);
    } else {
        WriteFpgaRegister(kFpgaTrigger, 0);
        WriteControlRegister(kControlTrigger, 0);
        // As in the branch above, the trigger mode is changed with the standby register at 1; the
        // common end of the method sets it back to 0.
        WriteSensorRegister(kStandby, 1);
        Sleep(kStepMs);
        WriteSensorRegister(kTriggerMode, kTriggerOffMode);
    }
    Sleep(kStepMs);
    WriteSensorRegister(kTriggerEnable, on ? 1 : 0);
    Sleep(kStepMs);
    WriteSensorRegister(kStandby, 0);
    m_TriggerMode = on;
    return 1;
}

// The option is ignored; this form and the four-argument one exist to match the callers'
// signatures.
int32_t CRadUvaQ75SWIRKEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

int32_t CRadUvaQ75SWIRKEZSdk::SetExtTrigger(int32_t on, int32_t, int32_t, int32_t)
{
    return SetExtTrigger(on);
}

// Uses the readout mode stored by SetROI. With newer firmware in mode 0, mirror on gives 44 and
// off gives 8. All the values fit one byte, so the second register gets 0.
void CRadUvaQ75SWIRKEZSdk::WriteMirrorTiming(int32_t on)
{
    uint32_t c = 0;
    if (FirmwareVersion() > kOldFirmware)
        c = m_ReadoutMode == 1 ? (on ? 24 : 8) : (on ? 44 : 8);
    else
        c = m_ReadoutMode == 1 ? (on ? 22 : 0) : (on ? 39 : 3);
    WriteControlRegister(kControlTriggerU, uint8_t(c));
    WriteControlRegister(kControlTriggerU + 1, uint8_t(c >> 8));
}

int32_t CRadUvaQ75SWIRKEZSdk::SetMirrorH(int32_t on)
{
    // Both mirrors share one register, so the other flag is merged in: turning this one on while
    // the vertical mirror is set writes 3. The new flag is kept only if the write succeeds.
    if (!WriteSensorRegister(kMirrors, (on ? 2u : 0u) | (m_MirrorV ? 1u : 0u)))
        return 0;
    m_MirrorH = on;
    WriteMirrorTiming(on);
    return 1;
}

int32_t CRadUvaQ75SWIRKEZSdk::SetMirrorV(int32_t on)
{
    if (!WriteSensorRegister(kMirrors, (on ? 1u : 0u) + (m_MirrorH ? 2u : 0u)))
        return 0;
    m_MirrorV = on;
    return 1;
}

// ---- temperature --------------------------------------------------------------------------------------------

// The lock is held from the latch to its release; the writes inside take
// the unlocked step.
int32_t CRadUvaQ75SWIRKEZSdk::GetSensorTemperature(double* celsius)
{
    if (!celsius)
        return 0;
    std::lock_guard<std::mutex> guard(m_RegisterLock);
    uint32_t latch = 0, low = 0, high = 0;
    if (!ReadSensorRegister(kTemperatureLatch, &latch))
        return 0;
    // Only bit 0 is changed. With the start-up value of 50, this writes 51 and the release below
    // writes 50 again.
    WriteSensorUnlocked(kTemperatureLatch, latch | 1);
    const bool read = ReadSensorRegister(kTemperatureLow, &low) && ReadSensorRegister(kTemperatureHigh, &high);
    // The release runs before the read result is checked, so a failed read does not leave the
    // latch bit set.
    WriteSensorUnlocked(kTemperatureLatch, latch & 0xFE);
    if (!read)
        return 0;
    // The reading is a signed 12-bit number of eighths of a degree: 0x0C8 = 200 gives 25.0, and
    // 0xF38 = 3896 becomes 3896 - 4096 = -200, which gives -25.0.
    const uint32_t b = (high << 8 | low) & 0xFFF;
    const int32_t signedValue = b & 0x800 ? int32_t(b) - 0x1000 : int32_t(b);
    *celsius = signedValue / 8.0;
    return 1;
}
