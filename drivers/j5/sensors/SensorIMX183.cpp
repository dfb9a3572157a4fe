#include "drivers/j5/sensors/SensorIMX183.h"

#include "platform/Sleep.h"

CSensorIMX183::CSensorIMX183(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX183, controller, busAddress)
{
    if (!m_Controller)
        return;
    m_Controller->WriteFpgaRegister(0x30, 0);
    Sleep(10);
    CSensorIMX183::WriteSensorRegister(0, 2);
    Sleep(1);
    CSensorIMX183::WriteSensorRegister(0, 0);
    Sleep(16);
    m_DriveMode = -1;
}

CSensorIMX183::~CSensorIMX183()
{
    if (m_Controller) {
        m_Controller->WriteFpgaRegister(0x30, 0);
        Sleep(10);
        CSensorIMX183::WriteSensorRegister(0, 3);  // standby
        Sleep(100);
    }
    m_DriveMode = -1;
}

int32_t CSensorIMX183::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteAndWaitBridge(reg, value, m_RegisterShadow);
}

int32_t CSensorIMX183::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!value)
        return 0;
    *value = m_RegisterShadow.Lookup(reg);
    return 1;
}
