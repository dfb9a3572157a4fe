#pragma once
// The monochrome head with a serial console, registers on I2C.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorY87REDE : public CSensorBase {
public:
    CSensorY87REDE(CControllerBase* controller, uint8_t busAddress);
};
