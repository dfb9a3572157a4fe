/*
 * Programs a sensor whose readout mode sits in two registers, 34 and 35, from a rule table holding
 * mode bits, start offsets and alignments. A window call looks up the mode, aligns start and size
 * to its step, sizes the frame, then writes window, timing and mode registers. A derived model can
 * supply its own table and a hook that runs after those writes.
 */
#include "drivers/kez/RadUvaNP47KEZSdk.h"

namespace {

constexpr int32_t kNP47KEZKind = 79;
constexpr uint16_t kNP47TriggerRegister = 30;

constexpr KEZWINDOW34 kRule = {
    {{1, 0xFFC9, 0x01, 2}, {2, 0xFFCB, 0x03, 4}, {17, 0xFFD9, 0x11, 2}, {18, 0xFFDB, 0x13, 4}, {-1, 0, 0, 1}},
    {33, 35, 39},
    {21, 23, 31},
    {2, 4, 8},
    true,
};

const KEZSTEP kNP47Startup[] = {{43, 14}, {44, 14}, {45, 14}, {46, 14}, {53, 14}};

int32_t StepIndex(int32_t f)
{
    return f == 1 ? 0 : f == 2 ? 1 : 2;
}

}  // namespace

// The rule is held by reference, so it must outlive the object. This constructor does not open the
// unit: virtual calls made here would not reach a derived class's overrides.
CRadUvaNP47KEZSdk::CRadUvaNP47KEZSdk(int32_t kind, const KEZWINDOW34& rule)
    : CRadUvaHN78KEZSdk(kind), m_Rule(rule)
{
}

CRadUvaNP47KEZSdk::CRadUvaNP47KEZSdk() : CRadUvaNP47KEZSdk(kNP47KEZKind, kRule)
{
    Open(0);
}

void CRadUvaNP47KEZSdk::InitSensor()
{
    SensorValue(0);  // the chip version is not used
    RunSteps(kNP47Startup);
}

void CRadUvaNP47KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetExtTrigger(0, 1);
}

int32_t CRadUvaNP47KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    KEZMODEBITS bits = {mode, 0xFFC8, 0, 1};
    for (const KEZMODEBITS& row : m_Rule.modes) {
        if (row.mode == mode)
            bits = row;
    }
    const int32_t step = StepIndex(bits.f);
    const int32_t sizeAlign = 2 * bits.f;
    // In mode 1 (f = 2), x = 10 gives 45, rounded down to 44, and y = 10 gives 33, rounded down to
    // 32. A width of 1001 becomes 1004, of which 502 columns are delivered.
    const int32_t column = KezRoundDown(x + m_Rule.columnAdd[step], m_Rule.startAlign[step]);
    const int32_t row = KezRoundDown(y + m_Rule.rowAdd[step], m_Rule.startAlign[step]);
    width = KezRoundUp(width, sizeAlign);
    height = KezRoundUp(height, sizeAlign);
    if (!GeometryPossible(width / bits.f, height / bits.f))
        return 1;
    m_ReadoutMode = mode;
    const uint32_t r34 = (SensorValue(34) & bits.keep) | bits.set;
    const uint32_t r35 = (SensorValue(35) & bits.keep) | bits.set;
    KeepWindow(x, y, width, height);
    if (!ApplyGeometry(width / bits.f, height / bits.f, 4))
        return 1;
    const KEZSTEP window[] = {{1, uint16_t(row)}, {2, uint16_t(column)}, {3, uint16_t(height - 1)},
                              {4, uint16_t(width - 1)}};
    RunSteps(window);
    if (m_Rule.timingRegisters) {
        WriteSensorRegister(5, 21);
        WriteSensorRegister(6, 90);
    }
    WriteSensorRegister(34, r34);
    WriteSensorRegister(35, r35);
    AfterWindow();
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaNP47KEZSdk::SetExtTrigger(int32_t on, int32_t option)
{
    WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0);
    const uint32_t set = on != 1 ? 0 : option == 1 ? 0x700 : 0x100;
    // When this change fails, m_TriggerMode keeps its old value although the FPGA register has
    // already been written.
    if (!ChangeSensor(kNP47TriggerRegister, on == 1 ? 0xFFFF : 0xF8FF, set))
        return 0;
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaNP47KEZSdk::SetExtTrigger(int32_t on)
{
    return SetExtTrigger(on, 0);
}

int32_t CRadUvaNP47KEZSdk::SetExtTrigger(int32_t on, int32_t option1, int32_t, int32_t)
{
    return SetExtTrigger(on, option1);
}
