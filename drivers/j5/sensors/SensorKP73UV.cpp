#include "drivers/j5/sensors/SensorKP73UV.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"

namespace {

constexpr uint8_t kLevelRegister = 0x90;
constexpr int32_t kMaxLevel = 8;
constexpr uint8_t kRevisionLow = 0x12;
constexpr uint16_t kOwnTimingBoards = 0x9000;  // bit 15 or 12: the board keeps its line timing
constexpr uint8_t kLineLengthLow = 0xE6;
constexpr uint8_t kLineLengthMask = 0x3F;
constexpr int32_t kCorrectedLineLength = 1280;
constexpr int32_t kPlainLineLength = 560;
constexpr double kCorrectedExposureMin = 0.000128;
constexpr double kPlainExposureMin = 0.000056;
constexpr uint8_t kApplyLineLength = 4;
constexpr uint8_t kReportLineLength = 8;
constexpr uint8_t kHeadLineLengthLow = 102;
constexpr int32_t kLineLengthBits = 0x3FFF;

}  // namespace

CSensorKP73UV::CSensorKP73UV(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KP73UV, controller, busAddress)
{
}

int32_t CSensorKP73UV::GetBoardRevisionWord(uint16_t* word)
{
    return KeptBoardWord(m_BoardRevisionWord, [this](uint16_t* value) { return ReadFpgaWord(kRevisionLow, value) != 0; },
                         word);
}

// The head's line length after a change: strobe 8, the head idle, then
// registers 102/103; kept as it was when the head does not answer.
void CSensorKP73UV::ReadHeadLineLength()
{
    uint16_t length = 0;
    if (m_Controller->WriteFpgaRegister(j5thermal::HEAD_STROBE_REGISTER, kReportLineLength) &&
        j5thermal::WaitHeadIdle(m_Controller) && ReadFpgaWord(kHeadLineLengthLow, &length))
        m_HeadLineLength = length & kLineLengthBits;
}

void CSensorKP73UV::SwitchLineTiming(bool corrected)
{
    const int32_t length = corrected ? kCorrectedLineLength : kPlainLineLength;
    m_Controller->WriteFpgaRegister(kLineLengthLow, uint8_t(length));
    m_Controller->WriteFpgaRegister(kLineLengthLow + 1, uint8_t((length >> 8) & kLineLengthMask));
    if (m_Controller->WriteFpgaRegister(j5thermal::HEAD_STROBE_REGISTER, kApplyLineLength))
        ReadHeadLineLength();
    m_Geometry.m_ExposureSecMin = corrected ? kCorrectedExposureMin : kPlainExposureMin;
}

int32_t CSensorKP73UV::SetDefectPixelCorrection(int32_t level)
{
    const uint8_t value = uint8_t(level);
    if (value > kMaxLevel || !m_Controller)
        return 0;
    uint16_t revision = 0;
    if (!GetBoardRevisionWord(&revision) || !(revision & kOwnTimingBoards))
        SwitchLineTiming(value != 0);
    SetExposureSec(m_Geometry.m_ExposureSecValue);
    return m_Controller->WriteFpgaRegister(kLevelRegister, value) ? 1 : 0;
}

int32_t CSensorKP73UV::GetDefectPixelCorrection(int32_t* level)
{
    uint8_t value = 0;
    if (!level || !m_Controller || !m_Controller->ReadFpgaRegister(kLevelRegister, &value))
        return 0;
    *level = value;
    return 1;
}

int32_t CSensorKP73UV::GetTemperature(double* celsius)
{
    uint16_t raw = 0;
    if (!celsius || !j5thermal::StartConversion(m_Controller) || !j5thermal::WaitHeadIdle(m_Controller) ||
        !j5thermal::ReadConversionResult(m_Controller, &raw))
        return 0;
    return j5thermal::AnswerCelsius(j5thermal::Kp73Celsius(raw), celsius);
}
