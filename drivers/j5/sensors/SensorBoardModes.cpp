// The board-level modes of the KP73UV and KN58 heads: HDR, global-reset
// shutter, board information, and the KN58 board bank (224-255 sent on
// command 4 of FPGA 160, mirrored at 96-127 on command 8), its mode
// programme, recovery, warm-up flag and soft reset.
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "platform/Sleep.h"

namespace {

// Board modes are set by writing FPGA registers, issuing a command through 160, waiting, and
// reading values back to confirm them. Both heads share the global-reset templates and pass in
// their own wait. On the KN58, SetHdrMode only records the wanted mode; SetExtTrigger then runs
// ApplySensorMode, which programmes HDR and trigger together, or just restarts the stream when
// neither has changed. Afterwards SetExtTrigger recovers the sensor board if its status counter
// has risen.
constexpr uint8_t kBoardCommand = 160;
constexpr uint8_t kCommandCommit = 1;
constexpr uint8_t kCommandRefresh = 2;
constexpr uint8_t kCommandSend = 4;
constexpr uint8_t kCommandMirror = 8;
constexpr uint8_t kBankWrite = 224;
constexpr uint8_t kBankRead = 96;
constexpr uint8_t kBankSize = 32;
constexpr uint8_t kHdrRegister = 128;
constexpr uint8_t kTriggerRegister = 152;
constexpr uint8_t kReadyRegister = 162;
constexpr uint8_t kStatusCounter = 186;
constexpr uint8_t kStatusFlags = 187;
constexpr uint8_t kBoardReset = 185;
constexpr uint8_t kSoftReset = 129;
constexpr uint32_t kSendSettleMs = 500;
constexpr uint32_t kMirrorSettleMs = 300;
constexpr int32_t kCodeAttempts = 5;
constexpr int32_t kSlowTries = 100;
constexpr uint32_t kSlowPauseMs = 100;
// Compared with >, so version 23 is the first that offers global reset.
constexpr uint16_t kGlobalResetBoard = 22;
constexpr int32_t kBoardInfoVersion = 7;
constexpr uint8_t kCodeHdr0 = 0x4F;
constexpr uint8_t kCodeHdr1 = 0x5F;
constexpr uint8_t kCodeHdr2 = 0x6F;

// Global reset uses the same codes as HDR modes 0 and 1. On sends 0x5F, whose high nibble is the 5
// that ReadGlobalReset looks for.
uint8_t GlobalResetCode(int32_t on) { return on ? kCodeHdr1 : kCodeHdr0; }

// The global-reset values of registers 193 and 197 written, committed and
// refreshed; 1 when 65 and 69 read them back after `wait` answered.
template <typename Wait>
int32_t WriteGlobalReset(CSensorBase& s, uint8_t value193, int32_t on, Wait wait)
{
    // Dereferenced without a test, so callers must have checked m_Controller first.
    CControllerBase& c = *s.m_Controller;
    const uint8_t value197 = on ? 0xD9 : 0x29;
    c.WriteFpgaRegister(193, value193);
    c.WriteFpgaRegister(197, value197);
    c.WriteFpgaRegister(kBoardCommand, kCommandCommit);
    c.WriteFpgaRegister(kBoardCommand, kCommandRefresh);
    uint8_t read65 = 0;
    uint8_t read69 = 0;
    // The wait is evaluated first, so 65 and 69 are read only after the refresh was answered. A
    // mismatch in either returns 0 before 153 is written.
    if (!wait() || !c.ReadFpgaRegister(65, &read65) || !c.ReadFpgaRegister(69, &read69) || read65 != value193 ||
        read69 != value197)
        return 0;
    c.WriteFpgaRegister(153, 98);
    return 1;
}

// The global-reset state behind command 8: the high nibble 5 of register 96.
template <typename Wait>
int32_t ReadGlobalReset(CSensorBase& s, int32_t* on, Wait wait)
{
    if (!on || !s.m_Controller || !s.m_Controller->WriteFpgaRegister(kBoardCommand, kCommandMirror) || !wait())
        return 0;
    uint8_t value = 0;
    // A failed read counts as 0, which reports off and still answers 1. A value of 0x5F reports
    // on, 0x4F off.
    if (!s.m_Controller->ReadFpgaRegister(kBankRead, &value))
        value = 0;
    *on = (value >> 4) == 5 ? 1 : 0;
    return 1;
}

int32_t IsGlobalResetOnBoard(CSensorBase& s)
{
    uint16_t version = 0;
    return s.m_Controller && s.GetBoardVersion(&version) && version > kGlobalResetBoard ? 1 : 0;
}

int32_t CopyBoardInfo(const CSensorBase& s, int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision)
{
    if (!version || !date || !revision || !subRevision)
        return 0;
    *version = s.m_BoardInfoVersion;
    *date = s.m_BoardInfoDate;
    *revision = s.m_BoardInfoRev;
    *subRevision = s.m_BoardInfoSubRev;
    return 1;
}

uint8_t BoardCodeOf(int32_t hdrMode)
{
    // Anything other than 0 and 1, negative values included, gets the code of mode 2.
    return hdrMode == 0 ? kCodeHdr0 : hdrMode == 1 ? kCodeHdr1 : kCodeHdr2;
}

}  // namespace

// ---- KP73UV ------------------------------------------------------------------------------------------

int32_t CSensorKP73UV::GetHdrMode()
{
    uint8_t value = 0;
    // -1 keeps a missing controller or failed read apart from mode 0.
    if (!m_Controller || !m_Controller->ReadFpgaRegister(kHdrRegister, &value))
        return -1;
    return value != 0 ? 1 : 0;
}

int32_t CSensorKP73UV::SetHdrMode(int32_t mode)
{
    return m_Controller && m_Controller->WriteFpgaRegister(kHdrRegister, mode != 0 ? 1 : 0) ? 1 : 0;
}

int32_t CSensorKP73UV::IsGlobalResetAvailable() { return IsGlobalResetOnBoard(*this); }

int32_t CSensorKP73UV::GetGlobalReset(int32_t* on)
{
    return ReadGlobalReset(*this, on, [this] { return WaitRequestComplete(); });
}

int32_t CSensorKP73UV::SetGlobalReset(int32_t on)
{
    if (!IsGlobalResetAvailable() || !m_Controller)
        return 0;
    const uint8_t code = GlobalResetCode(on);
    uint8_t value = 0;
    // The code goes into the write bank, command 4 sends it, and command 8 refreshes the mirror.
    // Register 96 must then show the same code, or the rest is not attempted.
    m_Controller->WriteFpgaRegister(kBankWrite, code);
    m_Controller->WriteFpgaRegister(kBoardCommand, kCommandSend);
    m_Controller->WriteFpgaRegister(kBoardCommand, kCommandMirror);
    if (!WaitRequestComplete() || !m_Controller->ReadFpgaRegister(kBankRead, &value) || value != code)
        return 0;
    uint8_t mode65 = 0;
    // Refreshes until the high nibble of 65 is non-zero, at most five times. A failed read resets
    // mode65 to 0, so a failed round never ends the loop as a success.
    for (int32_t round = 0; round < 5 && !(mode65 & 0xF0); ++round) {
        m_Controller->WriteFpgaRegister(kBoardCommand, kCommandRefresh);
        if (!WaitRequestComplete() || !m_Controller->ReadFpgaRegister(65, &mode65))
            mode65 = 0;
    }
    if (!(mode65 & 0xF0))
        return 0;
    // Only the low nibble is chosen here, 1 for on and 5 for off; the high nibble comes from the
    // head. If 65 reads 0x75, on writes 0x71.
    return WriteGlobalReset(*this, uint8_t((on ? 1 : 5) | (mode65 & 0xF0)), on,
                            [this] { return WaitRequestComplete(); });
}

int32_t CSensorKP73UV::IsBoardInfoAvailable(int32_t useGiven, int32_t version)
{
    uint16_t word = 0;
    // Bit 12 of the revision word is enough by itself. Otherwise the version must be above 7,
    // taken from the argument when useGiven is set and from m_BoardInfoVersion when not.
    if (GetBoardRevisionWord(&word) && (word & 0x1000))
        return 1;
    return (useGiven ? version : m_BoardInfoVersion) > kBoardInfoVersion ? 1 : 0;
}

int32_t CSensorKP73UV::GetBoardInfo(int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision)
{
    return IsBoardInfoAvailable(0, 0) ? CopyBoardInfo(*this, version, date, revision, subRevision) : 0;
}

// ---- KN58 board bank ------------------------------------------------------------------------------------

bool CSensorKN58::AwaitCommand()
{
    if (!m_Controller)
        return false;
    // Up to 100 polls with 10 ms between them, so giving up takes at least a second on top of the
    // time spent inside WaitFpgaResponse.
    for (int32_t round = 0; round < 100; ++round) {
        if (WaitFpgaResponse(32))
            return true;
        Sleep(10);
    }
    return false;
}

int32_t CSensorKN58::WriteBoardRegister(uint32_t reg, uint8_t value)
{
    // Only 224 to 255 are accepted. A value written at 224 + n is read back through
    // ReadBoardRegister at 96 + n.
    if (reg < kBankWrite || reg >= kBankWrite + kBankSize || !m_Controller ||
        !m_Controller->WriteFpgaRegister(uint8_t(reg), value))
        return 0;
    // The answer says whether command 4 was accepted, not whether the board finished: the settle
    // time and wait follow either way and do not alter it.
    const int32_t sent = m_Controller->WriteFpgaRegister(kBoardCommand, kCommandSend) ? 1 : 0;
    Sleep(kSendSettleMs);
    AwaitCommand();
    return sent;
}

int32_t CSensorKN58::ReadBoardRegister(uint32_t reg, uint8_t* value)
{
    // Command 8 is issued on each call so that the mirror is refreshed before the read; without it
    // the register could still show an earlier state.
    if (!value || reg < kBankRead || reg >= kBankRead + kBankSize || !m_Controller ||
        !m_Controller->WriteFpgaRegister(kBoardCommand, kCommandMirror))
        return 0;
    AwaitCommand();
    return m_Controller->ReadFpgaRegister(uint8_t(reg), value) ? 1 : 0;
}

int32_t CSensorKN58::WriteFpgaRegisterVerifiedSlow(uint8_t reg, uint8_t value)
{
    if (!m_Controller)
        return 0;
    // A refused write is retried at once. A read-back that fails or differs costs two 100 ms
    // pauses, so a register that never takes its value can hold the caller for about 20 seconds.
    for (int32_t attempt = 0; attempt < kSlowTries; ++attempt) {
        if (!m_Controller->WriteFpgaRegister(reg, value))
            continue;
        Sleep(kSlowPauseMs);
        uint8_t read = 0;
        if (m_Controller->ReadFpgaRegister(reg, &read) && read == value)
            return 1;
        Sleep(kSlowPauseMs);
    }
    return 0;
}

// ---- KN58 HDR and trigger -------------------------------------------------------------------------------

int32_t CSensorKN58::GetHdrMode()
{
    uint8_t code = 0;
    if (!ReadBoardRegister(kBankRead, &code))
        return -1;
    Sleep(100);
    uint8_t ignored = 0;
    // The value is dropped, but a failed read still turns the answer into -1. m_Controller needs
    // no test because ReadBoardRegister succeeds only with one.
    if (!m_Controller->ReadFpgaRegister(kHdrRegister, &ignored))
        return -1;
    return code == kCodeHdr0 ? 0 : code == kCodeHdr1 ? 1 : 2;
}

int32_t CSensorKN58::SetHdrMode(int32_t mode)
{
    // Nothing is sent to the head here; the mode takes effect when ApplySensorMode next runs.
    m_HdrModeEx = mode;
    return 1;
}

int32_t CSensorKN58::GetHdrModeEx() { return IsHdrModeExAvailable() ? m_HdrModeEx : -1; }

int32_t CSensorKN58::SetHdrModeEx(int32_t mode)
{
    if (!IsHdrModeExAvailable() || mode < 0 || mode > 2)
        return 0;
    SetHdrMode(mode);
    return 1;
}

int32_t CSensorKN58::SetExtTrigger(int32_t mode)
{
    if (mode < 0 || mode > 3)
        return 0;
    AwaitCommand();
    m_TriggerMode = uint32_t(mode);
    if (!ApplySensorMode())
        return 0;
    // IsSensorBoardResetRequired records the counter it reads, so the second check after the pause
    // answers yes only if the counter has risen again in the meantime.
    if (IsSensorBoardResetRequired() && !RecoverSensorBoard())
        return 0;
    Sleep(100);
    return IsSensorBoardResetRequired() ? RecoverSensorBoard() : 1;
}

// Board code c sent until the mirror shows it (up to 5 attempts); true when it did.
bool CSensorKN58::SendBoardCode(uint8_t code)
{
    for (int32_t attempt = 0; attempt < kCodeAttempts; ++attempt) {
        if (m_Controller->WriteFpgaRegister(kBankWrite, code)) {
            const bool sent = m_Controller->WriteFpgaRegister(kBoardCommand, kCommandSend) != 0;
            Sleep(kSendSettleMs);
            AwaitCommand();
            // The mirror is consulted only if command 4 was accepted. An attempt that is sent but
            // not confirmed spends at least 500 + 300 + 100 ms, so five of them take 4.5 seconds
            // or more.
            if (sent) {
                Sleep(kMirrorSettleMs);
                m_Controller->WriteFpgaRegister(kBoardCommand, kCommandMirror);
                AwaitCommand();
                uint8_t shown = 0;
                if (m_Controller->ReadFpgaRegister(kBankRead, &shown) && shown == code)
                    return true;
            }
        }
        Sleep(100);
    }
    return false;
}

// Black level and PGA defaults of the HDR mode, written beside the other
// bits of registers 84, 88, 89 and 90 as the head shows them.
void CSensorKN58::WriteModeLevels(int32_t hdr)
{
    // Needs a controller and hdr in 0 to 2, since hdr indexes the three-entry PGA tables;
    // ApplySensorMode sees to both.
    CControllerBase& c = *m_Controller;
    uint8_t shown[4] = {};
    constexpr uint8_t kShown[4] = {84, 88, 89, 90};
    for (int32_t i = 0; i < 4; ++i) {
        if (!c.ReadFpgaRegister(kShown[i], &shown[i]))
            shown[i] = 0;
    }
    SENSORGEOMETRY& g = m_Geometry;
    const int32_t level = hdr == 2 ? -534 : -704;
    g.m_BlackLevel.Default = g.m_BlackLevel.Value = level;
    c.WriteFpgaRegister(211, uint8_t(level));
    // The level goes out as 14-bit two's complement. -704 is 0xFD40, so 211 gets 0x40 and the low
    // six bits here are 0x3D; the top two bits are kept from register 84.
    c.WriteFpgaRegister(212, uint8_t(((level >> 8) & 0x3F) | (shown[0] & 0xC0)));
    const uint8_t output = hdr == 2 ? uint8_t(shown[1] & ~8) : uint8_t(shown[1] | 8);
    if (c.WriteFpgaRegister(216, output))
        c.WriteFpgaRegister(kBoardCommand, kCommandCommit);
    constexpr int32_t kPga[3] = {4, 7, 4};
    constexpr int32_t kPgaEx[3] = {4, 7, 7};
    const int32_t pga = kPga[hdr];
    g.m_PgaGainDefault = pga;
    g.m_PgaGainExDefault = kPgaEx[hdr];
    g.m_PgaGainValue = g.m_PgaGainExValue = pga;
    // Bit 0 of the gain lands in bit 7, and bit 5 is set except in mode 2. The mask 0x5F keeps the
    // remaining bits as read from 89.
    c.WriteFpgaRegister(217, uint8_t((hdr != 2 ? 0x20 : 0) | ((pga & 1) << 7) | (shown[2] & 0x5F)));
    // Bits 1 and 2 of the gain go to bits 0 and 1, and the whole gain again to bits 2 to 4. Gain 4
    // gives 0x12 and gain 7 gives 0x1F, beside the top three bits read from 90.
    c.WriteFpgaRegister(218, uint8_t(((pga >> 1) & 3) | ((pga & 7) << 2) | (shown[3] & 0xE0)));
    c.WriteFpgaRegister(kBoardCommand, kCommandCommit);
}

// The trigger type, window, exposure and output lines of the mode.
void CSensorKN58::WriteModeWindow(int32_t hdr)
{
    CControllerBase& c = *m_Controller;
    const SENSORGEOMETRY& g = m_Geometry;
    uint8_t flags = 0;
    // 127 mirrors 255, the last register of the bank, so its other bits can be carried over while
    // bit 7 follows trigger mode 3.
    if (!c.ReadFpgaRegister(127, &flags))
        flags = 0;
    c.WriteFpgaRegister(255, m_TriggerMode == 3 ? uint8_t(flags | 0x80) : uint8_t(flags & 0x7F));
    c.WriteFpgaRegister(kTriggerRegister, uint8_t(m_TriggerMode));
    WriteFpgaWord(235, uint16_t(g.m_RoiHeight + 2));
    WriteFpgaWord(233, uint16_t(g.m_RoiY));
    const uint32_t exposure = uint32_t(g.m_ExposureTime.Value);
    // Low byte first: an exposure of 0x12345 puts 0x45, 0x23, 0x01 and 0x00 into 226 to 229.
    for (uint8_t i = 0; i < 4; ++i)
        c.WriteFpgaRegister(uint8_t(226 + i), uint8_t(exposure >> (8 * i)));
    // The registers from 226 up written above all lie in the write bank, so this one command sends
    // them together and has to follow the last of them.
    c.WriteFpgaRegister(kBoardCommand, kCommandSend);
    WriteFpgaRegisterVerifiedSlow(kHdrRegister, uint8_t(hdr));
    const bool triggered = m_TriggerMode != 0;
    // For a height of 1000 this is 1002 lines. Mode 2 takes 2003 without a trigger, and with one
    // 2003 / 2 + 1 = 1002 by integer division.
    int32_t lines = g.m_RoiHeight + 2;
    if (hdr == 2)
        lines = triggered ? (2 * g.m_RoiHeight + 3) / 2 + 1 : 2 * g.m_RoiHeight + 3;
    WriteFpgaWord(154, uint16_t(lines));
    WriteFpgaWord(156, hdr == 2 && triggered ? uint16_t(4096) : uint16_t(g.m_RoiWidth));
}

// Up to 10 polls of FPGA 162; at the third with bit 0 set, bit 1 of 185 is cleared.
void CSensorKN58::WaitModeReady()
{
    int32_t counted = 0;
    for (int32_t poll = 0; poll < 10; ++poll) {
        uint8_t value = 0;
        if (m_Controller->ReadFpgaRegister(kReadyRegister, &value) && (value & 1)) {
            Sleep(100);
            // The three ready polls need not be consecutive, as a poll without bit 0 does not
            // reset the count.
            if (++counted == 3)
                break;
        } else {
            Sleep(200);
        }
    }
    uint8_t reset = 0;
    // 0xFD clears the bit that ApplySensorMode set by writing 2 to 185. With fewer than three
    // ready polls, 185 is left as it is.
    if (counted == 3 && m_Controller->ReadFpgaRegister(kBoardReset, &reset))
        WriteFpgaRegisterVerifiedSlow(kBoardReset, uint8_t(reset & 0xFD));
}

int32_t CSensorKN58::ApplySensorMode()
{
    // With HDR and trigger both as last applied, the long programme is skipped and only the stream
    // is restarted.
    if (m_HdrModeEx == m_AppliedHdrMode && int32_t(m_TriggerMode) == m_AppliedTriggerMode) {
        PulseStreamRestart();
        return 1;
    }
    if (!m_Controller)
        return 0;
    m_AppliedHdrMode = m_HdrModeEx;
    m_AppliedTriggerMode = int32_t(m_TriggerMode);
    m_WarmupWaitRequired = 1;
    EnableSensorTemperature(0);
    WaitFpgaResponse(kBoardReset);
    WriteFpgaRegisterVerifiedSlow(kBoardReset, 2);
    const uint8_t code = BoardCodeOf(m_HdrModeEx);
    // SetHdrMode stores any number, and BoardCodeOf maps unknown ones to this code. Setting 2 here
    // keeps the table index in WriteModeLevels within range.
    if (code == kCodeHdr2)
        m_HdrModeEx = 2;
    // An unconfirmed code does not stop the programme; the mirror is read once more at the end to
    // settle the answer.
    const bool confirmed = SendBoardCode(code);
    m_Controller->WriteFpgaRegister(kBoardCommand, kCommandRefresh);
    if (!WaitHeadReady(5))
        return 0;
    WriteModeLevels(m_HdrModeEx);
    WriteModeWindow(m_HdrModeEx);
    WaitModeReady();
    PulseStreamRestart();
    if (confirmed)
        return 1;
    uint8_t shown = 0;
    if (!ReadBoardRegister(kBankRead, &shown))
        return 1;
    return shown == code ? 1 : 0;
}

// ---- KN58 global reset, board information ------------------------------------------------------------

int32_t CSensorKN58::IsGlobalResetAvailable() { return IsGlobalResetOnBoard(*this); }

int32_t CSensorKN58::GetGlobalReset(int32_t* on)
{
    return ReadGlobalReset(*this, on, [this] { return WaitHeadReady(5); });
}

int32_t CSensorKN58::SetGlobalReset(int32_t on)
{
    if (!IsGlobalResetAvailable() || !m_Controller)
        return 0;
    const uint8_t code = GlobalResetCode(on);
    uint8_t shown = 0;
    // WriteBoardRegister already waits for the board, so the mirror can be read straight after it.
    // Nothing else is changed unless the code shows there.
    WriteBoardRegister(kBankWrite, code);
    if (!ReadBoardRegister(kBankRead, &shown) || shown != code)
        return 0;
    if (!WriteGlobalReset(*this, on ? 0x71 : 0x75, on, [this] { return WaitHeadReady(5); }))
        return 0;
    // Waits up to about two seconds for bit 0 of 162. Running out of polls still answers 1, as the
    // result rests on the read-backs above.
    for (int32_t poll = 0; poll < 10; ++poll) {
        uint8_t ready = 0;
        if (m_Controller->ReadFpgaRegister(kReadyRegister, &ready) && (ready & 1))
            break;
        Sleep(200);
    }
    return 1;
}

int32_t CSensorKN58::GetBoardInfo(int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision)
{
    // Goes by the stored version alone, so 8 is the first that answers; unlike on the KP73UV, the
    // revision word plays no part.
    return m_BoardInfoVersion > kBoardInfoVersion ? CopyBoardInfo(*this, version, date, revision, subRevision) : 0;
}

// ---- KN58 sensor board ------------------------------------------------------------------------------------

void CSensorKN58::RefreshModeValues()
{
    // The getters are run for their register accesses; what they return is dropped.
    int32_t ignored = 0;
    GetPgaGain(&ignored);
    GetPgaGainEx(&ignored);
    GetHdrMode();
}

int32_t CSensorKN58::ResetSensorBoard()
{
    Sleep(100);
    RefreshModeValues();
    // 185 is pulsed 1 then 0 as a whole register, so its other bits end up 0 as well. The 100 ms
    // pauses surround both edges.
    if (m_Controller)
        m_Controller->WriteFpgaRegister(kBoardReset, 1);
    Sleep(100);
    RefreshModeValues();
    if (m_Controller)
        m_Controller->WriteFpgaRegister(kBoardReset, 0);
    Sleep(100);
    uint8_t ignored = 0;
    if (m_Controller)
        m_Controller->ReadFpgaRegister(kStatusFlags, &ignored);
    // Always 0; RecoverSensorBoard judges the outcome from the state registers instead.
    return 0;
}

int32_t CSensorKN58::IsSensorBoardResetRequired()
{
    uint8_t flags = 0;
    uint8_t counter = 0;
    // Unless bit 2 of the flags is set, the counter is not read and the stored one stays.
    if (!m_Controller || !m_Controller->ReadFpgaRegister(kStatusFlags, &flags) || !(flags & 4) ||
        !m_Controller->ReadFpgaRegister(kStatusCounter, &counter))
        return 0;
    const bool rose = counter > uint32_t(m_BoardStatusWord);
    // Stored even when it fell, so the next comparison starts from the new count: after 5, a
    // reading of 0 answers 0 and a following 1 answers 1.
    m_BoardStatusWord = counter;
    return rose ? 1 : 0;
}

int32_t CSensorKN58::RecoverSensorBoard()
{
    ResetSensorBoard();
    Sleep(100);
    uint8_t ready = 0;
    uint8_t state33 = 0;
    uint8_t state34 = 0;
    // The whole of 162 must equal 1 here, whereas the ready polls elsewhere test only bit 0; 33
    // must read 3 and 34 must read 1.
    if (!m_Controller || !m_Controller->ReadFpgaRegister(kReadyRegister, &ready) ||
        !m_Controller->ReadFpgaRegister(33, &state33) || !m_Controller->ReadFpgaRegister(34, &state34) ||
        ready != 1 || state33 != 3 || state34 != 1)
        return 0;
    ReadSensorBoardStatus();
    return 1;
}

void CSensorKN58::ReadSensorBoardStatus()
{
    if (!m_Controller)
        return;
    CControllerBase& c = *m_Controller;
    uint8_t ignored = 0;
    const auto readAll = [&](std::initializer_list<uint8_t> registers) {
        for (uint8_t reg : registers)
            c.ReadFpgaRegister(reg, &ignored);
    };
    // The values read are discarded. The first two groups are read only after their own command
    // was accepted and the head became ready; the last group needs neither.
    if (c.WriteFpgaRegister(kBoardCommand, kCommandRefresh) && WaitHeadReady(5))
        readAll({83, 84, 89, 90});
    if (c.WriteFpgaRegister(kBoardCommand, kCommandMirror) && WaitHeadReady(5))
        readAll({127, 107, 108, 105, 106, 98, 99, 100, 101});
    readAll({128, 154, 155, 156, 157});
}

// ApplySensorMode and SoftReset raise the flag; in this code only SetWarmupWaitRequired can lower
// it.
int32_t CSensorKN58::IsWarmupWaitRequired() { return m_WarmupWaitRequired.load(); }
void CSensorKN58::SetWarmupWaitRequired(int32_t flag) { m_WarmupWaitRequired = flag; }

int32_t CSensorKN58::SoftReset()
{
    int32_t ok = 0;
    if (WaitFpgaResponse(kSoftReset)) {
        Sleep(10);
        ok = m_Controller->WriteFpgaRegister(kSoftReset, 1) ? 1 : 0;
        // Raised only when the reset write was accepted, so a failed reset leaves the flag as it
        // was.
        if (ok)
            m_WarmupWaitRequired = 1;
    }
    WriteDebugLog("SoftReset %s", ok ? "succeed." : "failed.");
    return ok;
}
