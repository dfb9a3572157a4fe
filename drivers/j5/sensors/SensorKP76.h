#pragma once
// The colour head with no register path of its own.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorKP76 : public CSensorBase {
public:
    CSensorKP76(CControllerBase* controller, uint8_t busAddress);
};
