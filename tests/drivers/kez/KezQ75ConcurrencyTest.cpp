// The short-wave-infrared camera's register lock: the image window's timer
// reads the temperature (latch, two reads, release) while the settings write
// the gain and exposure from another thread; no write falls inside a latch,
// and every reading is the sensor's.
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zmtest;

TEST(KezQ75Concurrency, NoSensorWriteFallsInsideTheTemperatureLatch)
{
    CWatchdog watchdog;
    CKezRig<CRadUvaQ75SWIRKEZSdk> rig(22);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        rig.sim.device->m_Sensor[0x788] = 50;
    }
    rig.sim.behaviour->SetTemperatureWord(0x00C8);
    rig.Forget();
    std::atomic<int32_t> wrong{0};
    std::thread timer([&] {
        for (int i = 0; i < 100; ++i) {
            double t = 0;
            if (!rig.camera->GetSensorTemperature(&t) || t != 25.0)
                ++wrong;
        }
    });
    for (int i = 0; i < 100; ++i) {
        rig.camera->SetGlobalGain(uint32_t(i));
        rig.camera->WriteSensorRegister(0x3000, uint32_t(i), 1);
    }
    timer.join();
    EXPECT_EQ(wrong.load(), 0);
    // Between each latch and its release only the two reads.
    const std::vector<std::string> blocks = rig.Blocks();
    int32_t latches = 0;
    bool latched = false;
    for (const std::string& block : blocks) {
        if (block == "04 07 88 33") {
            latched = true;
            ++latches;
        } else if (block == "04 07 88 32") {
            latched = false;
        } else if (latched) {
            EXPECT_EQ(block.substr(0, 2), "0C") << block;
        }
    }
    EXPECT_EQ(latches, 100);
    EXPECT_EQ(rig.Sensor(0x788), 50u);
}
