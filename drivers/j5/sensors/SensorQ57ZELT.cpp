#include "drivers/j5/sensors/SensorQ57ZELT.h"

#include "platform/Sleep.h"

CSensorQ57ZELT::CSensorQ57ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Q57ZELT, controller, busAddress)
{
}

// Function 0: the frame length of a frame rate.
int32_t CSensorQ57ZELT::AccessBoardRegister(int32_t function, void* data)
{
    return function == 0 ? ApplyFrameRateOfLine(data, 46) : 0;
}

int32_t CSensorQ57ZELT::RestartHead()
{
    uint8_t value = 0;
    if (!m_Controller || !m_Controller->ReadFpgaRegister(129, &value))
        return 0;
    m_Controller->WriteFpgaRegister(129, uint8_t(value & 0xFE));
    Sleep(100);
    m_Controller->WriteFpgaRegister(129, uint8_t(value | 1));
    return 1;
}

int32_t CSensorQ57ZELT::InitSensor()
{
    RunClosingSteps();
    return 1;
}
