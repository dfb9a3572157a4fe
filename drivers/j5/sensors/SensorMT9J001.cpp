/*
 * Sends each register access over plain I2C or over vendor requests, as a bit in the stored
 * trigger mode decides, and identifies and starts the sensor through that choice.
 */
#include "drivers/j5/sensors/SensorMT9J001.h"

#include "platform/Sleep.h"
#include <utility>

CSensorMT9J001::CSensorMT9J001(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9J001, controller, busAddress)
{
}

namespace {

constexpr uint32_t kVendorPathBit = 0x10000;  // in the stored trigger mode

}  // namespace

int32_t CSensorMT9J001::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    // The path is chosen on each call, so a change of m_TriggerMode takes effect with the next
    // access. Reads test the same bit and must stay in step with this.
    if (m_TriggerMode & kVendorPathBit)
        return m_Controller->WriteVendor3E(uint16_t(reg), uint16_t(value)) ? 1 : 0;
    return WriteShape(SHAPE_I2C_16_16, reg, value);
}

int32_t CSensorMT9J001::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    if (!(m_TriggerMode & kVendorPathBit))
        return ReadShape(SHAPE_I2C_16_16, reg, value);
    uint32_t word = 0;
    // On this path a failed request leaves the caller's value untouched.
    if (!m_Controller->ReadVendor3F(uint16_t(reg), &word))
        return 0;
    *value = int32_t(word);
    return 1;
}

int32_t CSensorMT9J001::IsSensorPresent()
{
    int32_t chip = 0;
    // One exact chip number is needed here; a merely nonzero answer is not enough.
    return ReadSensorRegister(0x0000, &chip) && chip == 0x2C01 ? 1 : 0;
}

int32_t CSensorMT9J001::InitSensor()
{
    Sleep(50);
    // Mode 2 is the 80000 kHz row of the clock table in SensorMirrors.cpp.
    SetPixelClockMode(2);
    Sleep(100);
    // On the vendor path the register table is left out, while the clock mode and the closing
    // steps run on both paths.
    if (!(m_TriggerMode & 0x10000)) {
        for (auto [reg, value] :
             {std::pair{0x316Cu, 0x0429u}, {0x3174, 0x8000}, {0x3E40, 0xDC05}, {0x3E42, 0x6E22}, {0x3E44, 0xDC22},
              {0x3E46, 0xFF00}, {0x3ED4, 0xF998}, {0x3ED6, 0x9789}, {0x3EDE, 0xE438}, {0x3EE0, 0xA43F},
              {0x3EE2, 0xA4B7}, {0x3EEC, 0x1C2C}, {0x31AE, 0x0301}, {0x301A, 0x10DC}, {0x3170, 0x0071},
              {0x3016, 0x0121}, {0x3070, 0x0004}})
            WriteSensorRegister(reg, value);
    }
    RunClosingSteps();
    return 1;
}
