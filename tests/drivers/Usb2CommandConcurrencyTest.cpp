// Two threads that send commands to one USB2 unit each get their own reply.
#include "tests/drivers/Usb2TestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zmtest {
namespace {

// Lets two threads, each with its own camera object, read different registers of one simulated
// device, and counts every failed read or foreign value. Each register holds a distinct value, so
// a swapped reply cannot pass unnoticed.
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
            // Only the second thread mixes in port reads, so two kinds of command meet on the
            // device.
            if (reg == 2 && (!camera.ReadIoPort(9, &byte) || byte != 0x99))
                ++wrong;
        }
    };
    std::thread first(reader, std::ref(rig.camera), 1, 0x1111u);
    std::thread second(reader, std::ref(other), 2, 0x2222u);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // Both camera objects still exist here.
    EXPECT_EQ(rig.device->LiveHandles(), 1);
}

}  // namespace
}  // namespace zmtest
