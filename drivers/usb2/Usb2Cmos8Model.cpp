/*
 * Runs a set of USB2 CMOS cameras whose differences sit in model rows, readout tables and switches
 * on the family. Construction probes for devices and opens unit 0; opening runs the start-up
 * programme, sets the opening window, then puts mirror and trigger in their starting state. A
 * window request goes through a plan of line length, offsets and blanking, which the base class
 * must accept as geometry before the window registers are written. Register access is plain or
 * checked against m_RegisterCaps, the table handed to the start-up programme, and the same table
 * supplies default values.
 */
#include "drivers/usb2/Usb2Cmos8Model.h"

#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

namespace {

constexpr int32_t kUsb2Cmos8ModelMinWidth = 4;
constexpr int32_t kUsb2Cmos8ModelMinHeight = 3;
constexpr int32_t kUsb2Cmos8ModelMaxMode = 3;
constexpr uint16_t kUsb2Cmos8ModelGainRegister = 53;
constexpr uint16_t kExposureLow = 9;
constexpr uint16_t kExposureHigh = 8;
constexpr uint16_t kCmos8MirrorRegister = 32;
constexpr uint16_t kCmos8TriggerRegister = 30;
constexpr uint16_t kFirstQk54Register = 5;
constexpr uint32_t kFirstQk54Fpga = 16;
// Equal to 0x3FFF, the 14 bits SetExposureTime lets through for these families.
constexpr uint32_t kKp47ExposureMax = 16383;

// A readout register after a mode: (value & keep) | set.
struct READOUTBITS {
    uint16_t keep;
    uint16_t set;
};
struct READOUTROW {
    uint16_t first, second;  // the two readout-mode registers
    READOUTBITS bits[2][4];  // by register, by mode
};
// For register 32: mode 1 sets 0x18 and the other three modes clear it, in the HN78, KP47 and QK54
// rows alike.
constexpr READOUTBITS kHn78Second[4] = {{0xFFE7, 0}, {0xFFFF, 0x18}, {0xFFE7, 0}, {0xFFE7, 0}};
constexpr READOUTROW kReadoutHn78{30, 32, {{{0xFFC3, 0}, {0xFFC3, 0}, {0xFFFF, 0x0C}, {0xFFF0, 0x30}},
                                           {kHn78Second[0], kHn78Second[1], kHn78Second[2], kHn78Second[3]}}};
// Modes 2 and 3 exclude each other here: 0xFFCF drops 0x30 before 0x0C is set, and 0xFFF3 drops
// 0x0C before 0x30 is set. Going from mode 3 to mode 2 therefore turns 0x30 into 0x0C.
constexpr READOUTROW kReadoutKp47{30, 32, {{{0xFFC3, 0}, {0xFFC3, 0}, {0xFFCF, 0x0C}, {0xFFF3, 0x30}},
                                           {kHn78Second[0], kHn78Second[1], kHn78Second[2], kHn78Second[3]}}};
constexpr READOUTROW kReadoutQk54{30, 32, {{{0xFFC3, 0}, {0xFFC3, 0}, {0xFFFF, 0x0C}, {0xFFFF, 0x30}},
                                           {kHn78Second[0], kHn78Second[1], kHn78Second[2], kHn78Second[3]}}};
// The low three bits end up as 0, 1, 3 or 7, the divisor less one for divisors 1, 2, 4 and 8. Bits
// 4 and 5 are cleared in all four modes.
constexpr READOUTBITS kNp47Bits[4] = {{0xFFC8, 0}, {0xFFC9, 1}, {0xFFCB, 3}, {0xFFCF, 7}};
constexpr READOUTROW kReadoutNp47{34, 35, {{kNp47Bits[0], kNp47Bits[1], kNp47Bits[2], kNp47Bits[3]},
                                           {kNp47Bits[0], kNp47Bits[1], kNp47Bits[2], kNp47Bits[3]}}};
constexpr READOUTBITS kQh32Bits[4] = {{0xFFF8, 0}, {0xFFF8, 1}, {0xFFF8, 3}, {0xFFFF, 7}};
constexpr READOUTROW kReadoutQh32{34, 35, {{kQh32Bits[0], kQh32Bits[1], kQh32Bits[2], kQh32Bits[3]},
                                           {kQh32Bits[0], kQh32Bits[1], kQh32Bits[2], kQh32Bits[3]}}};
// Mode 3 repeats mode 0, in step with SetROI, which runs mode 3 as mode 0 on the RP24.
constexpr READOUTBITS kRp24Bits[4] = {{0xFFC8, 0}, {0xFFD9, 0x11}, {0xFFDB, 0x13}, {0xFFC8, 0}};
constexpr READOUTROW kReadoutRp24{34, 35, {{kRp24Bits[0], kRp24Bits[1], kRp24Bits[2], kRp24Bits[3]},
                                           {kRp24Bits[0], kRp24Bits[1], kRp24Bits[2], kRp24Bits[3]}}};

const READOUTROW& ReadoutRow(CMOS8FAMILY family)
{
    switch (family) {
    case CMOS8FAMILY::KP47:
        return kReadoutKp47;
    case CMOS8FAMILY::QK54:
    case CMOS8FAMILY::RH54:
        return kReadoutQk54;
    case CMOS8FAMILY::NP47:
        return kReadoutNp47;
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        return kReadoutQh32;
    case CMOS8FAMILY::RP24:
        return kReadoutRp24;
    case CMOS8FAMILY::HN78:
        break;
    }
    return kReadoutHn78;
}


// RP24's blank B (register 5), line add L and x offset X by divisor.
void Rp24Plan(CMOS8WINDOW& plan, int32_t width, int32_t divisor, int32_t w)
{
    int32_t b = 0;
    int32_t l = 0;
    if (divisor == 1) {
        b = width < 300 ? 321 - width : 21;
        l = b + 371;
    } else if (divisor == 2) {
        b = width < 1280 ? 1280 - width : 21;
        l = b + 699;
    } else {
        b = 2148 - width;
        l = 2847 - width;
    }
    plan.line = w + l;
    plan.offsetX = divisor == 1 ? 388 : 716;
    plan.blank5 = b;
    plan.blank6 = 69;
}

}  // namespace

CUsb2Cmos8Model::CUsb2Cmos8Model(const CMOS8MODEL& model) : m_Initialised(model.perUnitFlags), m_Model(model)
{
    SetDeviceBaseName(model.deviceBase);
    m_Unpack = model.unpack;
    m_SnapshotAlternate = 1;
    m_CaptureAlternate.store(1);
    Start();
}

// Clearing the flags drops what the first Open recorded about start-ups, so the rows that ask for
// it begin their next Open with none noted.
void CUsb2Cmos8Model::Start()
{
    ProbeDevices();
    Open(0);
    if (m_Model.clearFlagsAfterConstruction)
        m_Initialised.Clear();
}

// Goes by the row's access kind, not its family. That one value also decides the register floor of
// 5, FPGA access and whether gain and exposure are kept.
bool CUsb2Cmos8Model::IsQk54Family() const
{
    return m_Model.access == CMOS8ACCESS::CheckedFrom5;
}

bool CUsb2Cmos8Model::IsQh32Family() const
{
    return m_Model.family == CMOS8FAMILY::QH32 || m_Model.family == CMOS8FAMILY::YK86;
}

// ---- open ------------------------------------------------------------------------------------

int32_t CUsb2Cmos8Model::Open(int32_t index)
{
    const int32_t opened = OpenUnit(index, m_Initialised, [this] { InitRegisters(); });
    if (opened != USB2_OK)
        return opened;
    SetROI(0, 0, m_Model.openWidth, m_Model.openHeight, 0);
    OpenedState();
    return USB2_OK;
}

// Runs after SetROI because SetMirrorFlip looks at the kept window height. The NP47's mirror is
// left as it is.
void CUsb2Cmos8Model::OpenedState()
{
    if (m_Model.family != CMOS8FAMILY::NP47)
        SetMirrorV(0);
    SetExtTrigger(0);
}

// Runs the row's start-up programme through three callbacks. Ordinary writes take this class's
// checked path, while raw writes and reads go to the base class and so do not depend on the table
// the programme is given. Chip version and revision are kept for programme D and must be in place
// before SetROI, since LineBlank reads them.
int32_t CUsb2Cmos8Model::InitRegisters()
{
    USB2PROGRAMMEACCESS access;
    access.write = [this](uint16_t reg, uint32_t value) { return WriteSensorRegister(reg, value); };
    access.writeRaw = [this](uint16_t reg, uint32_t value) { return WriteUnchecked(reg, value); };
    access.read = [this](uint16_t reg, uint32_t* value) { return CZCMSdkLib::ReadSensorRegister(reg, value); };
    access.caps = m_RegisterCaps;
    uint32_t vars[USB2_PROGRAMME_VARS] = {};
    const int32_t result = RunUsb2Programme(Usb2ProgrammeSteps(m_Model.programme), access, vars);
    if (m_Model.programme == USB2PROGRAMME::D) {
        m_ChipVersion = uint16_t(vars[USB2_VAR_CHIP]);
        m_Revision = uint8_t(vars[USB2_VAR_REVISION]);
    }
    return result;
}

int32_t CUsb2Cmos8Model::SetPixelClockMode(int32_t flag)
{
    const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
    // Opening again puts back the opening window, mirror and trigger state, so the caller's
    // settings have to follow a clock change.
    Open(m_DeviceIndex);
    return opened;
}

int32_t CUsb2Cmos8Model::GetPixelClockMode(int32_t* mode)
{
    return Usb2GetPixelClock(m_Unit, mode);
}

// ---- window ----------------------------------------------------------------------------------

void CUsb2Cmos8Model::ReadoutBits(int32_t mode, uint32_t& first, uint32_t& second) const
{
    const READOUTROW& row = ReadoutRow(m_Model.family);
    first = (first & row.bits[0][mode].keep) | row.bits[0][mode].set;
    second = (second & row.bits[1][mode].keep) | row.bits[1][mode].set;
}

// Chip version 0x1800 decides by itself; for other chips revision 7 gets the short value too. The
// result serves as x offset and as part of the line.
int32_t CUsb2Cmos8Model::LineBlank() const
{
    constexpr int32_t kShort = 608;
    constexpr int32_t kLong = 884;
    if (m_ChipVersion == 0x1800)
        return kShort;
    return m_Revision == 7 ? kShort : kLong;
}

int32_t CUsb2Cmos8Model::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (x < 0 || y < 0 || width < kUsb2Cmos8ModelMinWidth || height < kUsb2Cmos8ModelMinHeight || x + width > m_Model.fullWidth ||
        y + height > m_Model.fullHeight || mode < 0 || mode > kUsb2Cmos8ModelMaxMode)
        return 1;
    // The RP24 accepts mode 3 but runs it as the unbinned mode 0.
    if (m_Model.family == CMOS8FAMILY::RP24 && mode == kUsb2Cmos8ModelMaxMode)
        mode = 0;
    m_ReadoutMode = mode;
    const READOUTROW& row = ReadoutRow(m_Model.family);
    uint32_t first = 0;
    uint32_t second = 0;
    // The readout registers are read and changed in memory first, then written after ApplyWindow
    // has succeeded, so a refused geometry leaves the sensor's readout mode alone.
    ReadSensorRegister(row.first, &first);
    ReadSensorRegister(row.second, &second);
    ReadoutBits(mode, first, second);
    KeepWindow(x, y, width, height);
    if (!ApplyWindow(x, y, width, height, mode))
        return 1;
    WriteSensorRegister(row.first, first);
    WriteSensorRegister(row.second, second);
    UpdatePhase();
    return 0;
}

// Computes a window without touching the camera; the switch replaces the common starts and line
// count where a family differs. Short lines are held at a minimum that joins the formula smoothly:
// on the HN78 w 308 gives 553, and w 309 gives 309 + 244 = 553.
CMOS8WINDOW CUsb2Cmos8Model::PlanWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) const
{
    const int32_t d = 1 << mode;
    const int32_t w = width / d;
    const int32_t h = height / d;
    CMOS8WINDOW plan;
    plan.rowStart = y + 12;
    plan.columnStart = x + 20;
    plan.lines = h + 20;
    switch (m_Model.family) {
    case CMOS8FAMILY::HN78:
    case CMOS8FAMILY::QK54:
    case CMOS8FAMILY::RH54:
        plan.line = w > 308 ? w + 244 : 553;
        plan.offsetX = 241;
        break;
    case CMOS8FAMILY::KP47:
        plan.line = w > 259 ? w + 358 : 617;
        plan.offsetX = 321;
        plan.blank5 = 53;
        plan.blank6 = 36;
        break;
    case CMOS8FAMILY::NP47:
        // An odd w is rounded up to even: 641 gives 642 + 413 = 1055. Below 236 the line stays at
        // 649, the value w 236 gives.
        plan.line = w < 236 ? 649 : w + (w & 1) + 413;
        plan.offsetX = 388;
        plan.rowStart = y + 2 * d + 18;
        plan.columnStart = x + 2 * d + 30;
        plan.blank5 = 42;
        plan.blank6 = 48;
        break;
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        plan.offsetX = LineBlank();
        // In mode 0 with w 1280 and the long blank this is 884 + 1280 + 16 = 2180.
        plan.line = plan.offsetX + w + (mode == 3 ? 62 : 16);
        plan.lines = h + (m_Model.family == CMOS8FAMILY::QH32 ? 10 : 4);
        plan.ring = 5;
        plan.rowStart = y + 54;
        plan.columnStart = x + 16;
        break;
    case CMOS8FAMILY::RP24:
        Rp24Plan(plan, width, d, w);
        plan.lines = h + 30;
        break;
    }
    return plan;
}

// The transfer gets the binned size, but registers 3 and 4 take the unbinned size less one: height
// 1024 in mode 1 is 512 for SetGeometry and 1023 for register 3. A negative blank5 leaves
// registers 5 and 6 as they are.
bool CUsb2Cmos8Model::ApplyWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const CMOS8WINDOW plan = PlanWindow(x, y, width, height, mode);
    const int32_t h = height >> mode;
    if (SetGeometry(plan.line, plan.offsetX, width >> mode, plan.lines, 0, h, plan.ring) != USB2_OK)
        return false;
    WriteSensorRegister(1, uint32_t(plan.rowStart));
    WriteSensorRegister(2, uint32_t(plan.columnStart));
    WriteSensorRegister(3, uint32_t(height - 1));
    WriteSensorRegister(4, uint32_t(width - 1));
    if (plan.blank5 >= 0) {
        WriteSensorRegister(5, uint32_t(plan.blank5));
        WriteSensorRegister(6, uint32_t(plan.blank6));
    }
    return true;
}

// The NP47 counts just the vertical mirror; the QH32 and YK86 add 2 for horizontal and 1 for
// vertical. The rest take the phase from GetBayerPhase.
void CUsb2Cmos8Model::UpdatePhase()
{
    switch (m_Model.family) {
    case CMOS8FAMILY::NP47:
        m_BayerPhase = m_MirrorV ? 1 : 0;
        break;
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        m_BayerPhase = (m_MirrorH ? 2 : 0) + (m_MirrorV ? 1 : 0);
        break;
    default:
        m_BayerPhase = GetBayerPhase();
        break;
    }
}

// ---- trigger and mirrors ---------------------------------------------------------------------------

int32_t CUsb2Cmos8Model::WriteReadoutBit(uint16_t reg, uint32_t set, uint32_t keep, bool on)
{
    uint32_t value = 0;
    ReadSensorRegister(reg, &value);
    value = on ? value | set : value & keep;
    return WriteSensorRegister(reg, value);
}

int32_t CUsb2Cmos8Model::SetExtTrigger(int32_t on)
{
    switch (m_Model.family) {
    case CMOS8FAMILY::NP47:
        return SetExtTrigger(on, 0);
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        if (!WriteReadoutBit(kCmos8TriggerRegister, 0x300, 0xFCFF, on != 0))
            return 0;
        break;
    // Whole words are written here instead of single bits changed. Against the off word 0x8040, on
    // == 1 adds 0x100 and any other non-zero value adds 0x700, with 3 in register 33. The pauses
    // make the call block for at least about 15 ms.
    case CMOS8FAMILY::RP24: {
        const bool plain = on == 0 || on == 1;
        WriteSensorRegister(33, plain ? 0 : 3);
        Sleep(5);
        WriteSensorRegister(kCmos8TriggerRegister, on == 0 ? 0x8040 : on == 1 ? 0x8140 : 0x8740);
        Sleep(5);
        WriteSensorRegister(11, 1);
        Sleep(5);
        return 1;
    }
    default:
        if (!WriteReadoutBit(kCmos8TriggerRegister, 0x100, 0xFEFF, on != 0))
            return 0;
        break;
    }
    m_TriggerMode = on;
    return 1;
}

int32_t CUsb2Cmos8Model::SetExtTrigger(int32_t on, int32_t variant)
{
    if (m_Model.family != CMOS8FAMILY::NP47)
        return CZCMSdkLib::SetExtTrigger(on, variant);
    // Off clears all of 0x700, so it ends either variant without having to know which one was on.
    // Mode and variant are kept after the write has succeeded.
    if (!WriteReadoutBit(kCmos8TriggerRegister, variant == 1 ? 0x700 : 0x100, 0xF8FF, on != 0))
        return 0;
    m_TriggerMode = on;
    m_TriggerVariant = variant;
    return 1;
}

// Bits 15 and 7 of register 32 go together for an even window height; an odd height gets bit 15
// alone. Starting from 0, height 1024 gives 0x8080 and height 1025 gives 0x8000.
int32_t CUsb2Cmos8Model::SetMirrorFlip(int32_t on)
{
    uint32_t r32 = 0;
    ReadSensorRegister(kCmos8MirrorRegister, &r32);
    if (!on)
        r32 &= 0x7F7F;
    else
        r32 = (m_RoiHeight & 1) ? (r32 & 0x7F7F) | 0x8000 : r32 | 0x8080;
    WriteSensorRegister(kCmos8MirrorRegister, r32);
    return 0;
}

// The flag is taken from what the sensor returns, not from the request, so the phase follows the
// orientation actually read.
int32_t CUsb2Cmos8Model::SetMirrorReadBack(uint16_t bit, int32_t on, int32_t& flag)
{
    uint32_t r32 = 0;
    ReadSensorRegister(kCmos8MirrorRegister, &r32);
    r32 = on == 1 ? r32 | bit : r32 & ~uint32_t(bit);
    WriteSensorRegister(kCmos8MirrorRegister, r32);
    uint32_t back = 0;
    ReadSensorRegister(kCmos8MirrorRegister, &back);
    flag = (back & bit) ? 1 : 0;
    UpdatePhase();
    return 0;
}

int32_t CUsb2Cmos8Model::SetMirrorH(int32_t on)
{
    switch (m_Model.family) {
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        return SetMirrorReadBack(0x4000, on, m_MirrorH);
    case CMOS8FAMILY::RH54: {
        m_MirrorH = on;
        uint32_t r32 = 0;
        ReadSensorRegister(kCmos8MirrorRegister, &r32);
        WriteSensorRegister(kCmos8MirrorRegister, on ? r32 | 0x4000 : r32 & ~0x4000u);
        return 0;
    }
    default:
        return CZCMSdkLib::SetMirrorH(on);
    }
}

int32_t CUsb2Cmos8Model::SetMirrorV(int32_t on)
{
    switch (m_Model.family) {
    case CMOS8FAMILY::QH32:
    case CMOS8FAMILY::YK86:
        return SetMirrorReadBack(0x8000, on, m_MirrorV);
    case CMOS8FAMILY::KP47:
    case CMOS8FAMILY::QK54:
    case CMOS8FAMILY::RP24:
        SetMirrorFlip(on == 1);
        UpdatePhase();
        return 0;
    case CMOS8FAMILY::RH54:
        m_MirrorV = on;
        return SetMirrorFlip(on != 0);
    default:
        return CZCMSdkLib::SetMirrorV(on);
    }
}

// ---- registers ---------------------------------------------------------------------------------

int32_t CUsb2Cmos8Model::WriteUnchecked(uint16_t reg, uint32_t value)
{
    // Naming the base class keeps the call from coming back through this class's override, where
    // the table check would apply.
    return CZCMSdkLib::WriteSensorRegister(reg, value);
}

int32_t CUsb2Cmos8Model::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // Models with CheckedWrite check their writes alone, so their reads go straight to the base
    // class as well.
    if (m_Model.access == CMOS8ACCESS::Plain || m_Model.access == CMOS8ACCESS::CheckedWrite)
        return CZCMSdkLib::ReadSensorRegister(address, value);
    return Usb2ReadChecked(m_Unit, USB2_PATH_SENSOR8_READ, m_RegisterCaps, REGISTER_CAPS_ENTRIES, address, value);
}

int32_t CUsb2Cmos8Model::WriteSensorRegister(uint16_t address, uint32_t value)
{
    if (m_Model.access == CMOS8ACCESS::Plain)
        return WriteUnchecked(address, value);
    // Registers below 5 are refused with 0 before the table is consulted.
    if (IsQk54Family() && address < kFirstQk54Register)
        return 0;
    return Usb2WriteChecked(m_Unit, USB2_PATH_SENSOR8_WRITE, m_RegisterCaps, REGISTER_CAPS_ENTRIES, address,
                            value & 0xFFFF);
}

int32_t CUsb2Cmos8Model::ReadFpgaRegister(uint16_t reg, uint32_t* value)
{
    if (!IsQk54Family() && m_Model.family != CMOS8FAMILY::YK86)
        return 0;
    return Usb2ReadPath(m_Unit, USB2_PATH_FPGA16_READ, reg, value);
}

int32_t CUsb2Cmos8Model::WriteFpgaRegister(uint16_t reg, uint32_t value)
{
    if (!IsQk54Family() && m_Model.family != CMOS8FAMILY::YK86)
        return 0;
    return Usb2WriteFpga16(m_Unit, reg, value, kFirstQk54Fpga);
}

// Answers from the table without a transfer; a register past its end gives 0.
uint32_t CUsb2Cmos8Model::GetTableValue(uint16_t reg) const
{
    return reg < REGISTER_CAPS_ENTRIES ? m_RegisterCaps[reg].value : 0;
}

// ---- gain and exposure ---------------------------------------------------------------------------

int32_t CUsb2Cmos8Model::SetExposureTime(uint32_t value)
{
    // The QH32 and YK86 split a 20-bit exposure: 0x12345 puts 0x2345 in register 9 and 1 in
    // register 8. A 0 becomes 1. Both writes are tried even if the first fails, and 1 needs both.
    if (IsQh32Family()) {
        const uint32_t v = value ? value : 1;
        const int32_t low = WriteSensorRegister(kExposureLow, v & 0xFFFF);
        const int32_t high = WriteSensorRegister(kExposureHigh, (v >> 16) & 0xF);
        return low && high ? 1 : 0;
    }
    // Masked, not clamped: 16385 would be stored as 1, so callers stay within 16383.
    const int32_t written = WriteSensorRegister(kExposureLow, value & 0x3FFF);
    if (written && IsQk54Family())
        m_KeptExposure = uint16_t(value & 0x3FFF);
    return written;
}

uint32_t CUsb2Cmos8Model::GetExposureTime()
{
    uint32_t low = 0;
    if (!ReadSensorRegister(kExposureLow, &low))
        return 0;
    // Puts the two halves together again; a failure of either read gives 0.
    if (IsQh32Family()) {
        uint32_t high = 0;
        if (!ReadSensorRegister(kExposureHigh, &high))
            return 0;
        return ((high & 0xF) << 16) | low;
    }
    return IsQk54Family() ? low & 0x3FFF : low;
}

uint32_t CUsb2Cmos8Model::GetExposureTimeMax()
{
    const bool kp47 = m_Model.family == CMOS8FAMILY::KP47 || m_Model.family == CMOS8FAMILY::NP47;
    return kp47 ? kKp47ExposureMax : 0;
}

uint32_t CUsb2Cmos8Model::GetExposureTimeDefault()
{
    // A non-zero default in the row wins over the table, which is used with the same split over
    // registers 8 and 9.
    if (m_Model.exposureDefault)
        return m_Model.exposureDefault;
    if (IsQh32Family())
        return ((GetTableValue(kExposureHigh) & 0xF) << 16) | GetTableValue(kExposureLow);
    return GetTableValue(kExposureLow);
}

int32_t CUsb2Cmos8Model::SetGlobalGain(uint32_t value)
{
    // The mask is 15 bits wide for the QH32 and YK86 and 7 bits for the rest, where 200 would be
    // stored as 72.
    const bool wide = IsQh32Family();
    const int32_t written = WriteSensorRegister(kUsb2Cmos8ModelGainRegister, value & (wide ? 0x7FFF : 0x7F));
    if (written && IsQk54Family())
        m_KeptGain = uint8_t(value & 0x7F);
    return written;
}

uint32_t CUsb2Cmos8Model::GetGlobalGain()
{
    const bool wide = IsQh32Family();
    uint32_t value = 0;
    if (!ReadSensorRegister(kUsb2Cmos8ModelGainRegister, &value))
        return 0;
    return value & (wide ? 0x7FFF : 0x7F);
}

int32_t CUsb2Cmos8Model::SetColorGain(uint16_t reg, uint32_t value)
{
    if (!IsColorGainRegister(reg))
        return 0;
    const bool wide = IsQh32Family();
    return WriteSensorRegister(reg, value & (wide ? 0x7FFF : 0xFF));
}

uint32_t CUsb2Cmos8Model::GetColorGain(uint16_t reg)
{
    uint32_t value = 0;
    if (!IsColorGainRegister(reg) || !ReadSensorRegister(reg, &value))
        return 0;
    const bool wide = IsQh32Family();
    return value & (wide ? 0xFF : 0x7F);
}

uint32_t CUsb2Cmos8Model::GetColorGainDefault(uint16_t reg)
{
    if (!IsColorGainRegister(reg))
        return 0;
    const bool wide = IsQh32Family();
    return GetTableValue(reg) & (wide ? 0x7FFF : 0xFFFF);
}
