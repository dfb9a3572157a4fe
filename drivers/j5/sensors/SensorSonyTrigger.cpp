// Trigger and special modes of the Sony-type heads: the standby-bracketed
// register sequences that switch between free run and external trigger, the
// software trigger pulses, the IMX992/IMX993 HDR bit and the register-24
// command of the IMX990/IMX991.
#include "drivers/j5/sensors/SensorIMX252.h"
#include "drivers/j5/sensors/SensorIMX265.h"
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX535.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX991.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorIMX993.h"
#include "platform/Sleep.h"

using namespace j5exposure;

namespace {

// The SetExtTrigger methods further down share one pattern: without a controller they return 0,
// mode 1 enters trigger operation, and other values take the free-run branch. Entering writes the
// FPGA timing before the sensor registers; leaving first writes 0 to kTimerStart, then reprograms
// the sensor. m_TriggerMode links successive calls: several sequences compare it with the new mode
// to choose the standby bracket or an exposure update, so they read it before storing the new one.
// The IMX990-IMX993 also ask the FPGA whether the timer is already stopped, and skip the sequence
// if so.
constexpr uint8_t kTriggerPulse = 89;
constexpr uint32_t kStandby = 0x200;
constexpr uint16_t kSoftTriggerBoard = 5;
constexpr uint16_t kReg24Board = 293;
constexpr uint8_t kReg23 = 23;
constexpr uint8_t kReg24 = 24;
constexpr uint32_t kSonyTriggerHdrRegister = 0x710;

// A checked sensor write followed by its pause; the write's result.
int32_t Put(CSensorBase& s, uint32_t reg, uint32_t value, uint32_t pauseMs = 0)
{
    const int32_t ok = s.WriteSensorRegisterChecked(reg, value);
    // The pause follows a failed write too, so the timing of a sequence does not depend on the
    // results, which many callers drop.
    if (pauseMs)
        Sleep(pauseMs);
    return ok;
}

void WriteFpga(CSensorBase& s, uint8_t reg, uint8_t value)
{
    // There is no null check here; callers have already returned when m_Controller is null.
    s.m_Controller->WriteFpgaRegister(reg, value);
}

// The pulse 4, 132, 4 on FPGA 89 with `pauseMs` after each write; the last
// write's result.
int32_t PulseTrigger(CSensorBase& s, uint32_t pauseMs)
{
    if (!s.m_Controller)
        return 0;
    int32_t ok = 0;
    // 132 is 4 with bit 7 added, so bit 7 goes up and down while bit 2 stays set. The register is
    // left at 4, which is why the callers that want it idle write 0 afterwards. With a pause of 10
    // the pulse takes about 30 ms.
    for (uint8_t value : {4, 132, 4}) {
        ok = s.m_Controller->WriteFpgaRegister(kTriggerPulse, value) ? 1 : 0;
        Sleep(pauseMs);
    }
    return ok;
}

int32_t SetImx252FamilyTrigger(CSensorBase& s, int32_t mode)
{
    if (!s.m_Controller)
        return 0;
    // The mode is stored before the exposure is applied again, so whatever that call reaches
    // already sees the new mode.
    s.m_TriggerMode = uint32_t(mode);
    s.SetExposureTimeUs(s.m_Geometry.m_ExposureTimeUs.Value);
    int32_t ok = 0;
    if (mode == 1) {
        s.WriteTriggerTiming(1);
        // 0x208 stays at 1 while the trigger registers change, in both branches, and goes back to
        // 0 at the end. The pauses in this branch add up to 500 ms, against 200 ms in the other.
        Put(s, 0x208, 1);
        Put(s, 0x20A, 1, 100);
        Put(s, 0x20B, 1, 100);
        Put(s, 0x236, 240, 100);
        Put(s, 0x2AE, 0, 100);
        ok = Put(s, 0x2AA, 1, 100);
    } else {
        s.WriteFpgaRegisterVerified(kTimerStart, 0);
        Put(s, 0x208, 1);
        Put(s, 0x20A, 0, 100);
        ok = Put(s, 0x20B, 0, 100);
    }
    // Runs whatever the earlier writes returned, so the bracket is closed after a failure too. The
    // result returned is that of the last write inside the bracket, 0x2AA or 0x20B.
    Put(s, 0x208, 0);
    return ok;
}

// The mode stored and the shortest exposure worked out again; the exposure
// is applied again when it lies below the new minimum or the mode changed.
template <typename Sensor>
int32_t FinishMinimumTrigger(Sensor& s, int32_t mode, uint32_t previous)
{
    SENSORGEOMETRY& g = s.m_Geometry;
    // The mode must be in place before the minimum is computed, and the caller must have saved
    // `previous` before this call overwrites it.
    s.m_TriggerMode = uint32_t(mode);
    g.m_ExposureSecMin = s.ComputeExposureSecMin();
    // With a stored exposure of 10 us and a new minimum of 17 us the first test holds. The stored
    // value itself is passed on, not the minimum.
    if (g.m_ExposureSecMin > g.m_ExposureSecValue || s.m_TriggerMode != previous)
        s.SetExposureSec(g.m_ExposureSecValue);
    return 1;
}

// Steps shared by the IMX990-IMX993: true when the head already runs free
// and nothing is to be done (a window change always reprograms).
bool AlreadyFreeRunning(CSensorBase& s, int32_t mode, int32_t& roiChanged)
{
    // roiChanged refers to the sensor's own flag, so it is used up here: one window change forces
    // one reprogramming, whatever the mode.
    if (roiChanged) {
        roiChanged = 0;
        return false;
    }
    uint8_t running = 0xFF;
    // A failed read counts as not running free, so the caller goes through the full sequence. On
    // the shortcut m_FreeRun becomes 0; callers that carry on set it to 1.
    if (s.m_Controller->ReadFpgaRegister(kTimerStart, &running) && mode == 0 && running == 0) {
        s.m_FreeRun = 0;
        return true;
    }
    return false;
}

// The IMX990 and IMX991 (`imx990` false).
int32_t SetImx990FamilyTrigger(CSensorBase& s, int32_t mode, int32_t& roiChanged, int32_t frameTimeMs, bool imx990)
{
    if (!s.m_Controller)
        return 0;
    if (AlreadyFreeRunning(s, mode, roiChanged))
        return 1;
    s.m_FreeRun = 1;
    const bool legacy = s.IsLegacyBoard() != 0;
    // This start value decides the free-run branch: the IMX990 restarts the stream there and the
    // IMX991 does not. Mode 1 replaces it with a test of the board alone.
    bool restart = imx990;
    if (mode == 1) {
        s.WriteTriggerTiming(1);
        Put(s, kStandby, 1, 100);
        Put(s, 0x430, 0x13, 100);
        Put(s, 0x600, 1, 100);
        Put(s, kStandby, 0);
        restart = !legacy;
        // On a non-legacy board the IMX991 writes 0. The IMX990 writes 0 for option 0 and 4 for
        // option 1; with another option the register keeps its value.
        if (!legacy && (!imx990 || s.m_TriggerOption == 0 || s.m_TriggerOption == 1))
            WriteFpga(s, kTriggerPulse, imx990 && s.m_TriggerOption == 1 ? 4 : 0);
    } else {
        if (imx990)
            s.WriteFpgaRegisterVerified(kTimerStart, 0);
        else
            s.WriteFpgaRegisterVerifiedHiRes(kTimerStart, 0);
        if (!legacy)
            WriteFpga(s, kTriggerPulse, 0);
        Put(s, kStandby, 1, 100);
        Put(s, 0x430, 0x11, 100);
        Put(s, 0x600, 0, 100);
        Put(s, kStandby, 0);
    }
    if (restart) {
        s.PulseStreamRestart();
        // The clamp comes before the cast because a negative frame time would turn into a huge
        // unsigned wait. A frame time of -5 gives 10 ms, one of 40 gives 50 ms.
        Sleep(uint32_t(std::max(frameTimeMs, 0)) + 10);
    }
    s.m_TriggerMode = uint32_t(mode);
    return 1;
}

template <typename Sensor>
int32_t IsSoftTriggerOnBoard(Sensor& s)
{
    uint16_t version = 0;
    return s.m_Controller && s.GetBoardVersion(&version) && version >= kSoftTriggerBoard ? 1 : 0;
}

template <typename Sensor>
int32_t IsReg24Available(Sensor& s)
{
    if (s.IsDefectPixelCorrectionAvailable())
        return 0;
    // m_FpgaReg23 is a cache in which 0 means not read yet, so a register that really holds 0 is
    // read again on the next call. A non-zero copy needs no access.
    if (s.m_FpgaReg23 == 0 && (!s.m_Controller || !s.m_Controller->ReadFpgaRegister(kReg23, &s.m_FpgaReg23)))
        return 0;
    if (s.m_FpgaReg23 & 1)
        return 0;
    uint16_t version = 0;
    // The top four bits of the version are masked off and the comparison is strict: 0x1125 gives
    // 293 and is refused, 0x1126 gives 294 and passes.
    return s.GetBoardVersion(&version) && (version & 0x0FFF) > kReg24Board ? 1 : 0;
}

template <typename Sensor>
int32_t IssueReg24(Sensor& s)
{
    uint8_t value = 0;
    if (!s.IsReg24CommandAvailable() || !s.m_Controller->ReadFpgaRegister(kReg24, &value))
        return 0;
    // Bit 0 is added to the value just read, so the other seven bits keep their state. The 1
    // returned means the command was issued; it does not report the write.
    s.m_Controller->WriteFpgaRegister(kReg24, uint8_t(value | 1));
    return 1;
}

// The FPGA exposure timer of the IMX992/IMX993 by verified writes, the
// frame bytes `frame0`/`frame1`.
FPGATIMING Imx992Timing(const SENSORGEOMETRY& g, int32_t withEnable, uint8_t frame0, uint8_t frame1)
{
    const bool sixteen = g.m_BitDepth == 16;
    // The two frame bytes join low byte first: 43 and 8 give 43 + 8 * 256 = 2091 for the IMX992,
    // 51 and 6 give 1587 for the IMX993.
    return {withEnable != 0, uint8_t(withEnable ? 2 : 0), false, uint8_t(sixteen ? 200 : 100),
            uint8_t(sixteen ? 2 : 1), false, uint32_t(frame0 | frame1 << 8), 3, TIMING_NO_PAUSE, 0, false};
}

// The IMX992/IMX993 switch into trigger operation; the standby bracket only
// when the head was not in it already.
void EnterImx99xTrigger(CSensorBase& s, uint32_t previous)
{
    s.WriteTriggerTiming(1);
    // `previous` is the mode before this call. When it was 1 already, the three registers below
    // are rewritten without standby, which also saves 200 ms of pauses.
    if (previous != 1) {
        Put(s, kStandby, 1, 100);
        Put(s, 0x20C, 0, 100);
    }
    Put(s, 0x430, 0x2B, 100);
    Put(s, 0x432, 1, 100);
    Put(s, 0x600, 1, 100);
    if (previous != 1)
        Put(s, kStandby, 0);
}

// Bit 0 of 0x710 clear is HDR on; `checked` picks the checked accesses.
int32_t GetHdrBit(CSensorBase& s, bool checked)
{
    int32_t value = 0;
    const int32_t ok = checked ? s.ReadSensorRegisterChecked(kSonyTriggerHdrRegister, &value)
                               : s.ReadSensorRegister(kSonyTriggerHdrRegister, &value);
    // -1 keeps a failed read apart from 0, which means HDR off. A value of 6 has bit 0 clear and
    // gives 1; 7 gives 0.
    if (!ok)
        return -1;
    return value & 1 ? 0 : 1;
}

int32_t SetHdrBit(CSensorBase& s, int32_t mode, bool checked)
{
    int32_t value = 0;
    const int32_t ok = checked ? s.ReadSensorRegisterChecked(kSonyTriggerHdrRegister, &value)
                               : s.ReadSensorRegister(kSonyTriggerHdrRegister, &value);
    // The new value is built from the old one, so nothing is written when the read fails.
    if (!ok)
        return 0;
    // The bit is inverted: mode 0 turns 6 into 7, mode 1 turns 7 back into 6, and the other bits
    // survive. Another mode writes a plain 0 to the whole register.
    const uint32_t next = mode == 0 ? uint32_t(value) | 1 : mode == 1 ? uint32_t(value) & ~1u : 0;
    return checked ? s.WriteSensorRegisterChecked(kSonyTriggerHdrRegister, next) : s.WriteSensorRegister(kSonyTriggerHdrRegister, next);
}

}  // namespace

// ---- IMX252, IMX265 ----------------------------------------------------------------------------------

int32_t CSensorIMX252::SetExtTrigger(int32_t mode) { return SetImx252FamilyTrigger(*this, mode); }
int32_t CSensorIMX265::SetExtTrigger(int32_t mode) { return SetImx252FamilyTrigger(*this, mode); }

// ---- IMX487, IMX535 ----------------------------------------------------------------------------------

int32_t CSensorIMX487::SetExtTrigger(int32_t mode)
{
    if (!m_Controller)
        return 0;
    const uint32_t previous = m_TriggerMode;
    if (mode == 1)
        WriteTriggerTiming(1);
    else
        WriteFpga(*this, kTimerStart, 0);
    // In both modes 0x210 is raised and lowered again while standby is held, before the mode's own
    // registers are written. The fixed pauses of the whole method come to 700 ms in mode 1 and 550
    // ms otherwise, and the caller is blocked meanwhile.
    Put(*this, kStandby, 1, 50);
    Put(*this, 0x210, 1, 50);
    Put(*this, kStandby, 1, 100);
    Put(*this, 0x210, 0, 100);
    if (mode == 1) {
        Put(*this, 0x600, 10, 100);
        Put(*this, 0x43E, 3);
        Sleep(100);
    } else {
        Put(*this, 0x600, 0);
        Sleep(50);
    }
    Put(*this, kStandby, 0, 100);
    Put(*this, kStandby, 0, 50);
    Put(*this, 0x210, 0, 50);
    return FinishMinimumTrigger(*this, mode, previous);
}

int32_t CSensorIMX535::SetExtTrigger(int32_t mode)
{
    if (!m_Controller)
        return 0;
    const uint32_t previous = m_TriggerMode;
    if (mode == 1) {
        WriteTriggerTiming(1);
        Put(*this, kStandby, 1, 100);
        Put(*this, 0x210, 0, 100);
        Put(*this, 0x43E, 3, 100);
        Put(*this, 0x600, 10, 100);
        Put(*this, kStandby, 0, 100);
        // The pulse comes after standby is released and leaves FPGA register 89 at 4; the next
        // write takes it back to 0.
        GenerateTriggerSignal();
        WriteFpga(*this, kTriggerPulse, 0);
    } else {
        WriteFpgaRegisterVerified(kTimerStart, 0);
        Put(*this, kStandby, 1, 100);
        Put(*this, 0x210, 0, 100);
        Put(*this, 0x600, 0, 50);
        Put(*this, kStandby, 0, 100);
    }
    return FinishMinimumTrigger(*this, mode, previous);
}

int32_t CSensorIMX535::GenerateTriggerSignal() { return PulseTrigger(*this, 10); }

int32_t CSensorIMX535::GetSensorModeCode() { return m_Geometry.m_SensorMode == 1 ? 2 : 0; }

// ---- IMX990, IMX991 ----------------------------------------------------------------------------------

int32_t CSensorIMX990::SetExtTrigger(int32_t mode)
{
    // m_RoiChanged goes in by reference, so the shared helper can clear it.
    return SetImx990FamilyTrigger(*this, mode, m_RoiChanged, m_FrameTimeMs, true);
}

int32_t CSensorIMX991::SetExtTrigger(int32_t mode)
{
    return SetImx990FamilyTrigger(*this, mode, m_RoiChanged, m_FrameTimeMs, false);
}

int32_t CSensorIMX990::IsSoftTriggerAvailable() { return IsSoftTriggerOnBoard(*this); }
int32_t CSensorIMX991::IsSoftTriggerAvailable() { return IsSoftTriggerOnBoard(*this); }
int32_t CSensorIMX990::IsReg24CommandAvailable() { return IsReg24Available(*this); }
int32_t CSensorIMX991::IsReg24CommandAvailable() { return IsReg24Available(*this); }
int32_t CSensorIMX990::IssueReg24Command() { return IssueReg24(*this); }
int32_t CSensorIMX991::IssueReg24Command() { return IssueReg24(*this); }

// ---- IMX992, IMX993 ----------------------------------------------------------------------------------

int32_t CSensorIMX992::WriteTriggerTiming(int32_t withEnable)
{
    WriteFpgaTiming(Imx992Timing(m_Geometry, withEnable, 43, 8));
    return 1;
}

int32_t CSensorIMX993::WriteTriggerTiming(int32_t withEnable)
{
    WriteFpgaTiming(Imx992Timing(m_Geometry, withEnable, 51, 6));
    return 1;
}

int32_t CSensorIMX992::PulseTriggerRegister() { return PulseTrigger(*this, 1); }

int32_t CSensorIMX992::SetExtTrigger(int32_t mode)
{
    if (!m_Controller)
        return 0;
    if (AlreadyFreeRunning(*this, mode, m_RoiChanged))
        return 1;
    m_FreeRun = 1;
    const uint32_t previous = m_TriggerMode;
    if (mode == 1) {
        EnterImx99xTrigger(*this, previous);
        // The pulse is given at the shortest exposure. The current value is saved first so that it
        // can be put back once register 89 is at 0 again, before the stream restarts.
        const int32_t kept = m_Geometry.m_ExposureTime.Value;
        SetExposureTime(m_Geometry.m_ExposureTime.Min);
        PulseTriggerRegister();
        WriteFpgaRegisterVerified(kTriggerPulse, 0);
        SetExposureTime(kept);
        PulseStreamRestart();
        Sleep(uint32_t(std::max(m_FrameTimeMs, 0)));
    } else {
        const bool changed = uint32_t(mode) != previous;
        WriteFpgaRegisterVerified(kTimerStart, 0);
        WriteFpgaRegisterVerified(kTriggerPulse, 0);
        // Standby and the 0x20C pulse are used when the mode really changes; a repeat of the same
        // mode just rewrites 0x430 and 0x600.
        if (changed) {
            Put(*this, kStandby, 1, 50);
            Put(*this, 0x20C, 1, 10);
        }
        // 0x29 is the trigger value 0x2B with bit 1 cleared.
        Put(*this, 0x430, 0x29, 50);
        if (changed) {
            Put(*this, kStandby, 0, 50);
            Put(*this, 0x20C, 0, 50);
        }
        Put(*this, 0x600, 0, 50);
    }
    m_TriggerMode = uint32_t(mode);
    return 1;
}

int32_t CSensorIMX993::SetExtTrigger(int32_t mode)
{
    if (!m_Controller)
        return 0;
    if (AlreadyFreeRunning(*this, mode, m_RoiChanged))
        return 1;
    m_FreeRun = 1;
    const uint32_t previous = m_TriggerMode;
    const bool changed = uint32_t(mode) != previous;
    if (mode == 1) {
        EnterImx99xTrigger(*this, previous);
    } else {
        WriteFpgaRegisterVerified(kTimerStart, 0);
        // Unlike the IMX992, this head gets a single 0 in 0x20C and stays in standby until both
        // 0x430 and 0x600 are written.
        if (changed) {
            Put(*this, kStandby, 1, 50);
            Put(*this, 0x20C, 0, 50);
        }
        Put(*this, 0x430, 0x29, 50);
        Put(*this, 0x600, 0, 50);
        if (changed)
            Put(*this, kStandby, 0, 50);
    }
    // Stored last, since the steps above depend on the earlier mode.
    m_TriggerMode = uint32_t(mode);
    return 1;
}

int32_t CSensorIMX992::GetHdrMode() { return GetHdrBit(*this, true); }
// The IMX993 uses the plain register accesses for the HDR bit, the IMX992 the checked ones.
int32_t CSensorIMX993::GetHdrMode() { return GetHdrBit(*this, false); }
int32_t CSensorIMX992::SetHdrMode(int32_t mode) { return SetHdrBit(*this, mode, true); }
int32_t CSensorIMX993::SetHdrMode(int32_t mode) { return SetHdrBit(*this, mode, false); }
