/*
 * Packs register writes into 8-byte frames for SendLineFrame, in two layouts: a 32-bit register
 * with a 32-bit value, or a code byte with 56 bits of payload. InitSensor waits for a non-zero
 * device status before it writes the FPGA and reads the pixel format.
 */
#include "drivers/j5/sensors/SensorRK94.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "platform/Sleep.h"

#include <algorithm>

CSensorRK94::CSensorRK94(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_RK94, controller, busAddress)
{
    if (!m_Controller)
        return;
    uint8_t ignored = 0;
    m_Controller->ReadFpgaRegister(142, &ignored);
    m_Controller->ReadFpgaRegister(143, &ignored);
    ReadFpgaRegisterBank();
}

int32_t CSensorRK94::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    const uint8_t frame[8] = {uint8_t(reg >> 24), uint8_t(reg >> 16), uint8_t(reg >> 8), uint8_t(reg),
                              uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return SendLineFrame(frame);
}

// The first byte from the code, the other seven from the payload, high first.
int32_t CSensorRK94::WriteSensorRegisterAlt(uint32_t code, uint64_t payload)
{
    uint8_t frame[8] = {uint8_t(code)};
    // Byte 1 takes payload bits 48-55 and byte 7 bits 0-7, so bits 56-63 are dropped.
    for (int32_t i = 1; i < 8; ++i)
        frame[i] = uint8_t(payload >> (8 * (7 - i)));
    return SendLineFrame(frame);
}

int32_t CSensorRK94::AccessBoardRegister(int32_t function, void* data)
{
    // Negative answers become 0, so the caller sees no negative code.
    return std::max(AccessLineBoardWord(function, data), 0);
}

int32_t CSensorRK94::GetTemperature(double* celsius)
{
    constexpr uint8_t kDieTemperatureLow = 142;
    return j5thermal::ReadFpgaDieTemperature(m_Controller, kDieTemperatureLow, celsius);
}

int32_t CSensorRK94::InitSensor()
{
    // 1000 rounds of 30 ms: a device that stays at status 0 holds the caller for about 30 s. A
    // null controller answers 0 at once.
    for (int32_t attempt = 0; m_Controller && attempt < 1000; ++attempt) {
        uint8_t status = 0;
        if (m_Controller->ReadDeviceStatus(&status) && status != 0) {
            m_Controller->WriteFpgaRegister(52, 1);
            m_Controller->WriteFpgaRegister(141, 1);
            uint8_t format = 0;
            m_Controller->ReadFpgaRegister(110, &format);
            m_BytesPerPixel = (format & 2) ? 2 : 1;
            ReadFpgaRegisterBank();
            return 1;
        }
        Sleep(30);
    }
    return 0;
}
