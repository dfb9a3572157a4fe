// CRadUvaKEZCcdSdk: the start-up programmes.
#include "drivers/kez/KezCcdProgrammes.h"
#include "drivers/kez/RadUvaKEZCcdSdk.h"
#include "platform/Sleep.h"

#include <cstring>

namespace {

constexpr int32_t kTaggedKind = 86;
constexpr uint8_t kTagFirst = 16;  // board registers 0x1810-0x1816
constexpr size_t kTagBytes = 7;
constexpr char kTag[] = "ZORY29";
constexpr uint8_t kUnitValues = 9;  // board registers 0x1800-0x1808
constexpr uint16_t kUnitFirstRegister = 16;
constexpr uint8_t kSixBits = 64;

// Addresses the step does not list get 0, so a span also clears the registers between its named
// values. If an address is listed twice the first entry wins.
uint32_t SpanValue(const KEZCCDSTEP& step, uint32_t address)
{
    for (size_t i = 0; i < step.count; ++i) {
        if (step.values[i][0] == address)
            return step.values[i][1];
    }
    return 0;
}

}  // namespace

int32_t CRadUvaKEZCcdSdk::ClockModeForProgramme()
{
    int32_t mode = 0;
    // A clock that cannot be read counts as mode 0, which takes the same branch in the clock steps
    // as any mode other than 1 or 2.
    return GetPixelClockMode(&mode) ? mode : 0;
}

// Nothing is sent unless the model's file fills every hole; the re-program
// flag then stays set, so the next Open tries again.
void CRadUvaKEZCcdSdk::RunStepProgramme()
{
    // Unguarded models send the programme on every call, guarded ones only while the flag is set.
    if (m_Model.guarded && !m_Reprogram)
        return;
    const KEZCCDPROGRAMMEDATA& programme = KezCcdProgramme(m_Model.programme);
    std::vector<uint32_t> values;
    // All file values are fetched before the first write, so a bad file cannot leave the camera
    // half programmed.
    if (!LoadKezCcdValues(m_Model, programme, values))
        return;
    // Runs on across all KEZCCD_FILE steps and is never reset, so the values must be in step
    // order, one for each address. Reordering file steps changes which value a register gets.
    size_t next = 0;
    for (size_t s = 0; s < programme.count; ++s) {
        const KEZCCDSTEP& step = programme.steps[s];
        switch (step.op) {
        case KEZCCD_SPAN:
            for (uint32_t address = step.first; address <= step.last; ++address)
                WriteSensorRegister(uint16_t(address), SpanValue(step, address));
            break;
        case KEZCCD_FILE:
            for (uint32_t address = step.first; address <= step.last; ++address)
                WriteSensorRegister(uint16_t(address), values[next++]);
            break;
        case KEZCCD_WRITE:
            WriteSensorRegister(step.first, step.last);
            break;
        case KEZCCD_RESET:
            ResetTimingGenerator();
            Sleep(step.first);
            break;
        case KEZCCD_PAUSE:
            Sleep(step.first);
            break;
        case KEZCCD_FPGA:
            WriteFpgaRegister(step.first, step.last);
            break;
        case KEZCCD_CLOCK_A: {
            const int32_t mode = ClockModeForProgramme();
            // Mode 1 gives 24, mode 2 gives 42 and anything else 32. Mode 2 also replaces
            // registers 17 and 19, so this step has to come after any step that writes those two.
            WriteSensorRegister(25, mode == 1 ? 24 : mode == 2 ? 42 : 32);
            WriteSensorRegister(26, 1);
            if (mode == 2) {
                WriteSensorRegister(17, 24);
                WriteSensorRegister(19, 15);
            }
            break;
        }
        case KEZCCD_CLOCK_B: {
            const int32_t mode = ClockModeForProgramme();
            WriteSensorRegister(25, mode == 1 ? 24 : mode == 2 ? 40 : 32);
            WriteSensorRegister(26, 1);
            // Unlike the other clock step, this one puts both registers back to 0 once the value
            // has been sent.
            WriteSensorRegister(25, 0);
            WriteSensorRegister(26, 0);
            break;
        }
        case KEZCCD_UNIT:
            if (m_Model.kind == kTaggedKind)
                WriteUnitValues();
            break;
        case KEZCCD_EXPOSURE:
            // Records the exposure that the programme's registers stand for without writing
            // anything. ExposeTimingLong judges the current mode from this member, so it must
            // agree with the registers just sent.
            m_CurrentExposure = step.first;
            break;
        default:
            break;
        }
    }
    // Reached only after the whole list has been sent. A guarded model then skips the programme
    // until Open or SetPixelClockMode sets the flag again.
    m_Reprogram = 0;
}

// A unit tagged "ZORY29" in its configuration memory carries its own
// values of timing registers 16-24; a value that cannot be read, or is
// wider than six bits, is left out.
void CRadUvaKEZCcdSdk::WriteUnitValues()
{
    uint8_t tag[kTagBytes] = {0xFF};
    for (uint8_t i = 0; i < kTagBytes; ++i) {
        // All seven bytes must be readable although six are compared; one failed read leaves the
        // programme's own values in place.
        if (!ReadIo(uint8_t(kTagFirst + i), &tag[i]))
            return;
    }
    if (std::memcmp(tag, kTag, 6) != 0)
        return;
    for (uint8_t i = 0; i < kUnitValues; ++i) {
        uint8_t value = 0;
        // 63 is the largest value accepted. A refused value does not stop the registers after it.
        if (ReadIo(i, &value) && value < kSixBits)
            WriteSensorRegister(uint16_t(kUnitFirstRegister + i), value);
    }
}
