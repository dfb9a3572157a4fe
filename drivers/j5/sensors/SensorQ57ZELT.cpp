/*
 * Controls the cooler and measures the head temperature for boards with a new enough version. A
 * worker thread calls SampleOnce at intervals to collect raw readings in m_Samples, and
 * GetTemperature converts their mean; m_SampleLock guards the queue between the two.
 * StartWorkerThread and StopWorkerThread own the thread's life, and the destructor stops it as
 * well.
 */
#include "drivers/j5/sensors/SensorQ57ZELT.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "platform/Sleep.h"

namespace {

constexpr uint16_t kLastUncooledBoard = 255;
constexpr uint8_t kSampleLow = 4;
constexpr uint8_t kSampleHighLimit = 16;  // a high byte from 16 on is not a 12-bit sample
constexpr uint16_t kSampleMin = 0x200;
constexpr uint32_t kSamplePauseMs = 100;
constexpr uint32_t kLoopPauseMs = 1;

}  // namespace

CSensorQ57ZELT::CSensorQ57ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Q57ZELT, controller, busAddress)
{
}

// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined first.
CSensorQ57ZELT::~CSensorQ57ZELT() { StopWorkerThread(); }

// Function 0: the frame length of a frame rate.
int32_t CSensorQ57ZELT::AccessBoardRegister(int32_t function, void* data)
{
    return function == 0 ? ApplyFrameRateOfLine(data, 46) : 0;
}

int32_t CSensorQ57ZELT::RestartHead()
{
    uint8_t value = 0;
    if (!m_Controller || !m_Controller->ReadFpgaRegister(129, &value))
        return 0;
    m_Controller->WriteFpgaRegister(129, uint8_t(value & 0xFE));
    Sleep(100);
    // Bit 0 ends up set even if it was clear at the start; the other bits keep the value read.
    m_Controller->WriteFpgaRegister(129, uint8_t(value | 1));
    return 1;
}

// ---- cooler, temperature and the sampling worker -------------------------------------------

int32_t CSensorQ57ZELT::IsPeltierAvailable()
{
    uint16_t version = 0;
    return GetBoardVersion(&version) && version > kLastUncooledBoard ? 1 : 0;
}

int32_t CSensorQ57ZELT::IsTemperatureAvailable() { return IsPeltierAvailable(); }

int32_t CSensorQ57ZELT::GetPeltier() { return IsPeltierAvailable() ? j5thermal::ReadCoolerBit(m_Controller) : 0; }

int32_t CSensorQ57ZELT::SetPeltier(int32_t on)
{
    // Only exactly 1 switches the cooler on; any other value asks for off.
    return IsPeltierAvailable() ? j5thermal::ChangeCoolerBits(m_Controller, j5thermal::COOLER_ON_BIT, on == 1) : 0;
}

int32_t CSensorQ57ZELT::GetTemperature(double* celsius)
{
    if (!celsius || !IsTemperatureAvailable())
        return 0;
    double sum = 0.0;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(m_SampleLock);
        for (uint16_t sample : m_Samples)
            sum += sample;
        count = m_Samples.size();
    }
    // An empty queue answers 0, which also avoids a division by zero.
    return count ? j5thermal::AnswerCelsius(j5thermal::Q57ZeltCelsius(sum / double(count)), celsius) : 0;
}

void CSensorQ57ZELT::SampleOnce()
{
    // Emptying the queue while the cooler is off keeps old readings out of the mean once it is on
    // again.
    if (!IsTemperatureAvailable() || GetPeltier() <= 0) {
        std::lock_guard<std::mutex> guard(m_SampleLock);
        m_Samples.clear();
        return;
    }
    uint8_t low = 0;
    uint8_t high = 0;
    if (!m_Controller || !m_Controller->ReadFpgaRegister(kSampleLow, &low) ||
        !m_Controller->ReadFpgaRegister(kSampleLow + 1, &high) || high >= kSampleHighLimit)
        return;
    // High 3 and low 0x20 make 0x320, or 800. High 1 and low 0xFF make 511, which is below
    // kSampleMin and is dropped.
    const uint16_t sample = uint16_t(high << 8 | low);
    if (sample < kSampleMin)
        return;
    std::lock_guard<std::mutex> guard(m_SampleLock);
    m_Samples.push_back(sample);
    // The check follows the push, so at most 19 samples remain between passes.
    if (m_Samples.size() >= SAMPLE_LIMIT)
        m_Samples.pop_front();
}

void CSensorQ57ZELT::WorkerBody(bool available)
{
    if (!available)
        return;
    // The flag is tested once per round, so a stop can wait for a full pause and one sample.
    while (m_WorkerRun.load()) {
        Sleep(kSamplePauseMs);
        SampleOnce();
        Sleep(kLoopPauseMs);
    }
}

int32_t CSensorQ57ZELT::StartWorkerThread()
{
    // Assigning to a std::thread that is still joinable would end the program, so the old worker
    // is joined before a new one is made.
    StopWorkerThread();
    // The board version is read here, once, so that the worker only reads it.
    const bool available = IsTemperatureAvailable() != 0;
    // Set before the thread starts; otherwise the worker could find the flag false and leave at
    // once.
    m_WorkerRun = true;
    m_Worker = std::thread([this, available] { WorkerBody(available); });
    return 1;
}

void CSensorQ57ZELT::StopWorkerThread()
{
    // The flag has to fall before the join, or the worker's loop would not end. The sample lock is
    // taken only after the join, because the worker may need it to finish its pass.
    m_WorkerRun = false;
    if (m_Worker.joinable())
        m_Worker.join();
    std::lock_guard<std::mutex> guard(m_SampleLock);
    m_Samples.clear();
}

int32_t CSensorQ57ZELT::IsWorkerThreadRunning() { return m_WorkerRun.load() ? 1 : 0; }

int32_t CSensorQ57ZELT::InitSensor()
{
    RunClosingSteps();
    return 1;
}
