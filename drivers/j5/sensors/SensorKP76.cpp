/*
 * Loads up to sixteen pairs of calibration entries from EEPROM into the FPGA, one index at a time,
 * through a shared load-and-strobe sequence.
 */
#include "drivers/j5/sensors/SensorKP76.h"

#include <utility>

CSensorKP76::CSensorKP76(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KP76, controller, busAddress)
{
}

int32_t CSensorKP76::InitSensor()
{
    // Without a controller nothing is loaded and the answer is still 1. LoadCalibrationEntry
    // relies on this check and has none of its own.
    if (!m_Controller)
        return 1;
    m_Controller->WriteFpgaRegister(52, 1);
    for (uint8_t i = 0; i < 16; ++i) {
        uint8_t bytes[4] = {};
        // Two blocks of 32 bytes, two bytes per index in each: index 3 reads 0x10C6, 0x10C7,
        // 0x10E6 and 0x10E7.
        const uint16_t addresses[4] = {uint16_t(0x10C0 + 2 * i), uint16_t(0x10C1 + 2 * i), uint16_t(0x10E0 + 2 * i),
                                       uint16_t(0x10E1 + 2 * i)};
        bool read = true;
        for (int32_t k = 0; k < 4 && read; ++k)
            read = m_Controller->ReadEeprom(addresses[k], &bytes[k]) != 0;
        // One failed read drops both entries of this index; later indices are still tried.
        if (!read)
            continue;
        LoadCalibrationEntry(i, bytes[0], bytes[1], 0x20);
        LoadCalibrationEntry(i, bytes[2], bytes[3], 0x80);
    }
    return 1;
}

void CSensorKP76::LoadCalibrationEntry(uint8_t index, uint8_t first, uint8_t second, uint8_t strobe)
{
    // Index and data must be in place before register 99 is raised; the final 0 drops the strobe
    // again for the next entry.
    for (auto [reg, value] : {std::pair{uint8_t(102), index}, {103, first}, {104, second}, {105, 0}, {99, strobe}, {99, 0}})
        m_Controller->WriteFpgaRegister(reg, value);
}
