/*
 * Runs the USB2 cameras whose sensors take 16-bit register addresses and values, with the model
 * row's kind choosing the branch in many methods. Opening a unit sends the start-up for its kind
 * and then programs the full window. A window request is range-checked, turned into line, size and
 * timing numbers, offered to the base class as transfer geometry, and written to the sensor once
 * that is accepted. Read mode and mirror bits share register 0x3040, so window and mirror calls
 * both rewrite it.
 */
#include "drivers/usb2/Usb2Cmos16Model.h"

#include "drivers/usb2/Usb2ModelAccess.h"
#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2Programmes.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/CameraDataFile.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kUsb2Cmos16ModelMinWidth = 4;
constexpr int32_t kUsb2Cmos16ModelMinHeight = 3;
constexpr uint16_t kCmos16Hold = 0x0104;
constexpr uint16_t kUsb2Cmos16ModelReadMode = 0x3040;
// Bits 14 and 15 of 0x3040. The masks PlanWindow applies for the QP32 leave both standing, so a
// window change does not undo its mirrors.
constexpr uint16_t kMirrorHBit = 0x4000;
constexpr uint16_t kMirrorVBit = 0x8000;
constexpr uint16_t kUsb2Cmos16ModelGainRegister = 0x305E;
constexpr uint16_t kCmos16ExposureRegister = 0x0202;
constexpr uint16_t kExposureLimit = 0x3166;
constexpr uint16_t kColorGains[] = {0x3056, 0x3058, 0x305A, 0x305C};
constexpr uint32_t kCmos16MirrorSettleMs = 100;
constexpr uint32_t kHn72ModeReplyMs = 30;
constexpr uint8_t kCmos16TriggerBit = 0x20;
constexpr uint16_t kHn72Binning[2] = {34, 35};

// The transfer geometry and sensor values of a QP32 or RK64 window.
struct CMOS16PLAN {
    uint32_t readMode = 0;
    bool keepReadMode = false;
    int32_t u = 0, v = 0, line = 0;
    uint32_t c = 256, f = 1386;  // QP32 timing values
};

// Line length of the binned modes: o + u, or second - o when the short line
// would not hold the blanking (u + 2 (half - o - u) > 0).
int32_t BinnedLine(int32_t o, int32_t u, int32_t second, bool& secondCase)
{
    // Multiplied out, the test is second - o > o + u, so for an even second the result is the
    // larger length. With second 1780 and o 60, u 1500 gives 1720 against 1560 and takes the
    // second case; u 1700 gives 1720 against 1760 and keeps o + u.
    secondCase = u + 2 * (second / 2 - o - u) > 0;
    return secondCase ? second - o : o + u;
}

CMOS16PLAN PlanWindow(CMOS16KIND kind, int32_t width, int32_t height, int32_t mode, uint32_t readMode)
{
    const bool qp32 = kind == CMOS16KIND::QP32;
    const int32_t narrow = qp32 ? 1660 : 1080;
    const int32_t shortLine = qp32 ? 1720 : 1192;
    const int32_t blank = qp32 ? 60 : 112;
    const int32_t o = width < narrow ? shortLine - width : blank;
    const int32_t a0 = width < narrow ? shortLine : width + blank;
    CMOS16PLAN plan;
    plan.u = width;
    plan.v = height;
    plan.line = a0;
    bool secondCase = false;
    const auto rk64Binned = [&](int32_t u) { return o + std::max(u, 1080); };
    switch (mode) {
    case 0:
        plan.readMode = qp32 ? (readMode & 0xF241) | 0x41 : 0x241;
        break;
    case 1:
    case 2:
        plan.u = width >> mode;
        plan.v = height >> mode;
        plan.readMode = qp32 ? (mode == 1 ? (readMode & 0xF2C3) | 0xC3 : (readMode & 0xF3C7) | 0x1C7)
                             : (mode == 1 ? 0x2C3 : 0x3C7);
        plan.line = qp32 ? BinnedLine(o, plan.u, 1780, secondCase) : rk64Binned(plan.u);
        break;
    case 16:
    case 17: {
        const bool half = mode == 16;
        plan.u = half ? width / 2 : width / 4;
        plan.v = half ? height / 2 : height / 4;
        plan.readMode = qp32 ? (half ? (readMode & 0xF6C3) | 0x4C3 : (readMode & 0xFFC7) | 0xDC7)
                             : (half ? 0x36C3 : 0xFC7);
        plan.line = BinnedLine(o, plan.u, half ? 3160 : 2576, secondCase);
        plan.c = 568;
        plan.f = secondCase ? uint32_t(2 * plan.line - 1766) : 2842;
        break;
    }
    // Other modes that the row's maxMode lets through keep the unbinned geometry, and the QP32
    // gets back the read mode it already had.
    default:
        plan.keepReadMode = qp32;
        plan.readMode = qp32 ? readMode : 0x200;
        break;
    }
    return plan;
}

}  // namespace

// Opens unit 0 at once. Virtual calls made here stay at this class, so a derived override of Open
// is not reached. The row is held by reference and must outlive the object.
CUsb2Cmos16Model::CUsb2Cmos16Model(const CMOS16MODEL& model)
    : m_Initialised(model.kind == CMOS16KIND::HN72), m_Model(model)
{
    SetDeviceBaseName(model.deviceBase);
    m_Unpack = model.unpack;
    ProbeDevices();
    m_SnapshotAlternate = 1;
    m_CaptureAlternate.store(1);
    Open(0);
    m_ReadModeShadow = 0;
}

// ---- open ------------------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::Open(int32_t index)
{
    const int32_t opened = OpenUnit(index, m_Initialised, [this] { InitRegisters(); });
    if (opened != USB2_OK)
        return opened;
    SetROI(0, 0, m_Model.fullWidth, m_Model.fullHeight, 0);
    // SetROI keeps the QP32's mirror bits as it finds them, so a vertical mirror left by the
    // start-up list would survive without this call.
    if (m_Model.kind == CMOS16KIND::QP32)
        SetMirrorV(0);
    return USB2_OK;
}

int32_t CUsb2Cmos16Model::InitRegisters()
{
    const USB2PROGRAMMEACCESS access = Usb2ModelAccess(*this);
    switch (m_Model.kind) {
    case CMOS16KIND::QP32:
        return SendUsb2List(m_Model.name, Usb2ListShape(USB2LIST::E), access) ? 1 : 0;
    case CMOS16KIND::RK64:
        return MIR_Initialize();
    case CMOS16KIND::HN72:
        break;
    }
    uint32_t vars[USB2_PROGRAMME_VARS] = {};
    const int32_t result = RunUsb2Programme(Usb2ProgrammeSteps(USB2PROGRAMME::K), access, vars);
    m_ChipVersion = uint16_t(vars[USB2_VAR_CHIP]);
    m_VersionRaw = uint16_t(vars[USB2_VAR_RAW]);
    m_Revision = uint8_t(vars[USB2_VAR_REVISION]);
    return result;
}

int32_t CUsb2Cmos16Model::MIR_Initialize()
{
    std::fputs("MIR_Initialize\r\n", stderr);
    const USB2PROGRAMMEACCESS access = Usb2ModelAccess(*this);
    std::vector<USB2LISTROW> list;
    const USB2LISTSHAPE& shape = Usb2ListShape(USB2LIST::MirInitRegister);
    if (!LoadUsb2List(m_Model.name, shape, list))
        return 0;
    std::fputs("MIR_InitRegister\r\n", stderr);
    RunUsb2List(list, shape, access);
    return 1;
}

// ---- window ----------------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (x < 0 || y < 0 || width < kUsb2Cmos16ModelMinWidth || height < kUsb2Cmos16ModelMinHeight || x + width > m_Model.fullWidth ||
        y + height > m_Model.fullHeight || mode < 0 || mode > m_Model.maxMode)
        return 1;
    if (m_Model.kind == CMOS16KIND::HN72)
        return SetHn72Window(x, y, width, height, mode);
    return SetWindowRegisters(x, y, width, height, mode);
}

// Programs a QP32 or RK64 window. SetGeometry decides first; after that the kept mode and window
// change and the sensor gets its registers inside one hold, released by the write of 0 to 0x0104.
int32_t CUsb2Cmos16Model::SetWindowRegisters(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const bool qp32 = m_Model.kind == CMOS16KIND::QP32;
    uint32_t readMode = 0;
    if (qp32)
        ReadSensorRegister(kUsb2Cmos16ModelReadMode, &readMode);
    const CMOS16PLAN plan = PlanWindow(m_Model.kind, width, height, mode, readMode);
    // Lines added to the output height. The same sum goes to SetGeometry and to 0x0340, so that
    // transfer and sensor count the same frame.
    const int32_t e = qp32 ? 145 : 143;
    if (SetGeometry(plan.line, 5, plan.u, plan.v + e, 2, plan.v, 4) != USB2_OK)
        return 1;
    m_ReadoutMode = mode & 0x1F;
    KeepWindow(x, y, width, height);
    const int32_t k = qp32 ? 8 : 56;
    // While the hold is on, the sensor gathers these writes, so it does not run a frame with parts
    // of two windows.
    WriteSensorRegister(kCmos16Hold, 1);
    WriteSensorRegister(kUsb2Cmos16ModelReadMode, plan.readMode);
    if (!qp32)
        m_ReadModeShadow = uint16_t(plan.readMode);
    WriteSensorRegister(0x0344, uint32_t(x + k));
    // End addresses are inclusive, hence the - 1: a QP32 window at x = 0 with width 1920 runs from
    // column 8 to 1927.
    WriteSensorRegister(0x0348, uint32_t(x + k + width - 1));
    WriteSensorRegister(0x0346, uint32_t(y + 8));
    WriteSensorRegister(0x034A, uint32_t(y + 8 + height - 1));
    WriteSensorRegister(0x0400, 0);
    WriteSensorRegister(0x0404, 16);
    WriteSensorRegister(0x034C, uint32_t(plan.u));
    WriteSensorRegister(0x034E, uint32_t(plan.v));
    WriteSensorRegister(0x0342, uint32_t(qp32 ? 2 * plan.line : plan.line));
    WriteSensorRegister(0x0340, uint32_t(plan.v + e));
    if (qp32) {
        WriteSensorRegister(0x3010, plan.c);
        WriteSensorRegister(0x3014, plan.f);
        WriteSensorRegister(0x3018, 0);
    }
    uint32_t unused = 0;
    uint32_t control = 0;
    uint32_t reset = 0;
    ReadSensorRegister(0x30D4, &unused);
    ReadSensorRegister(0x3044, &control);
    ReadSensorRegister(0x301A, &reset);
    if (qp32)
        WriteSensorRegister(0x3044, control | 4);
    WriteSensorRegister(0x301A, reset | 2);
    WriteSensorRegister(kCmos16Hold, 0);
    UpdatePhase();
    return 0;
}

int32_t CUsb2Cmos16Model::SetHn72Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const int32_t d = mode == 0 ? 1 : 1 << (mode == 3 ? 3 : mode);
    const int32_t u = width / d;
    const int32_t v = height / d;
    int32_t line = u + (mode == 3 ? 334 : 288);
    int32_t offsetX = 3957;
    int32_t lines = v + 4;
    int32_t offsetY = 1;
    // Both special cases test the size asked for, not the binned one, so they replace the computed
    // line and offset in each mode.
    if (width == 1920) {
        line = 2032;
        offsetX = 86;
    }
    if (width == 1280 && height == 720) {
        line = 1520;
        offsetX = 240;
        lines = 720;
        offsetY = 0;
    }
    // The geometry is checked before any register is read or written.
    if (SetGeometry(line, offsetX, u, lines, offsetY, v, 5) != USB2_OK)
        return 1;
    m_ReadoutMode = mode;
    uint32_t binning[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        ReadSensorRegister(kHn72Binning[i], &binning[i]);
        // The low three bits become the divisor less one, that is 0, 1, 3 or 7 for modes 0 to 3;
        // the other bits are kept.
        const uint32_t cleared = binning[i] & ~7u;
        binning[i] = mode == 1 ? cleared + 1 : mode == 2 ? cleared + 3 : mode == 3 ? binning[i] | 7 : cleared;
    }
    KeepWindow(x, y, width, height);
    WriteSensorRegister(1, uint32_t(y + 54));
    WriteSensorRegister(2, uint32_t(x));
    WriteSensorRegister(3, uint32_t(height - 1));
    WriteSensorRegister(4, uint32_t(width - 1));
    WriteSensorRegister(kHn72Binning[0], binning[0]);
    WriteSensorRegister(kHn72Binning[1], binning[1]);
    UpdatePhase();
    return 0;
}

// Horizontal counts 2 and vertical 1, so both mirrors give phase 3. Both mirror helpers must set
// their flag before calling this.
void CUsb2Cmos16Model::UpdatePhase()
{
    m_BayerPhase = (m_MirrorH ? 2 : 0) + (m_MirrorV ? 1 : 0);
}

// ---- mirrors ----------------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::SetMirrorH(int32_t on)
{
    if (m_Model.kind == CMOS16KIND::RK64)
        return SetMirrorBitReadBack(kMirrorHBit, on, m_MirrorH);
    return SetMirrorBit(kMirrorHBit, on, m_MirrorH);
}

int32_t CUsb2Cmos16Model::SetMirrorV(int32_t on)
{
    if (m_Model.kind == CMOS16KIND::RK64)
        return SetMirrorBitReadBack(kMirrorVBit, on, m_MirrorV);
    return SetMirrorBit(kMirrorVBit, on, m_MirrorV);
}

// Reads 0x3040 and writes it back with one bit changed, so the read mode that SetROI put there
// survives. The bit is set for on == 1 and cleared otherwise.
int32_t CUsb2Cmos16Model::SetMirrorBit(uint16_t bit, int32_t on, int32_t& flag)
{
    uint32_t value = 0;
    ReadSensorRegister(kUsb2Cmos16ModelReadMode, &value);
    value = on == 1 ? value | bit : value & ~uint32_t(bit);
    WriteSensorRegister(kUsb2Cmos16ModelReadMode, value);
    flag = on;
    UpdatePhase();
    return 0;
}

// Builds the new word from the shadow instead of the sensor. After 100 ms it is read back, and if
// it differs it is written once more after another 100 ms, so a call can block for about 200 ms. A
// failed read skips the second attempt; the flag follows the request in either case.
int32_t CUsb2Cmos16Model::SetMirrorBitReadBack(uint16_t bit, int32_t on, int32_t& flag)
{
    m_ReadModeShadow = uint16_t(on == 1 ? m_ReadModeShadow | bit : m_ReadModeShadow & ~bit);
    WriteSensorRegister(kUsb2Cmos16ModelReadMode, m_ReadModeShadow);
    Sleep(kCmos16MirrorSettleMs);
    uint32_t back = 0;
    if (ReadSensorRegister(kUsb2Cmos16ModelReadMode, &back)) {
        if (bit == kMirrorVBit)
            std::fputs("reg0x3040\r\n", stderr);
        if (back != m_ReadModeShadow) {
            Sleep(kCmos16MirrorSettleMs);
            WriteSensorRegister(kUsb2Cmos16ModelReadMode, m_ReadModeShadow);
        }
    }
    flag = on;
    UpdatePhase();
    return 0;
}

// ---- trigger and clock --------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::SetExtTrigger(int32_t on)
{
    return SetExtTrigger(on, 1);
}

// The QP32 is left to the base class. For the others bit 5 of the camera's mode byte is changed,
// then four sensor registers are written for on and off alike. The kept trigger mode changes after
// the last write has succeeded.
int32_t CUsb2Cmos16Model::SetExtTrigger(int32_t on, int32_t variant)
{
    if (m_Model.kind == CMOS16KIND::QP32)
        return CZCMSdkLib::SetExtTrigger(on);
    uint8_t mode = ReadModeByte();
    mode = on == 1 ? uint8_t(mode | kCmos16TriggerBit) : uint8_t(mode & ~kCmos16TriggerBit);
    WriteModeByte(mode);
    WriteSensorRegister(0x3046, 0);
    WriteSensorRegister(0x3048, 32);
    WriteSensorRegister(0x3162, 159);
    if (!WriteSensorRegister(0x3160, variant == 1 ? 4 : 0))
        return 0;
    m_TriggerMode = on;
    return 1;
}

uint8_t CUsb2Cmos16Model::ReadModeByte()
{
    USB2_COMMAND_BLOCK block;
    // Preset to an error, so status cannot read as success unless the exchange has set it.
    int32_t status = USB2_ERR_NO_HANDLE;
    const uint32_t pause = m_Model.kind == CMOS16KIND::HN72 ? kHn72ModeReplyMs : 0;
    Usb2Exchange(
        m_Unit,
        [&](HUSB2 handle) {
            block.bytes[0] = USB2_CMD_GET_MODE;
            return Usb2Ask(handle, block, pause);
        },
        0, &status);
    return status == USB2_OK ? block.bytes[0] : 0;
}

int32_t CUsb2Cmos16Model::WriteModeByte(uint8_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_TRIGGER_MODE, 0, value);
}

int32_t CUsb2Cmos16Model::SetPixelClockMode(int32_t flag)
{
    // Opening again programs the full window in mode 0, so the caller has to set its own window
    // afterwards. The result is that of the clock command, not of the reopening.
    if (m_Model.kind == CMOS16KIND::HN72) {
        const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
        Open(m_DeviceIndex);
        return opened;
    }
    // The divider for the slow clock is the camera's: it comes from the
    // model's "clock" data file; the fast one is given.
    const bool qp32 = m_Model.kind == CMOS16KIND::QP32;
    const uint32_t fast = qp32 ? 16 : 4;
    uint32_t value = fast;
    // Without usable data 0 is returned before a divider is written, so the clock stays as it was.
    if (!flag) {
        std::vector<uint32_t> values;
        if (!LoadCameraData(m_Model.name, "clock", {{"off"}, {{"on", fast}}}, values))
            return 0;
        value = values[0];
    }
    if (qp32)
        return WriteSensorRegister(0x0304, value);
    WriteSensorRegister(0x0302, value);
    return WriteSensorRegister(0x030A, value);
}

int32_t CUsb2Cmos16Model::GetPixelClockMode(int32_t* mode)
{
    if (m_Model.kind == CMOS16KIND::HN72)
        return Usb2GetPixelClock(m_Unit, mode);
    const bool qp32 = m_Model.kind == CMOS16KIND::QP32;
    uint32_t value = 0;
    if (!ReadSensorRegister(qp32 ? 0x0304 : 0x0302, &value))
        return 0;
    // Reports 1 when the divider equals the fast value SetPixelClockMode writes, 0 for any other.
    // On this branch mode may be null.
    if (mode)
        *mode = value == (qp32 ? 16u : 4u) ? 1 : 0;
    return 1;
}

// ---- registers -------------------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    return Usb2ReadPath(m_Unit, USB2_PATH_SENSOR16_READ, address, value);
}

// Cuts the value to 16 bits without saturating: 0x12345 goes out as 0x2345. Callers that want a
// ceiling apply it first.
int32_t CUsb2Cmos16Model::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_WRITE, address, value & 0xFFFF);
}

// For the HN72 value must not be null, since it is zeroed before the read; the other kinds return
// 0 and leave it alone.
int32_t CUsb2Cmos16Model::ReadFpgaRegister(uint16_t reg, uint32_t* value)
{
    if (m_Model.kind != CMOS16KIND::HN72)
        return 0;
    *value = 0;
    return Usb2ReadPath(m_Unit, USB2_PATH_FPGA16_READ, reg, value);
}

int32_t CUsb2Cmos16Model::WriteFpgaRegister(uint16_t reg, uint32_t value)
{
    return m_Model.kind == CMOS16KIND::HN72 ? Usb2WriteFpga16(m_Unit, reg, value, 0) : 0;
}

// ---- gain and exposure ------------------------------------------------------------------------------------

int32_t CUsb2Cmos16Model::SetGlobalGain(uint32_t value)
{
    // Values above 127 are held at 127 before the row's mark bits are added.
    return WriteSensorRegister(kUsb2Cmos16ModelGainRegister, std::min(value, 127u) | m_Model.gainMark);
}

uint32_t CUsb2Cmos16Model::GetGlobalGain()
{
    uint32_t value = 0;
    return ReadSensorRegister(kUsb2Cmos16ModelGainRegister, &value) ? value & 0x7F : 0;
}

// An exposure of 0 becomes 1. Except on the QP32, register 0x3166 is set first from the kept
// window width: width 1920 and exposure 1000 give 1980 * 1000 * 2 / 512 + 159 = 7893.
int32_t CUsb2Cmos16Model::SetExposureTime(uint32_t value)
{
    const uint32_t e = value ? value : 1;
    if (m_Model.kind != CMOS16KIND::QP32) {
        // 64-bit arithmetic keeps a large exposure from overflowing the product before the cap at
        // 0xFFFF.
        const uint64_t limit = (uint64_t(m_RoiWidth) + 60) * e * 2 / 512 + 159;
        WriteSensorRegister(kExposureLimit, uint32_t(std::min<uint64_t>(limit, 0xFFFF)));
    }
    return WriteSensorRegister(kCmos16ExposureRegister, e);
}

uint32_t CUsb2Cmos16Model::GetExposureTime()
{
    uint32_t value = 0;
    return ReadSensorRegister(kCmos16ExposureRegister, &value) ? value : 0;
}

// Gates setting, reading and the default of a colour gain: a register outside the four yields 0
// without any transfer.
bool CUsb2Cmos16Model::IsColorGainRegister16(uint16_t reg) const
{
    return std::find(std::begin(kColorGains), std::end(kColorGains), reg) != std::end(kColorGains);
}

int32_t CUsb2Cmos16Model::SetColorGain(uint16_t reg, uint32_t value)
{
    if (!IsColorGainRegister16(reg))
        return 0;
    return WriteSensorRegister(reg, std::min(value, 127u) | m_Model.gainMark);
}

uint32_t CUsb2Cmos16Model::GetColorGain(uint16_t reg)
{
    uint32_t value = 0;
    if (!IsColorGainRegister16(reg) || !ReadSensorRegister(reg, &value))
        return 0;
    return value & 0x7F;
}

uint32_t CUsb2Cmos16Model::GetColorGainMin(uint16_t)
{
    return 0;
}

uint32_t CUsb2Cmos16Model::GetColorGainDefault(uint16_t reg)
{
    return IsColorGainRegister16(reg) ? m_Model.colorGainDefault : 0;
}
