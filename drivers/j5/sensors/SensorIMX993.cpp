/*
 * Forwards bring-up, cooler and temperature calls to the helpers shared by the IMX99x heads,
 * adding this head's numbers. The answer about defect pixel correction is left to the base class,
 * unlike on the IMX992.
 */
#include "drivers/j5/sensors/SensorIMX993.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX993::CSensorIMX993(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX993, controller, busAddress)
{
}

void CSensorIMX993::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 131);
}

// ---- cooler and temperature ---------------------------------------------------------------

namespace {

// Matches the IMX992 description except for the first number, 132 against 130.
constexpr j5thermal::SONYTHERMAL kSensorIMX993Thermal{132, 0x105, true};

}  // namespace

int32_t CSensorIMX993::IsPeltierAvailable() { return j5thermal::SonyIsPeltierAvailable(*this, kSensorIMX993Thermal); }
int32_t CSensorIMX993::GetPeltier() { return j5thermal::SonyGetPeltier(*this, kSensorIMX993Thermal); }
int32_t CSensorIMX993::SetPeltier(int32_t on) { return j5thermal::SonySetPeltier(*this, kSensorIMX993Thermal, on); }
int32_t CSensorIMX993::SetPeltierAuxBit(int32_t on) { return j5thermal::SonySetPeltierAuxBit(*this, kSensorIMX993Thermal, on); }
int32_t CSensorIMX993::GetTemperature(double* celsius) { return j5thermal::SonyGetTemperature(*this, kSensorIMX993Thermal, celsius); }

int32_t CSensorIMX993::InitSensor()
{
    // False keeps the default black level and the shortest exposure that m_Geometry holds,
    // whatever the board version.
    return InitImx99xHead(*this, false);
}
