#pragma once
// The colour CMOS sensor on I2C, each write waited for on the bridge.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX159 : public CSensorBase {
public:
    CSensorIMX159(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // The drive mode of the window's size; the window is kept only when the head takes it.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // The drive mode's FPGA and sensor registers; 0 when FPGA 22 shows the
    // other head variant or the mode is above 6, 1 at once for the same mode.
    int32_t SetDriveMode(int32_t mode);
    ~CSensorIMX159() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;

    CRegisterShadow m_RegisterShadow;
    int32_t m_DriveMode = -1;
};
