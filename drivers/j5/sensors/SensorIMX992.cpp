/*
 * Connects the head to the shared IMX99x helpers for bring-up, cooler and temperature. The five
 * thermal calls, the auxiliary bit among them, pass the same constant description, while the
 * defect correction query depends on the board and takes none.
 */
#include "drivers/j5/sensors/SensorIMX992.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX992::CSensorIMX992(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX992, controller, busAddress)
{
}

void CSensorIMX992::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 129);
}

// ---- cooler and temperature ---------------------------------------------------------------

namespace {

constexpr j5thermal::SONYTHERMAL kSensorIMX992Thermal{130, 0x105, true};

}  // namespace

int32_t CSensorIMX992::IsPeltierAvailable() { return j5thermal::SonyIsPeltierAvailable(*this, kSensorIMX992Thermal); }
int32_t CSensorIMX992::GetPeltier() { return j5thermal::SonyGetPeltier(*this, kSensorIMX992Thermal); }
int32_t CSensorIMX992::SetPeltier(int32_t on) { return j5thermal::SonySetPeltier(*this, kSensorIMX992Thermal, on); }
int32_t CSensorIMX992::SetPeltierAuxBit(int32_t on) { return j5thermal::SonySetPeltierAuxBit(*this, kSensorIMX992Thermal, on); }
int32_t CSensorIMX992::GetTemperature(double* celsius) { return j5thermal::SonyGetTemperature(*this, kSensorIMX992Thermal, celsius); }
int32_t CSensorIMX992::IsDefectPixelCorrectionAvailable() { return j5thermal::BoardOffersDefectCorrection(*this); }

int32_t CSensorIMX992::InitSensor()
{
    // False leaves the board version out of it: the default black level already in m_Geometry is
    // written as it stands, and the shortest exposure is not changed.
    return InitImx99xHead(*this, false);
}
