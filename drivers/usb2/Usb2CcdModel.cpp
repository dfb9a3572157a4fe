/*
 * Runs a family of CCD cameras from one CCDMODEL record, with switches on the kind where register
 * layouts differ. Construction opens unit 0, and each open sets the full window before the start
 * values are written. Gain and exposure setters encode a value for the kind's registers and keep a
 * copy, which the getters return, after a refresh from the camera for YK83 and QH36. Window calls
 * return 0 for success, whereas the register setters return 1.
 */
#include "drivers/usb2/Usb2CcdModel.h"

#include "drivers/usb2/link/Usb2CapsTable.h"
#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kUsb2CcdModelMinWidth = 4;
constexpr int32_t kUsb2CcdModelMinHeight = 3;
constexpr int32_t kUsb2CcdModelMaxMode = 3;
constexpr int32_t kRing = 10;
constexpr uint32_t kTimingModeRegister = 8;
constexpr uint32_t kMaxTimingMode = 4;
constexpr uint8_t kTimingModeStoredFor4 = 7;
constexpr uint16_t kTrigger32 = 32;
constexpr uint16_t kTrigger33 = 33;
constexpr uint32_t kCcdTriggerBit = 0x10;
constexpr uint32_t kQn84ShadowEntries = 65536;
constexpr uint32_t kQn84ExposureMax = 1014;
// Values for camera register 13, picked by the exposure index of the QH47; they lie below that
// register's limit of 2047.
constexpr uint32_t kQh47Steps[8] = {131, 656, 787, 839, 898, 910, 914, 917};
constexpr uint32_t kQh47StepPauseMs = 50;
// Combined by OR with a register number to reach the second set, so gain register 2 becomes 0x82.
constexpr uint16_t kSecondSet = 0x80;
constexpr uint16_t kQh36SecondOffset = 16;

// The clamp of an exposure setter: the low 16 bits into [low, high].
uint32_t Clamp16(uint32_t value, uint32_t low, uint32_t high)
{
    return std::clamp(value & 0xFFFF, low, high);
}

// Tells ReadSensorRegister which kinds it may answer from the timing shadow. The four excluded
// kinds use their own shadow, a camera read or no read at all.
bool IsTimingShadowModel(CCDKIND kind)
{
    return kind != CCDKIND::QN84 && kind != CCDKIND::YK83 && kind != CCDKIND::QH47 && kind != CCDKIND::QH36;
}

// These kinds have their sensor register writes sent as serial words with 24-bit values.
bool IsSerialWordModel(CCDKIND kind)
{
    return kind == CCDKIND::HN83 || kind == CCDKIND::NH96 || kind == CCDKIND::RN39 || kind == CCDKIND::HN36;
}

}  // namespace

// Virtual calls made here reach this class's versions, not those of a derived class, because the
// derived part does not exist yet. The device must be open before the start values are written.
CUsb2CcdModel::CUsb2CcdModel(const CCDMODEL& model) : m_Model(model)
{
    SetDeviceBaseName(model.deviceBase);
    m_DualTap = model.dualTap ? 1 : 0;
    // One entry for each 16-bit address, so indexing the shadow with a uint16_t cannot run past
    // its end.
    if (model.kind == CCDKIND::QN84)
        m_Shadow.assign(kQn84ShadowEntries, 0);
    if (model.alternate) {
        m_SnapshotAlternate = 1;
        m_CaptureAlternate.store(1);
    }
    ProbeDevices();
    Open(0);
    if (model.startGain)
        SetGlobalGain(0);
    // A negative start exposure means no write. Zero does write, and the setter's clamp may raise
    // it, to 8 for the RN83.
    if (model.startExposure >= 0)
        SetExposureTime(uint32_t(model.startExposure));
    if (model.timingMode)
        SetTimingMode(0);
}

// ---- open, window, clock ---------------------------------------------------------------------

int32_t CUsb2CcdModel::Open(int32_t index)
{
    // The register table is filled inside the open callback, ahead of the window and trigger
    // set-up below.
    const int32_t opened = OpenUnit(index, m_NoFlags, [this] {
        if (m_Model.capsTable)
            FillCapsTable();
    });
    if (opened != USB2_OK)
        return opened;
    // Reopening returns the tap setting, window and, for some models, the trigger to their
    // starting state, so a caller's own settings must be applied again afterwards.
    m_DualTap = m_Model.dualTap ? 1 : 0;
    SetROI(0, 0, m_Model.limitWidth, m_Model.limitHeight, 0);
    if (m_Model.triggerOffAtOpen)
        SetExtTrigger(0);
    return USB2_OK;
}

void CUsb2CcdModel::FillCapsTable()
{
    LoadUsb2CapsTable(m_Model.name, "L", m_RegisterCaps);
}

int32_t CUsb2CcdModel::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    return SetWindowWithRing(x, y, width, height, mode, kRing);
}

// Returns 0 on success and 1 on rejection or failure. Kept window, mode and phase change only
// after SetGeometry succeeds, so a refused request leaves them as they were. On the QH36 a valid
// 640 x 480 request still programs 2894 x 2027 and keeps 2560 x 1920.
int32_t CUsb2CcdModel::SetWindowWithRing(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                                         int32_t ringCount)
{
    // The right and bottom edges may touch the limit: with a width limit of 1360, x = 720 and
    // width = 640 pass, but x = 721 fails.
    if (x < 0 || y < 0 || width < kUsb2CcdModelMinWidth || height < kUsb2CcdModelMinHeight || x + width > m_Model.limitWidth ||
        y + height > m_Model.limitHeight || mode < 0 || mode > kUsb2CcdModelMaxMode)
        return 1;
    const int32_t activeWidth = m_Model.fixedWidth ? m_Model.fixedWidth : width;
    const int32_t activeLines = m_Model.fixedActiveLines ? m_Model.fixedActiveLines : height;
    // A zero line count makes the total follow the height; on the QH47, 480 rows plus linesAdd of
    // 1 give 481.
    const int32_t lines = m_Model.lines ? m_Model.lines : height + m_Model.linesAdd;
    if (SetGeometry(m_Model.line, m_Model.offsetX, activeWidth, lines, m_Model.offsetY, activeLines, ringCount) !=
        USB2_OK)
        return 1;
    KeepWindow(x, y, m_Model.keptWidth ? m_Model.keptWidth : width,
               m_Model.keptHeight ? m_Model.keptHeight : height);
    m_ReadoutMode = mode;
    // A model phase of 0 or more is final; a negative one asks GetBayerPhase, after the new window
    // has been kept.
    m_BayerPhase = m_Model.phase >= 0 ? m_Model.phase : GetBayerPhase();
    return 0;
}

int32_t CUsb2CcdModel::SetPixelClockMode(int32_t flag)
{
    // The NP36 refuses a clock change, and GetPixelClockMode reports mode 0 for it without asking
    // the device.
    if (m_Model.kind == CCDKIND::NP36)
        return 0;
    const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
    // Reopening sets the full window again, so a smaller one chosen before the clock change is
    // lost.
    Open(m_DeviceIndex);
    return opened;
}

int32_t CUsb2CcdModel::GetPixelClockMode(int32_t* mode)
{
    if (m_Model.kind != CCDKIND::NP36)
        return Usb2GetPixelClock(m_Unit, mode);
    if (mode)
        *mode = 0;
    return 1;
}

int32_t CUsb2CcdModel::SetTransfer16Bit(int32_t on16)
{
    if (!m_Model.ownTransferMode)
        return CZCMSdkLib::SetTransfer16Bit(on16);
    Usb2WritePath(m_Unit, USB2_PATH_TRANSFER_MODE, 0, on16 ? 1 : 0);
    return 1;
}

int32_t CUsb2CcdModel::SetTimingMode(uint32_t mode)
{
    if (mode > kMaxTimingMode)
        return 0;
    if (!WriteTimingRegister(kTimingModeRegister, mode & 7))
        return 0;
    // Mode 4 goes to the register as 4 but is kept as 7; modes 0 to 3 are kept unchanged.
    m_TimingMode = mode == kMaxTimingMode ? kTimingModeStoredFor4 : uint8_t(mode);
    return 1;
}

// ---- trigger -------------------------------------------------------------------------------------

int32_t CUsb2CcdModel::SetExtTrigger(int32_t on)
{
    // A and B share TriggerA, which tests for B itself. None leaves the switch and uses the base
    // class handling.
    switch (m_Model.trigger) {
    case CCDTRIGGER::A:
    case CCDTRIGGER::B:
        return TriggerA(on);
    case CCDTRIGGER::CInverted:
        return Usb2WritePath(m_Unit, USB2_PATH_TRIGGER_MODE, 0, on ? 0 : 1);
    case CCDTRIGGER::CDirect:
        return Usb2WritePath(m_Unit, USB2_PATH_TRIGGER_MODE, 0, on ? 1 : 0);
    case CCDTRIGGER::None:
        break;
    }
    return CZCMSdkLib::SetExtTrigger(on);
}

// Rebuilds timing registers 32 and 33 from their shadows so that unrelated bits survive. On the
// RN83, on = 1 clears bit 4 of register 32 and puts 0xe in the low four bits of 33; on = 0 sets
// that bit and puts 1 there.
int32_t CUsb2CcdModel::TriggerA(int32_t on)
{
    if (!Usb2WritePath(m_Unit, USB2_PATH_TRIGGER_MODE, 0, on ? m_Model.modeByteOn : 0))
        return 0;
    uint32_t r32 = uint32_t(GetTimingShadow(kTrigger32));
    // The low four bits are cleared first because both branches combine by OR, and bits of the
    // previous state would otherwise remain.
    uint32_t r33 = uint32_t(GetTimingShadow(kTrigger33)) & ~0xFu;
    if (on == 1) {
        if (!m_Model.keep32WhenOn)
            r32 &= ~kCcdTriggerBit;
        r33 |= m_Model.triggerT;
    } else {
        r32 |= kCcdTriggerBit;
        r33 |= 1;
    }
    // B also needs two serial words: 4 and 13 for on, 6 and 0 for off, at addresses 1 and 0x81.
    if (m_Model.trigger == CCDTRIGGER::B) {
        WriteSerialWord(1, on == 1 ? 4 : 6);
        WriteSerialWord(0x81, on == 1 ? 13 : 0);
    }
    WriteTimingRegister(kTrigger32, r32);
    WriteTimingRegister(kTrigger33, r33);
    return 1;
}

// ---- register access -----------------------------------------------------------------------------

int32_t CUsb2CcdModel::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // QN84 reads come from the shadow and cause no transfer, so they give the last value
    // successfully written through WriteSensorRegister, or 0 before that.
    if (m_Model.kind == CCDKIND::QN84) {
        *value = m_Shadow[address];
        return 1;
    }
    if (m_Model.kind == CCDKIND::QH36)
        return ReadCameraRegister(address, value);
    // Addresses above 1023 and from 192 to 255 are refused, and *value is then left untouched.
    // YK83 and QH47 are refused at any address.
    if (!IsTimingShadowModel(m_Model.kind) || address > 1023 || (address >= 192 && address <= 255))
        return 0;
    *value = uint32_t(GetTimingShadow(address));
    return 1;
}

int32_t CUsb2CcdModel::WriteSensorRegister(uint16_t address, uint32_t value)
{
    switch (m_Model.kind) {
    case CCDKIND::QN84: {
        int32_t sent = 0;
        // Low addresses use a five-byte serial command: address 2 with value 0x34 is sent as 20 FE
        // 02 00 34. Addresses from 256 up take the SERIAL48 path.
        if (address < 256) {
            const uint8_t word[] = {0x20, 0xFE, uint8_t(address), 0, uint8_t(value)};
            sent = Usb2SendBytes(m_Unit, USB2_CMD_SERIAL_WRITE, word, sizeof word);
        } else {
            sent = Usb2WritePath(m_Unit, USB2_PATH_SERIAL48, address, value);
        }
        // The shadow changes only after a successful send, so a failed write does not show up in
        // later reads.
        if (sent)
            m_Shadow[address] = value;
        return sent ? 1 : 0;
    }
    case CCDKIND::YK83:
    case CCDKIND::QH47:
    case CCDKIND::QH36:
        return WriteCameraRegister(address, value);
    default:
        break;
    }
    if (IsSerialWordModel(m_Model.kind))
        return WriteSerialWord(address, value);
    return CZCMSdkLib::WriteSensorRegister(address, value);
}

int32_t CUsb2CcdModel::WriteSerialWord(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SERIAL48, address, value & 0xFFFFFF);
}

// Sends the low 16 bits. The QH36 is written directly, while the other kinds are checked against
// m_RegisterCaps, which has to be filled by then.
int32_t CUsb2CcdModel::WriteCameraRegister(uint16_t reg, uint32_t value)
{
    if (m_Model.kind == CCDKIND::QH36)
        return Usb2WritePath(m_Unit, USB2_PATH_CAMERA_LE_WRITE, reg, value & 0xFFFF);
    return Usb2WriteChecked(m_Unit, USB2_PATH_CAMERA_LE_WRITE, m_RegisterCaps, REGISTER_CAPS_ENTRIES, reg,
                            value & 0xFFFF);
}

// The result is zeroed before the read, so value must not be null.
int32_t CUsb2CcdModel::ReadCameraRegister(uint16_t reg, uint32_t* value)
{
    *value = 0;
    return Usb2ReadPath(m_Unit, USB2_PATH_CAMERA_LE_READ, reg, value);
}

// Refreshes both kept values from one read. A block of 0x80002B02 gives gain 0x80 = 128 and
// exposure (2 << 8) | 0x2B = 555; a failed read leaves both unchanged.
int32_t CUsb2CcdModel::ReadStatus()
{
    uint32_t block = 0;
    if (!Usb2ReadPath(m_Unit, USB2_PATH_STATUS_READ, 0, &block))
        return 0;
    const uint32_t byte0 = block >> 24;
    const uint32_t byte2 = (block >> 8) & 0xFF;
    const uint32_t byte3 = block & 0xFF;
    m_KeptGain = uint16_t(byte0);
    m_KeptExposure = (byte3 & 3) << 8 | byte2;
    return 1;
}

// ---- gain ------------------------------------------------------------------------------------------

int32_t CUsb2CcdModel::SetGlobalGain(uint32_t value)
{
    return SetGainRegisters(value, 0);
}

int32_t CUsb2CcdModel::SetGlobalGain(uint32_t value, int32_t second)
{
    return SetGainRegisters(value, second);
}

// Encodes the gain for the kind and, in most branches, keeps it only if the write succeeded. The
// second argument matters only to the QH47 and QH36, which have a second gain register.
int32_t CUsb2CcdModel::SetGainRegisters(uint32_t value, int32_t second)
{
    int32_t written = 0;
    uint32_t kept = value & 0x3FF;
    switch (m_Model.kind) {
    case CCDKIND::RP35:
    case CCDKIND::HN67:
    case CCDKIND::RN83:
    case CCDKIND::HN63:
    case CCDKIND::NP36:
        // Splits ten bits over two registers: gain 600 writes 24 to register 6 and 9 to register
        // 7, as 9 * 64 + 24 = 600.
        written = WriteTimingPair(6, 7, value, 0xF);
        break;
    case CCDKIND::QN84: {
        // Both halves are written before the results are combined, so a failed low byte does not
        // stop the high one.
        const int32_t low = WriteSensorRegister(2, value & 0xFF);
        const int32_t high = WriteSensorRegister(3, (value >> 8) & 3);
        written = low && high;
        break;
    }
    case CCDKIND::HN83:
        written = WriteSerialWord(4, (value & 0xFFFF) | 0x8000);
        break;
    case CCDKIND::NH96:
        written = WriteSerialWord(4, value & 0x3FF);
        break;
    case CCDKIND::NH24:
    case CCDKIND::QH39:
    case CCDKIND::RN39:
    case CCDKIND::HN36:
        // These keep the value before the write.
        m_KeptGain = uint16_t(kept);
        // The qualified call bypasses this class's override, so RN39 and HN36 do not go through
        // WriteSerialWord here.
        return CZCMSdkLib::WriteSensorRegister(2, kept);
    case CCDKIND::YK83:
        kept = std::min(value, 255u);
        written = WriteCameraRegister(0, kept);
        break;
    case CCDKIND::QH47:
        kept = value & 0xFFFF;
        // Gains from 232 up are written as 231. Only second == 1 selects register 0x82.
        written = WriteCameraRegister(second == 1 ? 2 | kSecondSet : 2, value < 232 ? value & 0xFF : 231);
        break;
    case CCDKIND::QH36:
        written = WriteCameraRegister(second ? kQh36SecondOffset : 0, kept);
        break;
    }
    if (written)
        m_KeptGain = uint16_t(kept);
    return written ? 1 : 0;
}

// YK83 and QH36 ask the camera first; if that read fails, the last kept gain is returned. For the
// YK83 the refresh replaces the kept exposure too.
uint32_t CUsb2CcdModel::GetGlobalGain()
{
    if (m_Model.kind == CCDKIND::YK83)
        ReadStatus();
    if (m_Model.kind == CCDKIND::QH36) {
        uint32_t value = 0;
        if (ReadCameraRegister(128, &value))
            m_KeptGain = uint16_t(value & 0x3FF);
    }
    return m_KeptGain;
}

// ---- exposure --------------------------------------------------------------------------------------

int32_t CUsb2CcdModel::SetExposureTime(uint32_t value)
{
    return SetExposureRegisters(value, 0);
}

int32_t CUsb2CcdModel::SetExposureTime(uint32_t value, int32_t second)
{
    return SetExposureRegisters(value, second);
}

// Puts the low six bits in one register and the next bits, limited by highMask, in the other.
// Exposure 525 becomes 13 and 8. Both writes are attempted even if the first fails.
int32_t CUsb2CcdModel::WriteTimingPair(uint16_t low, uint16_t high, uint32_t value, uint32_t highMask)
{
    const int32_t first = WriteTimingRegister(low, value & 0x3F);
    const int32_t next = WriteTimingRegister(high, (value >> 6) & highMask);
    return first && next;
}

// Limits the value to the kind's range, encodes it and, in most branches, keeps it after a
// successful write. QN84 and QH47 need several ordered writes and have their own methods.
int32_t CUsb2CcdModel::SetExposureRegisters(uint32_t value, int32_t second)
{
    int32_t written = 0;
    uint32_t e = 0;
    uint32_t kept = 0;
    switch (m_Model.kind) {
    case CCDKIND::RP35:
    case CCDKIND::HN63: {
        e = m_Model.kind == CCDKIND::RP35 ? Clamp16(value, 11, 525) : Clamp16(value, 2, 1252);
        const int32_t first = WriteTimingPair(158, 159, e, 0x3F);
        // The same exposure goes to a second register pair, and success requires both pairs.
        const int32_t next = WriteTimingPair(161, 162, e, 0x3F);
        written = first && next;
        kept = e & 0xFFF;
        break;
    }
    case CCDKIND::HN67:
    case CCDKIND::RN83:
        e = Clamp16(value, m_Model.kind == CCDKIND::HN67 ? 7 : 8, 1068);
        written = WriteTimingPair(158, 159, e, 0x3F);
        kept = e & 0xFFF;
        break;
    case CCDKIND::NP36:
        e = Clamp16(value, 8, 1068);
        written = WriteTimingPair(158, 159, e, 0x3F);
        kept = e & 0x7FF;
        break;
    case CCDKIND::QN84:
        return SetQn84Exposure(value);
    case CCDKIND::HN83:
        e = Clamp16(value, 3, 2079);
        // The exposure shares a 24-bit word with fixed upper bits: 2079 (0x81F) is sent as
        // 0x80281F.
        written = WriteSerialWord(154, (e & 0xFFF) | 0x802000);
        kept = e & 0xFFF;
        break;
    case CCDKIND::NH96:
        e = Clamp16(value, 3, 1083);
        written = WriteSerialWord(154, (e & 0x7FF) | 0x802000);
        kept = e & 0x7FF;
        break;
    case CCDKIND::NH24:
    case CCDKIND::QH39:
    case CCDKIND::RN39:
    case CCDKIND::HN36: {
        const bool nh24 = m_Model.kind == CCDKIND::NH24 || m_Model.kind == CCDKIND::QH39;
        e = (nh24 ? Clamp16(value, 8, 1068) : Clamp16(value, 3, 2079)) & 0xFFF;
        // These keep the value before the write.
        m_KeptExposure = e;
        return CZCMSdkLib::WriteSensorRegister(1, e);
    }
    case CCDKIND::YK83:
        written = WriteCameraRegister(1, std::min(value, 1067u));
        kept = value;
        break;
    case CCDKIND::QH47:
        return SetQh47Exposure(value, second);
    case CCDKIND::QH36:
        kept = value & 0x7FF;
        // Exposure sits one register above the gain in either set, at 1 or 17, and is cut to 11
        // bits.
        written = WriteCameraRegister(second ? kQh36SecondOffset + 1 : 1, kept);
        break;
    }
    if (written)
        m_KeptExposure = kept;
    return written ? 1 : 0;
}

// Writes three 16-bit words, low byte first, to 0xA2 through 0xA7. For e = 400 they are 0x9266
// from 614, 0x8190 from 400 and 0x9292 from 658.
int32_t CUsb2CcdModel::SetQn84Exposure(uint32_t value)
{
    // Clamped before encoding: above 1014, 1014 - e would wrap.
    const uint32_t e = std::min(value & 0xFFFF, kQn84ExposureMax);
    const uint32_t shortWord = (kQn84ExposureMax - e) | 0x9000;
    const uint32_t longWord = (1058 - e) | 0x9000;
    const int32_t first = WriteSensorRegister(0xA2, shortWord & 0xFF);
    WriteSensorRegister(0xA3, shortWord >> 8);
    WriteSensorRegister(0xA4, e & 0xFF);
    WriteSensorRegister(0xA5, (e | 0x8000) >> 8);
    WriteSensorRegister(0xA6, longWord & 0xFF);
    WriteSensorRegister(0xA7, longWord >> 8);
    if (first)
        m_KeptExposure = e;
    return first;
}

// Writes register 12, then 13, then mode register 11, with a 50 ms pause after each of the first
// two, so a call blocks for about 100 ms. Index 3 sends 0, 839 and 1. An index above 7 returns 0
// before any write.
int32_t CUsb2CcdModel::SetQh47Exposure(uint32_t index, int32_t second)
{
    if (index >= std::size(kQh47Steps))
        return 0;
    const int32_t start = SetLimitedRegister(12, 0, second);
    Sleep(kQh47StepPauseMs);
    const int32_t step = SetLimitedRegister(13, kQh47Steps[index], second);
    Sleep(kQh47StepPauseMs);
    const int32_t mode = SetModeRegister(1, second);
    return start && step && mode ? 1 : 0;
}

// Accepts registers 12 to 14 only, which also keeps reg - 12 inside 0 to 2 for m_Limited. Values
// over the limit are lowered, not refused: 3000 becomes 2047 in register 13 and 1023 in the
// others.
int32_t CUsb2CcdModel::SetLimitedRegister(uint16_t reg, uint32_t value, int32_t second)
{
    if (reg < 12 || reg > 14)
        return 0;
    const uint32_t limit = reg == 13 ? 2047 : 1023;
    const uint32_t clamped = std::min(value, limit);
    if (!WriteCameraRegister(second == 1 ? reg | kSecondSet : reg, clamped))
        return 0;
    m_Limited[reg - 12] = uint16_t(clamped);
    return 1;
}

// Modes above 3 are refused rather than clamped, and the kept mode changes only after a successful
// write.
int32_t CUsb2CcdModel::SetModeRegister(uint32_t mode, int32_t second)
{
    if (mode > 3)
        return 0;
    if (!WriteCameraRegister(second == 1 ? 11 | kSecondSet : 11, mode))
        return 0;
    m_ModeRegister = uint16_t(mode);
    return 1;
}

// Works like GetGlobalGain, with register 129 and 11 bits for the QH36; a failed read returns the
// last kept exposure.
uint32_t CUsb2CcdModel::GetExposureTime()
{
    if (m_Model.kind == CCDKIND::YK83)
        ReadStatus();
    if (m_Model.kind == CCDKIND::QH36) {
        uint32_t value = 0;
        if (ReadCameraRegister(129, &value))
            m_KeptExposure = value & 0x7FF;
    }
    return m_KeptExposure;
}
