#pragma once
// The colour head reached through a window of FPGA registers with a strobe.
#include "drivers/j5/sensors/SensorBase.h"

#include <atomic>

class CSensorKN58 : public CSensorBase {
public:
    CSensorKN58(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Lines y to y + height (even) through the FPGA window; 0 when the head never answers.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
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

    // ---- board bank A, black level and PGA gains --------------------------------------------
    // Board register 64-95 after strobe 2 and the head's answer (up to 100
    // rounds); 0 for another register, without a controller or when the
    // head never answers.
    int32_t ReadBoardRegisterA(uint32_t reg, uint8_t* value);
    // Board register 192-223 written, then the commit strobe; the strobe's result.
    int32_t WriteBoardRegisterA(uint32_t reg, uint8_t value);
    int32_t SetBlackLevel(int32_t level) override;
    int32_t GetBlackLevel(int32_t* level) override;
    int32_t SetPgaGain(int32_t index) override;
    int32_t SetPgaGainEx(int32_t selector) override;
    int32_t GetPgaGain(int32_t* index) override;
    int32_t GetPgaGainEx(int32_t* selector) override;
    int32_t GetPgaGainLabel(int32_t index, char16_t* label) override;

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
