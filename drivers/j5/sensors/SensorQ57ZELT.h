#pragma once
// The cooled monochrome head on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"
#include <atomic>
#include <deque>
#include <thread>

class CSensorQ57ZELT : public CSensorBase {
public:
    CSensorQ57ZELT(CControllerBase* controller, uint8_t busAddress);
    // Stops the sampling worker and waits for it.
    ~CSensorQ57ZELT() override;
    int32_t InitSensor() override;
    // One of three fixed windows through the FPGA timing set.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // Bit 0 of FPGA 129 cleared for 100 ms; 0 without a controller or when 129 cannot be read.
    int32_t RestartHead();

    // Cooler (FPGA 151 bit 0) and the head temperature: both offered on
    // boards after version 255. The temperature is the mean of the samples
    // the worker took while the cooler was on.
    int32_t IsPeltierAvailable() override;
    int32_t GetPeltier() override;
    int32_t SetPeltier(int32_t on) override;
    int32_t IsTemperatureAvailable() override;
    int32_t GetTemperature(double* celsius) override;
    // The sampling worker: started again after stopping and joining a
    // running one; stopping always joins it.
    int32_t StartWorkerThread() override;
    void StopWorkerThread() override;
    int32_t IsWorkerThreadRunning() override;
    // One pass of the worker without its pauses: a sample from FPGA 4/5 into
    // the queue while the cooler is on, the queue emptied while it is off.
    void SampleOnce();
    // The queue's length limit: the sample that reaches it drops the oldest.
    static constexpr size_t SAMPLE_LIMIT = 20;

    std::mutex m_SampleLock;  // guards m_Samples
    std::deque<uint16_t> m_Samples;
    std::atomic<bool> m_WorkerRun{false};
    std::thread m_Worker;  // started and joined by the thread that owns the camera

    // ---- trigger and modes (SensorHeadModes.cpp) ----
    // FPGA 141 with the head restarted: modes 0, 1 and 3.
    int32_t GetHdrMode() override;
    int32_t SetHdrMode(int32_t mode) override;
    // FPGA 130: 0 or 1.
    int32_t GetShutterMode(int32_t* mode) override;
    int32_t SetShutterMode(int32_t mode) override;
private:
    void WorkerBody(bool available);
};
