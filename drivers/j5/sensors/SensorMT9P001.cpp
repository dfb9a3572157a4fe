/*
 * Detects the sensor by a nonzero register 0 and starts it, with an additional register table for
 * one chip and revision.
 */
#include "drivers/j5/sensors/SensorMT9P001.h"

#include "platform/Sleep.h"
#include <utility>

CSensorMT9P001::CSensorMT9P001(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9P001, controller, busAddress)
{
}

int32_t CSensorMT9P001::IsSensorPresent()
{
    int32_t chip = 0;
    return ReadSensorRegister(0x0000, &chip) && chip != 0 ? 1 : 0;
}

int32_t CSensorMT9P001::InitSensor()
{
    WriteSensorRegister(0x0D, 0);
    Sleep(10);
    // The order matters: register 0x10 gets 0x51 before 0x11 and 0x12 are set, and 0x53, which
    // adds bit 1, only after them.
    for (auto [reg, value] : {std::pair{0x10u, 0x51u}, {0x11, 0x1001}, {0x12, 1}, {0x10, 0x53}})
        WriteSensorRegister(reg, value);
    int32_t chip = 0;
    int32_t revision = 0;
    ReadSensorRegister(0x00, &chip);
    ReadSensorRegister(0xFD, &revision);
    // The mask keeps bits 5 to 10, which must hold 7: revision 0x00E3 passes and 0x0103 does not.
    // Other chips skip the table.
    if (chip == 0x1801 && (revision & 0x7E0) == 0xE0) {
        for (auto [reg, value] : {std::pair{0x27u, 0x0Bu}, {0x3E, 0x40}, {0x3F, 4}, {0x40, 7}, {0x42, 5}, {0x43, 1},
                                  {0x44, 0x203}, {0x4C, 0x10}, {0x4E, 0x2020}, {0x4F, 0x14}, {0x51, 7}, {0x53, 7},
                                  {0x59, 7}, {0x5A, 4}, {0x5C, 0x750}, {0x7F, 0xFF00}})
            WriteSensorRegister(reg, value);
    }
    RunClosingSteps();
    return 1;
}
