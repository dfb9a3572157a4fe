#pragma once
// The colour head reached through a window of FPGA registers with a strobe.
#include "drivers/j5/sensors/SensorBase.h"

#include <atomic>

class CSensorKN58 : public CSensorBase {
public:
    CSensorKN58(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // The board-information request, then registers 116-123 without a
    // version check.
    void ReadBoardInfo();
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // The head temperature: converted by the capture thread about once a
    // second (UpdateSensorTemperature), kept and answered by GetTemperature
    // on any thread while the reading is enabled.
    int32_t IsTemperatureAvailable() override;
    int32_t GetTemperature(double* celsius) override;
    int32_t UpdateSensorTemperature() override;
    int32_t EnableSensorTemperature(int32_t on) override;

    int32_t m_HeadLineLength = 0;  // read by InitSensor
    int32_t m_BoardCount = 0;      // the count of AccessBoardRegister functions 2 and 3
    double m_TemperatureOffset = 0;
    std::atomic<double> m_SensorTemperature{0.0};
    std::atomic<int32_t> m_TemperatureEnabled{1};
    int32_t m_BoardStatusWord = 0;
    int32_t m_WarmupWaitRequired = 0;

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t ApplyExposureUs(uint64_t microseconds) override;
    int32_t SetWaitTime(int32_t value) override;
    int32_t GetWaitTime(int32_t* value) override;
private:
    bool WaitHeadReady();
    int32_t WriteBoardCount(uint32_t value);
    int32_t ReadBoardCount(uint32_t* value);
};
