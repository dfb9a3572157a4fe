// Threads that send commands to one USB2 unit each get their own reply, also
// while the unit's capture thread asks for frame after frame.
#include "tests/drivers/usb2/Usb2TestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zmtest {
namespace {

TEST(Usb2CommandConcurrency, TwoThreadsReadingOneUnitGetTheirOwnValues)
{
    CWatchdog watchdog;
    CUsb2Rig rig;
    rig.device->m_Sensor[1] = 0x1111;
    rig.device->m_Sensor[2] = 0x2222;
    rig.device->m_Io[9] = 0x99;
    CUsb2BareCamera other("ZA12");
    other.SetDeviceIndex(0);
    std::atomic<int32_t> wrong{0};
    auto reader = [&](CUsb2BareCamera& camera, uint16_t reg, uint32_t expected) {
        for (int i = 0; i < 300; ++i) {
            uint32_t value = 0;
            if (!camera.ReadSensorRegister(reg, &value) || value != expected)
                ++wrong;
            uint8_t byte = 0;
            if (reg == 2 && (!camera.ReadIoPort(9, &byte) || byte != 0x99))
                ++wrong;
        }
    };
    std::thread first(reader, std::ref(rig.camera), 1, 0x1111u);
    std::thread second(reader, std::ref(other), 2, 0x2222u);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(rig.device->LiveHandles(), 1);
}

TEST(Usb2CommandConcurrency, RegisterReadsGetTheirRepliesWhileTheCaptureThreadAsksForFrames)
{
    CWatchdog watchdog;
    CUsb2Rig rig;
    rig.device->SetLineBytes(64);
    ASSERT_EQ(rig.camera.SetGeometry(64, 0, 64, 16, 0, 16, 3), 0);
    rig.device->m_Sensor[1] = 0x1111;
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    // The reads go on until the capture thread has asked for frames
    // meanwhile (on a busy machine it may start late), 10 s at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int32_t wrong = 0;
    bool framesAsked = false;
    for (int32_t reads = 1; reads <= 500 || (!framesAsked && std::chrono::steady_clock::now() < deadline); ++reads) {
        uint32_t value = 0;
        if (!rig.camera.ReadSensorRegister(1, &value) || value != 0x1111)
            ++wrong;
        if (reads % 50 == 0)
            framesAsked = !rig.On(2).empty();
    }
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(rig.On(2).size(), 0u) << "frames moved meanwhile";
}

}  // namespace
}  // namespace zmtest
