/*
 * Runs a head that comes on two kinds of board, told apart by a revision word that is kept once
 * read. InitSensor uses it to choose the pixel clock, exposure limits and line length, and
 * SetDefectPixelCorrection to decide whether the line timing must change. Line length, board
 * information and temperature share one pattern: start a request, wait for bit 0 of FPGA register
 * 32 to clear, then read the result registers.
 */
#include "drivers/j5/sensors/SensorKP73UV.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

CSensorKP73UV::CSensorKP73UV(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KP73UV, controller, busAddress)
{
}

namespace {

constexpr int32_t kProbeAttempts = 20;
constexpr uint32_t kKP73UVProbePauseMs = 100;
constexpr uint32_t kKP73UVProbeLimitMs = 5000;
constexpr uint8_t kProbeBus = 0x5F;
constexpr uint32_t kProbeTimeoutMs = 3000;
constexpr int32_t kRequestRounds = 100;
constexpr int32_t kVariantLineLength = 560;
constexpr uint8_t kRevisionLow = 0x12;
constexpr uint8_t kRevisionHigh = 0x13;
constexpr uint16_t kVariantBoards = 0x9000;  // bit 15 or 12 of the revision word

}  // namespace

int32_t CSensorKP73UV::IsSensorPresent()
{
    if (!m_Controller)
        return 0;
    const uint32_t start = GetTickCount();
    // Both limits matter: quick failures end after 20 tries, while reads that use up their 3000 ms
    // timeout end after the second, when more than 5000 ms have passed.
    for (int32_t attempt = 0; attempt < kProbeAttempts && GetTickCount() - start < kKP73UVProbeLimitMs; ++attempt) {
        uint8_t byte = 0;
        // The first byte received decides, with no further try: 0x30 means present, 0x31 means
        // absent, because the low four bits must be 0.
        if (m_Controller->I2cRead(kProbeBus, &byte, 1, kProbeTimeoutMs))
            return (byte & 0x0F) == 0 ? 1 : 0;
        Sleep(kKP73UVProbePauseMs);
    }
    return 0;
}

int32_t CSensorKP73UV::GetBoardRevisionWord(uint16_t* word)
{
    return KeptBoardWord(
        m_BoardRevisionWord,
        [this](uint16_t* value) {
            // Both bytes must arrive before the word is formed, so half a word is not reported:
            // high 0x90 and low 0x12 give 0x9012.
            uint8_t low = 0;
            uint8_t high = 0;
            if (!m_Controller->ReadFpgaRegister(kRevisionLow, &low) || !m_Controller->ReadFpgaRegister(kRevisionHigh, &high))
                return false;
            *value = uint16_t(high << 8 | low);
            return true;
        },
        word);
}

// A revision word that cannot be read counts as a board that is not a variant, so the 50000 kHz
// settings apply.
bool CSensorKP73UV::IsVariantBoard()
{
    uint16_t word = 0;
    return GetBoardRevisionWord(&word) && (word & kVariantBoards) != 0;
}

// A request must have been started first, since an idle register 32 looks the same as a finished
// request. The pauses add up to at most 100 * 5 = 500 ms.
bool CSensorKP73UV::WaitRequestComplete()
{
    // Bit 0 of FPGA register 32 clears when the request is done; a failed
    // read, or 100 reads that still show it, count as a failed read.
    for (int32_t round = 0; round < kRequestRounds; ++round) {
        uint8_t value = 0;
        if (!m_Controller->ReadFpgaRegister(32, &value))
            return false;
        if (!(value & 1))
            return true;
        Sleep(5);
    }
    return false;
}

// The chain stops at the first failure, so the length registers are not read before the request
// has completed.
int32_t CSensorKP73UV::ReadHeadLineLength(int32_t* length)
{
    return RequestBoardInfo() && WaitRequestComplete() && ReadHeadLineLengthRegisters(length) ? 1 : 0;
}

// The length is split into 8 low and 6 high bits: 560 (0x230) puts 0x30 in 230 and 0x02 in 231.
// Writing 4 to register 160 sends them on, so it comes last.
void CSensorKP73UV::WriteHeadLineLength(int32_t length)
{
    if (!m_Controller)
        return;
    m_Controller->WriteFpgaRegister(230, uint8_t(length));
    m_Controller->WriteFpgaRegister(231, uint8_t((length >> 8) & 0x3F));
    m_Controller->WriteFpgaRegister(160, 4);
}

void CSensorKP73UV::ReadBoardInfo()
{
    if (RequestBoardInfo() && WaitRequestComplete())
        ReadBoardInfoRegisters(true);
}

int32_t CSensorKP73UV::InitSensor()
{
    if (!IsSensorPresent())
        return 0;
    m_Controller->WriteFpgaRegister(153, 86);
    const bool variant = IsVariantBoard();
    SENSORGEOMETRY& g = m_Geometry;
    // Half the pixel clock doubles the time limits. The shortest exposures match five lines of 560
    // pixels: 2800 / 50 MHz = 56 us and 2800 / 25 MHz = 112 us.
    g.m_PixelClockKHz = variant ? 25000 : 50000;
    g.m_ExposureTimeUs.Max = variant ? 20000 : 10000;
    g.m_ExposureSecMin = variant ? 0.000112 : 0.000056;
    g.m_ExposureSecMax = variant ? 2.0 : 1.0;
    // A failure here is tolerated. If the request does not complete, the member keeps its value, 0
    // in a new object, and a variant board then has 560 written below.
    ReadHeadLineLength(&m_HeadLineLength);
    if (variant && m_HeadLineLength != kVariantLineLength) {
        m_HeadLineLength = kVariantLineLength;
        WriteHeadLineLength(m_HeadLineLength);
    }
    RunClosingSteps();
    ReadBoardInfo();
    return 1;
}

// ---- defect-pixel correction and temperature --------------------------------------------------

namespace {

constexpr uint8_t kLevelRegister = 0x90;
constexpr int32_t kKP73UVMaxLevel = 8;
constexpr int32_t kCorrectedLineLength = 1280;
constexpr double kCorrectedExposureMin = 0.000128;
constexpr double kPlainExposureMin = 0.000056;

}  // namespace

// The line length of the level, then the head's own line length read back
// (kept as it was when the head does not answer).
void CSensorKP73UV::SwitchLineTiming(bool corrected)
{
    // Reached only for boards that are not variants. At their 50 MHz clock, five lines of 1280
    // pixels take 128 us, which matches the higher exposure minimum used with correction.
    WriteHeadLineLength(corrected ? kCorrectedLineLength : kVariantLineLength);
    int32_t length = 0;
    if (ReadHeadLineLength(&length))
        m_HeadLineLength = length;
    m_Geometry.m_ExposureSecMin = corrected ? kCorrectedExposureMin : kPlainExposureMin;
}

int32_t CSensorKP73UV::SetDefectPixelCorrection(int32_t level)
{
    const uint8_t value = uint8_t(level);
    if (value > kKP73UVMaxLevel || !m_Controller)
        return 0;
    if (!IsVariantBoard())
        SwitchLineTiming(value != 0);
    // The stored exposure is applied again after the line length and its lower limit may have
    // changed; done earlier, it would still be worked out under the old limit.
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

// Converts on demand in the calling thread and may wait about half a second for the head; no
// earlier value is kept to fall back on.
int32_t CSensorKP73UV::GetTemperature(double* celsius)
{
    uint16_t raw = 0;
    if (!celsius || !j5thermal::StartConversion(m_Controller) || !WaitRequestComplete() ||
        !j5thermal::ReadConversionResult(m_Controller, &raw))
        return 0;
    return j5thermal::AnswerCelsius(j5thermal::Kp73Celsius(raw), celsius);
}
