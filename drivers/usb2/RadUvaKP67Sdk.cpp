/*
 * Drives a camera through two write paths, a 32-bit sensor word holding the exposure and a control
 * word holding the gain, both with the number's bits reversed. The constructor opens unit 0 before
 * it writes, because the writes go to the selected unit. The last sensor word is kept so that an
 * exposure change can preserve its other bits.
 */
#include "drivers/usb2/RadUvaKP67Sdk.h"

#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>

namespace {

// Bits 0 to bits-1 of value, reversed (bit i to bit bits-1-i).
uint32_t Reverse(uint32_t value, int32_t bits)
{
    // Bits of value at or above `bits` are dropped; `bits` must not exceed 32. With 10 bits, 6
    // (bits 1 and 2) becomes 0x180 (bits 8 and 7).
    uint32_t reversed = 0;
    for (int32_t i = 0; i < bits; ++i) {
        if (value & (1u << i))
            reversed |= 1u << (bits - 1 - i);
    }
    return reversed;
}

}  // namespace

CRadUvaKP67Sdk::CRadUvaKP67Sdk()
{
    SetDeviceBaseName("KP67");
    ProbeDevices();
    Open(0);
    // This must precede SetExposureTime, which takes the low 22 bits from the word kept here.
    WriteSensorWord(0x60300000);
    WriteControlWord(0x0040);
    WriteControlWord(0x2008);
    WriteControlWord(0x1040);
    SetExposureTime(6);
    SetGlobalGain(0);
}

int32_t CRadUvaKP67Sdk::Open(int32_t index)
{
    const int32_t opened = OpenUnit(index, m_Initialised, [] {});
    if (opened != USB2_OK)
        return opened;
    SetWindow(0, 0, kWidth, kHeight, 0);
    return USB2_OK;
}

int32_t CRadUvaKP67Sdk::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (width != kWidth || height != kHeight || mode != 0)
        return 1;
    KeepWindow(x, y, kWidth, kHeight);
    m_ReadoutMode = 0;
    const int32_t geometry = SetGeometry(2280, 430, kWidth, 1290, 3, kHeight, 10);
    m_BayerPhase = 2;
    return geometry == USB2_OK ? 0 : 1;
}

int32_t CRadUvaKP67Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    return SetWindow(x, y, width, height, mode);
}

int32_t CRadUvaKP67Sdk::SetGlobalGain(uint32_t value)
{
    // Gain is clamped, not wrapped: 600 becomes 511, which reverses to 0x3FE and is sent as
    // 0x33FE.
    const uint32_t g = std::min(value, kGainMax);
    if (!WriteControlWord(0x3000 | Reverse(g, 10)))
        return 0;
    m_Gain = uint16_t(g);
    return 1;
}

int32_t CRadUvaKP67Sdk::SetExposureTime(uint32_t value)
{
    // The exposure fills bits 22 to 31 and wraps at 1024, so 1024 acts as 0. For 6, 0x180 << 22
    // joined with the kept 0x300000 gives 0x60300000.
    const uint32_t word = (m_SensorWord & 0x3FFFFF) | (Reverse(value & 0x3FF, 10) << 22);
    if (!WriteSensorWord(word))
        return 0;
    m_Exposure = uint16_t(value & 0x3FF);
    return 1;
}

int32_t CRadUvaKP67Sdk::WriteSensorWord(uint32_t word)
{
    if (!Usb2WritePath(m_Unit, USB2_PATH_SENSOR_WORD, 0, word))
        return 0;
    // Kept after a successful write only, so the copy follows what was accepted.
    m_SensorWord = word;
    return 1;
}

int32_t CRadUvaKP67Sdk::WriteControlWord(uint32_t word)
{
    return Usb2WritePath(m_Unit, USB2_PATH_CONTROL_WORD, 0, word);
}

int32_t CRadUvaKP67Sdk::SetPixelClockMode(int32_t flag)
{
    const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
    // The unit is opened again after the clock change, which also sets the window again; the
    // caller still gets the clock call's result.
    Open(m_DeviceIndex);
    return opened;
}

int32_t CRadUvaKP67Sdk::GetPixelClockMode(int32_t* mode)
{
    return Usb2GetPixelClock(m_Unit, mode);
}
