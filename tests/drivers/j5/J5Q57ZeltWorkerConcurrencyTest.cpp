// The Q57ZELT head's sampling worker against a simulated head: it samples
// while the cooler is on and empties its queue when the cooler goes off,
// starts and stops while the user-interface thread reads the temperature,
// and is stopped and joined when the sensor object goes.
#include "drivers/j5/sensors/SensorQ57ZELT.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/support/Await.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zmtest;

namespace {

constexpr uint8_t kCooler = 151;

class J5Q57ZeltWorkerConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Head = OpenJ5Head(m_Bench, 0x3200, [](CSimFx3Device& device) {
            device.Fpga().m_Registers[0x11] = 0x01;  // board version 0x0100: cooled
            device.Fpga().m_Registers[kCooler] = 0x01;
            device.Fpga().m_Registers[5] = 0x08;  // samples of 2048
        });
        m_Sensor = dynamic_cast<CSensorQ57ZELT*>(m_Head.camera->Sensor());
        ASSERT_NE(m_Sensor, nullptr);
    }
    size_t Queued()
    {
        std::lock_guard<std::mutex> guard(m_Sensor->m_SampleLock);
        return m_Sensor->m_Samples.size();
    }
    void WaitUntilQueued(bool some)
    {
        EXPECT_TRUE(Await([&] { return (Queued() > 0) == some; }, some ? "a queued write" : "the queue's end"));
    }

    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CJ5Bench m_Bench;
    J5HEAD m_Head;
    CSensorQ57ZELT* m_Sensor = nullptr;
};

}  // namespace

TEST_F(J5Q57ZeltWorkerConcurrency, SamplesWhileTheCoolerIsOnAndForgetsWhenItGoesOff)
{
    CRadUvaU3J5Base& camera = *m_Head.camera;
    EXPECT_EQ(m_Sensor->IsWorkerThreadRunning(), 0);
    ASSERT_EQ(camera.StartCapture(0), 1);  // the capture start runs the worker
    EXPECT_EQ(m_Sensor->IsWorkerThreadRunning(), 1);
    WaitUntilQueued(true);
    double celsius = 0.0;
    EXPECT_EQ(camera.GetTemperature(&celsius), 1);
    EXPECT_DOUBLE_EQ(celsius, j5thermal::Q57ZeltCelsius(2048));
    ASSERT_EQ(camera.SetPeltier(0), 1);
    WaitUntilQueued(false);
    EXPECT_EQ(camera.GetTemperature(&celsius), 0);
    camera.StopCapture(1);
    EXPECT_EQ(m_Sensor->IsWorkerThreadRunning(), 0);
}

TEST_F(J5Q57ZeltWorkerConcurrency, StartsAndStopsWhileTheUserInterfaceReads)
{
    CRadUvaU3J5Base& camera = *m_Head.camera;
    std::atomic<bool> reading{true};
    std::atomic<int32_t> readings{0};
    std::atomic<int32_t> wrong{0};
    std::thread ui([&] {
        while (reading.load()) {
            double celsius = 0.0;
            if (camera.GetTemperature(&celsius)) {
                ++readings;
                if (celsius != j5thermal::Q57ZeltCelsius(2048))
                    ++wrong;
            }
            m_Sensor->IsWorkerThreadRunning();
            std::this_thread::yield();
        }
    });
    for (int32_t cycle = 0; cycle < 20; ++cycle) {
        ASSERT_EQ(m_Sensor->StartWorkerThread(), 1);
        if (cycle % 2 == 0) {
            ASSERT_EQ(m_Sensor->StartWorkerThread(), 1);  // a second start replaces the first worker
        }
        WaitUntilQueued(true);
        m_Sensor->StopWorkerThread();
        EXPECT_EQ(Queued(), 0u);
    }
    reading = false;
    ui.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(J5Q57ZeltWorkerConcurrency, ClosingTheCameraStopsARunningWorker)
{
    ASSERT_EQ(m_Sensor->StartWorkerThread(), 1);
    WaitUntilQueued(true);
    m_Head.camera->Close();  // the sensor goes while its worker runs
    EXPECT_EQ(m_Head.camera->Sensor(), nullptr);
    m_Head.camera.reset();
}
