#pragma once
// The cooled monochrome head on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"
#include <atomic>
#include <deque>
#include <thread>

class CSensorQ57ZELT : public CSensorBase {
public:
    CSensorQ57ZELT(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // Bit 0 of FPGA 129 cleared for 100 ms; 0 without a controller or when 129 cannot be read.
    int32_t RestartHead();

    std::mutex m_SampleLock;  // guards m_Samples
    std::deque<uint16_t> m_Samples;
    std::atomic<bool> m_WorkerRun{false};
    std::thread m_Worker;
};
