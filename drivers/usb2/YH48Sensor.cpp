/*
 * Reads the exposure and switches the automatic bits through the camera's own register calls.
 */
#include "drivers/usb2/YH48Sensor.h"

namespace {

constexpr uint16_t kYH48SensorExposureRegister = 11;
constexpr uint16_t kAutoRegister = 175;

}  // namespace

uint32_t Yh48GetExposureTime(CZCMSdkLib& camera)
{
    uint32_t value = 0;
    return camera.ReadSensorRegister(kYH48SensorExposureRegister, &value) ? value & 0x7FFF : 0;
}

int32_t Yh48SetAutoBit(CZCMSdkLib& camera, uint32_t bit, int32_t on)
{
    uint32_t value = 0;
    camera.ReadSensorRegister(kAutoRegister, &value);
    // With 3 in the register, clearing bit 2 writes 1, leaving the other function's bit alone.
    camera.WriteSensorRegister(kAutoRegister, on ? value | bit : value & ~bit);
    return 1;
}
