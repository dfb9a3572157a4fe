// The operations of the USB3-J5 camera that forward to its sensor, the
// exposure rules of the camera object and its FPGA and sensor-board
// register paths. Without a sensor each answers as the sensor-less camera.
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kShortExposureUnits = 50000;
constexpr uint32_t kShortExposureTimeoutMs = 5000;
constexpr double kLongExposureSec = 2.0;
constexpr uint32_t kBoardWaitMs = 3000;
constexpr uint16_t kQ57ZeltProduct = 0x3200;

// A sensor getter of one int into an unsigned answer; 0 when refused.
template <typename Getter>
uint32_t ValueOf(CSensorBase& sensor, Getter getter)
{
    int32_t value = 0;
    return (sensor.*getter)(&value) ? uint32_t(value) : 0;
}

}  // namespace

// ---- features that come with the acquisition settings and thermal control -----------------
// Until then they answer 0 and change nothing.
int32_t CRadUvaU3J5Base::SetBitDepth(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetPixelClockMode(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::GetPixelClockMode(int32_t*) { return 0; }
int32_t CRadUvaU3J5Base::SetROI(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetMirrorH(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetMirrorV(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetExtTrigger(int32_t, int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetSensorTemperature(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::SetDefectPixelThreshold(uint16_t) { return 0; }
int32_t CRadUvaU3J5Base::SetPeltier(int32_t) { return 0; }
int32_t CRadUvaU3J5Base::IsPeltierAvailable() { return 0; }
int32_t CRadUvaU3J5Base::IsTemperatureAvailable() { return 0; }
int32_t CRadUvaU3J5Base::GetTemperature(double*) { return 0; }
int32_t CRadUvaU3J5Base::IsSensorTempOffsetAvailable() { return 0; }
int32_t CRadUvaU3J5Base::GetSensorTempOffset(double*) { return 0; }
int32_t CRadUvaU3J5Base::IsFpgaTemperatureAvailable() { return 0; }
int32_t CRadUvaU3J5Base::GetFpgaTemperature(double*) { return 0; }

// ---- forwarded to the sensor ---------------------------------------------------------------------

int32_t CRadUvaU3J5Base::CheckColorModeA(int32_t)
{
    return Forward(0, [](CSensorBase& s) { return s.CheckColorModeA(); });
}

int32_t CRadUvaU3J5Base::CheckColorModeB(int32_t)
{
    return Forward(0, [](CSensorBase& s) { return s.CheckColorModeB(); });
}

int32_t CRadUvaU3J5Base::SetGlobalGain(uint32_t value)
{
    return Forward(0, [value](CSensorBase& s) { return s.SetGlobalGain(int32_t(value)); });
}

uint32_t CRadUvaU3J5Base::GetGlobalGain()
{
    return uint32_t(Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetGlobalGain)); }));
}

uint32_t CRadUvaU3J5Base::GetGlobalGainMin()
{
    return uint32_t(Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetGlobalGainMin)); }));
}

uint32_t CRadUvaU3J5Base::GetGlobalGainMax()
{
    return uint32_t(Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetGlobalGainMax)); }));
}

uint32_t CRadUvaU3J5Base::GetGlobalGainDefault()
{
    return uint32_t(
        Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetGlobalGainDefault)); }));
}

int32_t CRadUvaU3J5Base::SetExposureTimeUs(uint32_t units)
{
    m_FrameTimeout = units <= kShortExposureUnits ? kShortExposureTimeoutMs : units / 5;
    if (!m_Sensor)
        return 0;
    if (m_ProductId == kQ57ZeltProduct && m_Running.load()) {
        // The head takes a new exposure only between frames: the capture
        // thread applies it before its next read.
        m_PendingExposure = int32_t(units);
        m_PendingExposureFlag = 1;
        return 1;
    }
    return m_Sensor->SetExposureTimeUs(int32_t(units));
}

uint32_t CRadUvaU3J5Base::GetExposureTimeUs()
{
    return uint32_t(Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetExposureTimeUs)); }));
}

uint32_t CRadUvaU3J5Base::GetExposureTimeUsMin()
{
    return uint32_t(
        Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetExposureTimeUsMin)); }));
}

uint32_t CRadUvaU3J5Base::GetExposureTimeUsMax()
{
    return uint32_t(
        Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetExposureTimeUsMax)); }));
}

uint32_t CRadUvaU3J5Base::GetExposureTimeUsDefault()
{
    return uint32_t(
        Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::GetExposureTimeUsDefault)); }));
}

int32_t CRadUvaU3J5Base::IsExposureSecAvailable()
{
    return Forward(0, [](CSensorBase& s) { return s.IsExposureSecAvailable(); });
}

int32_t CRadUvaU3J5Base::SetExposureSec(double seconds)
{
    if (std::isfinite(seconds) && seconds > kLongExposureSec)
        m_FrameTimeout = uint32_t(std::min((seconds + 1.0) * 1000.0, double(UINT32_MAX)));
    return Forward(0, [seconds](CSensorBase& s) { return s.SetExposureSec(seconds); });
}

int32_t CRadUvaU3J5Base::GetExposureSec(double* seconds)
{
    return seconds ? Forward(0, [seconds](CSensorBase& s) { return s.GetExposureSec(seconds); }) : 0;
}

int32_t CRadUvaU3J5Base::GetExposureSecMin(double* seconds)
{
    return seconds ? Forward(0, [seconds](CSensorBase& s) { return s.GetExposureSecMin(seconds); }) : 0;
}

int32_t CRadUvaU3J5Base::GetExposureSecMax(double* seconds)
{
    return seconds ? Forward(0, [seconds](CSensorBase& s) { return s.GetExposureSecMax(seconds); }) : 0;
}

int32_t CRadUvaU3J5Base::SetColorGainR(uint32_t v)
{
    return Forward(0, [v](CSensorBase& s) { return s.SetColorGainR(int32_t(v)); });
}

int32_t CRadUvaU3J5Base::SetColorGainG1(uint32_t v)
{
    return Forward(0, [v](CSensorBase& s) { return s.SetColorGainG1(int32_t(v)); });
}

int32_t CRadUvaU3J5Base::SetColorGainG2(uint32_t v)
{
    return Forward(0, [v](CSensorBase& s) { return s.SetColorGainG2(int32_t(v)); });
}

int32_t CRadUvaU3J5Base::SetColorGainB(uint32_t v)
{
    return Forward(0, [v](CSensorBase& s) { return s.SetColorGainB(int32_t(v)); });
}

#define ZM_J5_GETTER(name)                                                                             \
    uint32_t CRadUvaU3J5Base::name()                                                                   \
    {                                                                                                  \
        return uint32_t(Forward(0, [](CSensorBase& s) { return int32_t(ValueOf(s, &CSensorBase::name)); })); \
    }
ZM_J5_GETTER(GetColorGainR)
ZM_J5_GETTER(GetColorGainG1)
ZM_J5_GETTER(GetColorGainG2)
ZM_J5_GETTER(GetColorGainB)
ZM_J5_GETTER(GetColorGainMin)
ZM_J5_GETTER(GetColorGainMax)
ZM_J5_GETTER(GetColorGainDefault)
#undef ZM_J5_GETTER

int32_t CRadUvaU3J5Base::SetHdrMode(int32_t mode)
{
    return Forward(0, [mode](CSensorBase& s) { return s.SetHdrMode(mode); });
}

int32_t CRadUvaU3J5Base::IsHdrModeAvailable()
{
    return Forward(0, [](CSensorBase& s) { return s.IsHdrModeAvailable(); });
}

int32_t CRadUvaU3J5Base::SetGlobalReset(int32_t value)
{
    return Forward(0, [value](CSensorBase& s) { return s.SetGlobalReset(value); });
}

int32_t CRadUvaU3J5Base::SetDefectPixelCorrection(int32_t value)
{
    return Forward(0, [value](CSensorBase& s) { return s.SetDefectPixelCorrection(value); });
}

int32_t CRadUvaU3J5Base::GetSensorModeCode()
{
    return Forward(0, [](CSensorBase& s) { return s.GetSensorModeCode(); });
}

int32_t CRadUvaU3J5Base::ReadSerialConsole(char* buffer, int32_t length)
{
    if (!buffer || length <= 0 || !m_Sensor)
        return 0;
    char received[256] = {};
    const int32_t count = m_Sensor->ReadSerialConsole(received, int32_t(sizeof received));
    const int32_t copied = std::clamp(std::min(count, length), 0, int32_t(sizeof received));
    std::copy(received, received + copied, buffer);
    return count;
}

int32_t CRadUvaU3J5Base::WriteSerialConsole(const char* text, int32_t length)
{
    if (!text || length < 0 || !m_Sensor)
        return 0;
    return m_Sensor->WriteSerialConsole(text, length);
}

// ---- camera-level registers ------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::WriteFpgaRegister(uint8_t reg, uint8_t value)
{
    if (!m_Device || m_ProductId == J5_PRODUCT_TIMESTAMPED)
        return 0;
    return m_Device->WriteFpgaRegister(reg, value);
}

uint8_t CRadUvaU3J5Base::ReadFpgaRegister(uint8_t reg, int32_t* ok)
{
    uint8_t value = 0;
    const bool read = m_Device && m_ProductId != J5_PRODUCT_TIMESTAMPED && m_Device->ReadFpgaRegister(reg, &value);
    if (ok)
        *ok = read ? 1 : 0;
    return read ? value : 0;
}

int32_t CRadUvaU3J5Base::WaitFpgaReady(uint32_t milliseconds)
{
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        int32_t ok = 0;
        const uint8_t status = ReadFpgaRegister(2, &ok);
        if (!ok)
            return 0;
        if ((status & 0x02) == 0)
            return 1;
        Sleep(1);
    }
    return 0;
}

int32_t CRadUvaU3J5Base::WriteSensorRegister(int32_t bus, uint16_t address, uint32_t value)
{
    if (!WaitFpgaReady(kBoardWaitMs) || !m_Sensor || !m_Sensor->m_Controller)
        return 0;
    const uint8_t bytes[4] = {uint8_t(address >> 8), uint8_t(address), uint8_t(value >> 8), uint8_t(value)};
    return m_Sensor->m_Controller->I2cWrite(uint8_t(bus * 2), bytes, 4, kBoardWaitMs);
}

uint16_t CRadUvaU3J5Base::ReadSensorRegister(int32_t bus, uint16_t address, int32_t* ok)
{
    if (ok)
        *ok = 0;
    if (!WaitFpgaReady(kBoardWaitMs) || !m_Sensor || !m_Sensor->m_Controller)
        return 0;
    CControllerBase& controller = *m_Sensor->m_Controller;
    const uint8_t bytes[2] = {uint8_t(address >> 8), uint8_t(address)};
    const int32_t written = controller.I2cWrite(uint8_t(bus * 2), bytes, 2, kBoardWaitMs);
    Sleep(1);
    uint8_t value[2] = {};
    if (!written || !controller.I2cRead(uint8_t(bus * 2), value, 2, kBoardWaitMs))
        return 0;
    if (ok)
        *ok = 1;
    return uint16_t(value[0] * 256 + value[1]);
}
