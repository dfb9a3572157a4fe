/*
 * Drives two sensor revisions behind one interface. Open detects the revision, and the public
 * methods then either pass on to the QH28 base or run the newer revision's own clock, window and
 * trigger code. The newer path also programs an auxiliary device, reached by its own USB paths or
 * by sensor addresses with bit 15 set. Clock changes are only marked pending and are carried out
 * by ApplyPixelClockMode, which has to come before the window because the clock programme resets
 * the device. AfterFrameRead watches the auxiliary device from the capture thread, on the handle
 * that thread holds.
 */
#include "drivers/kez/RadUvaQN93KEZSdk.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kQN93FullWidth = 4608;
constexpr int32_t kQN93FullHeight = 3288;
constexpr int32_t kLastMode = 20;
constexpr int32_t kQN93RingCount = 4;

constexpr uint16_t kAuxFlag = 0x8000;  // a sensor address with this bit names an auxiliary register
constexpr uint16_t kChipVersion = 0;
constexpr uint16_t kChipRevision = 2;
constexpr uint32_t kVersionEarlier = 0x2E00;
constexpr uint32_t kVersionNewer = 0x2E01;
constexpr uint32_t kRevisionNewerWord = 0x3006;

constexpr uint16_t kQN93FpgaReset = 6;
constexpr uint16_t kFpgaFrame = 0;
constexpr uint32_t kResetPauseMs = 100;

constexpr uint16_t kQN93KEZReadMode = 0x3040;
constexpr uint16_t kReset = 0x301A;
constexpr uint16_t kHold = 0x104;
constexpr uint16_t kQN93KEZClockRegister = 0x302;

constexpr uint8_t kRestartValue = 3;
constexpr uint8_t kLockBit = 0x80;
constexpr int32_t kLockRounds = 3;
constexpr int32_t kLockReads = 10;
constexpr uint32_t kLockRestartPauseMs = 10;

// The window's settle pauses.
constexpr uint32_t kWindowPauseMs = 400;
constexpr uint8_t kAuxWindowDone = 16;
constexpr uint8_t kAuxWindowDoneValue = 128;

struct AUXWRITE {
    uint8_t reg;
    uint8_t value;
};
struct SENSORWRITE {
    uint16_t address;
    uint16_t value;
};

// The clock programme's fixed parts (the PLL words come from the clock mode).
constexpr SENSORWRITE kClockTuning[] = {
    {0x3064, 2117}, {0x30C0, 32}, {0x3174, 0x8000}, {0x3ED8, 26021}, {0x3EDA, 9509}, {0x3EFA, 29764},
};
// These values describe the full frame: 32 + 4608 - 1 = 4639 and 32 + 3288 - 1 = 3319 are the last
// column and row.
constexpr SENSORWRITE kClockTiming[] = {
    {0x3004, 32}, {0x3008, 4639}, {0x3002, 32}, {0x3006, 3319}, {0x300A, 3434}, {0x300C, 1652},
    {0x400, 0},   {0x404, 16},    {0x34C, 4608}, {0x34E, 3288}, {0x3012, 200},
};
// Registers 11-12 and 13-14 hold high and low byte of the full size: 18 * 256 + 0 = 4608 and 12 *
// 256 + 216 = 3288.
constexpr AUXWRITE kClockAux[] = {{11, 18}, {12, 0}, {13, 12}, {14, 216}, {15, 96}, {40, 3}};

// The read-mode bits and line length of a window mode.
struct QN93MODE {
    int32_t binning;
    uint32_t keep, set;
    bool lineFloor;
};
// The keep mask drops the bits of a stronger binning before set is added: 0x1C7 left by mode 2
// becomes 0x41 under mode 0. Modes from 3 up leave the read mode as it is, do not bin and have no
// lower limit on the line length.
QN93MODE ModeOf(int32_t mode)
{
    switch (mode) {
    case 0:
        return {1, 0xF241, 0x41, true};
    case 1:
        return {2, 0xF2C3, 0xC3, true};
    case 2:
        return {4, 0xF3C7, 0x1C7, true};
    default:
        return {1, 0xFFFFFFFFu, 0, false};
    }
}

}  // namespace

CRadUvaQN93KEZSdk::CRadUvaQN93KEZSdk()
{
    // The base opens no unit, so it happens here, once the members exist. During construction the
    // call reaches this class's Open, not an override in a class derived from it.
    Open(0);
}

// The capture thread calls back into this object: it ends before the object does.
CRadUvaQN93KEZSdk::~CRadUvaQN93KEZSdk()
{
    StopCapture();
}

// ---- revision and open ---------------------------------------------------------------------------

int32_t CRadUvaQN93KEZSdk::DetectSensorRevision()
{
    // A failed read counts as 0 and matches nothing; m_Revision then keeps the value it had. Both
    // addresses lack the auxiliary bit, so they can be read while the revision is still unknown.
    uint32_t version = 0, revision = 0;
    if (!ReadSensorRegister(kChipVersion, &version))
        version = 0;
    if (!ReadSensorRegister(kChipRevision, &revision))
        revision = 0;
    if (version == kVersionEarlier)
        m_Revision = kRevisionEarlier;
    else if (version == kVersionNewer && revision == kRevisionNewerWord)
        m_Revision = kRevisionNewer;
    return m_Revision.load();
}

int32_t CRadUvaQN93KEZSdk::Open(int32_t index)
{
    const int32_t selected = SelectDevice(index);
    if (selected != USB2_OK)
        return selected;
    // Has to run before OpenNewer, whose clock step depends on the pending flag decided here.
    MarkConfigured();
    switch (DetectSensorRevision()) {
    case kRevisionUnknown:
        return 1;
    case kRevisionNewer:
        OpenNewer();
        return USB2_OK;
    default:
        return CRadUvaQH28KEZSdk::Open(index);
    }
}

void CRadUvaQN93KEZSdk::MarkConfigured()
{
    uint32_t mark = 0;
    if (!ReadFpgaRegister(kFpgaConfigured, &mark))
        return;
    // A mark already in the FPGA means the clock programme can be skipped on this open; a mark of
    // 0 makes it due. When the mark cannot be read, the pending flag stays as it was.
    m_ClockPending = mark ? 0 : 1;
    if (!mark)
        WriteFpgaRegister(kFpgaConfigured, 1);
}

void CRadUvaQN93KEZSdk::OpenNewer()
{
    int32_t mode = 0;
    // Called for its side effect: it brings the kept selection in line with the sensor, so that a
    // pending clock programme runs with that selection. The window follows because the programme
    // resets the device and writes full-frame sizes.
    GetPixelClockMode(&mode);
    ApplyPixelClockMode();
    SetROI(0, 0, kQN93FullWidth, kQN93FullHeight, 0);
    SetMirrorV(0);
    SetExtTrigger(0, 0);
}

int32_t CRadUvaQN93KEZSdk::ResetDevice()
{
    if (!Newer())
        return CZCMSdkLib::ResetDevice();
    WriteFpgaRegister(kQN93FpgaReset, 255);
    Sleep(kResetPauseMs);
    WriteFpgaRegister(kQN93FpgaReset, 0);
    Sleep(kResetPauseMs);
    return 1;
}

// ---- clock -------------------------------------------------------------------------------------

int32_t CRadUvaQN93KEZSdk::GetPixelClockMode(int32_t* mode)
{
    if (Unknown())
        return 0;
    if (!Newer())
        return CRadUvaQH28KEZSdk::GetPixelClockMode(mode);
    uint32_t value = 0;
    if (ReadSensorRegister(kQN93KEZClockRegister, &value))
        SetClockSelection(value == 1 ? 2 : value == 4 ? 1 : 0);
    if (mode)
        *mode = GetClockSelection();
    return 1;
}

int32_t CRadUvaQN93KEZSdk::SetPixelClockMode(int32_t mode)
{
    if (Unknown())
        return 0;
    if (!Newer())
        return CRadUvaQH28KEZSdk::SetPixelClockMode(mode);
    // Nothing is sent here; an unchanged selection does not even mark the clock as pending, which
    // spares a device reset on the next apply.
    if (uint8_t(mode) != GetClockSelection()) {
        SetClockSelection(uint8_t(mode));
        m_ClockPending = 1;
    }
    return 1;
}

int32_t CRadUvaQN93KEZSdk::ApplyPixelClockMode()
{
    if (Unknown())
        return 0;
    if (!Newer())
        return CRadUvaQH28KEZSdk::ApplyPixelClockMode();
    // The pending flag makes repeated calls cheap: the programme, with its reset and long pauses,
    // runs once for each change.
    if (!m_ClockPending)
        return 1;
    RunClockProgramme();
    m_ClockPending = 0;
    return 1;
}

void CRadUvaQN93KEZSdk::RunClockProgramme()
{
    ResetDevice();
    WriteAuxRegisterChecked(9, 8, 0);
    WriteSensorRegister(kReset, 1);
    Sleep(400);
    WriteAuxRegisterChecked(9, 36, 0);
    WriteAuxRegisterChecked(kAuxLock, 32, 0);
    // Selections 0, 1 and 2 give the dividers 2, 4 and 1. GetPixelClockMode has to know the same
    // values to read the selection back.
    const uint16_t p = GetClockSelection() == 1 ? 4 : GetClockSelection() == 2 ? 1 : 2;
    const SENSORWRITE pll[] = {{0x304, 6}, {0x306, 36}, {kQN93KEZClockRegister, p}, {0x300, 6}, {0x30A, p}, {0x308, 12}};
    for (const SENSORWRITE& write : pll)
        WriteSensorRegister(write.address, write.value);
    Sleep(10);
    for (const SENSORWRITE& write : kClockTuning) {
        WriteSensorRegister(write.address, write.value);
        Sleep(10);
    }
    SensorValue(0x31C6);
    WriteSensorRegister(0x31C6, 1036);
    WriteSensorRegister(0x31AE, 772);
    Sleep(100);
    WriteSensorRegister(kReset, 0x8040);
    for (const SENSORWRITE& write : kClockTiming) {
        WriteSensorRegister(write.address, write.value);
        Sleep(10);
    }
    WriteSensorRegister(kReset, 68);
    Sleep(150);
    for (const AUXWRITE& write : kClockAux)
        WriteAuxRegisterChecked(write.reg, write.value, 0);
    Sleep(100);
    CheckAuxLock();
}

// At most three rounds of up to ten reads of the lock bit; a clear bit
// restarts the device and starts the next round.
void CRadUvaQN93KEZSdk::CheckAuxLock()
{
    bool restarted = false;
    for (int32_t round = 0; round < kLockRounds; ++round) {
        // A round counts as locked only when all ten reads show the bit. The value starts at 0, so
        // a read that leaves it untouched counts as not locked.
        bool locked = true;
        for (int32_t read = 0; read < kLockReads && locked; ++read) {
            uint32_t value = 0;
            ReadAuxRegister(kAuxLock, &value);
            locked = (value & kLockBit) != 0;
        }
        // Only a good first round ends the check early. After a restart the remaining rounds run
        // in full even when the bit is set, so a later loss of lock is still noticed.
        if (locked && !restarted)
            return;
        if (!locked) {
            Sleep(kLockRestartPauseMs);
            RestartAuxDevice();
            Sleep(kLockRestartPauseMs);
            restarted = true;
        }
    }
}

// ---- window --------------------------------------------------------------------------------------

int32_t CRadUvaQN93KEZSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (Unknown())
        return 1;
    if (!Newer())
        return CRadUvaQH28KEZSdk::SetROI(x, y, width, height, mode);
    // The sums are taken in 64 bits so that a huge offset cannot overflow and slip past the
    // limits.
    if (x < 0 || y < 0 || width < 4 || height < 3 || int64_t(x) + width > kQN93FullWidth
        || int64_t(y) + height > kQN93FullHeight || mode < 0 || mode > kLastMode)
        return 1;
    const int32_t l = ModeOf(mode & 0x1F).binning;
    // Division rounds up: a width of 4607 binned by 2 gives 2304 columns. ApplyGeometry comes
    // before the first register write, so a refused size leaves the sensor untouched.
    const int32_t outWidth = (width + l - 1) / l;
    const int32_t outHeight = (height + l - 1) / l;
    if (!ApplyGeometry(outWidth, outHeight, kQN93RingCount))
        return 1;
    ProgramNewerWindow(x, y, width, height, mode & 0x1F, outWidth, outHeight);
    return 0;
}

void CRadUvaQN93KEZSdk::ProgramNewerWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                                           int32_t outWidth, int32_t outHeight)
{
    m_ReadoutMode = mode;
    const QN93MODE rule = ModeOf(mode);
    const uint32_t readMode = (SensorValue(kQN93KEZReadMode) & rule.keep) | rule.set;
    KeepWindow(x, y, width, height);
    // Adds 24 columns and 4 rows and rounds up to a multiple of 4: x = 0 gives 24, x = 5 gives 32,
    // y = 3 gives 8.
    const int32_t xs = (x + 27) & ~3;
    const int32_t ys = (y + 7) & ~3;
    // A full-width line is 4608 + 312 = 4920 and is written as 4920 / 3 = 1640. Binned by 2 it
    // would be 2616, so the floor of 3108 applies and 1036 is written.
    const int32_t line = rule.lineFloor ? std::max(outWidth + 312, 3108) : width + 312;
    // The sensor is never asked for fewer than 1024 output columns. A 640-wide window at x = 0
    // without binning reads columns 24 to 1047 with an output width of 1024, and the narrower
    // width reaches only the auxiliary registers below.
    const bool wide = outWidth >= 1024;
    // The hold register brackets the whole window change and has to return to 0 afterwards, so
    // that old and new window values are not mixed in one frame.
    WriteSensorRegister(kHold, 1);
    WriteSensorRegister(kQN93KEZReadMode, readMode);
    const SENSORWRITE window[] = {
        {0x344, uint16_t(xs)},
        {0x348, uint16_t(wide ? xs + width - 1 : xs + rule.binning * 1024 - 1)},
        {0x346, uint16_t(ys)},
        {0x34A, uint16_t(ys + height - 1)},
        {0x34C, uint16_t(wide ? outWidth : 1024)},
        {0x34E, uint16_t(outHeight)},
        {0x342, uint16_t(line / 3)},
        {0x340, uint16_t(outHeight + 248)},
    };
    for (const SENSORWRITE& write : window)
        WriteSensorRegisterChecked(write.address, write.value, 1);
    WriteSensorRegister(kHold, 0);
    // The width goes out less 12, high byte first: 640 gives 628, sent as 2 and 116. The limit of
    // 0 is needed because a binned width can be as small as 1.
    const int32_t a = std::max(0, outWidth - 12);
    const AUXWRITE aux[] = {
        {11, uint8_t(a >> 8)}, {12, uint8_t(a & 0xFF)}, {13, uint8_t(outHeight >> 8)}, {14, uint8_t(outHeight & 0xFF)},
    };
    for (const AUXWRITE& write : aux)
        WriteAuxRegisterChecked(write.reg, write.value, 1);
    SetAlternateFlags();
    WriteSensorRegister(kReset, 68);
    Sleep(kWindowPauseMs);
    // The auxiliary device restarts only after the sensor has had 400 ms with the new window, and
    // gets the same time again before its closing write.
    RestartAuxDevice();
    Sleep(kWindowPauseMs);
    WriteAuxRegisterChecked(kAuxWindowDone, kAuxWindowDoneValue, 0);
    AnnounceFrameSize(kAnnouncePauseMs, false);
}

// ---- trigger -------------------------------------------------------------------------------------

int32_t CRadUvaQN93KEZSdk::SetExtTrigger(int32_t on, int32_t variant)
{
    if (Unknown())
        return 1;
    if (!Newer())
        return CRadUvaQH28KEZSdk::SetExtTrigger(on, variant);
    // The FPGA goes first; a failure there leaves the sensor and m_TriggerMode unchanged. The
    // variant only decides the last sensor write, 4 or 0, and the mode is kept once that write
    // succeeded.
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 37 : 0))
        return 0;
    WriteSensorRegister(0x3046, 0);
    WriteSensorRegister(0x3048, 32);
    WriteSensorRegister(0x3162, 159);
    if (!WriteSensorRegister(0x3160, variant ? 4 : 0))
        return 0;
    m_TriggerMode = on;
    return 1;
}

// ---- registers -----------------------------------------------------------------------------------

int32_t CRadUvaQN93KEZSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // Bit 15 selects the auxiliary device and the low byte its register, so 0x8010 reads auxiliary
    // register 16. Addresses without the bit go to the base.
    if (!(address & kAuxFlag))
        return CRadUvaQH28KEZSdk::ReadSensorRegister(address, value);
    uint32_t byte = 0;
    const int32_t done = ReadAuxRegister(uint8_t(address & 0xFF), &byte);
    if (value)
        *value = byte;
    return done;
}

int32_t CRadUvaQN93KEZSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    if (address & kAuxFlag)
        return WriteAuxRegisterChecked(uint8_t(address & 0xFF), uint8_t(value), 0);
    return CRadUvaQH28KEZSdk::WriteSensorRegister(address, value);
}

int32_t CRadUvaQN93KEZSdk::WriteSensorRegisterChecked(uint16_t address, uint32_t value, int32_t check)
{
    uint32_t held = 0;
    // A failed read does not count as a match, so the value is then written anyway.
    if (check && ReadSensorRegister(address, &held) && held == value)
        return 1;
    return WriteSensorRegister(address, value);
}

int32_t CRadUvaQN93KEZSdk::ReadAuxRegister(uint8_t reg, uint32_t* value)
{
    // Answers 1 without touching the output, so callers have to initialise their variable or rule
    // out this case themselves.
    if (Unknown())
        return 1;
    return Usb2ReadPath(m_Unit, USB2_PATH_AUX_READ, reg, value);
}

int32_t CRadUvaQN93KEZSdk::WriteAuxRegisterChecked(uint8_t reg, uint8_t value, int32_t check)
{
    uint32_t held = 0;
    // The test for an unknown revision is needed because ReadAuxRegister would then report success
    // with held still 0, and a write of 0 would be dropped as already done.
    if (check && !Unknown() && ReadAuxRegister(reg, &held) && held == value)
        return 1;
    return Usb2WritePath(m_Unit, USB2_PATH_AUX_WRITE, reg, value);
}

void CRadUvaQN93KEZSdk::RestartAuxDevice()
{
    if (!Unknown())
        WriteAuxRegisterChecked(kAuxRestart, kRestartValue, 0);
}

// ---- the capture thread's supervision ---------------------------------------------------------------

// Each exchange takes the unit's command lock, so the user-interface
// thread's register commands never take these replies, nor these theirs.
bool CRadUvaQN93KEZSdk::AfterFrameRead(HUSB2 handle)
{
    // Runs on the capture thread, so it uses the handle passed in for all its transfers instead of
    // the register methods that go through the unit.
    if (!Newer())
        return false;
    uint32_t fault = 0;
    if (Usb2ReadPathOn(handle, USB2_PATH_AUX_READ, kAuxFault, &fault) != USB2_OK)
        return false;
    if (fault != 0) {
        // A fault restarts the auxiliary device and then pulses FPGA register 0 with 255 and 0;
        // this is the only path that answers true.
        Usb2WritePathOn(handle, USB2_PATH_AUX_WRITE, kAuxRestart, kRestartValue);
        TransferFpgaWrite(handle, uint8_t(kFpgaFrame), 255);
        TransferFpgaWrite(handle, uint8_t(kFpgaFrame), 0);
        return true;
    }
    uint8_t mark = 0;
    // The status has to be tested as well, because a failed read also leaves 0 and would pass for
    // a lost mark. A mark that really reads 0 is set again.
    if (TransferFpgaRead(handle, uint8_t(kFpgaConfigured), &mark) == USB2_OK && mark == 0)
        TransferFpgaWrite(handle, uint8_t(kFpgaConfigured), 1);
    return false;
}
