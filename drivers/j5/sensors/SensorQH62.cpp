/*
 * Writes head registers through a mailbox of FPGA registers and waits for the device to report a
 * status at initialisation. WriteSensorRegister trims its arguments to the field widths that
 * WriteSerialRegister packs.
 */
#include "drivers/j5/sensors/SensorQH62.h"

#include "platform/Sleep.h"

#include <algorithm>

CSensorQH62::CSensorQH62(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_QH62, controller, busAddress)
{
}

namespace {

constexpr uint8_t kMailbox[9] = {32, 33, 34, 35, 36, 37, 38, 39, 49};
constexpr uint8_t kSend = 48;

}  // namespace

int32_t CSensorQH62::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return m_Controller ? WriteSerialRegister(reg & 0x3FF, value & 0x3FFFFF) : 0;
}

int32_t CSensorQH62::AccessBoardRegister(int32_t function, void* data)
{
    return std::max(AccessLineBoardWord(function, data), 0);
}

int32_t CSensorQH62::WriteSerialRegister(uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    // Ten address bits and 22 value bits share four bytes: register 0x155 with value 0x2ABCDE
    // gives 55 6A BC DE.
    const uint8_t bytes[9] = {uint8_t(reg >> 2), uint8_t((reg & 3) << 6 | ((value >> 16) & 0x3F)), uint8_t(value >> 8),
                              uint8_t(value), 0, 0, 0, 0, 3};
    bool same = true;
    for (int32_t i = 0; i < 9 && same; ++i) {
        uint8_t held = 0;
        // A failed read counts as a difference, so the frame is then written.
        same = m_Controller->ReadFpgaRegister(kMailbox[i], &held) && held == bytes[i];
    }
    if (same)
        return 1;
    for (int32_t i = 0; i < 9; ++i)
        m_Controller->WriteFpgaRegister(kMailbox[i], bytes[i]);
    uint8_t state = 0;
    m_Controller->ReadFpgaRegister(kSend, &state);
    Sleep(1);
    // Bit 0 is raised and lowered only after all nine bytes are in place; the other bits keep the
    // state read.
    m_Controller->WriteFpgaRegister(kSend, uint8_t(state | 1));
    m_Controller->WriteFpgaRegister(kSend, uint8_t(state & 0xFE));
    Sleep(2);
    return 1;
}

int32_t CSensorQH62::InitSensor()
{
    // Waits up to 999 rounds of 30 ms, about 30 seconds, for a non-zero status, calling
    // ReadFpgaRegisterBank on every 200th. The closing steps run even if none arrives.
    for (int32_t attempt = 1; m_Controller && attempt <= 999; ++attempt) {
        uint8_t status = 0;
        if (m_Controller->ReadDeviceStatus(&status) && status != 0)
            break;
        if (attempt % 200 == 0)
            ReadFpgaRegisterBank();
        Sleep(30);
    }
    RunClosingSteps();
    return 1;
}
