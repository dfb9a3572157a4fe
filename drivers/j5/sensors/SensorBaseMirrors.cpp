// Mirror and pixel-clock controls of the sensor classes, run from their rows
// in SensorMirrors. A failed register read answers 0 and writes nothing: a
// value never read is never written back, which would change the other bits.
#include "drivers/j5/sensors/SensorBase.h"
#include "drivers/j5/sensors/SensorMT9J001.h"
#include "drivers/j5/sensors/SensorMirrors.h"
#include "platform/Sleep.h"

namespace {

// The same register number as kRowStartRegister: a class's row uses it either as a bracket around
// the mirror write or as the row start, as its extra says.
constexpr uint32_t kHeadBracketRegister = 1;
constexpr uint32_t kRowStartRegister = 1;
constexpr int32_t kRowStartMargin = 48;
constexpr int32_t kRowStartOff = 4;
constexpr uint8_t kRowRegister = 72;
constexpr uint8_t kColumnRegister = 76;
constexpr uint8_t kLineStartRegister = 90;
// The three offsets are added to the region's top row by MIRROR_FPGA_ROWS; the subsampled one
// applies whether or not the image is mirrored.
constexpr int32_t kFpgaRowsSubsampled = 14;
constexpr int32_t kFpgaRowsMirrored = 41;
constexpr int32_t kFpgaRowsPlain = 40;
constexpr uint32_t kSensorBaseMirrorsLoggedPauseMs = 10;
constexpr uint32_t kResetRegister = 0x301A;
constexpr uint32_t kResetStreaming = 0x10DC;
constexpr uint32_t kSensorBaseMirrorsReadModeRegister = 0x3040;
constexpr int32_t kOrientationMirrored = 2;
constexpr int32_t kOrientationPlain = 1;

// Low byte first, high byte to the next register: 0x129 is written as 0x29, then 1. The results
// are not passed on.
void WriteFpgaPair(CControllerBase& controller, uint8_t lowRegister, int32_t value)
{
    controller.WriteFpgaRegister(lowRegister, uint8_t(value & 0xFF));
    controller.WriteFpgaRegister(uint8_t(lowRegister + 1), uint8_t((value >> 8) & 0xFF));
}

// The row names the route for reading separately from the one for writing, so they may differ.
// Logging concerns writes only, and both FPGA routes read alike, giving a byte widened to an int.
bool ReadMirrorRegister(CSensorBase& sensor, const MIRRORSIDE& side, int32_t* value)
{
    switch (side.read) {
    case MIRROR_SENSOR: return sensor.ReadSensorRegister(side.reg, value) != 0;
    case MIRROR_CHECKED: return sensor.ReadSensorRegisterChecked(side.reg, value) != 0;
    case MIRROR_FPGA:
    case MIRROR_FPGA_LOGGED: {
        uint8_t byte = 0;
        if (!sensor.m_Controller || !sensor.m_Controller->ReadFpgaRegister(uint8_t(side.reg), &byte))
            return false;
        *value = byte;
        return true;
    }
    }
    return false;
}

int32_t WriteMirrorRegister(CSensorBase& sensor, const MIRRORSIDE& side, int32_t value)
{
    switch (side.write) {
    case MIRROR_SENSOR: return sensor.WriteSensorRegister(side.reg, uint32_t(value));
    case MIRROR_CHECKED: return sensor.WriteSensorRegisterChecked(side.reg, uint32_t(value));
    case MIRROR_FPGA:
        return sensor.m_Controller && sensor.m_Controller->WriteFpgaRegister(uint8_t(side.reg), uint8_t(value)) ? 1 : 0;
    // The pause follows a failed write too, and also a call without a controller, which is logged
    // as failed.
    case MIRROR_FPGA_LOGGED: {
        const int32_t written =
            sensor.m_Controller && sensor.m_Controller->WriteFpgaRegister(uint8_t(side.reg), uint8_t(value)) ? 1 : 0;
        CSensorBase::WriteDebugLog("FPGA reg0x%X=0x%X write %s.", side.reg, uint32_t(value) & 0xFF,
                                   written ? "succeed" : "failed");
        Sleep(kSensorBaseMirrorsLoggedPauseMs);
        return written;
    }
    }
    return 0;
}

// Comparing with inverted flips both directions: vertical on and horizontal off, inverted, gives
// MIRROR_H_BIT alone.
int32_t CombinedBits(int32_t vertical, int32_t horizontal, bool inverted)
{
    return ((vertical != 0) != inverted ? MIRROR_V_BIT : 0) | ((horizontal != 0) != inverted ? MIRROR_H_BIT : 0);
}

// The register value of the request; false when the register could not be read.
bool MirrorValue(CSensorBase& sensor, const MIRRORSIDE& side, bool vertical, int32_t on, int32_t* value)
{
    const SENSORGEOMETRY& g = sensor.m_Geometry;
    switch (side.kind) {
    case MIRROR_BIT:
        // The current value is needed because only the bits in the mask may change.
        if (!ReadMirrorRegister(sensor, side, value))
            return false;
        *value = (on != 0) != side.inverted ? *value | side.mask : *value & ~int32_t(side.mask);
        return true;
    // Both directions share one register that is not read first. The other direction comes from
    // its record, so a stale record would change that direction too.
    case MIRROR_COMBINED:
        *value = vertical ? CombinedBits(on, g.m_MirrorHValue, side.inverted)
                          : CombinedBits(g.m_MirrorVValue, on, side.inverted);
        return true;
    // Zero gives the row's off value. Otherwise the row's on value is used, unless it is the
    // marker that passes the caller's argument through.
    case MIRROR_VALUE:
        *value = on == 0 ? side.off : side.on == MIRROR_THE_ARGUMENT ? on : side.on;
        return true;
    default:
        return false;
    }
}

// The board version is asked for only on the IMX991; for other classes the && stops early and the
// code is chosen with false.
int32_t ColumnCodeOf(CSensorBase& sensor, int32_t on)
{
    const SENSORGEOMETRY& g = sensor.m_Geometry;
    const bool bit14 = sensor.Class() == SENSOR_IMX991 && sensor.GetBoardVersionBit14();
    return SensorColumnCode(sensor.Class(), bit14, g.m_RoiMode, g.m_RoiWidth == g.m_MaxWidth, on != 0);
}

void ApplyExtra(CSensorBase& sensor, MIRROREXTRA extra, int32_t on)
{
    const SENSORGEOMETRY& g = sensor.m_Geometry;
    // Stands before the controller check so that the vertical mirror is set again even without a
    // controller. It calls SetMirrorV, so a vertical side that carried this extra would come back
    // here without end.
    if (extra == MIRROR_REAPPLY_V)
        sensor.SetMirrorV(g.m_MirrorVValue);
    CControllerBase* controller = sensor.m_Controller;
    if (!controller)
        return;
    switch (extra) {
    case MIRROR_FPGA_ROWS:
        // With a region starting at row 100 this writes 114 when m_RoiMode is nonzero, else 141
        // mirrored or 140 plain.
        WriteFpgaPair(*controller, kRowRegister,
                      g.m_RoiY + (g.m_RoiMode != 0 ? kFpgaRowsSubsampled : on ? kFpgaRowsMirrored : kFpgaRowsPlain));
        break;
    case MIRROR_ROW_CODE:
        WriteFpgaPair(*controller, kRowRegister,
                      SensorRowCode(g.m_RoiMode, g.m_RoiWidth == g.m_MaxWidth, g.m_RoiHeight == g.m_MaxHeight, on != 0));
        break;
    case MIRROR_COLUMN_CODE:
        controller->WriteFpgaRegister(kColumnRegister, uint8_t(ColumnCodeOf(sensor, on)));
        break;
    case MIRROR_COLUMN_WORD:
        WriteFpgaPair(*controller, kColumnRegister, ColumnCodeOf(sensor, on));
        break;
    case MIRROR_REAPPLY_V:
        controller->WriteFpgaRegister(kLineStartRegister, on ? 0 : 1);
        break;
    default:
        break;
    }
}

// The class's row drives the whole sequence: work out the value, write it, record the request,
// then apply the extra. The kinds in the first switch finish before any register is touched.
int32_t SetMirror(CSensorBase& sensor, bool vertical, int32_t on)
{
    const MIRRORROW& row = SensorMirrorsOf(sensor.Class());
    const MIRRORSIDE& side = vertical ? row.vertical : row.horizontal;
    SENSORGEOMETRY& g = sensor.m_Geometry;
    int32_t& record = vertical ? g.m_MirrorVValue : g.m_MirrorHValue;
    // Rows with recordsFlag store 0 or 1; the others keep the caller's number as it came.
    const int32_t recorded = side.recordsFlag ? (on != 0 ? 1 : 0) : on;
    switch (side.kind) {
    case MIRROR_BASE:
        return 0;
    case MIRROR_RECORD:
        record = recorded;
        return side.answer;
    case MIRROR_ORIENTATION:
        record = recorded;
        g.m_ReadoutOrientation = on ? kOrientationMirrored : kOrientationPlain;
        return 1;
    default:
        break;
    }
    // For these rows the record holds the new request even if the read or write below fails.
    if (side.recordsFirst)
        record = recorded;
    // Written ahead of the mirror register. For a region at row 100 the start is 148 when mirrored
    // and 152 when not.
    if (side.extra == MIRROR_ROW_START)
        sensor.WriteSensorRegister(kRowStartRegister, uint32_t(g.m_RoiY + kRowStartMargin + (on ? 0 : kRowStartOff)));
    int32_t value = 0;
    // Comes before the bracket opens, so a failed read cannot leave the head's register 1 set.
    if (!MirrorValue(sensor, side, vertical, on, &value))
        return 0;
    if (side.extra == MIRROR_HEAD_BRACKET)
        sensor.WriteSensorRegister(kHeadBracketRegister, 1);
    const int32_t written = WriteMirrorRegister(sensor, side, value);
    // Closed before the write's result is judged, so that a failed write does not return with the
    // bracket open.
    if (side.extra == MIRROR_HEAD_BRACKET)
        sensor.WriteSensorRegister(kHeadBracketRegister, 0);
    // Where the write decides, a failure also skips the extra, so the FPGA registers keep matching
    // the old mirror state.
    if (side.writeDecides && !written)
        return 0;
    record = recorded;
    ApplyExtra(sensor, side.extra, on);
    // A negative answer in the row means that the write's own result is returned.
    return side.answer < 0 ? written : side.answer;
}

// Answers from the record, not from the sensor, and only for directions the class's row reports.
int32_t GetMirror(const CSensorBase& sensor, bool vertical, int32_t* on)
{
    const MIRRORROW& row = SensorMirrorsOf(sensor.Class());
    if (!on || !(vertical ? row.reportsV : row.reportsH))
        return 0;
    *on = vertical ? sensor.m_Geometry.m_MirrorVValue : sensor.m_Geometry.m_MirrorHValue;
    return 1;
}

}  // namespace

int32_t CSensorBase::SetMirrorV(int32_t on) { return SetMirror(*this, true, on); }
int32_t CSensorBase::GetMirrorV(int32_t* on) { return GetMirror(*this, true, on); }
int32_t CSensorBase::SetMirrorH(int32_t on) { return SetMirror(*this, false, on); }
int32_t CSensorBase::GetMirrorH(int32_t* on) { return GetMirror(*this, false, on); }

// ---- pixel clock ------------------------------------------------------------------------------------------

int32_t CSensorBase::SetPixelClockMode(int32_t mode)
{
    // The cast gives access to m_ReadMode, which is written back at the end. Both the clock kind
    // and the type must match before any register is touched.
    auto* mt9 = dynamic_cast<CSensorMT9J001*>(this);
    if (SensorClockKind(Class()) != CLOCK_DIVIDERS || !mt9)
        return 0;
    const CLOCKROW& clock = SensorClockOfMode(mode);
    // The results are not looked at: the head takes the dividers while reset.
    WriteSensorRegister(kResetRegister, 0);
    for (int32_t i = 0; i < CLOCK_DIVIDER_COUNT; ++i)
        WriteSensorRegister(CLOCK_DIVIDER_REGISTERS[i], clock.dividers[i]);
    WriteSensorRegister(kResetRegister, kResetStreaming);
    WriteSensorRegister(kSensorBaseMirrorsReadModeRegister, uint32_t(mt9->m_ReadMode));
    m_Geometry.m_PixelClockKHz = clock.kHz;
    return 1;
}

int32_t CSensorBase::GetPixelClockMode(int32_t* mode)
{
    if (!mode)
        return 0;
    switch (SensorClockKind(Class())) {
    case CLOCK_DIVIDERS: {
        int32_t divider = 0;
        // One divider is enough to identify the mode. A failed read and a divider that matches no
        // row both end as null, which answers 0.
        const CLOCKROW* clock = ReadSensorRegister(CLOCK_DIVIDER_REGISTERS[CLOCK_READ_DIVIDER], &divider)
                                    ? SensorClockOfDivider(divider)
                                    : nullptr;
        if (!clock)
            return 0;
        *mode = clock->mode;
        return 1;
    }
    // Here the mode is derived from the recorded clock rate without a register read.
    // SetPixelClockMode refuses these classes, as it accepts only CLOCK_DIVIDERS.
    case CLOCK_FROM_RATE:
        *mode = SensorClockOfRate(m_Geometry.m_PixelClockKHz).mode;
        return 1;
    case CLOCK_BASE:
        break;
    }
    return 0;
}
