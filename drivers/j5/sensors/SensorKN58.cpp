/*
 * Drives a head whose registers sit behind a window of FPGA registers: a strobe in register 0xA0
 * starts each transfer, and a read first waits until register 0x20 can be read again. InitSensor
 * probes for the head, then takes the temperature offset from EEPROM and the line length, which
 * WriteBoardCount needs to turn a time into a line count. The temperature passes through atomics,
 * so UpdateSensorTemperature can convert on one thread while GetTemperature answers on another.
 */
#include "drivers/j5/sensors/SensorKN58.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "platform/TickCount.h"
#include <cstring>

#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>

CSensorKN58::CSensorKN58(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KN58, controller, busAddress)
{
}

namespace {

constexpr uint8_t kStrobe = 0xA0;
constexpr uint8_t kReady = 0x20;
constexpr int32_t kReadyRounds = 100;
constexpr uint8_t kCountRegisters[4] = {0x94, 0x95, 0xAE, 0xAF};

}  // namespace

// The head's registers 0x40-0x5F: written at 0xC0-0xDF, then strobe 1.
int32_t CSensorKN58::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    // Bit 7 selects the write side of the window. Setting it before the range check lets callers
    // pass either form: 0x53 and 0xD3 both end up at 0xD3.
    const uint32_t window = reg | 0x80;
    if (window < 0xC0 || window > 0xDF || !m_Controller)
        return 0;
    m_Controller->WriteFpgaRegister(uint8_t(window), uint8_t(value));
    return m_Controller->WriteFpgaRegister(kStrobe, 1) ? 1 : 0;
}

// Strobe 2, the head ready, then the register from 0x40-0x5F.
int32_t CSensorKN58::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    const uint32_t window = reg & ~0x80u;
    if (window < 0x40 || window > 0x5F || !m_Controller || !value)
        return 0;
    // The strobe asks the head for its registers, so the window is read only after the head is
    // ready again; an earlier read could return a byte from before the request.
    if (!m_Controller->WriteFpgaRegister(kStrobe, 2) || !WaitHeadReady())
        return 0;
    uint8_t byte = 0;
    if (!m_Controller->ReadFpgaRegister(uint8_t(window), &byte))
        return 0;
    *value = byte;
    return 1;
}

// Rounds of up to 100 reads of register 0x20 10 ms apart, 5 ms between
// rounds; gives up after 100 rounds.
bool CSensorKN58::WaitHeadReady(uint32_t pauseMs)
{
    // A read that succeeds is the ready signal, whatever byte it returns. A silent head holds the
    // caller for at least 100 * (100 * 10 + pauseMs) ms, about 100 seconds with the default pause.
    // m_Controller is used unchecked and must be set before the call.
    for (int32_t round = 0; round < kReadyRounds; ++round) {
        for (int32_t attempt = 0; attempt < 100; ++attempt) {
            uint8_t ignored = 0;
            if (m_Controller->ReadFpgaRegister(kReady, &ignored))
                return true;
            Sleep(10);
        }
        Sleep(pauseMs);
    }
    return false;
}

// The function number decides what data must point to: int32_t for 0 and 1, uint32_t for 2 and 3,
// uint16_t for 4 and 5. Functions 6 and 7 do not use it, but it must still be non-null.
int32_t CSensorKN58::AccessBoardRegister(int32_t function, void* data)
{
    if (!data)
        return 0;
    switch (function) {
    case 0:
        return SetWaitTime(*static_cast<int32_t*>(data));
    case 1:
        return GetWaitTime(static_cast<int32_t*>(data));
    case 2:
        return WriteBoardCount(*static_cast<uint32_t*>(data));
    case 3:
        return ReadBoardCount(static_cast<uint32_t*>(data));
    case 4:
        if (!WriteFpgaWord(0x8E, *static_cast<uint16_t*>(data)))
            return 0;
        // Set after the write, so a failed write leaves the remembered period as it was.
        m_BoardPeriod = *static_cast<uint16_t*>(data);
        return 1;
    case 5:
        return ReadFpgaWord(0x8E, static_cast<uint16_t*>(data));
    case 6:
        return m_Controller && m_Controller->SendVendorCommandCC() ? 1 : 0;
    case 7:
        if (!m_Controller)
            return 0;
        m_Controller->WriteFpgaRegister(0xE5, 0);
        m_Controller->WriteFpgaRegister(0xE4, 0);
        m_Controller->WriteFpgaRegister(0xE3, 0);
        m_Controller->WriteFpgaRegister(0xE2, 1);
        return 1;
    default:
        return 0;
    }
}

// A time in 10 microsecond steps as a count of head lines; nothing before
// the head's line length is known.
int32_t CSensorKN58::WriteBoardCount(uint32_t value)
{
    if (!m_Controller || m_HeadLineLength <= 0 || m_Geometry.m_PixelClockKHz <= 0)
        return 0;
    const double lineTime = m_HeadLineLength * 1000.0 / m_Geometry.m_PixelClockKHz;
    // Clamped while still a double, because converting a value beyond the range of uint32_t is
    // undefined. A line length of 1000 at 50000 kHz gives a lineTime of 20, so value 100 becomes
    // 100 * 100 / 20 = 500.
    const uint32_t count = uint32_t(std::min(std::trunc(value * 100.0 / lineTime), double(0x7FFFFFFF)));
    for (int32_t i = 0; i < 4; ++i) {
        // Lowest byte first: a count of 500 (0x1F4) puts 0xF4 in 0x94, 0x01 in 0x95 and 0 in 0xAE
        // and 0xAF.
        if (!m_Controller->WriteFpgaRegister(kCountRegisters[i], uint8_t(count >> (8 * i))))
            return 1;
    }
    m_BoardCount = int32_t(value);
    return 1;
}

int32_t CSensorKN58::ReadBoardCount(uint32_t* value)
{
    uint32_t count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        uint8_t byte = 0;
        if (!m_Controller || !m_Controller->ReadFpgaRegister(kCountRegisters[i], &byte))
            return 0;
        count |= uint32_t(byte) << (8 * i);
    }
    m_BoardCount = int32_t(count);
    *value = count;
    return 1;
}

// ---- head temperature -----------------------------------------------------------------------

int32_t CSensorKN58::IsTemperatureAvailable() { return m_TemperatureEnabled.load() ? 1 : 0; }

// Answers with the value UpdateSensorTemperature stored last and does not touch the head, so it
// does not wait.
int32_t CSensorKN58::GetTemperature(double* celsius)
{
    if (!celsius || !m_TemperatureEnabled.load())
        return 0;
    *celsius = m_SensorTemperature.load();
    return 1;
}

int32_t CSensorKN58::EnableSensorTemperature(int32_t on)
{
    m_TemperatureEnabled = on;
    return 1;
}

// The conversion must be started and the head ready before the raw result is fetched. When a step
// fails, the previous temperature stays stored.
int32_t CSensorKN58::UpdateSensorTemperature()
{
    uint16_t raw = 0;
    if (!m_TemperatureEnabled.load() || !j5thermal::StartConversion(m_Controller) || !WaitHeadReady() ||
        !j5thermal::ReadConversionResult(m_Controller, &raw))
        return 0;
    double celsius = 0.0;
    if (!j5thermal::AnswerCelsius(j5thermal::Kn58Celsius(raw, m_TemperatureOffset), &celsius))
        return 0;
    m_SensorTemperature = celsius;
    return 1;
}

namespace {

constexpr uint32_t kProbeLimitMs = 60000;
constexpr uint32_t kProbePauseMs = 1000;
constexpr int32_t kResponseRounds = 100;

// A temperature offset in EEPROM: IEEE single precision, first byte first
// in memory order; 0xFF there means not programmed, and so does a value
// that is zero or not finite.
bool ReadTemperatureOffset(CControllerBase& controller, double* offset)
{
    uint8_t bytes[4] = {};
    for (uint16_t i = 0; i < 4; ++i)
        if (!controller.ReadEeprom(uint16_t(0x1980 + i), &bytes[i]))
            return false;
    float value = 0;
    // Copied rather than cast, which would break the aliasing rules. On a little-endian machine
    // the bytes 00 00 C0 3F give 1.5.
    std::memcpy(&value, bytes, sizeof value);
    if (bytes[0] == 0xFF || value == 0 || !std::isfinite(value))
        return false;
    *offset = value;
    return true;
}

}  // namespace

int32_t CSensorKN58::IsSensorPresent()
{
    if (!m_Controller)
        return 0;
    const uint32_t start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. With one
    // second between tries, the head counts as absent after about 60 of them.
    while (GetTickCount() - start < kProbeLimitMs) {
        uint8_t status = 0;
        if (m_Controller->ReadDeviceStatus(&status) && (status & 1)) {
            // Finding the head also resets its board, so a presence check disturbs a head that is
            // already running.
            ResetSensorBoard();
            Sleep(10);
            uint8_t word = 0;
            // Read after the reset, so that the stored word shows the state the board came up
            // with; a failed read keeps the earlier word.
            if (m_Controller->ReadFpgaRegister(186, &word))
                m_BoardStatusWord = word;
            return 1;
        }
        Sleep(kProbePauseMs);
    }
    return 0;
}

void CSensorKN58::ReadBoardInfo()
{
    if (RequestBoardInfo())
        ReadBoardInfoRegisters(false);
}

int32_t CSensorKN58::InitSensor()
{
    if (!IsSensorPresent())
        return 0;
    m_Controller->WriteFpgaRegister(153, 86);
    // A missing or unusable offset does not stop the initialisation: m_TemperatureOffset then
    // keeps its value, 0 in a new object.
    ReadTemperatureOffset(*m_Controller, &m_TemperatureOffset);
    if (RequestBoardInfo()) {
        // Until FPGA register 32 reads at all; 100 rounds count as a failed read.
        bool answered = false;
        for (int32_t round = 0; round < kResponseRounds && !answered; ++round) {
            answered = WaitFpgaResponse(32) != 0;
            if (!answered)
                Sleep(5);
        }
        // Read into a local, so that a failed read leaves m_HeadLineLength alone. While that is 0,
        // WriteBoardCount refuses to work.
        int32_t length = 0;
        if (answered && ReadHeadLineLengthRegisters(&length))
            m_HeadLineLength = length;
    }
    ReadBoardInfo();
    return 1;
}
