/*
 * Brings up the sensor and its auxiliary device in one timed sequence, and picks the read path by
 * register number. The start-up sets clocks and window limits first, derives a line length from
 * values read back, then gives the auxiliary device the matching output size and polls it. Once a
 * controller is there, the sequence runs to its end and answers 1.
 */
#include "drivers/j5/sensors/SensorMT9F002.h"

#include "platform/Sleep.h"
#include <initializer_list>

CSensorMT9F002::CSensorMT9F002(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9F002, controller, busAddress)
{
}

int32_t CSensorMT9F002::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    // Bit 15 only selects the path, and the cast below keeps the low byte: 0x800A reads auxiliary
    // register 10.
    if (!(reg & 0x8000))
        return ReadShape(SHAPE_I2C_16_16, reg, value);
    uint8_t byte = 0;
    if (!m_Controller->ReadAuxDevice(uint8_t(reg), &byte))
        return 0;
    *value = byte;
    return 1;
}

int32_t CSensorMT9F002::IsSensorPresent()
{
    int32_t chip = 0;
    return ReadSensorRegister(0x0000, &chip) && chip != 0 ? 1 : 0;
}

namespace {

// Each write after a 10 ms wait, then a wait of `afterMs`.
void PacedWrites(CSensorBase& sensor, std::initializer_list<std::pair<uint32_t, uint32_t>> writes, uint32_t afterMs)
{
    for (auto [reg, value] : writes) {
        Sleep(10);
        sensor.WriteSensorRegister(reg, value);
    }
    Sleep(afterMs);
}

int32_t ReadOrZero(CSensorBase& sensor, uint32_t reg)
{
    // The caller cannot tell a failed read from a register that holds 0.
    int32_t value = 0;
    return sensor.ReadSensorRegister(reg, &value) ? value : 0;
}

}  // namespace

int32_t CSensorMT9F002::InitSensor()
{
    if (!m_Controller)
        return 0;
    uint8_t aux = 0;
    for (uint8_t reg = 0; reg < 48; ++reg)
        m_Controller->ReadAuxDevice(reg, &aux);
    m_Controller->WriteAuxDevice(9, 0x80);
    WriteSensorRegister(0x301A, 1);
    Sleep(400);
    m_Controller->WriteAuxDevice(9, 0x24);
    m_Controller->WriteAuxDevice(10, 0x21);
    for (auto [reg, value] : {std::pair{0x0304u, 6u}, {0x0306, 72}, {0x0302, 1}, {0x0300, 6}, {0x030A, 1}, {0x0308, 12}})
        WriteSensorRegister(reg, value);
    PacedWrites(*this, {{0x3064, 0x0845}, {0x30C0, 0x0020}, {0x3174, 0x8000}, {0x3ED8, 0x65A5}, {0x3EDA, 0x2525},
                        {0x3EFA, 0x7444}}, 10);
    ReadOrZero(*this, 0x31C6);
    WriteSensorRegister(0x31C6, 0x040C);
    WriteSensorRegister(0x31AE, 0x0304);
    Sleep(100);
    WriteSensorRegister(0x301A, 0x8040);
    WriteSensorRegister(0x3004, 32);
    // With both starts at 32, the ends give 4639 - 32 + 1 = 4608 columns and 3319 - 32 + 1 = 3288
    // rows, the output size that goes to 0x034C and 0x034E below.
    PacedWrites(*this, {{0x3008, 4639}, {0x3002, 32}, {0x3006, 3319}, {0x300A, 3434}}, 10);
    const int32_t xEnd = ReadOrZero(*this, 0x0348);
    const int32_t xStart = ReadOrZero(*this, 0x0344);
    const int32_t xOddInc = ReadOrZero(*this, 0x0382);
    const int32_t blanking = ReadOrZero(*this, 0x1148);
    // A read-out step that reads as 0 or 1 would divide by zero: the line
    // length is then left as it is.
    const int32_t step = (xOddInc + 1) / 2;
    // With an increment of 1 the step is 1; an end of 4639 and a start of 32 then give 4608 * 0.5
    // = 2304, plus the blanking.
    if (step != 0)
        WriteSensorRegister(0x300C, uint32_t(int64_t((xOddInc + xEnd - xStart) * 0.5 / step + blanking)));
    WriteSensorRegister(0x0400, 0);
    PacedWrites(*this, {{0x0404, 16}, {0x034C, 4608}, {0x034E, 3288}, {0x3012, 200}, {0x301A, 0x0044}}, 150);
    // Registers 11 to 14 take the output size, high byte first: 18 * 256 + 0 = 4608 and 12 * 256 +
    // 216 = 3288.
    for (auto [reg, value] : {std::pair{uint8_t(11), uint8_t(18)}, {12, 0}, {13, 12}, {14, 216}, {15, 96}, {40, 3}})
        m_Controller->WriteAuxDevice(reg, value);
    Sleep(100);
    constexpr int32_t kAuxPolls = 30;  // 4 ms apart
    for (int32_t poll = 0; poll < kAuxPolls; ++poll) {
        // Bit 7 clear ends the polling, and a failed read counts as still busy. After 30 polls
        // with 29 waits, 116 ms in all, the start-up goes on without the write below.
        if (m_Controller->ReadAuxDevice(10, &aux) && !(aux & 0x80)) {
            Sleep(10);
            m_Controller->WriteAuxDevice(40, 3);
            Sleep(10);
            break;
        }
        if (poll + 1 < kAuxPolls)
            Sleep(4);
    }
    RunClosingSteps();
    m_Controller->WriteFpgaRegister(0x90, 1);
    return 1;
}
