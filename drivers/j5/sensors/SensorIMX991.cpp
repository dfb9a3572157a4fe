/*
 * Supplies this head's model number and thermal description to helpers shared with the other
 * IMX99x heads, and holds no state of its own here. Calls for the cooler and temperature go
 * straight through to j5thermal, and InitSensor straight to InitImx99xHead.
 */
#include "drivers/j5/sensors/SensorIMX991.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX991::CSensorIMX991(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX991, controller, busAddress)
{
}

void CSensorIMX991::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 111);
}

int32_t CSensorIMX991::CheckColorModeB()
{
    return CheckColorModeBByBoard();
}

// ---- cooler and temperature ---------------------------------------------------------------

namespace {

// Differs from the IMX990 description in the first number alone, 112 against 110.
constexpr j5thermal::SONYTHERMAL kSensorIMX991Thermal{112, 0x8024, false};

}  // namespace

int32_t CSensorIMX991::IsPeltierAvailable() { return j5thermal::SonyIsPeltierAvailable(*this, kSensorIMX991Thermal); }
int32_t CSensorIMX991::GetPeltier() { return j5thermal::SonyGetPeltier(*this, kSensorIMX991Thermal); }
int32_t CSensorIMX991::SetPeltier(int32_t on) { return j5thermal::SonySetPeltier(*this, kSensorIMX991Thermal, on); }
int32_t CSensorIMX991::GetTemperature(double* celsius) { return j5thermal::SonyGetTemperature(*this, kSensorIMX991Thermal, celsius); }
int32_t CSensorIMX991::IsDefectPixelCorrectionAvailable() { return j5thermal::BoardOffersDefectCorrection(*this); }

int32_t CSensorIMX991::InitSensor()
{
    // True lets the board version replace the default black level before it is written, and the
    // shortest exposure after the closing steps.
    return InitImx99xHead(*this, true);
}
