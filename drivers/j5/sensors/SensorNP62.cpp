/*
 * Drives the head along two paths. Sensor writes and board commands are packed into 8 bytes and go
 * out through SendLineFrame, while timing presets and part of the initialisation write FPGA
 * registers directly. AccessBoardRegister chooses between the preset table and the shared line
 * board words.
 */
#include "drivers/j5/sensors/SensorNP62.h"

#include <algorithm>

CSensorNP62::CSensorNP62(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_NP62, controller, busAddress)
{
}

namespace {

struct LINEPRESET {
    uint16_t First, Second, Third, Fourth;
    uint8_t Fifth;
};

// Third and Fourth lie 0x40 above the base; even the largest base, 0x8000, gives 0x8040 and stays
// within 16 bits.
constexpr LINEPRESET Preset(uint16_t base, uint8_t n)
{
    return {base, base, uint16_t(base + 0x40), uint16_t(base + 0x40), n};
}

constexpr LINEPRESET kPresets[18] = {
    Preset(0x400, 1),  Preset(0x400, 2),  Preset(0x400, 4),  Preset(0x400, 8),  Preset(0x800, 1),
    Preset(0x800, 2),  Preset(0x800, 4),  Preset(0x800, 8),  Preset(0x1000, 1), Preset(0x1000, 2),
    Preset(0x1000, 4), Preset(0x1000, 8), Preset(0x2000, 1), Preset(0x2000, 2), Preset(0x2000, 4),
    Preset(0x4000, 1), Preset(0x4000, 2), Preset(0x8000, 1),
};
static_assert(kPresets[13].Second == 0x2000 && kPresets[13].Third == 0x2040 && kPresets[13].Fifth == 2);

constexpr int32_t kPresetFunction = 100;

}  // namespace

int32_t CSensorNP62::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    const uint8_t frame[8] = {uint8_t(reg >> 24), uint8_t(reg >> 16), uint8_t(reg >> 8), uint8_t(reg),
                              uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return SendLineFrame(frame);
}

int32_t CSensorNP62::AccessBoardRegister(int32_t function, void* data)
{
    if (function == kPresetFunction)
        return data ? ApplyPreset(*static_cast<int32_t*>(data)) : 0;
    // Negative results are raised to 0, so callers of this method see no negative value.
    return std::max(AccessLineBoardWord(function, data), 0);
}

int32_t CSensorNP62::ApplyPreset(int32_t preset)
{
    // The range check guards the table index below; 18 is the length of kPresets, so the two must
    // change together.
    if (!m_Controller || preset < 0 || preset >= 18)
        return 0;
    const LINEPRESET& row = kPresets[preset];
    WriteFpgaWord(0x20, row.Second);
    WriteFpgaWord(0x24, row.First);
    WriteFpgaWord(0x28, row.Third);
    WriteFpgaWord(0x2C, row.Fourth);
    m_Controller->WriteFpgaRegister(0x2E, row.Fifth);
    // Written last, once all five preset values are in their registers.
    m_Controller->WriteFpgaRegister(0x30, 1);
    return 1;
}

int32_t CSensorNP62::InitSensor()
{
    if (!m_Controller)
        return 1;
    m_Controller->WriteFpgaRegister(52, 1);
    m_Controller->WriteFpgaRegister(82, 133);
    m_Controller->WriteFpgaRegister(63, 0);
    SendBoardCommand(242, 0);
    SendBoardCommand(22, 0x0100025A3FFFull);
    return 1;
}

int32_t CSensorNP62::SendBoardCommand(uint8_t command, uint64_t argument)
{
    // The line heads' command frame: FPGA 32-39, count 7 in 49, strobe on 48.
    uint8_t frame[8] = {command};
    // The shift falls from 48 to 0, so argument bits above 56 are dropped. 0x0100025A3FFF goes out
    // as 00 01 00 02 5A 3F FF.
    for (uint8_t i = 0; i < 7; ++i)
        frame[1 + i] = uint8_t(argument >> (8 * (6 - i)));
    SendLineFrame(frame);
    return 1;
}
