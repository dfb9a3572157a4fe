/*
 * Drives CCD cameras from one row of a model table: the row chooses the register path and the
 * exposure, gain, trigger, clock and window rule that each setter follows. Setters split a value
 * into register writes, WriteSensorRegister routes them to the row's path, and successful writes
 * are copied into m_Shadow, which answers later reads and supplies the bits TriggerTiming keeps.
 * Open runs the start-up programme before the window, mirror and trigger. On sensor-window models
 * SetROI also sets m_FrameValue, against which ExposeLines measures, so the exposure is sent again
 * after a new window.
 */
#include "drivers/kez/RadUvaKEZCcdSdk.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr uint16_t kFpgaReset = 6;
constexpr uint16_t kFpgaClock = 15;
constexpr uint16_t kFpgaWindowGo = 32;
constexpr uint16_t kFpgaDateYear = 29;
constexpr uint32_t kResetOn = 17;
constexpr uint32_t kTriggerOn37 = 37;
constexpr uint32_t kRegister16SendMs = 20;
constexpr uint32_t kRegister16AfterMs = 2;
constexpr uint32_t kSensor8AfterMs = 1;
constexpr uint32_t kSizeByteMs = 5;
constexpr uint32_t kSettleDivisor = 36000;
constexpr uint32_t kSettleMs = 10;
constexpr int32_t kRingSlots = 10;
constexpr int32_t kLinesPastWindow = 92;
constexpr int32_t kRH47FrameAtStart = 1082;
constexpr int32_t kRH47ClockOffset = 328;
constexpr int32_t kRH47NewWindowDate = 0x0C051E;
constexpr uint32_t kRH47OldWindowStart = 148;
constexpr uint32_t kRH47NewWindowStart = 46;
constexpr int32_t kGainEntries = 120;
constexpr int32_t kGainStep = 30;
constexpr uint16_t kGainLow = 6, kGainHigh = 7;
constexpr uint16_t kExposureLow1 = 158, kExposureHigh1 = 159, kExposureLow2 = 161, kExposureHigh2 = 162;
constexpr uint16_t kLongExposure = 155;
constexpr uint16_t kRegister154 = 154;
constexpr uint16_t kRegister4 = 4;
constexpr uint16_t kTimingMode = 8;
constexpr uint16_t kTimingRun = 32;
constexpr uint16_t kTimingTrigger = 33;
constexpr uint16_t kTimingLines = 54;
constexpr uint32_t kQuarterLines = 9;
constexpr int32_t kQK43Top = 1014;
constexpr uint32_t kQK43Exposure = 0x9000;

constexpr uint16_t kNH94Short[][2] = {{152, 1}, {154, 0}, {157, 1}, {160, 0}, {163, 0}};
constexpr uint16_t kNH94Long[][2] = {{152, 1}, {154, 1}, {157, 1}, {160, 1}, {163, 1}};

}  // namespace

CRadUvaKEZCcdSdk::CRadUvaKEZCcdSdk(int32_t kind) : m_Model(KezCcdModel(kind))
{
    m_Depth = m_Model.path == KEZCCDPATH::Sensor8 ? KEZDEPTH::RK64 : KEZDEPTH::Standard;
    m_CaptureAlternate = m_Model.largeTransferAtStart;
    m_SnapshotAlternate = m_Model.largeTransferAtStart;
    // Gives ExposeLines a frame length to measure against until ProgramSensorWindow works out the
    // real one.
    m_FrameValue = m_Model.path == KEZCCDPATH::Sensor8 ? kRH47FrameAtStart : 0;
    PrepareUnits(m_Model.deviceBaseName);
}

// Must run from the model's constructor after the base is complete. The result of Open is not
// consulted, so the settings below are attempted either way. A negative gain or exposure in the
// row means that setting is left as the programme put it.
void CRadUvaKEZCcdSdk::Construct()
{
    Open(0);
    if (m_Model.constructGain >= 0)
        SetGlobalGain(uint32_t(m_Model.constructGain));
    if (m_Model.constructExposure >= 0)
        SetExposureTime(uint32_t(m_Model.constructExposure));
    if (m_Model.constructTimingMode)
        SetTimingMode(0);
}

// ---- opening ------------------------------------------------------------------------------------

int32_t CRadUvaKEZCcdSdk::Open(int32_t index)
{
    // Compared before the selection, while m_DeviceIndex still names the unit in use before this
    // call. A different unit has not had the programme, so a guarded model must not skip it.
    if (m_Model.newUnitReprograms && index != m_DeviceIndex)
        m_Reprogram = 1;
    const int32_t selected = SelectDevice(index);
    if (selected != USB2_OK)
        return selected;
    if (!UnitOpens())
        return USB2_ERR_FRAME;
    if (m_Model.openReprograms)
        m_Reprogram = 1;
    // Has to precede SetROI, because ProgramFpgaWindow chooses its start value from this code.
    if (m_Model.window == KEZCCDWINDOW::Sensor)
        ReadDateCode();
    // This call already runs the programme. The InitRegisters below then returns early on a
    // guarded model whose programme went through, and runs it a second time on an unguarded one.
    if (m_Model.clock == KEZCCDCLOCK::Always3)
        SetPixelClockMode(2);
    InitRegisters();
    // The window follows the programme because a programme step can set m_CurrentExposure, which
    // SetROI sends again on sensor-window models.
    SetROI(0, 0, m_Model.openWidth, m_Model.openHeight, 0);
    SetMirrorV(0);
    SetExtTrigger(0);
    return USB2_OK;
}

void CRadUvaKEZCcdSdk::ReadDateCode()
{
    uint32_t year = 0, month = 0, day = 0;
    // When the first read fails the earlier code stays, 0 on a fresh object, and that counts as
    // older than kRH47NewWindowDate.
    if (!ReadFpgaRegister(kFpgaDateYear, &year))
        return;
    ReadFpgaRegister(kFpgaDateYear + 1, &month);
    ReadFpgaRegister(kFpgaDateYear + 2, &day);
    // Packed with the year highest so that a plain integer comparison orders two codes. Bytes
    // 0x0C, 0x05 and 0x1E give 0x0C051E, exactly the threshold, which already counts as new.
    m_FpgaDateCode = int32_t((year & 0xFF) << 16 | (month & 0xFF) << 8 | (day & 0xFF));
}

int32_t CRadUvaKEZCcdSdk::ResetTimingGenerator()
{
    if (!WriteFpgaRegister(kFpgaReset, kResetOn))
        return 0;
    return WriteFpgaRegister(kFpgaReset, 0);
}

int32_t CRadUvaKEZCcdSdk::InitRegisters()
{
    switch (m_Model.programme) {
    // These models need no step list, just a gain and an exposure. This branch neither tests nor
    // clears m_Reprogram.
    case KEZCCDPROGRAMME::Register16:
        SetGlobalGain(310);
        SetExposureTime(2);
        break;
    default:
        RunStepProgramme();
        break;
    }
    return 1;
}

int32_t CRadUvaKEZCcdSdk::SetTimingMode(uint32_t mode)
{
    const bool hasMode = m_Model.path == KEZCCDPATH::Timing || m_Model.path == KEZCCDPATH::QK43;
    if (!hasMode || mode > 4)
        return 0;
    return WriteSensorRegister(kTimingMode, mode);
}

// ---- register paths -----------------------------------------------------------------------------

void CRadUvaKEZCcdSdk::Keep(uint16_t address, uint32_t value)
{
    // Registers from 1024 up can still be written but leave no copy, and ReadSensorRegister
    // refuses them.
    if (address < kShadowEntries)
        m_Shadow[address] = int32_t(value);
}

int32_t CRadUvaKEZCcdSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    switch (m_Model.path) {
    case KEZCCDPATH::QK43:
        return WriteQK43(address, value);
    case KEZCCDPATH::Register16:
        return WriteSensor16(address, value);
    case KEZCCDPATH::Sensor8:
        return WriteSensor8(address, value);
    default:
        return WriteTiming(address, value);
    }
}

int32_t CRadUvaKEZCcdSdk::WriteTiming(uint16_t address, uint32_t value)
{
    if (!WriteTimingRegister(address, value))
        return 0;
    Keep(address, value);
    return 1;
}

int32_t CRadUvaKEZCcdSdk::WriteQK43(uint16_t address, uint32_t value)
{
    int32_t sent = 0;
    // Low addresses travel as a five-byte serial command carrying the low byte of the value,
    // higher ones as a 24-bit value on another path. The shadow keeps the value as the caller
    // passed it, not the masked one.
    if (address < 256) {
        const uint8_t bytes[] = {0x20, 0xFE, uint8_t(address), 0, uint8_t(value)};
        sent = Usb2SendBytes(m_Unit, USB2_CMD_SERIAL_WRITE, bytes, sizeof bytes);
    } else {
        sent = Usb2WritePath(m_Unit, USB2_PATH_SERIAL48, address, value & 0xFFFFFF);
    }
    if (sent)
        Keep(address, value);
    return sent;
}

int32_t CRadUvaKEZCcdSdk::WriteSensor16(uint16_t address, uint32_t value)
{
    // Address and value go high byte first: register 4 with value 310 (0x0136) ends in the bytes
    // 00 04 01 36.
    const uint8_t bytes[] = {USB2_CMD_SERIAL_WRITE, 0x20, uint8_t(address >> 8), uint8_t(address),
                             uint8_t(value >> 8), uint8_t(value)};
    USB2_COMMAND_BLOCK block;
    std::copy(std::begin(bytes), std::end(bytes), block.bytes);
    // Starts as an error so that an exchange which never reaches the send counts as a failed
    // write.
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2Send(handle, block); }, kRegister16SendMs, &status);
    Sleep(kRegister16AfterMs);
    if (status != USB2_OK)
        return 0;
    Keep(address, value);
    return 1;
}

// Addresses above 255 would land on the register of their low byte: refused.
int32_t CRadUvaKEZCcdSdk::WriteSensor8(uint16_t address, uint32_t value)
{
    if (address > 0xFF)
        return 0;
    const uint8_t bytes[] = {0x02, uint8_t(address), uint8_t(value)};
    if (!Usb2SendBytes(m_Unit, USB2_CMD_SERIAL_WRITE, bytes, sizeof bytes))
        return 0;
    Sleep(kSensor8AfterMs);
    Keep(address, value);
    return 1;
}

int32_t CRadUvaKEZCcdSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // Answers from memory without asking the camera. A register that was never written reads as 0
    // with result 1, and a null output pointer turns the call into a range check.
    if (address >= kShadowEntries || (address >= 192 && address <= 255))
        return 0;
    if (value)
        *value = uint32_t(m_Shadow[address]);
    return 1;
}

bool CRadUvaKEZCcdSdk::WritePairs(const uint16_t (*pairs)[2], size_t count)
{
    // A failed pair does not stop the ones after it. An empty list reports true because this
    // starts at 1.
    int32_t last = 1;
    for (size_t i = 0; i < count; ++i)
        last = WriteSensorRegister(pairs[i][0], pairs[i][1]);
    return last != 0;
}

// ---- exposure -------------------------------------------------------------------------------------

int32_t CRadUvaKEZCcdSdk::SetExposureTime(uint32_t value)
{
    // Limited while still unsigned: 0xFFFFFFFF becomes 65535, where a direct conversion to int32_t
    // would give -1 and clamp to the minimum.
    const int32_t e = int32_t(std::min<uint32_t>(value, 0xFFFF));
    const int32_t clamped = std::clamp(e, int32_t(m_Model.exposureMin), int32_t(m_Model.exposureMax));
    switch (m_Model.exposure) {
    case KEZCCDEXPOSURE::TimingLong:
        return ExposeTimingLong(clamped);
    case KEZCCDEXPOSURE::NH94:
        return ExposeNH94(clamped);
    case KEZCCDEXPOSURE::TimingPlain:
        return ExposeHalves(clamped);
    // Only the upper limit applies here, so a value below exposureMin, even 0, reaches the
    // register.
    case KEZCCDEXPOSURE::Register154: {
        const int32_t top = std::min(e, int32_t(m_Model.exposureMax));
        if (!WriteSensorRegister(kRegister154, uint32_t(top)))
            return 0;
        m_CurrentExposure = uint16_t(top);
        return 1;
    }
    case KEZCCDEXPOSURE::QK43: {
        const int32_t top = std::min(e, kQK43Top);
        // The register pair counts down from 1014, so a longer exposure gives a smaller number.
        // Exposure 1000 leaves 14 and c = 0x900E: register 160 gets 0x0E and 161 gets 0x90. The
        // low-byte write decides both the result and whether the exposure is kept.
        const uint32_t c = kQK43Exposure | uint32_t(kQK43Top - top);
        const int32_t done = WriteSensorRegister(160, c & 0xFF);
        WriteSensorRegister(161, (c >> 8) & 0xFF);
        if (done)
            m_CurrentExposure = uint16_t(top);
        return done;
    }
    // No limits from the row apply on this path; the low 16 bits are used as they are, and
    // ExposeLines lengthens the frame when needed.
    default:
        return ExposeLines(value & 0xFFFF);
    }
}

// The two pairs of 6-bit halves: 1 when all four were written.
int32_t CRadUvaKEZCcdSdk::ExposeHalves(int32_t e)
{
    // Twelve bits are all that fit, so callers must pass at most 4095; 4096 would be sent as 0.
    // For 1000 the low half is 40 and the high half 15, and both pairs get the same two numbers.
    const uint32_t low = uint32_t(e) & 0x3F, high = (uint32_t(e) >> 6) & 0x3F;
    const int32_t a = WriteSensorRegister(kExposureLow1, low);
    const int32_t b = WriteSensorRegister(kExposureHigh1, high);
    const int32_t c = WriteSensorRegister(kExposureLow2, low);
    const int32_t d = WriteSensorRegister(kExposureHigh2, high);
    // TimingPlain models need all four writes to succeed; for the other callers the last one
    // decides. On failure m_CurrentExposure keeps its former value.
    if (m_Model.exposure == KEZCCDEXPOSURE::TimingPlain) {
        if (!(a && b && c && d))
            return 0;
    } else if (!d) {
        return 0;
    }
    m_CurrentExposure = uint16_t(e & 0xFFF);
    return 1;
}

int32_t CRadUvaKEZCcdSdk::ExposeTimingLong(int32_t e)
{
    const KEZCCDLONGMODE& mode = *m_Model.longMode;
    // There is no separate flag for the long mode: it is inferred from the last kept exposure.
    // m_CurrentExposure must therefore match what the registers hold, or the enter and leave lists
    // would be skipped or sent at the wrong time. The row must supply a longMode, which is
    // dereferenced unchecked.
    const bool longNow = m_CurrentExposure > mode.shortTop;
    if (e <= mode.shortTop) {
        if (longNow)
            WritePairs(mode.leave, mode.leaveCount);
        return ExposeHalves(e);
    }
    // The enter list goes out only on the change from short to long. If the write below fails, the
    // kept exposure stays short and the next long request sends the list again.
    if (!longNow)
        WritePairs(mode.enter, mode.enterCount);
    if (!WriteSensorRegister(kLongExposure, uint32_t(e - mode.offset)))
        return 0;
    m_CurrentExposure = uint16_t(e);
    return 1;
}

int32_t CRadUvaKEZCcdSdk::ExposeNH94(int32_t e)
{
    // SetExposureTime has clamped e already, so this branch means exactly exposureMax. Every
    // smaller value sends the short list again, which spares this rule from tracking the mode it
    // is in.
    if (e >= int32_t(m_Model.exposureMax)) {
        WritePairs(kNH94Long, std::size(kNH94Long));
        m_CurrentExposure = uint16_t(m_Model.exposureMax);
        return 1;
    }
    WritePairs(kNH94Short, std::size(kNH94Short));
    return ExposeHalves(e);
}

// RH47: the exposure is kept before any write; a longer exposure than the
// frame stretches the frame and opens the shutter from its start.
int32_t CRadUvaKEZCcdSdk::ExposeLines(uint32_t e)
{
    m_CurrentExposure = uint16_t(e);
    const uint32_t frame = uint32_t(m_FrameValue);
    // With a frame of 1082, an exposure of 1200 (0x04B0) puts 0x04 in register 125 and 0xB0 in
    // 124, with a start offset of 0. m_FrameValue is not changed, so a later shorter exposure
    // returns to the window's own frame length.
    if (e > frame) {
        WriteSensorRegister(125, (e >> 8) & 0xFF);
        WriteSensorRegister(124, e & 0xFF);
        const int32_t a = WriteSensorRegister(8, 0);
        const int32_t b = WriteSensorRegister(9, 0);
        return a && b ? 1 : 0;
    }
    WriteSensorRegister(124, frame & 0xFF);
    WriteSensorRegister(125, (frame >> 8) & 0xFF);
    // The offset is the part of the frame before the exposure begins. Frame 1082 and exposure 82
    // leave 1000 (0x03E8), so register 8 gets 0xE8 and 9 gets 0x03; an exposure equal to the frame
    // gives 0.
    const uint32_t d = (frame - e) & 0xFFFF;
    const int32_t a = WriteSensorRegister(8, d & 0xFF);
    const int32_t b = WriteSensorRegister(9, d >> 8);
    return a && b ? 1 : 0;
}

// ---- gain ---------------------------------------------------------------------------------------------

uint16_t CRadUvaKEZCcdSdk::GainTableEntry(int32_t index)
{
    // Filled on the first call and shared by all objects; the language makes this initialisation
    // safe between threads.
    static const std::array<uint16_t, kGainEntries> table = [] {
        std::array<uint16_t, kGainEntries> entries{};
        for (int32_t i = 0; i < kGainEntries; ++i) {
            const int32_t q = i / kGainStep, s = i % kGainStep;
            // Each group of 30 restarts higher than the last one ended, so the table is not
            // monotonic: entry 0 is 4096, entry 29 is 1504 and entry 30 is 2899. An entry is
            // meaningful only together with its group number q, which SetGlobalGain writes to
            // register 30.
            entries[size_t(i)] = uint16_t(std::floor(4096.0 * std::pow(10.0, -0.015 * (s + 10 * q))));
        }
        return entries;
    }();
    return table[size_t(std::clamp(index, 0, kGainEntries - 1))];
}

int32_t CRadUvaKEZCcdSdk::SetGlobalGain(uint32_t value)
{
    switch (m_Model.gain) {
    case KEZCCDGAIN::Table: {
        // The gain is an index here, held to 119, and it is the index that GetGlobalGain returns.
        // Index 45 has entry 1727 (0x06BF), so register 28 gets 0xBF and 29 gets 0x06.
        const int32_t i = int32_t(std::min<uint32_t>(value, kGainEntries - 1));
        m_CurrentGain = uint16_t(i);
        const uint16_t t = GainTableEntry(i);
        const uint32_t q = uint32_t(i / kGainStep);
        WriteSensorRegister(28, t & 0xFF);
        // Five bits are needed because entry 0 is 4096, whose only set bit is bit 12.
        WriteSensorRegister(29, (t >> 8) & 0x1F);
        // Repeats the two-bit group number in bits 0-1, 2-3 and 4-5: group 1 gives 21 and group 3
        // gives 63.
        WriteSensorRegister(30, q + 4 * q + 16 * q);
        return 1;
    }
    case KEZCCDGAIN::Register4:
        if (!WriteSensorRegister(kRegister4, value & 0xFFFF))
            return 0;
        break;
    case KEZCCDGAIN::QK43: {
        const int32_t a = WriteSensorRegister(2, value & 0xFF);
        const int32_t b = WriteSensorRegister(3, (value >> 8) & 3);
        if (!(a && b))
            return 0;
        break;
    }
    // Ten bits split six and four: 310 writes 54 to register 6 and 4 to register 7. Nothing is
    // limited to gainMax, so 1024 would be sent as 0. When either write fails the kept gain does
    // not change.
    default: {
        const int32_t a = WriteSensorRegister(kGainLow, value & 0x3F);
        const int32_t b = WriteSensorRegister(kGainHigh, (value >> 6) & 0xF);
        if (!(a && b))
            return 0;
        break;
    }
    }
    m_CurrentGain = uint16_t(value & 0x3FF);
    return 1;
}

// ---- trigger and clock --------------------------------------------------------------------------------

int32_t CRadUvaKEZCcdSdk::TriggerTiming(int32_t on)
{
    int32_t status = USB2_ERR_NO_HANDLE;
    const int32_t opened = Usb2Exchange(
        m_Unit,
        [&](HUSB2 handle) { return Usb2WritePathOn(handle, USB2_PATH_FPGA8_WRITE, kFpgaTrigger, on ? 1 : 0); }, 0,
        &status);
    if (!opened)
        return 0;
    // Both registers are rebuilt from the shadow, so bits outside the trigger fields stay as last
    // written, normally by the programme. A run value of 0x3F becomes 0x2F with the trigger on;
    // the low five bits of the other register are replaced by 0x1C or 0x01.
    uint32_t run = uint32_t(m_Shadow[kTimingRun]);
    uint32_t trigger = uint32_t(m_Shadow[kTimingTrigger]) & ~0x1Fu;
    if (on == 1) {
        run &= ~0x10u;
        trigger |= 0x1C;
    } else {
        run |= 0x10;
        trigger |= 0x01;
    }
    WriteSensorRegister(kTimingRun, run);
    WriteSensorRegister(kTimingTrigger, trigger);
    return 1;
}

int32_t CRadUvaKEZCcdSdk::SetExtTrigger(int32_t on)
{
    switch (m_Model.trigger) {
    case KEZCCDTRIGGER::Timing:
        return TriggerTiming(on);
    case KEZCCDTRIGGER::TimingFpga: {
        const int32_t opened = TriggerTiming(on);
        // Sent even when the timing part failed; the result is 1 only if both parts succeeded.
        const int32_t written = WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0);
        return opened && written ? 1 : 0;
    }
    case KEZCCDTRIGGER::Fpga37:
        return WriteFpgaRegister(kFpgaTrigger, on ? kTriggerOn37 : 0);
    default: {
        const uint32_t flag = on ? 1 : 0;
        if (!WriteFpgaRegister(kFpgaTrigger, flag))
            return 0;
        // The sensor gets the same flag under the same register number, but the FPGA write alone
        // decides the result.
        WriteSensorRegister(kFpgaTrigger, flag);
        return 1;
    }
    }
}

int32_t CRadUvaKEZCcdSdk::SetPixelClockMode(int32_t mode)
{
    // Mode 2 is stored as code 3, and GetPixelClockMode turns it back. Other modes are their own
    // code.
    uint32_t code = mode == 2 ? 3 : uint32_t(mode);
    switch (m_Model.clock) {
    // Register 32 is cleared before the clock changes; the programme runs again below.
    case KEZCCDCLOCK::TimingStop:
        WriteSensorRegister(kTimingRun, 0);
        break;
    case KEZCCDCLOCK::Unchanged:
        code = uint32_t(mode);
        break;
    case KEZCCDCLOCK::Always3:
        code = 3;
        break;
    default:
        break;
    }
    const int32_t written = WriteFpgaRegister(kFpgaClock, code);
    // The flag must be set before InitRegisters, or a guarded model would skip its programme. The
    // clock code has to be written before that too, since the programme's clock steps read it back
    // to choose their values.
    m_Reprogram = 1;
    InitRegisters();
    return written;
}

int32_t CRadUvaKEZCcdSdk::GetPixelClockMode(int32_t* mode)
{
    // The code is fixed on these models, so it is answered without a read, and as 3 rather than as
    // mode 2.
    if (m_Model.clock == KEZCCDCLOCK::Always3) {
        if (mode)
            *mode = 3;
        return 1;
    }
    uint32_t code = 0;
    if (!ReadFpgaRegister(kFpgaClock, &code))
        return 0;
    if (mode)
        *mode = code == 3 ? 2 : int32_t(code);
    return 1;
}

// ---- window ----------------------------------------------------------------------------------------------

int32_t CRadUvaKEZCcdSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const bool sensorWindow = m_Model.window == KEZCCDWINDOW::Sensor;
    const bool modeRefused = sensorWindow ? mode != 0 : (mode < 0 || mode > 3);
    // The sums are made in 64 bits so that a huge x or y cannot overflow and slip under the limit.
    // Sensor-window models take mode 0 alone, the others 0 to 3.
    if (x < 0 || y < 0 || width < 4 || height < 3 || int64_t(x) + width > m_Model.limitWidth
        || int64_t(y) + height > m_Model.limitHeight || modeRefused)
        return 1;
    // Mode 2 delivers a quarter of the lines, rounded down: a height of 2058 gives 514.
    const int32_t lines = mode == 2 ? height / 4 : height;
    const int32_t frameWidth = m_Model.fixedWidth ? m_Model.fixedWidth : width;
    const int32_t frameLines = m_Model.fixedHeight ? m_Model.fixedHeight : (sensorWindow ? height : lines);
    // Asked before KeepWindow and the register writes, so an impossible size leaves the previous
    // window in force.
    if (!GeometryPossible(frameWidth, frameLines))
        return 1;
    KeepWindow(x, y, width, height);
    m_ReadoutMode = mode;
    if (m_Model.window == KEZCCDWINDOW::Timing)
        WriteSensorRegister(kTimingLines, mode == 2 ? kQuarterLines : 0);
    if (sensorWindow)
        ProgramSensorWindow(x, y, width, height);
    const int32_t rawWidth = m_Model.rawWidth ? m_Model.rawWidth : frameWidth;
    const int32_t rawLines = m_Model.rawLines ? m_Model.rawLines : frameLines;
    if (SetGeometry(rawWidth, 0, frameWidth, rawLines, 0, frameLines, kRingSlots) != USB2_OK)
        return 1;
    // Follows SetGeometry because the size it sends comes from the members describing the current
    // geometry.
    AnnounceSize(width, lines);
    if (sensorWindow) {
        ProgramFpgaWindow(width, height);
        m_SensorRowStart = y;
        m_SensorColumnStart = x;
    } else {
        m_SensorRowStart = y + 20;
        m_SensorColumnStart = x + 32;
    }
    m_SensorHeight = height - 1;
    m_SensorWidth = width - 1;
    // ProgramSensorWindow has changed m_FrameValue, and the start offset is the frame minus the
    // exposure. With exposure 92, going from a frame of 1092 to 592 moves the offset from 1000 to
    // 500; without this call the old offset would stay in the sensor.
    if (sensorWindow)
        SetExposureTime(m_CurrentExposure);
    return 0;
}

void CRadUvaKEZCcdSdk::ProgramSensorWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const uint32_t w = uint32_t(width), h = uint32_t(height), ux = uint32_t(x), uy = uint32_t(y);
    // Twelve bits spread over two registers, the low four in the upper half of 126. A width of
    // 1280 gives 1608 (0x648), so 126 gets 0x80 and 127 gets 0x64.
    const uint32_t v = w + kRH47ClockOffset;
    WriteSensorRegister(1, 2);
    // A window of 990 lines at row 0 gives 1082, the value the constructor starts with. Moving the
    // window down lengthens the frame as well.
    m_FrameValue = y + height + kLinesPastWindow;
    WriteSensorRegister(126, (v & 0xF) << 4);
    WriteSensorRegister(127, (v >> 4) & 0xFF);
    WriteSensorRegister(25, w & 0xFF);
    // Width and height share this register, so neither can be changed alone, and each has room for
    // 11 bits. A 1280 x 500 window (0x500, 0x1F4) writes 0x00, 0x45 and 0x1F to registers 25 to
    // 27; x and y are packed the same way in 22 to 24.
    WriteSensorRegister(26, ((w >> 8) & 0x7) | (h & 0xF) << 4);
    WriteSensorRegister(27, (h >> 4) & 0x7F);
    WriteSensorRegister(22, ux & 0xFF);
    WriteSensorRegister(23, ((ux >> 8) & 0x7) | (uy & 0xF) << 4);
    WriteSensorRegister(24, (uy >> 4) & 0x7F);
}

void CRadUvaKEZCcdSdk::ProgramFpgaWindow(int32_t width, int32_t height)
{
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const uint32_t start = m_FpgaDateCode < kRH47NewWindowDate ? kRH47OldWindowStart : kRH47NewWindowStart;
    // The order matters: register 32 is cleared first and set last, so the new values are complete
    // before it goes back to 1. Width and height go low byte first; 1280 writes 0 to 37 and 5 to
    // 38.
    const uint32_t block[][2] = {{kFpgaWindowGo, 0}, {33, start},        {34, 0},   {35, 22},
                                 {36, 0},            {37, w & 0xFF},     {38, w >> 8 & 0xFF},
                                 {39, h & 0xFF},     {40, h >> 8 & 0xFF}, {kFpgaWindowGo, 1}};
    for (const auto& write : block)
        WriteFpgaRegister(uint16_t(write[0]), write[1]);
}

// FPGA registers 0-3, low byte first; HN63 pulses register 3 and settles.
void CRadUvaKEZCcdSdk::AnnounceSize(int32_t width, int32_t lines)
{
    const uint32_t size = m_Model.sizeIsPixelCount ? uint32_t(m_RawPixels) : m_TransferSize;
    const uint32_t pause = m_Model.sizePauses ? kSizeByteMs : 0;
    for (uint16_t i = 0; i < 4; ++i) {
        const uint32_t byte = (size >> (8 * i)) & 0xFF;
        // The extra write makes register 3 change and return to its real value. A size of 5054448
        // (0x004D1FF0) sends 0xF0, 0x1F and 0x4D, then 2 and 0 to register 3.
        if (i == 3 && m_Model.sizePulse) {
            WriteFpgaRegister(i, byte + 2);
            Sleep(pause);
        }
        WriteFpgaRegister(i, byte);
        if (pause)
            Sleep(pause);
    }
    KeepFrameSizeCopy(size);
    if (m_Model.sizePulse)
        Sleep(uint32_t(int64_t(width) * lines / kSettleDivisor) + kSettleMs);
    if (m_Model.window == KEZCCDWINDOW::Fpga32)
        WriteFpgaRegister(kFpgaWindowGo, 1);
    if (m_Model.setsLargeTransfer)
        SetAlternateFlags();
}
