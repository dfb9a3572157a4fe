#pragma once
// The monochrome UV head behind its own controller.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorKP73UV : public CSensorBase {
public:
    CSensorKP73UV(CControllerBase* controller, uint8_t busAddress);

    int32_t m_HeadLineLength = 0;
    uint16_t m_BoardRevisionWord = 0;
};
