// Trigger and special modes of the heads driven through FPGA registers:
// GLUX9701, QH62, RK94, Q57ZELT, Y87REDE, and the stream restart and soft
// reset of the MT9F002 and MT9J001.
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorMT9F002.h"
#include "drivers/j5/sensors/SensorMT9J001.h"
#include "drivers/j5/sensors/SensorQ57ZELT.h"
#include "drivers/j5/sensors/SensorQH62.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "platform/Sleep.h"

#include <cmath>
#include <initializer_list>

namespace {

// Both the QH62 and the RK94 use this register, but with different values, so a value that arms
// one head means nothing for the other.
constexpr uint8_t kTriggerControl = 140;
// Shares address 141 with kQ57HdrMode below; which meaning applies depends on the head, so the two
// constants must not be merged.
constexpr uint8_t kCalibrationPulse = 141;
// Upper bound of the RK94 wait: 1000 rounds of 20 ms are 20 s, and the four repeat pulses of 200
// ms add 0.8 s, transfers not counted.
constexpr uint32_t kCalibrationRounds = 1000;
constexpr uint32_t kCalibrationPulseEvery = 200;
constexpr uint32_t kCalibrationRoundMs = 20;
constexpr uint8_t kShutterMode = 130;
constexpr uint8_t kQ57HdrMode = 141;
constexpr uint32_t kHeadModesResetRegister = 0x301A;

// The values into one FPGA register, `pauseMs` between them; 1 when every
// write succeeded (0 without a controller).
int32_t WriteFpgaSeries(CSensorBase& s, uint8_t reg, std::initializer_list<uint8_t> values, uint32_t pauseMs)
{
    if (!s.m_Controller)
        return 0;
    int32_t all = 1;
    bool first = true;
    for (uint8_t value : values) {
        // Pauses fall only between two values, so a single value or a pause of 0 goes out without
        // a sleep.
        if (!first && pauseMs)
            Sleep(pauseMs);
        first = false;
        // A failed write only clears the result and the rest still goes out, so a pulse such as
        // 17, 49, 17 still tries to return to its rest value.
        if (!s.m_Controller->WriteFpgaRegister(reg, value))
            all = 0;
    }
    return all;
}

// Hands the result through unchanged, so the trigger methods can log and return in one expression.
int32_t LoggedSoftTrigger(int32_t ok)
{
    CSensorBase::WriteDebugLog("GenerateTriggerSignal %s.", ok ? "succeed" : "failed");
    return ok;
}

// The bytes of consecutive FPGA registers, low first; false when a read fails.
bool ReadFpgaBytes(CSensorBase& s, uint8_t first, int32_t count, uint32_t* value)
{
    *value = 0;
    // Byte i lands at bit 8 * i: 0x65 then 0x04 gives 0x0465, which is 1125. At most four
    // registers fit the result. The controller is used without a test, so the caller checks it
    // first.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (!s.m_Controller->ReadFpgaRegister(uint8_t(first + i), &byte))
            return false;
        *value |= uint32_t(byte) << (8 * i);
    }
    return true;
}

// The head's window set to its full effective area and the shortest
// exposure, the calibration timing in FPGA 50/51; then 100 ms.
void PrepareCalibration(CSensorBase& s, uint8_t timing50, uint8_t timing51)
{
    // The caller must have a controller. The full window and the exposure of 1 stay set
    // afterwards, as neither this function nor its callers restore the former ones.
    const SENSORGEOMETRY& g = s.m_Geometry;
    s.SetROI(0, g.m_EffectiveWidth, 0, g.m_EffectiveHeight, 0);
    s.SetExposureTime(1);
    s.m_Controller->WriteFpgaRegister(50, timing50);
    s.m_Controller->WriteFpgaRegister(51, timing51);
    Sleep(100);
}

}  // namespace

// ---- GLUX9701 ----------------------------------------------------------------------------------------

int32_t CSensorGLUX9701::SetExtTrigger(int32_t mode)
{
    if (!m_Controller)
        return 0;
    // Only mode 1 arms the timer; 0 and all other values take the second branch.
    if (mode == 1) {
        uint32_t frame = 0;
        uint32_t line = 0;
        // Both periods are read before the sensor is switched, and a failed read counts as 0. The
        // mask keeps the low 28 bits, so 0xF0000465 would be taken as 0x465.
        m_FramePeriodApplied = ReadFpgaBytes(*this, 80, 4, &frame) ? int32_t(frame & 0x0FFFFFFF) : 0;
        m_Geometry.m_LineLength = ReadFpgaBytes(*this, 84, 2, &line) ? int32_t(line) : 0;
        WriteSensorRegister(0x00, 0x10);
        WriteTriggerTiming(1);
        // The timer starts last, once the sensor register and the trigger timing are written.
        WriteFpgaRegisterVerified(j5exposure::kTimerStart, 1);
    } else {
        m_FramePeriodApplied = ReadFramePeriod();
        m_Geometry.m_LineLength = ReadLinePeriod();
        // Leaving runs in the opposite order: the timer stops before sensor register 0x00 is
        // changed back to 4.
        WriteFpgaRegisterVerified(j5exposure::kTimerStart, 0);
        WriteSensorRegister(0x00, 4);
    }
    m_TriggerMode = uint32_t(mode);
    return 1;
}

int32_t CSensorGLUX9701::GetHdrMode()
{
    int32_t low = 0;
    int32_t high = 0;
    if (!ReadSensorRegisterChecked(0x4E, &low) || !ReadSensorRegisterChecked(0x52, &high))
        return -1;
    // Only the low register is masked, so stray upper bits in the high one give a value that
    // matches neither mode.
    const int32_t v = (low & 0xFF) + 256 * high;
    // These are the two pairs SetHdrMode writes: on is 6 + 256 * 255 = 0xFF06, off is 255 + 256 *
    // 6 = 0x06FF. Anything else, such as a switch that was only half taken (0x0606), answers -1.
    return v == 0x06FF ? 0 : v == 0xFF06 ? 1 : -1;
}

int32_t CSensorGLUX9701::SetHdrMode(int32_t mode)
{
    const bool on = mode != 0;
    // Both results are stored before they are combined, so the second register is written even
    // when the first write failed.
    const int32_t first = WriteSensorRegisterChecked(0x4E, on ? 6 : 255);
    const int32_t second = WriteSensorRegisterChecked(0x52, on ? 255 : 6);
    return first && second ? 1 : 0;
}

// ---- QH62 --------------------------------------------------------------------------------------------

int32_t CSensorQH62::SetExtTrigger(int32_t mode)
{
    // The shift binds before the OR, so the mode sits in bits 8 and 9: mode 0 sends 0x1003, mode 1
    // sends 0x1103 and mode 3 sends 0x1303.
    WriteSerialRegister(16, 0x1003 | uint32_t(mode & 3) << 8);
    // Stored before the exposure is sent again, so that SetExposureSec already finds the new
    // trigger type.
    m_Geometry.m_ExtTriggerType = mode;
    SetExposureSec(m_Geometry.m_ExposureSecValue);
    const uint8_t control = mode == 1 ? 5 : mode == 3 ? 1 : 0;
    // A failure here leaves m_FreeRun as it was, although the serial register and the stored
    // trigger type have already changed.
    if (!m_Controller || !m_Controller->WriteFpgaRegister(kTriggerControl, control))
        return 0;
    WriteDebugLog("SetExtTrigger(%s)", mode ? "TRUE" : "FALSE");
    m_FreeRun = mode == 0 ? 1 : 0;
    return 1;
}

int32_t CSensorQH62::GenerateTriggerSignal()
{
    // 17 and 49 differ only in bit 5, which is raised for about 10 ms and dropped again. The
    // register then rests at 17, not at the 5 or 1 that SetExtTrigger wrote.
    return LoggedSoftTrigger(WriteFpgaSeries(*this, kTriggerControl, {17, 49, 17}, 10));
}

void CSensorQH62::ReadFpgaRegisterBank()
{
    // In spite of the name nothing is read: the method runs the calibration steps, which need the
    // controller.
    if (!m_Controller)
        return;
    PrepareCalibration(*this, 176, 4);
    WriteSerialRegister(768, 0x30002);
    Sleep(100);
    // 192 is held for about 2 ms and then taken back, after the 100 ms that follow the serial
    // write.
    m_Controller->WriteFpgaRegister(108, 192);
    Sleep(2);
    m_Controller->WriteFpgaRegister(108, 0);
}

// ---- RK94 --------------------------------------------------------------------------------------------

// The mode is kept only when the head took it, so that the exposure never
// times a trigger the head does not run.
int32_t CSensorRK94::SetExtTrigger(int32_t mode)
{
    // A trigger mode needs m_TriggerOption 1 and is otherwise refused before anything is written;
    // mode 0 is accepted with any option.
    if (mode != 0 && m_TriggerOption != 1)
        return 0;
    const int32_t ok = WriteFpgaSeries(*this, kTriggerControl, {uint8_t(mode != 0 ? 3 : 0)}, 0);
    // The wait runs even when the write failed. The clamp matters because -1 cast to unsigned
    // would sleep 4294967295 ms.
    if (mode != 0)
        Sleep(uint32_t(std::max(m_Work3, 0)));
    if (ok)
        m_TriggerMode = uint32_t(mode);
    return ok;
}

int32_t CSensorRK94::GenerateTriggerSignal()
{
    // 131 is 3 with bit 7 set, so the pair raises and drops that bit and ends on the 3 that
    // SetExtTrigger writes for a trigger mode.
    return LoggedSoftTrigger(WriteFpgaSeries(*this, kTriggerControl, {131, 3}, 0));
}

void CSensorRK94::ReadFpgaRegisterBank()
{
    if (!m_Controller)
        return;
    // Selects 16 * 4 = 64 bank and sub pairs and reads two registers for each. The values are
    // dropped and failures do not stop the walk.
    for (uint8_t bank = 0; bank < 16; ++bank) {
        m_Controller->WriteFpgaRegister(144, bank);
        for (uint8_t sub = 0; sub < 4; ++sub) {
            uint8_t ignored = 0;
            m_Controller->WriteFpgaRegister(145, sub);
            m_Controller->ReadFpgaRegister(146, &ignored);
            m_Controller->ReadFpgaRegister(147, &ignored);
        }
    }
    PrepareCalibration(*this, 120, 50);
    // Bit 37 is set, beyond 32 bits, hence the ull suffix.
    WriteSensorRegisterAlt(241, 0x2000000000ull);
    Sleep(100);
    WriteFpgaSeries(*this, kCalibrationPulse, {3, 1}, 2);
    for (uint32_t round = 1; round <= kCalibrationRounds; ++round) {
        uint8_t status = 0;
        // A status that cannot be read counts as not finished and the polling goes on. The first
        // non-zero status clears register 241 and ends the calibration early.
        if (m_Controller->ReadDeviceStatus(&status) && status != 0) {
            WriteSensorRegisterAlt(241, 0);
            return;
        }
        // The pulse is repeated in rounds 200, 400, 600 and 800. Round 1000 is left out because no
        // status poll would follow it.
        if (round % kCalibrationPulseEvery == 0 && round < kCalibrationRounds)
            WriteFpgaSeries(*this, kCalibrationPulse, {7, 1}, 200);
        Sleep(kCalibrationRoundMs);
    }
}

// ---- Q57ZELT -----------------------------------------------------------------------------------------

int32_t CSensorQ57ZELT::GetHdrMode()
{
    uint8_t value = 0;
    if (!m_Controller || !m_Controller->ReadFpgaRegister(kQ57HdrMode, &value))
        return -1;
    // The register does not hold the mode number itself: 1 stands for mode 3, while 2 and 3 both
    // stand for mode 1.
    switch (value) {
    case 0: return 0;
    case 1: return 3;
    case 2:
    case 3: return 1;
    default: return -1;
    }
}

int32_t CSensorQ57ZELT::SetHdrMode(int32_t mode)
{
    if (!m_Controller || (mode != 0 && mode != 1 && mode != 3))
        return 0;
    // The inverse of GetHdrMode: mode 1 is written as 3 and mode 3 as 1. The value 2 is understood
    // on reading but not written here.
    const uint8_t value = mode == 0 ? 0 : mode == 1 ? 3 : 1;
    const bool written = m_Controller->WriteFpgaRegister(kQ57HdrMode, value) != 0;
    // RestartHead stands first in the condition so that it runs even when the register write
    // failed.
    return RestartHead() && written ? 1 : 0;
}

int32_t CSensorQ57ZELT::GetShutterMode(int32_t* mode)
{
    uint8_t value = 0;
    // A register value above 1 is no known mode and answers 0, with the caller's variable left
    // untouched.
    if (!mode || !m_Controller || !m_Controller->ReadFpgaRegister(kShutterMode, &value) || value > 1)
        return 0;
    *mode = value;
    return 1;
}

int32_t CSensorQ57ZELT::SetShutterMode(int32_t mode)
{
    if (!m_Controller || (mode != 0 && mode != 1))
        return 0;
    return m_Controller->WriteFpgaRegister(kShutterMode, uint8_t(mode)) ? 1 : 0;
}

// ---- Y87REDE -----------------------------------------------------------------------------------------

int32_t CSensorY87REDE::SetExtTrigger(int32_t mode)
{
    // Only mode 1 writes 1 here, while m_TriggerMode keeps whatever was passed. Register 60 goes
    // to 0 and back to 1 after this write, so keep the order.
    WriteFpgaViaConsole(48, mode == 1 ? 1 : 0);
    WriteFpgaViaConsole(60, 0);
    WriteFpgaViaConsole(60, 1);
    m_TriggerMode = uint32_t(mode);
    return 1;
}

// ---- MT9F002, MT9J001 --------------------------------------------------------------------------------

void CSensorMT9F002::SendControllerCommand()
{
    if (m_Controller)
        m_Controller->WriteAuxDevice(0x28, 3);
}

// About three frames and 500 ms after the restart; a register that cannot be
// read counts with its preset.
void CSensorMT9F002::RestartStream()
{
    // The presets stand in for failed reads. With all of them the wait is 2 + 2 + 500 = 504 ms, as
    // 170 * 3 * 256 / 48000 is 2.72 and each part is cut to whole milliseconds.
    int32_t reset = 0x44;
    int32_t line = 170;
    int32_t integration = 256;
    int32_t frame = 256;
    ReadSensorRegister(kHeadModesResetRegister, &reset);
    ReadSensorRegister(0x342, &line);
    ReadSensorRegister(0x3012, &integration);
    ReadSensorRegister(0x342, &line);
    ReadSensorRegister(0x340, &frame);
    // The OR adds bit 1 and keeps the other bits: the preset 0x44 becomes 0x46.
    WriteSensorRegister(kHeadModesResetRegister, uint32_t(reset) | 2);
    Sleep(100);
    SendControllerCommand();
    // Computed in double because three 16-bit-sized factors overflow an int32_t: 65535 * 3 * 65535
    // is about 12.9 billion.
    const double l = line;
    const double wait = std::trunc(l * 3 * (integration & 0x3FFFF) / 48000) + std::trunc(l * 3 * frame / 48000) + 500;
    Sleep(uint32_t(wait));
}

// A reset the sensor did not take is answered as failed.
int32_t CSensorMT9J001::SoftReset()
{
    int32_t value = 0;
    // Unlike RestartStream there is no preset: without the current value the other bits would be
    // lost, so nothing is written.
    if (!ReadSensorRegister(kHeadModesResetRegister, &value))
        return 0;
    return WriteSensorRegister(kHeadModesResetRegister, uint32_t(value) | 2) ? 1 : 0;
}
