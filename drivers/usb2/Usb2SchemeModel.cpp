/*
 * Drives five kinds of sensor through one class, switching on the kind in the model row wherever
 * they differ. Opening a unit hands over the kind's start-up programme and then sets the full
 * window; each window is planned as a transfer geometry, offered to SetGeometry, and followed by
 * sensor writes only once accepted. Gain and exposure setters go through WriteSensorRegister,
 * which picks the transfer path and the value width for the kind. Kept state such as the control
 * word, the readout mode and the mirror flags feeds later register values, so it has to be set
 * before the calls that build on it.
 */
#include "drivers/usb2/Usb2SchemeModel.h"

#include "drivers/usb2/Usb2ModelAccess.h"
#include "drivers/usb2/Usb2YuvFrame.h"
#include "drivers/usb2/YH48Sensor.h"
#include "drivers/usb2/link/Usb2CapsTable.h"
#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2RegisterLists.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// SetROI refuses a window narrower or lower than these two limits, for every kind.
constexpr int32_t kUsb2SchemeModelMinWidth = 4;
constexpr int32_t kUsb2SchemeModelMinHeight = 3;
constexpr uint32_t kUsb2SchemeModelGainRegister = 53;  // YH48
constexpr uint16_t kYh48Readout = 13;
constexpr uint16_t kYh48Auto = 175;
// Both flip bits lie in register 13 above its low four bits, so clearing those four in
// ApplyYh48Window leaves the mirrors alone.
constexpr uint32_t kYh48ColumnFlip = 0x20;
constexpr uint32_t kYh48RowFlip = 0x10;
// RunProgrammeF turns a version found here into its list names; one that is not here takes the
// default lists.
constexpr uint16_t kYh48ChipVersions[] = {0x1300, 0x1310, 0x1311, 0x1313};
constexpr int32_t kYh48Lists = 3;
constexpr uint16_t kNhMirror = 0x3818;
constexpr uint16_t kYpCommon = 0x12;
constexpr uint16_t kYpClock = 0x11;
constexpr uint16_t kYpRevision = 11;
constexpr uint16_t kPkReadout = 0x20;
constexpr uint16_t kQkControl = 0;
constexpr uint32_t kProgrammePauseMs = 10;

// NH82 line length, x offset and the y offset without and with the flip,
// by readout mode.
struct NHROW {
    int32_t line, offsetX, y0, y1;
};
// Indexed by m_NhReadoutMode, 0 to 6. In row 0 the line value is only the part added to the active
// width; in the other rows it is the whole line length.
constexpr NHROW kNhRows[7] = {{660, 679, 9, 16}, {2692, 835, 10, 45}, {1968, 751, 10, 5}, {2162, 944, 10, 5},
                              {2108, 891, 10, 15}, {1084, 454, 5, 3},  {641, 338, 8, 7}};

}  // namespace

// Opens the first unit at once. A virtual call in a constructor reaches this class's Open, never
// one overridden further down, so the model row must already be complete here.
CUsb2SchemeModel::CUsb2SchemeModel(const SCHEMEMODEL& model)
    : m_Initialised(model.kind == SCHEMEKIND::PK65), m_Model(model)
{
    SetDeviceBaseName(model.deviceBase);
    m_Unpack = model.unpack;
    if (model.alternate) {
        m_SnapshotAlternate = 1;
        m_CaptureAlternate.store(1);
    }
    if (model.kind == SCHEMEKIND::PK65)
        m_ScanMode = 3;
    ProbeDevices();
    Open(0);
}

// ---- open and start-up ------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::Open(int32_t index)
{
    // The start-up programme is handed over as a callback together with m_Initialised. On any
    // result but USB2_OK the window, mirrors and trigger are left as they were.
    const int32_t opened = OpenUnit(index, m_Initialised, [this] { InitRegisters(); });
    if (opened != USB2_OK)
        return opened;
    // The full window goes first because the mirror and trigger calls below build on the state it
    // leaves, such as m_NhReadoutMode for the NH82.
    SetROI(0, 0, m_Model.fullWidth, m_Model.fullHeight, 0);
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        SetMirrorH(0);
        SetMirrorV(0);
        SetExtTrigger(0);
        break;
    case SCHEMEKIND::NH82:
        SetMirrorV(0);
        SetExtTrigger(0);
        break;
    case SCHEMEKIND::PK65:
        m_ScanMode = 3;
        break;
    case SCHEMEKIND::QK49:
        CZCMSdkLib::SetMirrorH(0);
        CZCMSdkLib::SetMirrorV(0);
        break;
    case SCHEMEKIND::YP34:
        break;
    }
    return USB2_OK;
}

// Runs the start-up steps of the kind and returns 1 whatever the single register writes reported.
int32_t CUsb2SchemeModel::InitRegisters()
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        RunProgrammeF();
        break;
    case SCHEMEKIND::NH82:
        // Soft reset G.
        WriteSensorRegister(0x3000, 0x20);
        WriteSensorRegister(0x3001, 0);
        WriteSensorRegister(0x3002, 0);
        WriteSensorRegister(0x3003, 0);
        // Gives the sensor 100 ms after the reset writes before the next register traffic.
        Sleep(100);
        break;
    case SCHEMEKIND::YP34:
        RunProgrammeJ();
        break;
    case SCHEMEKIND::PK65:
        RunProgrammeI();
        break;
    case SCHEMEKIND::QK49:
        // Sends the kept word, so that the sensor agrees with the copy from which
        // ReadSensorRegister answers for this kind.
        WriteSensorRegister(kQkControl, m_ControlWord);
        break;
    }
    return 1;
}

// Resets the sensor, switches its automatic functions off, then sends three lists chosen by the
// chip version read from register 0.
void CUsb2SchemeModel::RunProgrammeF()
{
    // Register 12 is held at 1 for 100 ms and then released, with 1 ms more before the first read.
    CZCMSdkLib::WriteSensorRegister(12, 1);
    Sleep(100);
    CZCMSdkLib::WriteSensorRegister(12, 0);
    Sleep(1);
    uint32_t automatic = 0;
    ReadSensorRegister(kYh48Auto, &automatic);
    // Bits 0 and 1 are cleared together with the two kept settings, so register and flags agree
    // before the lists run.
    WriteSensorRegister(kYh48Auto, automatic & ~3u);
    m_AutoExposure = 0;
    m_AutoGain = 0;
    uint32_t chip = 0;
    ReadSensorRegister(0, &chip);
    const bool known = std::find(std::begin(kYh48ChipVersions), std::end(kYh48ChipVersions), chip) !=
                       std::end(kYh48ChipVersions);
    char version[16];
    std::snprintf(version, sizeof version, "%x", unsigned(chip));
    // The version is written in hexadecimal: 0x1311 leads to the lists F1311-1 to F1311-3, while
    // an unlisted 0x1234 leads to Fdefault-1 to Fdefault-3.
    const std::string stem = std::string("F") + (known ? version : "default");
    const USB2PROGRAMMEACCESS access = Usb2ModelAccess(*this);
    for (int32_t n = 1; n <= kYh48Lists; ++n) {
        // The shape below keeps only a pointer into this string, so the string has to live until
        // SendUsb2List returns.
        const std::string name = stem + "-" + std::to_string(n);
        const USB2LISTSHAPE shape{.list = name.c_str(), .addressMax = 0xFF, .pauseMs = 1};
        if (SendUsb2List(m_Model.name, shape, access))
            ReadSensorVariant();
    }
    // The lists of 0x1311 and of unlisted versions also restore register
    // 175 from the two kept settings.
    if (chip == 0x1311 || !known) {
        // The register is read afresh because the lists have run since the last read; only its two
        // low bits are replaced.
        ReadSensorRegister(kYh48Auto, &automatic);
        automatic = (automatic & ~3u) | (m_AutoGain ? kYh48AutoGainBit : 0) | (m_AutoExposure ? kYh48AutoExposureBit : 0);
        WriteSensorRegister(kYh48Auto, automatic);
    }
}

// Loads the register table, then sends a list picked by the revision in register 11. Revisions
// other than 0x40 and 0x41 get no list, only the two closing writes.
void CUsb2SchemeModel::RunProgrammeJ()
{
    REGISTER_CAPS table[REGISTER_CAPS_ENTRIES] = {};
    LoadUsb2CapsTable(m_Model.name, "J-table", table);
    // Both copies must be filled before the first register access below, since this kind's reads
    // and writes are checked against m_ByteCaps. The byte copy keeps the low eight bits of each
    // value.
    for (size_t i = 0; i < REGISTER_CAPS_ENTRIES; ++i) {
        m_ByteCaps[i] = {uint8_t(table[i].value), table[i].readable, table[i].writable};
        m_RegisterCaps[i] = table[i];
    }
    uint32_t revision = 0;
    ReadSensorRegister(kYpRevision, &revision);
    const USB2PROGRAMMEACCESS access = Usb2ModelAccess(*this);
    if (revision == 0x40 || revision == 0x41)
        SendUsb2List(m_Model.name, Usb2ListShape(revision == 0x40 ? USB2LIST::J40 : USB2LIST::J41), access);
    WriteSensorRegister(0, 255);
    Sleep(kProgrammePauseMs);
    WriteSensorRegister(1, 255);
    Sleep(kProgrammePauseMs);
}

// Sets every table entry to 0x0101 with both access flags on, except that register 0 holds 0x1229,
// and then sends the list. The table comes first because paged reads are given it and TableValue
// answers from it.
void CUsb2SchemeModel::RunProgrammeI()
{
    for (REGISTER_CAPS& entry : m_RegisterCaps)
        entry = {0x0101, 1, 1};
    m_RegisterCaps[0].value = 0x1229;
    SendUsb2List(m_Model.name, Usb2ListShape(USB2LIST::I), Usb2ModelAccess(*this));
}

// Sends the register list of the current m_NhReadoutMode, which the caller must have set already.
// The mode's end block runs only when that list went through.
void CUsb2SchemeModel::RunModeList()
{
    const USB2PROGRAMMEACCESS access = Usb2ModelAccess(*this);
    if (SendUsb2List(m_Model.name, Usb2ListShape(Usb2ModeList(m_NhReadoutMode)), access))
        RunUsb2List(Usb2ModeEndBlock(m_NhReadoutMode), USB2LISTSHAPE{}, access);
    WriteSensorRegister(0x4708, 0);
    // The mirrors come last so that their values win over whatever the list wrote to the same
    // registers. With both off nothing is rewritten.
    if (m_MirrorH || m_MirrorV)
        Nh82Mirrors();
}

// ---- window --------------------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::NhReadoutModeFor(int32_t height)
{
    // Takes the window height before any halving. A height that is not listed keeps the current
    // mode, so a 600-line window set after a 720-line one stays in mode 4.
    switch (height) {
    case 1944:
        return 0;
    case 1080:
        return 1;
    case 960: {
        // Two modes share 960 lines, and the sensor's own register 0x3703 tells them apart: 0xE6
        // means mode 3, any other value mode 2.
        uint32_t value = 0;
        ReadSensorRegister(0x3703, &value);
        return value == 0xE6 ? 3 : 2;
    }
    case 720:
        return 4;
    case 480:
        return 5;
    case 240:
        return 6;
    default:
        return m_NhReadoutMode;
    }
}

// Asks the sensor, not m_MirrorV. Nh82Mirrors sets bit 5 with the vertical flip on (bases 0xA0 and
// 0xE0) and leaves it clear otherwise (0x80 and 0xC0).
bool CUsb2SchemeModel::IsVerticalFlipOn()
{
    uint32_t value = 0;
    ReadSensorRegister(kNhMirror, &value);
    return (value & 0x20) != 0;
}

// Works out the transfer geometry without writing to the sensor or changing kept state, so a
// caller can still refuse the window. It may read a register for the NH82. False means the mode
// has no geometry.
bool CUsb2SchemeModel::PlanGeometry(int32_t width, int32_t height, int32_t mode, SCHEMEGEOMETRY& plan)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48: {
        // The 2:1 and 4:1 modes' geometry is not known yet.
        if (mode == 1 || mode == 2)
            return false;
        // Up to 570 pixels the line stays at 660 and the offset takes up the slack: a width of 400
        // gives offset 236. Above that the line grows with the width, so 640 gives 728 with offset
        // 64.
        const bool wide = width > 570;
        plan = {wide ? width + 88 : 660, wide ? 64 : 636 - width, width, height + 4, 4, height, 10};
        return true;
    }
    case SCHEMEKIND::NH82: {
        const int32_t d = mode == 1 ? 2 : 1;
        const int32_t u = width / d;
        const int32_t v = height / d;
        const NHROW& row = kNhRows[m_NhReadoutMode];
        // Mode 1 takes the unflipped offset without reading the sensor; otherwise the flip now in
        // force decides.
        const int32_t y = mode == 1 || !IsVerticalFlipOn() ? row.y0 : row.y1;
        // One line more than offset and active lines together is transferred. In readout mode 1 a
        // height of 1080 gives 1080 + 10 + 1 = 1091 lines unflipped and 1126 flipped. Only readout
        // mode 0 adds the width to the line, 2592 giving 3252.
        plan = {m_NhReadoutMode == 0 ? u + row.line : row.line, row.offsetX, u, v + y + 1, y, v, 5};
        return true;
    }
    case SCHEMEKIND::YP34:
        // The line length and line count are fixed for each mode; only the active part follows the
        // window.
        plan = mode == 1 ? SCHEMEGEOMETRY{974, 167, width / 2, 610, 5, height / 2, 10}
                         : SCHEMEGEOMETRY{1600, 0, width, 1200, 0, height, 10};
        return true;
    case SCHEMEKIND::PK65:
        // Only mode 0 has a line that grows with the width, 1280 giving 1804. Modes 1 and 2 use
        // fixed line lengths and transfer a few lines ahead of the active ones.
        if (mode == 1)
            plan = {364, 22, width / 2, height / 2 + 2, 2, height / 2, 10};
        else if (mode == 2)
            plan = {370, -150, width / 4, height / 4 + 3, 3, height / 4, 10};
        else
            plan = {width + 524, 0, width, height, 0, height, 10};
        return true;
    case SCHEMEKIND::QK49:
        plan = {506, 251, width, 251, 1, height, 10};
        return true;
    }
    return false;
}

// Returns 1 for a window beyond the model's limits before anything is changed, and 0 once applied.
// A window may end exactly on the limit, and maxMode itself is allowed.
int32_t CUsb2SchemeModel::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (x < 0 || y < 0 || width < kUsb2SchemeModelMinWidth || height < kUsb2SchemeModelMinHeight || x + width > m_Model.limitWidth ||
        y + height > m_Model.limitHeight || mode < 0 || mode > m_Model.maxMode)
        return 1;
    if (m_Model.kind == SCHEMEKIND::NH82)
        return ApplyNh82Window(x, y, width, height, mode);
    if (m_Model.kind == SCHEMEKIND::YH48)
        return ApplyYh48Window(x, y, width, height, mode);
    SCHEMEGEOMETRY plan;
    // The result needs no test, because the three kinds that get this far have a geometry for
    // every mode.
    PlanGeometry(width, height, mode, plan);
    if (m_Model.kind == SCHEMEKIND::YP34) {
        // The transfer covers a fixed frame, so the window is cut out of it by moving the offsets:
        // in mode 0, x = 100 and y = 50 become offsets 100 and 50.
        plan.offsetX += x;
        plan.offsetY += y;
    }
    // The geometry is taken before any register is written.
    if (SetGeometry(plan.line, plan.offsetX, plan.activeWidth, plan.lines, plan.offsetY, plan.activeLines,
                    plan.ring) != USB2_OK)
        return 1;
    m_ReadoutMode = mode;
    switch (m_Model.kind) {
    case SCHEMEKIND::YP34:
        ApplyBinningRegister(kYpCommon, ~0x40u, mode == 1 ? 0x40 : 0);
        m_BayerPhase = GetBayerPhase();
        break;
    case SCHEMEKIND::PK65:
        // The mask clears bits 2 to 5 and spares bits 0 and 1, where the two mirrors of this kind
        // are kept, so changing the mode does not undo a mirror.
        ApplyBinningRegister(kPkReadout, 0xFFC3, mode == 1 ? 0x0C : mode == 2 ? 0x30 : 0);
        break;
    case SCHEMEKIND::QK49:
        m_BayerPhase = 3;
        break;
    default:
        break;
    }
    KeepWindow(x, y, width, height);
    return 0;
}

// Reads the register, keeps the bits in the mask and adds the new ones: 0x31 with keep ~0x2 and
// set 0x2 is written as 0x33. The mirrors use it too. The result is that of the write.
int32_t CUsb2SchemeModel::ApplyBinningRegister(uint16_t reg, uint32_t keep, uint32_t set)
{
    uint32_t value = 0;
    ReadSensorRegister(reg, &value);
    return WriteSensorRegister(reg, (value & keep) | set);
}

int32_t CUsb2SchemeModel::ApplyYh48Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    SCHEMEGEOMETRY plan;
    // A mode without a geometry or a refused geometry ends here, before any sensor register is
    // written.
    if (!PlanGeometry(width, height, mode, plan) ||
        SetGeometry(plan.line, plan.offsetX, plan.activeWidth, plan.lines, plan.offsetY, plan.activeLines,
                    plan.ring) != USB2_OK)
        return 1;
    m_ReadoutMode = mode;
    ApplyBinningRegister(kYh48Readout, ~0xFu, 0);
    KeepWindow(x, y, width, height);
    // Chosen so that registers 4 and 5 add up to the planned line length: for a width of 400, 402
    // + 258 = 660; for 640, 642 + 86 = 728. Change this together with PlanGeometry.
    const int32_t blank = width > 570 ? 86 : 658 - width;
    WriteSensorRegister(1, uint32_t(x));
    WriteSensorRegister(2, uint32_t(y));
    WriteSensorRegister(3, uint32_t(height + 8));
    WriteSensorRegister(4, uint32_t(width + 2));
    WriteSensorRegister(5, uint32_t(blank));
    WriteSensorRegister(6, uint32_t(height / 10));
    m_BayerPhase = 3;
    return 0;
}

int32_t CUsb2SchemeModel::ApplyNh82Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // PlanGeometry picks its row by m_NhReadoutMode, so the new mode has to be in place before
    // planning. The old one is held here and put back if the geometry is refused.
    const int32_t kept = m_NhReadoutMode;
    m_NhReadoutMode = NhReadoutModeFor(height);
    SCHEMEGEOMETRY plan;
    PlanGeometry(width, height, mode, plan);
    if (SetGeometry(plan.line, plan.offsetX, plan.activeWidth, plan.lines, plan.offsetY, plan.activeLines,
                    plan.ring) != USB2_OK) {
        m_NhReadoutMode = kept;
        return 1;
    }
    m_ReadoutMode = mode;
    if (mode == 1) {
        WriteSensorRegister(0x3621, 0xEF);
        WriteSensorRegister(0x370D, 2);
        WriteSensorRegister(kNhMirror, 0xC1);
    }
    KeepWindow(x, y, width, height);
    // The horizontal mirror counts 2 and the vertical 1, so both together give phase 3.
    // Nh82Mirrors uses the same rule.
    m_BayerPhase = (m_MirrorH ? 2 : 0) + (m_MirrorV ? 1 : 0);
    // Runs after the new readout mode has been accepted, since both the list and the mirror values
    // depend on it.
    RunModeList();
    return 0;
}

// ---- trigger, clock, mirrors -------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::SetExtTrigger(int32_t on)
{
    // Returns 1 when the mode was taken. The YH48 has registers to change, while the PK65 and NH82
    // write none here and only keep the mode.
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48: {
        uint32_t r32 = 0, r175 = 0, r71 = 0;
        ReadSensorRegister(32, &r32);
        ReadSensorRegister(kYh48Auto, &r175);
        ReadSensorRegister(71, &r71);
        if (on) {
            // 0x204 is bits 2 and 9; the mask 0xFDFB in the other branch clears the same two.
            r32 |= 0x204;
            r175 &= ~1u;
            r71 |= 1;
        } else {
            r32 &= 0xFDFB;
            // Triggering forces the automatic exposure bit off without touching m_AutoExposure,
            // which is how the setting can be brought back when the trigger is switched off.
            r175 = m_AutoExposure ? r175 | 1 : r175 & ~1u;
            r71 &= ~1u;
        }
        // Register 7 goes first: if this write fails, the other three registers and m_TriggerMode
        // stay as they were.
        if (!WriteSensorRegister(7, on ? 920 : 904))
            return 0;
        WriteSensorRegister(32, r32);
        WriteSensorRegister(kYh48Auto, r175);
        WriteSensorRegister(71, r71);
        m_TriggerMode = on;
        return 1;
    }
    case SCHEMEKIND::PK65: {
        uint32_t unused = 0;
        ReadSensorRegister(30, &unused);
        m_TriggerMode = on;
        return 1;
    }
    case SCHEMEKIND::NH82:
        m_TriggerMode = on;
        return 1;
    default:
        return CZCMSdkLib::SetExtTrigger(on);
    }
}

// The YP34 has the clock in a sensor register, so its window survives. The other kinds change it
// on the unit and open it again, which on success sets the full window; the result is that of the
// clock change, not of Open.
int32_t CUsb2SchemeModel::SetPixelClockMode(int32_t flag)
{
    if (m_Model.kind == SCHEMEKIND::YP34)
        return WriteSensorRegister(kYpClock, 0x80 + (flag != 0 ? 1 : 0));
    const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
    Open(m_DeviceIndex);
    return opened;
}

int32_t CUsb2SchemeModel::GetPixelClockMode(int32_t* mode)
{
    if (m_Model.kind != SCHEMEKIND::YP34)
        return Usb2GetPixelClock(m_Unit, mode);
    uint32_t value = 0;
    if (!ReadSensorRegister(kYpClock, &value))
        return 0;
    // Any value in the low six bits counts as 1, so the 0x81 and 0x80 written by SetPixelClockMode
    // read back as 1 and 0. A null pointer is accepted on this path.
    if (mode)
        *mode = (value & 0x3F) != 0 ? 1 : 0;
    return 1;
}

// Rewrites both flip bits at once, the one asked for from the argument and the other from its kept
// flag, so turning on the column flip with the row flip set writes 0x30. Only the value 1 counts
// as on.
int32_t CUsb2SchemeModel::Yh48Mirror(uint32_t bit, int32_t on, int32_t& flag)
{
    uint32_t value = 0;
    ReadSensorRegister(kYh48Readout, &value);
    const bool column = bit == kYh48ColumnFlip ? on == 1 : m_MirrorH == 1;
    const bool row = bit == kYh48RowFlip ? on == 1 : m_MirrorV == 1;
    value = (value & ~(kYh48ColumnFlip | kYh48RowFlip)) | (column ? kYh48ColumnFlip : 0) | (row ? kYh48RowFlip : 0);
    const int32_t written = WriteSensorRegister(kYh48Readout, value);
    // The flag follows the sensor, so a failed write leaves it at its old value.
    if (written)
        flag = on;
    return written;
}

// Builds the whole mirror group from both kept flags and the readout mode, so callers set the flag
// first. Returns 0 whatever the writes reported.
int32_t CUsb2SchemeModel::Nh82Mirrors()
{
    const int32_t mode = m_NhReadoutMode;
    const bool h = m_MirrorH != 0;
    const bool v = m_MirrorV != 0;
    // The horizontal mirror clears bit 4, and readout modes above 1 have bit 7 set as well.
    WriteSensorRegister(0x3621, mode <= 1 ? (h ? 0x2F : 0x3F) : (h ? 0xAF : 0xBF));
    WriteSensorRegister(0x505A, h ? 10 : 0);
    WriteSensorRegister(0x505B, h ? 0x2E : 0x12);
    // The low part depends on the readout mode alone. In mode 4 with both mirrors on, 1 is added
    // to 0xE0 and 0xE1 is written below.
    const uint32_t low = mode <= 1 ? 0 : mode <= 4 ? 1 : mode == 5 ? 2 : 3;
    WriteSensorRegister(0x3827, mode == 6 ? (v ? 9 : 8) : (v ? 11 : 12));
    WriteSensorRegister(kNhMirror, low + (h ? (v ? 0xE0 : 0xC0) : (v ? 0xA0 : 0x80)));
    m_BayerPhase = (h ? 2 : 0) + (v ? 1 : 0);
    return 0;
}

// The YH48 returns the result of its write, nonzero for success; the NH82 and PK65 return 0 once
// done. Their flags are stored before the registers are written.
int32_t CUsb2SchemeModel::SetMirrorH(int32_t on)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return Yh48Mirror(kYh48ColumnFlip, on, m_MirrorH);
    case SCHEMEKIND::NH82:
        m_MirrorH = on;
        return Nh82Mirrors();
    case SCHEMEKIND::PK65:
        m_MirrorH = on;
        ApplyBinningRegister(kPkReadout, ~0x2u, on == 1 ? 0x2 : 0);
        return 0;
    default:
        return CZCMSdkLib::SetMirrorH(on);
    }
}

// Works as SetMirrorH does, on the row bits: 0x10 in register 13 for the YH48 and bit 0 of
// register 0x20 for the PK65.
int32_t CUsb2SchemeModel::SetMirrorV(int32_t on)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return Yh48Mirror(kYh48RowFlip, on, m_MirrorV);
    case SCHEMEKIND::NH82:
        m_MirrorV = on;
        return Nh82Mirrors();
    case SCHEMEKIND::PK65:
        m_MirrorV = on;
        ApplyBinningRegister(kPkReadout, ~0x1u, on == 1 ? 0x1 : 0);
        return 0;
    default:
        return CZCMSdkLib::SetMirrorV(on);
    }
}

// ---- PK65 frames -----------------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::SetTransfer16Bit(int32_t on16)
{
    // For the PK65 this only keeps the flag, which ExtractInterlacedImage then uses to choose one
    // or two bytes per pixel.
    if (m_Model.kind != SCHEMEKIND::PK65)
        return CZCMSdkLib::SetTransfer16Bit(on16);
    m_Transfer16Bit = on16;
    return 1;
}

// For the PK65 the active area is copied line by line and packed without gaps, so the destination
// needs m_ActiveWidth times m_ActiveLines pixels and must not overlap the source.
int32_t CUsb2SchemeModel::ExtractInterlacedImage(void* destination, const void* source)
{
    if (m_Model.kind != SCHEMEKIND::PK65)
        return CZCMSdkLib::ExtractInterlacedImage(destination, source);
    const size_t bytes = m_Transfer16Bit ? 2 : 1;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    for (int32_t line = 0; line < m_ActiveLines; ++line) {
        const size_t at = (size_t(m_OffsetY + line) * size_t(m_RawWidth) + size_t(m_OffsetX)) * bytes;
        std::memcpy(to + size_t(line) * size_t(m_ActiveWidth) * bytes, from + at, size_t(m_ActiveWidth) * bytes);
    }
    return 0;
}

// On the PK65 path autoWhite has no effect.
int32_t CUsb2SchemeModel::ConvertToRgb(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite)
{
    if (m_Model.kind != SCHEMEKIND::PK65)
        return CZCMSdkLib::ConvertToRgb(destination, source, color, autoWhite);
    return ConvertYuvToRgb(destination, static_cast<const uint8_t*>(source), color);
}

// Describes the frame by the current window, so it must be FrameBytes() long and taken with the
// geometry still in force.
int32_t CUsb2SchemeModel::ConvertYuvToRgb(uint8_t* output, const uint8_t* frame, int32_t color)
{
    USB2YUVFRAME source;
    source.frame = frame;
    source.frameBytes = size_t(FrameBytes());
    source.width = m_ActiveWidth;
    source.lines = m_ActiveLines;
    source.cpuFeatures = m_CpuFeatures;
    return ConvertYuvFrameToBgr(source, output, color);
}

int32_t CUsb2SchemeModel::SetSensorModeBit(int32_t flag)
{
    if (m_Model.kind != SCHEMEKIND::PK65)
        return CZCMSdkLib::SetSensorModeBit(flag);
    // Register 454 is written before 456 is read and changed; only bit 2 of 456 is altered.
    WriteSensorRegister(454, 0xA102);
    uint32_t value = 0;
    ReadSensorRegister(456, &value);
    return WriteSensorRegister(456, flag ? value | 4 : value & ~4u);
}

// Splits a value into its upper bits, in register 2 for index 0 or 1 for index 1, and its low two
// bits, which share register 3. Index 1 with 0x155 writes 0x55 to register 1 and puts 1 into bits
// 2 and 3 of register 3.
int32_t CUsb2SchemeModel::WriteSplitRegister(int32_t index, uint32_t value)
{
    if (index != 0 && index != 1)
        return 0;
    uint32_t low = 0;
    // Register 3 is read before anything is written, so a failed read leaves both halves
    // unchanged.
    if (!ReadSensorRegister(3, &low))
        return 0;
    const uint32_t shift = index == 0 ? 0 : 2;
    const int32_t high = WriteSensorRegister(index == 0 ? 2 : 1, value >> 2);
    const uint32_t bits = (low & ~(3u << shift)) | (value & 3) << shift;
    return high && WriteSensorRegister(3, bits) ? 1 : 0;
}

// ---- YH48 switches ------------------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::SetAutoGain(int32_t on)
{
    if (m_Model.kind != SCHEMEKIND::YH48)
        return CZCMSdkLib::SetAutoGain(on);
    // The setting is kept before the write and whatever its outcome.
    m_AutoGain = on;
    return Yh48SetAutoBit(*this, kYh48AutoGainBit, on);
}

int32_t CUsb2SchemeModel::SetAutoExposure(int32_t on)
{
    // The kept value also decides whether SetExtTrigger turns the automatic exposure bit on again
    // when the trigger goes off.
    m_AutoExposure = on;
    return Yh48SetAutoBit(*this, kYh48AutoExposureBit, on);
}

// Gives 1 when the byte at port 5 is 0, otherwise 0. A failed read returns 0 as well but leaves
// m_SensorVariant unchanged.
int32_t CUsb2SchemeModel::ReadSensorVariant()
{
    uint8_t byte = 0;
    if (!ReadIoPort(5, &byte))
        return 0;
    m_SensorVariant = byte == 0 ? 1 : 0;
    return m_SensorVariant;
}

// ---- register access -------------------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    switch (m_Model.kind) {
    // The result is cleared before the transfer here and for the YP34, so the pointer must not be
    // null.
    case SCHEMEKIND::NH82:
        *value = 0;
        return Usb2ReadPath(m_Unit, USB2_PATH_SENSOR16_BYTE_READ, address, value);
    case SCHEMEKIND::YP34:
        *value = 0;
        return Usb2ReadChecked(m_Unit, USB2_PATH_BYTE_READ, m_ByteCaps, REGISTER_CAPS_ENTRIES, address, value);
    case SCHEMEKIND::PK65:
        return Usb2ReadPaged(m_Unit, m_RegisterCaps, address, value);
    // No transfer takes place: the kept word is the answer for any address, which lets the gain
    // and exposure getters work without the sensor.
    case SCHEMEKIND::QK49:
        *value = m_ControlWord;
        return 1;
    case SCHEMEKIND::YH48:
        break;
    }
    return CZCMSdkLib::ReadSensorRegister(address, value);
}

// The NH82 and YP34 take byte values, so 0x155 goes out as 0x55; callers with wider values split
// them over several registers first.
int32_t CUsb2SchemeModel::WriteSensorRegister(uint16_t address, uint32_t value)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::NH82:
        return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_BYTE_WRITE, address, value & 0xFF);
    case SCHEMEKIND::YP34:
        return Usb2WriteChecked(m_Unit, USB2_PATH_BYTE_WRITE, m_ByteCaps, REGISTER_CAPS_ENTRIES, address,
                                value & 0xFF);
    case SCHEMEKIND::PK65:
        return Usb2WritePaged(m_Unit, address, value);
    case SCHEMEKIND::QK49:
        // The control word is kept whatever the write's outcome.
        m_ControlWord = uint16_t(value);
        return Usb2WritePath(m_Unit, USB2_PATH_SENSOR8_WRITE, address, value & 0xFFFF);
    case SCHEMEKIND::YH48:
        break;
    }
    return CZCMSdkLib::WriteSensorRegister(address, value);
}

// A register beyond the table gives 0, the same as an entry that holds 0.
uint32_t CUsb2SchemeModel::TableValue(uint16_t reg) const
{
    return reg < REGISTER_CAPS_PAGED_ENTRIES ? m_RegisterCaps[reg].value : 0;
}

// ---- gain and exposure ----------------------------------------------------------------------------------------------

int32_t CUsb2SchemeModel::SetGlobalGain(uint32_t value)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return WriteSensorRegister(kUsb2SchemeModelGainRegister, value & 0x7F);
    // Both bytes are written even if the first fails, and only two successes give 1. A gain of 511
    // goes out as 1 and 0xFF.
    case SCHEMEKIND::NH82: {
        const int32_t high = WriteSensorRegister(0x350A, (value >> 8) & 0xFF);
        const int32_t low = WriteSensorRegister(0x350B, value & 0xFF);
        return high && low ? 1 : 0;
    }
    case SCHEMEKIND::YP34:
        return WriteSensorRegister(0, value & 0x3F);
    case SCHEMEKIND::PK65:
        return WriteSensorRegister(47, value & 0xFF);
    case SCHEMEKIND::QK49:
        // The gain takes bits 8 and 9 of the control word, beside the exposure in the low byte:
        // gain 3 on a word of 0x0020 writes 0x0320.
        return WriteSensorRegister(kQkControl, (m_ControlWord & ~0x300u) | (value & 3) << 8);
    }
    return 0;
}

// A result of 0 can mean either a gain of 0 or a failed read.
uint32_t CUsb2SchemeModel::GetGlobalGain()
{
    uint32_t value = 0;
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return ReadSensorRegister(kUsb2SchemeModelGainRegister, &value) ? value & 0x7F : 0;
    case SCHEMEKIND::NH82: {
        uint32_t low = 0;
        return ReadSensorRegister(0x350A, &value) && ReadSensorRegister(0x350B, &low) ? value << 8 | low : 0;
    }
    case SCHEMEKIND::YP34:
        return ReadSensorRegister(0, &value) ? value : 0;
    case SCHEMEKIND::PK65:
        return ReadSensorRegister(47, &value) ? value & 0xFF : 0;
    case SCHEMEKIND::QK49:
        return (m_ControlWord >> 8) & 3;
    }
    return 0;
}

uint32_t CUsb2SchemeModel::GetGlobalGainMax()
{
    switch (m_Model.kind) {
    case SCHEMEKIND::NH82:
        // The largest value of nine bits, of which SetGlobalGain puts the top one into register
        // 0x350A.
        return 511;
    case SCHEMEKIND::PK65:
        return 255;
    case SCHEMEKIND::QK49:
        return 3;
    default:
        return 0;
    }
}

uint32_t CUsb2SchemeModel::GetGlobalGainDefault()
{
    switch (m_Model.kind) {
    case SCHEMEKIND::NH82:
        return 14;
    case SCHEMEKIND::YP34:
        // Comes from the table that RunProgrammeJ loads, so it tells the start-up value only after
        // that has run.
        return m_ByteCaps[0].value & 0x3F;
    case SCHEMEKIND::PK65:
        return 32;
    default:
        return 0;
    }
}

int32_t CUsb2SchemeModel::SetExposureTime(uint32_t value)
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return WriteSensorRegister(11, value & 0x7FFF);
    case SCHEMEKIND::NH82: {
        const int32_t top = WriteSensorRegister(0x3500, (value >> 16) & 0xFF);
        const int32_t middle = WriteSensorRegister(0x3501, (value >> 8) & 0xFF);
        const int32_t low = WriteSensorRegister(0x3502, value & 0xFF);
        return top && middle && low ? 1 : 0;
    }
    // The low three bits go into register 4 beside bits that must be kept, the next eight into
    // register 16: 1003 becomes 125 and 3. Bits above the eleventh are dropped.
    case SCHEMEKIND::YP34: {
        uint32_t fine = 0;
        if (!WriteSensorRegister(16, (value >> 3) & 0xFF) || !ReadSensorRegister(4, &fine))
            return 0;
        return WriteSensorRegister(4, (fine & ~7u) | (value & 7));
    }
    case SCHEMEKIND::PK65:
        return WriteSensorRegister(9, value & 0xFFFF);
    case SCHEMEKIND::QK49:
        // Replaces only the low byte, so the gain in bits 8 and 9 stays.
        return WriteSensorRegister(kQkControl, (m_ControlWord & ~0xFFu) | (value & 0xFF));
    }
    return 0;
}

uint32_t CUsb2SchemeModel::GetExposureTime()
{
    uint32_t a = 0, b = 0, c = 0;
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return Yh48GetExposureTime(*this);
    case SCHEMEKIND::NH82:
        if (!ReadSensorRegister(0x3500, &a) || !ReadSensorRegister(0x3501, &b) || !ReadSensorRegister(0x3502, &c))
            return 0;
        // Joins the bytes in the order SetExposureTime split them, highest first; 0 is also
        // returned if one of the reads fails.
        return a << 16 | b << 8 | c;
    case SCHEMEKIND::YP34:
        ReadSensorRegister(16, &a);
        ReadSensorRegister(4, &b);
        return a << 3 | (b & 7);
    case SCHEMEKIND::PK65:
        return ReadSensorRegister(9, &a) ? a : 0;
    case SCHEMEKIND::QK49:
        return m_ControlWord & 0xFF;
    }
    return 0;
}

uint32_t CUsb2SchemeModel::GetExposureTimeMax()
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return kYh48ExposureMax;
    case SCHEMEKIND::NH82:
    case SCHEMEKIND::PK65:
        // For the NH82 this stays below the 24 bits its three registers can hold, so the top byte
        // is 0 within the range.
        return 65535;
    case SCHEMEKIND::QK49:
        // Fits the low byte of the control word and stays below the 251 lines of this kind's fixed
        // transfer.
        return 249;
    default:
        return 0;
    }
}

uint32_t CUsb2SchemeModel::GetExposureTimeDefault()
{
    switch (m_Model.kind) {
    case SCHEMEKIND::YH48:
        return kYh48ExposureDefault;
    case SCHEMEKIND::YP34:
        // Joined like the live value in GetExposureTime, but taken from the loaded table, without
        // a register read.
        return uint32_t(m_ByteCaps[16].value) << 3 | (m_ByteCaps[4].value & 7);
    case SCHEMEKIND::PK65:
        return 1232;
    default:
        return 0;
    }
}

// ---- colour gains -----------------------------------------------------------------------------------------------------

bool CUsb2SchemeModel::NhColorRegister(uint16_t reg) const
{
    // Each accepted address holds the high part of a gain, and the address after it the low byte,
    // so the odd addresses are refused.
    return reg == 0x3400 || reg == 0x3402 || reg == 0x3404;
}

int32_t CUsb2SchemeModel::SetColorGain(uint16_t reg, uint32_t value)
{
    if (m_Model.kind == SCHEMEKIND::NH82) {
        if (!NhColorRegister(reg))
            return 0;
        // Gains have twelve bits here: 1024, the default, is written as 4 and 0.
        const int32_t high = WriteSensorRegister(reg, (value >> 8) & 0xF);
        const int32_t low = WriteSensorRegister(uint16_t(reg + 1), value & 0xFF);
        return high && low ? 1 : 0;
    }
    // On the PK65 a gain has seven bits in a single register. Kinds other than these two refuse
    // with 0.
    if (m_Model.kind == SCHEMEKIND::PK65 && IsColorGainRegister(reg))
        return WriteSensorRegister(reg, value & 0x7F);
    return 0;
}

uint32_t CUsb2SchemeModel::GetColorGain(uint16_t reg)
{
    if (m_Model.kind == SCHEMEKIND::NH82) {
        uint32_t high = 0, low = 0;
        if (!NhColorRegister(reg) || !ReadSensorRegister(reg, &high) || !ReadSensorRegister(uint16_t(reg + 1), &low))
            return 0;
        // The mask drops whatever the upper half of the high byte holds, so the result stays
        // within 4095.
        return (high << 8 | low) & 0xFFF;
    }
    return CZCMSdkLib::GetColorGain(reg);
}

uint32_t CUsb2SchemeModel::GetColorGainMax(uint16_t reg)
{
    if (m_Model.kind == SCHEMEKIND::NH82)
        return NhColorRegister(reg) ? 4095 : 0;
    return CZCMSdkLib::GetColorGainMax(reg);
}

uint32_t CUsb2SchemeModel::GetColorGainDefault(uint16_t reg)
{
    if (m_Model.kind == SCHEMEKIND::NH82)
        return NhColorRegister(reg) ? 1024 : 0;
    // The table value is cut to the same seven bits that SetColorGain writes.
    if (m_Model.kind == SCHEMEKIND::PK65 && IsColorGainRegister(reg))
        return TableValue(reg) & 0x7F;
    return 0;
}
