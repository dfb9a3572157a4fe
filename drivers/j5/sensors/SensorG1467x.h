#pragma once
// The cooled colour head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorG1467x : public CSensorBase {
public:
    CSensorG1467x(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;

    // The cooler (head register 81 bit 0), the thermistor's temperature and
    // the temperature controller's set point (head registers 80/83, commands
    // through 82 and 84). Switching the cooler on sends the stored set point
    // again.
    int32_t GetPeltier() override;
    int32_t SetPeltier(int32_t on) override;
    int32_t GetTemperature(double* celsius) override;
    int32_t GetSensorTemperature(int32_t* celsius) override;
    int32_t SetSensorTemperature(int32_t celsius) override;

    int32_t m_TargetTemperature = 0;  // degrees Celsius

private:
    // The controller's read command, then the code in two head registers,
    // low byte first; NaN for a code that is no temperature, false when a
    // read fails.
    bool ReadThermistor(uint32_t lowRegister, uint32_t highRegister, double* celsius);
};
