#include "drivers/j5/sensors/SensorMT9J001.h"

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
    if (!m_Controller->ReadVendor3F(uint16_t(reg), &word))
        return 0;
    *value = int32_t(word);
    return 1;
}
