/*
 * Programmes a sensor from a data file at each open, then keeps its window, exposure and trigger
 * consistent with one another. Open resets the device, sends the checked programme, and applies
 * the full window and the trigger-off state. The frame blanking depends on the window height, the
 * trigger state and the transfer depth, so SetROI and SetExtTrigger store their new state first
 * and then send the exposure again through SetExposureTime. Where the model row asks for it, the
 * line length read from the sensor also turns exposure lines into microseconds for the units
 * record.
 */
#include "drivers/kez/RadUvaRH24KEZSdk.h"

#include "drivers/kez/KezProgramme.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Register and value pairs that the file's base table must contain exactly; LoadProgramme refuses
// a file that lacks one or gives it another value. They are a check on the file and are not sent
// from here.
constexpr uint16_t kRH24KEZTelling[][2] = {{0, 768},  {2, 256},   {4, 64},   {5, 1024},  {6, 136},  {7, 1280},
                                    {14, 124}, {15, 1449}, {35, 514}, {36, 514},  {46, 2512}};
constexpr uint16_t kRH24KEZFirst[][2] = {{0x8000, 9}, {0x8001, 832}, {0x8002, 18436}, {0x8004, 12}};
// The initialisers are positional and must follow the field order of KEZRHMODEL. The 136 base
// entries include the two closing ones, so the file supplies 134.
constexpr KEZRHMODEL kRH24KEZRow = {"RH24-KEZ", {"RUvoRH24KEZ", "RUvoY87UVKEZ"}, 1292, 1040, 0, 1, 124, 1218, 124, 136,
                             kRH24KEZTelling, std::size(kRH24KEZTelling), kRH24KEZFirst, std::size(kRH24KEZFirst), true, true, false};

constexpr const char* kProgrammeFile = "programme";  // "<model>-programme.txt"
constexpr uint16_t kRH24TriggerRegister = 1;
constexpr uint16_t kBlanking = 14;
constexpr uint16_t kRH24Exposure = 15;
constexpr uint16_t kGain1 = 35, kGain2 = 36;
constexpr uint16_t kLineRegister = 46;
constexpr uint16_t kProgrammeRegister = 62;
constexpr uint16_t kClosingRegister = 255;
constexpr uint32_t kTriggerFloor = 6;
constexpr uint32_t kTriggerUnread = 124;
constexpr uint32_t kLongest = 0x7FFF;
constexpr int32_t kLineAdd = 6;
constexpr int32_t kRowOffset = 64, kColumnOffset = 132;
constexpr int32_t kRH24RingSlots = 4;
constexpr uint32_t kAnnounceMs = 100;
constexpr double kSecondsPerClock = 1.25e-5;  // in milliseconds: 12.5 ns
constexpr double kClocksPerMs = 80000.0;
constexpr double kTriggerExtraMs = 100.0, kTriggerMostMs = 1000.0;
// The low four bits of each value are its index plus 2 (index 2 is 20 = 0x14, index 11 is 61 =
// 0x3D). GetGlobalGain relies on this, so a changed value has to keep the pattern.
constexpr uint16_t kGainValues[] = {2, 3, 20, 21, 22, 23, 56, 57, 58, 59, 60, 61};
constexpr uint32_t kFpgaTail[][2] = {{7, 51}, {12, 16}, {13, 137}};

bool RhModeAccepted(int32_t mode)
{
    return (mode >= 0 && mode <= 3) || mode == 17 || mode == 18;
}

// The two sequencer tables: 2048 addresses each from 0x8000 and 0x8800,
// every one whose two low bits are not both set.
std::vector<uint32_t> SequencerAddresses()
{
    std::vector<uint32_t> addresses;
    for (const uint32_t first : {0x8000u, 0x8800u}) {
        for (uint32_t address = first; address < first + 2048; ++address) {
            // Three of every four addresses remain, 1536 per table. That count must equal
            // kSequencerEntries, or the step names of the base table would shift.
            if ((address & 3) != 3)
                addresses.push_back(address);
        }
    }
    return addresses;
}

// Returns false so that a failed check can report and leave LoadProgramme in one statement.
bool Refuse(const char* model, const char* why)
{
    std::fprintf(stderr, "camera data %s-programme.txt: %s; the programme is not sent\n", model, why);
    return false;
}

}  // namespace

const KEZRHMODEL& CRadUvaRH24KEZSdk::ModelRow()
{
    return kRH24KEZRow;
}

CRadUvaRH24KEZSdk::CRadUvaRH24KEZSdk(int32_t variant) : CRadUvaRH24KEZSdk(variant, kRH24KEZRow) {}

// The row is held by reference, so it must outlive the object; the rows used here have static
// storage. The device is not opened until Open is called.
CRadUvaRH24KEZSdk::CRadUvaRH24KEZSdk(int32_t variant, const KEZRHMODEL& row) : m_Row(row)
{
    if (m_Row.lineLength)
        SetExposureUnitsRecord(1, 0, 0, 0, 0);
    PrepareUnits(m_Row.deviceBaseNames[variant ? 1 : 0]);
}

// ---- sensor registers ------------------------------------------------------------------------------

int32_t CRadUvaRH24KEZSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint8_t bytes[2] = {};
    // Starts as an error, so an exchange that never gets to run its function counts as a failed
    // read.
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2ReadRegisterA16(handle, address, bytes, 2); }, 0, &status);
    const int32_t done = status == USB2_OK ? 1 : 0;
    if (value)
        *value = done ? uint32_t(bytes[0]) << 8 | bytes[1] : 0;
    return done;
}

int32_t CRadUvaRH24KEZSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_WRITE, address, value & 0xFFFF);
}

// A failed read and a register holding 0 look alike here. Callers that need a fallback value use
// ReadSensorRegister and its return code.
uint32_t CRadUvaRH24KEZSdk::SensorValue(uint16_t reg)
{
    uint32_t value = 0;
    return ReadSensorRegister(reg, &value) ? value : 0;
}

void CRadUvaRH24KEZSdk::WriteOpened(uint16_t reg, uint32_t value)
{
    // Register 1 is also the trigger register, and it ends at 0 whatever it held before.
    WriteSensorRegister(kRH24TriggerRegister, 1);
    WriteSensorRegister(reg, value);
    WriteSensorRegister(kRH24TriggerRegister, 0);
}

// ---- opening and the programme -----------------------------------------------------------------------

int32_t CRadUvaRH24KEZSdk::Open(int32_t index)
{
    const int32_t selected = SelectDevice(index);
    if (selected != USB2_OK)
        return selected;
    if (!UnitOpens())
        return USB2_ERR_FRAME;
    // Cleared before the reset, so that if ResetDevice itself leads to InitRegisters the programme
    // is not sent a second time. Open still returns USB2_OK when no good programme was found;
    // ProgrammeFlag() then stays 0.
    m_ProgrammeFlag = 0;
    ResetDevice();
    if (!m_ProgrammeFlag)
        InitRegisters();
    // Sets the height word that the blanking is computed from, so it precedes SetExtTrigger, which
    // sends the exposure again.
    SetROI(0, 0, m_Row.fullWidth, m_Row.fullHeight, 0);
    SetMirrorV(0);
    SetExtTrigger(0);
    if (m_Row.lineLength) {
        // The line length has to be read after the programme has set register 46, and before
        // Microseconds uses it. The limits are then stored ahead of KeepUnits, which passes them
        // on.
        RefreshLineLength();
        m_UnitsMin = Microseconds(0);
        m_UnitsMax = Microseconds(kLongest);
        m_UnitsDefault = Microseconds(GetExposureTimeDefault());
        KeepUnits(GetExposureTimeDefault());
    }
    return USB2_OK;
}

namespace {

// The programme's step of base-table entry k: 62 := 0 is step 0, the
// sequencer tables steps 1 to 3072.
size_t BaseStep(size_t k)
{
    // With 136 entries, k = 0 is step 3073 and the last closing entry, k = 135, is step 3208.
    return 1 + 2 * CRadUvaRH24KEZSdk::kSequencerEntries + k;
}

}  // namespace

bool CRadUvaRH24KEZSdk::LoadProgramme(std::vector<uint32_t>& pairs) const
{
    const std::vector<uint32_t> addresses = SequencerAddresses();
    const size_t entries = m_Row.baseEntries;
    std::vector<std::string> names;
    // names, given and values run in parallel: the 3072 sequencer addresses come first, then two
    // places per base entry, so entry k has its register at 3072 + 2k and its value one further
    // on.
    std::vector<bool> given(addresses.size() + 2 * entries, false);
    std::vector<uint32_t> values(given.size(), 0);
    for (size_t i = 0; i < addresses.size(); ++i) {
        names.push_back(KezWordByAddress(addresses[i], 0));
        for (size_t g = 0; g < m_Row.firstSequencerCount; ++g) {
            if (m_Row.firstSequencer[g][0] == addresses[i]) {
                given[i] = true;
                values[i] = m_Row.firstSequencer[g][1];
            }
        }
    }
    // Each base-table entry is a register hole and a value hole; the two
    // closing entries are given.
    const uint32_t closing[2][2] = {{kProgrammeRegister, 1}, {kClosingRegister, 1}};
    for (size_t k = 0; k < entries; ++k) {
        const std::string step = KezWordByStep(BaseStep(k));
        names.push_back(step + ".reg");
        names.push_back(step);
        if (k + 2 >= entries) {
            const size_t at = addresses.size() + 2 * k;
            given[at] = given[at + 1] = true;
            // For 136 entries, k = 134 picks closing row 0 and k = 135 row 1.
            values[at] = closing[k + 2 - entries][0];
            values[at + 1] = closing[k + 2 - entries][1];
        }
    }
    if (!LoadKezValues(m_Row.model, kProgrammeFile, names, given, values))
        return false;
    pairs.assign({uint32_t(kProgrammeRegister) << 16});
    for (size_t i = 0; i < values.size(); ++i) {
        // Checked before packing, because a pair holds the register in the high 16 bits and the
        // value in the low 16; a wider value would spill into the register.
        if (values[i] > 0xFFFF)
            return Refuse(m_Row.model, "a register or value wider than 16 bits");
    }
    for (size_t i = 0; i < addresses.size(); ++i)
        pairs.push_back(addresses[i] << 16 | values[i]);
    size_t telling = 0;
    for (size_t k = 0; k + 2 < entries; ++k) {
        const uint32_t reg = values[addresses.size() + 2 * k];
        const uint32_t value = values[addresses.size() + 2 * k + 1];
        // The last pair is the previous base register, except at k = 0, where it is still a
        // sequencer address and the comparison is skipped. Strict ascent also rules out
        // duplicates, so the count of matched rows below can be compared with tellingCount.
        if ((k > 0 && reg <= (pairs.back() >> 16)) || reg >= kClosingRegister || reg == kProgrammeRegister)
            return Refuse(m_Row.model, "base-table registers not ascending below 255 (62 closes the table)");
        for (size_t t = 0; t < m_Row.tellingCount; ++t) {
            if (m_Row.telling[t][0] != reg)
                continue;
            if (m_Row.telling[t][1] != value)
                return Refuse(m_Row.model, "a base-table row differs from its given value");
            ++telling;
        }
        pairs.push_back(reg << 16 | value);
    }
    if (telling != m_Row.tellingCount)
        return Refuse(m_Row.model, "a given base-table row is missing");
    for (const auto& entry : closing)
        pairs.push_back(entry[0] << 16 | entry[1]);
    return true;
}

const std::vector<uint32_t>* CRadUvaRH24KEZSdk::Programme()
{
    CAMERADATASTAMP stamp;
    const bool found = StampCameraData(m_Row.model, kProgrammeFile, stamp);
    if (found && m_ProgrammeKept && stamp == m_ProgrammeStamp)
        return &m_Programme;
    // Dropped before loading, because a refused file can leave m_Programme partly filled and that
    // must not be reused.
    m_ProgrammeKept = false;
    if (!LoadProgramme(m_Programme))
        return nullptr;
    // Read after the stamp was taken: a later change gives another stamp.
    m_ProgrammeStamp = stamp;
    // Pairs read under a missing or unsettled stamp serve this call, but the next call reads the
    // file again.
    m_ProgrammeKept = found && stamp.settled;
    return &m_Programme;
}

// The flag records that the programme was sent; the results of the single writes are not checked.
int32_t CRadUvaRH24KEZSdk::InitRegisters()
{
    const std::vector<uint32_t>* pairs = Programme();
    if (!pairs)
        return 0;
    for (const uint32_t pair : *pairs)
        WriteSensorRegister(uint16_t(pair >> 16), pair & 0xFFFF);
    if (m_Row.fpgaTail) {
        for (const auto& write : kFpgaTail)
            WriteFpgaRegister(uint16_t(write[0]), write[1]);
    }
    m_ProgrammeFlag = 1;
    return 1;
}

// ---- window and exposure ------------------------------------------------------------------------------

int32_t CRadUvaRH24KEZSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // The sums are widened to 64 bits so that a huge x or y cannot overflow and pass the test. x =
    // 1290 with width 4 gives 1294, beyond 1292, and is refused.
    if (x < 0 || y < 0 || width < 4 || height < 1 || int64_t(x) + width > m_Row.fullWidth
        || int64_t(y) + height > m_Row.fullHeight || !RhModeAccepted(mode) || !GeometryPossible(width, height))
        return 1;
    m_ReadoutMode = mode;
    KeepWindow(x, y, width, height);
    if (SetGeometry(width, 0, width, height, 0, height, kRH24RingSlots) != USB2_OK)
        return 1;
    // The start column, width and height are rounded up to even numbers: x = 5 starts at 6, and
    // register 6 gets 138. The full RH24 height of 1040 puts 1041 in register 5.
    const int32_t columnStart = (x + 1) & ~1;
    const int32_t widthWord = (width + 1) & ~1;
    m_HeightWord = (height + 1) & ~1;
    WriteSensorRegister(4, uint32_t(y + kRowOffset));
    WriteSensorRegister(5, uint32_t(m_HeightWord + m_Row.heightAdd));
    WriteSensorRegister(6, uint32_t(columnStart + kColumnOffset));
    WriteSensorRegister(7, uint32_t(widthWord));
    uint32_t exposure = 0;
    // The lines are kept across a window change, but the blanking beside them must be worked out
    // again for the new height.
    if (!ReadSensorRegister(kRH24Exposure, &exposure))
        exposure = m_Row.exposureUnread;
    SetExposureTime(exposure);
    AnnounceFrameSize(kAnnounceMs, true);
    return 0;
}

int32_t CRadUvaRH24KEZSdk::SetExposureTime(uint32_t value)
{
    const uint32_t e = value == 0 ? 1 : std::min(value, kLongest);
    const uint32_t b = uint32_t(m_HeightWord);
    const uint32_t floor = m_TriggerMode ? kTriggerFloor : (m_Transfer16Bit ? m_Row.floor16 : m_Row.floor8);
    // A frame must cover the exposure. At height 1040 with floor 124, exposures below 1164 lines
    // use 124, and 1449 lines need 1449 - 1040 + 1 = 410. The comparison also keeps the unsigned
    // subtraction from wrapping.
    const uint32_t blanking = e < b + floor ? floor : e - b + 1;
    WriteSensorRegister(kBlanking, blanking);
    WriteSensorRegister(kRH24Exposure, e);
    if (m_Row.lineLength) {
        RefreshLineLength();
        KeepUnits(e);
    }
    return 1;
}

uint32_t CRadUvaRH24KEZSdk::GetExposureTime()
{
    return SensorValue(kRH24Exposure);
}

void CRadUvaRH24KEZSdk::RefreshLineLength()
{
    // Read from the sensor at each use; an unreadable register counts as 0 and leaves a length of
    // 6.
    m_LineLength = double(SensorValue(kLineRegister)) + kLineAdd;
}

int32_t CRadUvaRH24KEZSdk::Microseconds(uint32_t lines) const
{
    // A register 46 value of 2512 gives 2518 clocks, or 31.475 microseconds a line, so 637 lines
    // come to 20049 after truncation.
    return int32_t(double(lines) * m_LineLength * kSecondsPerClock * 1000.0);
}

void CRadUvaRH24KEZSdk::KeepUnits(uint32_t lines)
{
    SetExposureUnitsRecord(1, m_UnitsMin, m_UnitsMax, m_UnitsDefault, Microseconds(lines));
}

// ---- gain and trigger -----------------------------------------------------------------------------------

int32_t CRadUvaRH24KEZSdk::SetGlobalGain(uint32_t index)
{
    const uint32_t v = index < std::size(kGainValues) ? kGainValues[index] : 0;
    // Multiplying by 257 copies the value into both bytes: 2 becomes 514 = 0x0202. An index above
    // 11 writes 0.
    WriteSensorRegister(kGain1, v * 257);
    WriteSensorRegister(kGain2, v * 257);
    return 1;
}

uint32_t CRadUvaRH24KEZSdk::GetGlobalGain()
{
    const uint32_t n = SensorValue(kGain1) & 0xF;
    // Undoes the index-plus-2 pattern of the gain table; a low nibble below 2, as after a failed
    // read, gives index 0.
    return n >= 2 ? n - 2 : 0;
}

int32_t CRadUvaRH24KEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

int32_t CRadUvaRH24KEZSdk::SetExtTrigger(int32_t on)
{
    const uint32_t flag = on ? 1 : 0;
    if (!WriteSensorRegister(kRH24TriggerRegister, flag))
        return 0;
    if (on) {
        if (m_Row.triggerStarts)
            StartTransfer();
        // Waits for the running exposure before the FPGA is switched. 2518 clocks times 1449 lines
        // is about 45.6 ms, plus 100 makes a sleep of 145 ms; the cap is one second.
        const double clocks = double(SensorValue(kLineRegister) + kLineAdd) * SensorValue(kRH24Exposure);
        Sleep(uint32_t(std::min(kTriggerMostMs, clocks / kClocksPerMs + kTriggerExtraMs)));
    }
    if (!WriteFpgaRegister(kFpgaTrigger, flag))
        return 0;
    // Set before the exposure is sent again, since it selects the trigger's blanking floor of 6 in
    // SetExposureTime.
    m_TriggerMode = on;
    uint32_t exposure = 0;
    if (!ReadSensorRegister(kRH24Exposure, &exposure))
        exposure = kTriggerUnread;
    SetExposureTime(exposure);
    return 1;
}
