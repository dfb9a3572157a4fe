/*
 * Connects the head to the shared IMX99x bring-up and cooler helpers: the class supplies the
 * numbers and the helpers do the register work. The cooler and temperature calls pass one constant
 * description, so a change to it reaches all four of them.
 */
#include "drivers/j5/sensors/SensorIMX990.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX990::CSensorIMX990(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX990, controller, busAddress)
{
}

void CSensorIMX990::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 109);
}

int32_t CSensorIMX990::CheckColorModeB()
{
    return CheckColorModeBByBoard();
}

// ---- cooler and temperature ---------------------------------------------------------------

namespace {

constexpr j5thermal::SONYTHERMAL kSensorIMX990Thermal{110, 0x8024, false};

}  // namespace

int32_t CSensorIMX990::IsPeltierAvailable() { return j5thermal::SonyIsPeltierAvailable(*this, kSensorIMX990Thermal); }
int32_t CSensorIMX990::GetPeltier() { return j5thermal::SonyGetPeltier(*this, kSensorIMX990Thermal); }
int32_t CSensorIMX990::SetPeltier(int32_t on) { return j5thermal::SonySetPeltier(*this, kSensorIMX990Thermal, on); }
int32_t CSensorIMX990::GetTemperature(double* celsius) { return j5thermal::SonyGetTemperature(*this, kSensorIMX990Thermal, celsius); }
int32_t CSensorIMX990::IsDefectPixelCorrectionAvailable() { return j5thermal::BoardOffersDefectCorrection(*this); }

int32_t CSensorIMX990::InitSensor()
{
    // True selects the board-dependent form: bit 14 of the board version picks a default black
    // level of 15 or 60 and the matching shortest exposure.
    return InitImx99xHead(*this, true);
}
