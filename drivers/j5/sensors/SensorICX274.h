#pragma once
// The colour CCD reached through vendor requests 0xD0/0xD1.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorICX274 : public CSensorBase {
public:
    CSensorICX274(CControllerBase* controller, uint8_t busAddress);
};
