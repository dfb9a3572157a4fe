/*
 * Drives the Y34 by rebuilding a 9-byte timing block for each exposure and sending gain in a
 * control word. Exposure values and shutter steps both pass through SetTiming, which derives the
 * new block from the kept one and sends it. The geometry is constant, so window calls change only
 * what is recorded.
 */
#include "drivers/usb2/RadUvaY34Sdk.h"

#include "drivers/usb2/link/Usb2PixelClock.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>

namespace {

constexpr uint8_t kTimingBlockCode = 0x31;
constexpr uint16_t kShutterTimes[9] = {0, 263, 367, 462, 493, 509, 517, 521, 523};
constexpr int32_t kY34Width = 640;
constexpr int32_t kY34Height = 480;

}  // namespace

CRadUvaY34Sdk::CRadUvaY34Sdk()
{
    SetDeviceBaseName("RadUvaY34");
    ProbeDevices();
    Open(0);
}

int32_t CRadUvaY34Sdk::Open(int32_t index)
{
    // The callback sends kFirstBlock and clears the kept step and gain, so later timing blocks
    // start from known bytes.
    const int32_t opened = OpenUnit(index, m_Initialised, [this] {
        WriteTimingBlock(kFirstBlock);
        m_ShutterStep = 0;
        m_Gain = 0;
    });
    if (opened != USB2_OK)
        return opened;
    SetWindow(0, 0, kY34Width, kY34Height);
    return USB2_OK;
}

int32_t CRadUvaY34Sdk::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    KeepWindow(x, y, width, height);
    m_ReadoutMode = 0;
    const int32_t result = SetGeometry(780, 140, kY34Width, 504, 14, kY34Height, 10);
    m_BayerPhase = 2;
    return result;
}

int32_t CRadUvaY34Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t)
{
    return SetWindow(x, y, width, height);
}

int32_t CRadUvaY34Sdk::SetGlobalGain(uint32_t value)
{
    const uint32_t g = std::min(value, kGainMax);
    // Bit 10 is set beside the gain, so the largest gain, 767 (0x2FF), is sent as 0x6FF.
    if (!Usb2WritePath(m_Unit, USB2_PATH_CONTROL_WORD, 0, (g & 0x3FF) | 0x400))
        return 0;
    m_Gain = uint16_t(g);
    return 1;
}

int32_t CRadUvaY34Sdk::SetExposureTime(uint32_t value)
{
    return SetTiming(0, uint16_t(std::min(value, kExposureMax)));
}

int32_t CRadUvaY34Sdk::SetShutterStep(int32_t step)
{
    // The range check comes first because step indexes the nine-entry table; step 3, for example,
    // sends exposure 462.
    if (step < 0 || step > 8 || !SetTiming(0, kShutterTimes[step]))
        return 0;
    m_ShutterStep = step;
    return 1;
}

int32_t CRadUvaY34Sdk::SetExtTrigger(int32_t on)
{
    if (!Usb2WritePath(m_Unit, USB2_PATH_TRIGGER_MODE, 0, uint32_t(on) & 0xFF))
        return 0;
    m_TriggerMode = on;
    return 1;
}

// Reverses the 18 bits made of b above a and places them in bytes 2 to 4. For a = 0, b = 524 and
// kFirstBlock, v is 0x20C00 and e is 0xC10, giving bytes 0x80, 0x0C and 0x10. The top two bits of
// byte 2 and the other six bytes are carried over.
std::array<uint8_t, 9> CRadUvaY34Sdk::TimingBlock(const std::array<uint8_t, 9>& kept, uint8_t a, uint16_t b)
{
    const uint32_t v = (uint32_t(b) << 8) | a;
    uint32_t e = 0;
    for (int32_t i = 0; i < 18; ++i) {
        if (v & (1u << i))
            e |= 1u << (21 - i);
    }
    std::array<uint8_t, 9> block = kept;
    block[2] = uint8_t((kept[2] & 0xC0) | ((e >> 16) & 0x3F));
    block[3] = uint8_t((e >> 8) & 0xFF);
    block[4] = uint8_t((e & 0xF0) | ((e >> 16) & 0x0F));
    return block;
}

int32_t CRadUvaY34Sdk::SetTiming(uint8_t a, uint16_t b)
{
    if (!WriteTimingBlock(TimingBlock(m_TimingBlock, a, b)))
        return 0;
    m_TimingA = a;
    m_Exposure = b;
    return 1;
}

int32_t CRadUvaY34Sdk::WriteTimingBlock(const std::array<uint8_t, 9>& block)
{
    m_TimingBlock = block;
    return Usb2SendBytes(m_Unit, kTimingBlockCode, block.data(), block.size());
}

int32_t CRadUvaY34Sdk::SetPixelClockMode(int32_t flag)
{
    // Open runs whatever the clock call returned and sets the window to the full size again; the
    // caller gets the clock result.
    const int32_t opened = Usb2SetPixelClock(m_Unit, flag);
    Open(m_DeviceIndex);
    return opened;
}

int32_t CRadUvaY34Sdk::GetPixelClockMode(int32_t* mode)
{
    return Usb2GetPixelClock(m_Unit, mode);
}
