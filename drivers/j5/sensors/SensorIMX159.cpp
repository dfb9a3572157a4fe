/*
 * Moves sensor registers over I2C, with a bridge wait after each write and between the address and
 * data of a read, and gives access to the board memory. m_DriveMode starts at -1, which matches no
 * real mode, so the first valid SetDriveMode does not take its early return.
 */
#include "drivers/j5/sensors/SensorIMX159.h"

#include "platform/Sleep.h"

CSensorIMX159::CSensorIMX159(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX159, controller, busAddress)
{
    if (!m_Controller)
        return;
    // The counter is wider than the register number because a uint8_t would wrap at 255 and the
    // loop would not end.
    for (int32_t reg = 0; reg < 256; ++reg) {
        uint8_t ignored = 0;
        m_Controller->ReadFpgaRegister(uint8_t(reg), &ignored);
    }
    m_DriveMode = -1;
}

CSensorIMX159::~CSensorIMX159()
{
    m_DriveMode = -1;
}

namespace {

constexpr uint8_t kBoardMemory = 0xA0;

}  // namespace

int32_t CSensorIMX159::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteAndWaitBridge(reg, value, m_RegisterShadow);
}

int32_t CSensorIMX159::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    // The address goes high byte first: 0x23F is sent as 0x02, 0x3F.
    const uint8_t address[2] = {uint8_t(reg >> 8), uint8_t(reg)};
    uint8_t byte = 0;
    if (!m_Controller || !value || !I2cSend(address, 2) || !WaitBridge(0x80, 2, 200) || !I2cReceive(&byte, 1))
        return 0;
    *value = byte;
    return 1;
}

// 0: two bytes to the board memory, then 8 ms; 1: one address byte out, the
// byte read back into the second position.
int32_t CSensorIMX159::AccessBoardRegister(int32_t function, void* data)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    if (!m_Controller || !bytes)
        return 0;
    if (function == 0) {
        const int32_t written = m_Controller->I2cWrite(kBoardMemory, bytes, 2, 3000);
        Sleep(8);
        return written ? 1 : 0;
    }
    // The buffer must hold two bytes; bit 0 of the device address selects reading.
    if (function == 1)
        return m_Controller->I2cWrite(kBoardMemory, bytes, 1, 3000) &&
                       m_Controller->I2cRead(kBoardMemory | 1, bytes + 1, 1, 3000)
                   ? 1
                   : 0;
    return 0;
}

int32_t CSensorIMX159::InitSensor()
{
    if (!m_Controller)
        return 0;
    SetExtTrigger(0);
    RunClosingSteps();
    return 1;
}
