/*
 * Drives a sensor with 8-bit register numbers: start-up list, window, exposure, gain and external
 * trigger. Window and trigger changes read a register and replace only their own bits, so the
 * other settings in it survive. The trigger spans an FPGA register and a sensor register, written
 * in that order.
 */
#include "drivers/kez/RadUvaHN78KEZSdk.h"

#include <iterator>

namespace {

constexpr int32_t kHN78KEZKind = 76;
constexpr uint16_t kExposureRegister = 9;
constexpr uint16_t kHN78KEZGainRegister = 53;
constexpr uint16_t kTriggerRegister = 30;
constexpr uint32_t kExposureMax = 0x3FFF;

const KEZSTEP kStartup[] = {
    {13, 1}, {0, 20, KEZ_PAUSE}, {13, 0}, {43, 14}, {44, 14}, {45, 14}, {46, 14}, {53, 14},
    {41, 1}, {63, 0}, {64, 6}, {74, 96}, {78, 12},
};

}  // namespace

// Opens nothing: a virtual call from here would not reach a derived model's overrides.
CRadUvaHN78KEZSdk::CRadUvaHN78KEZSdk(int32_t kind) : CRadUvaKEZCmosSdk(kind) {}

CRadUvaHN78KEZSdk::CRadUvaHN78KEZSdk() : CRadUvaKEZCmosSdk(kHN78KEZKind)
{
    Open(0);
}

void CRadUvaHN78KEZSdk::InitSensor()
{
    // The first three steps set register 13, pause and clear it; the read follows, then the other
    // ten steps. Both 3s must move if a step is added before that point.
    RunSteps(kStartup, 3);
    SensorValue(0);  // the chip version is not used
    RunSteps(kStartup + 3, std::size(kStartup) - 3);
}

void CRadUvaHN78KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetExtTrigger(0);
}

// Registers 30 and 32 take the mode; origin and size are rounded up to 2f
// (f = 1, 2, 4 or 8 for modes 0, 1, 2 and 3).
int32_t CRadUvaHN78KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Modes 17 and 18 also get f = 1. In mode 2, f is 4 and k is 8: width 1001 becomes 1008 and
    // the output is 252 wide.
    const int32_t f = mode == 1 ? 2 : mode == 2 ? 4 : mode == 3 ? 8 : 1;
    const int32_t k = 2 * f;
    x = KezRoundUp(x, k);
    y = KezRoundUp(y, k);
    width = KezRoundUp(width, k);
    height = KezRoundUp(height, k);
    // Checked before the mode, the kept window or a register changes, so a refusal here leaves the
    // old window in force.
    if (!GeometryPossible(width / f, height / f))
        return 1;
    m_ReadoutMode = mode;
    const uint32_t read30 = SensorValue(30);
    const uint32_t read32 = SensorValue(32);
    // Clears bits 2-5 of register 30 and bits 3-4 of register 32, so bits of the previous mode do
    // not linger.
    uint32_t r30 = read30 & 0xFFC3;
    uint32_t r32 = read32 & 0xFFE7;
    if (mode == 1)
        r32 = read32 | 0x18;
    else if (mode == 2)
        r30 |= 0x0C;
    else if (mode == 3)
        r30 |= 0x30;
    // The window is kept in sensor pixels, while the geometry below takes the output size divided
    // by f.
    KeepWindow(x, y, width, height);
    if (!ApplyGeometry(width / f, height / f, 4))
        return 1;
    const KEZSTEP window[] = {
        {1, uint16_t(y + 12)}, {2, uint16_t(x + 20)}, {3, uint16_t(height - 1)}, {4, uint16_t(width - 1)},
        {5, 19}, {6, 25}, {30, uint16_t(r30)}, {32, uint16_t(r32)},
    };
    RunSteps(window);
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaHN78KEZSdk::SetExposureTime(uint32_t value)
{
    const uint32_t lines = value == 0 ? 1 : value >= 0x4000 ? kExposureMax : value;
    return WriteSensorRegister(kExposureRegister, lines);
}

uint32_t CRadUvaHN78KEZSdk::GetExposureTime()
{
    return SensorValue(kExposureRegister);
}

int32_t CRadUvaHN78KEZSdk::SetGlobalGain(uint32_t value)
{
    // The mask wraps rather than clamps: 200 is written as 72.
    return WriteSensorRegister(kHN78KEZGainRegister, value & 0x7F);
}

uint32_t CRadUvaHN78KEZSdk::GetGlobalGain()
{
    return SensorValue(kHN78KEZGainRegister) & 0x7F;
}

int32_t CRadUvaHN78KEZSdk::TriggerWith(int32_t on, uint32_t keep, uint32_t set, bool fpgaMustHold)
{
    // With fpgaMustHold false, a failed FPGA write does not stop the sensor change.
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0) && fpgaMustHold)
        return 0;
    if (!ChangeSensor(kTriggerRegister, keep, set))
        return 0;
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaHN78KEZSdk::SetExtTrigger(int32_t on)
{
    // Keep 0xFFFF with set 0x100 turns bit 8 on; keep 0xFEFF with set 0 turns only that bit off.
    return on == 1 ? TriggerWith(on, 0xFFFF, 0x100, true) : TriggerWith(on, 0xFEFF, 0, true);
}

int32_t CRadUvaHN78KEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}
