// The kind-83 capture thread's supervision and the user-interface thread's
// register commands share the unit's reply pipe: neither takes the other's
// reply.
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"
#include "tests/support/SimQN93Board.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

using namespace zmtest;

TEST(KezQN93Concurrency, RegisterReadsDuringAThousandFramesWithFaultsGetTheirOwnValues)
{
    CWatchdog watchdog;
    CKezRig<CRadUvaQN93KEZSdk> rig([](CSimUsbBackend& usb) { return AddSimQN93Camera(usb); });
    ASSERT_EQ(rig.camera->SetROI(0, 0, 1024, 4, 0), 0);
    // This value lands in sensor register 0x3012, which the loop reads back.
    rig.camera->SetExposureTime(0x1234);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        // Faults come at requests 7, 57, 107 and so on. A faulty frame is not counted, so 1000
        // counted frames take more than 1000 requests, and those include the 20 faults from 7 to
        // 957.
        for (uint32_t request = 7; request < 1200; request += 50)
            QN93Board(rig.sim).m_FaultRequests.insert(request);
        // Read below as 0x8021, since bit 15 sends the access to the auxiliary device.
        rig.sim.device->m_BusDevices[uint32_t(SIMQN93_AUX_DEVICE) * 256 + 0x21] = 0xA5;
        rig.sim.device->m_Fpga[30] = 0x3C;
    }
    ASSERT_EQ(rig.camera->StartCapture(), 0);
    int32_t wrong = 0, failed = 0, reads = 0;
    // The capture runs until stopped: reads go on until both numbers are reached.
    while ((rig.camera->m_FrameCount.load() < 1000 || reads < 300) && rig.camera->WaitForFrame() != 1) {
        uint32_t sensor = 0, aux = 0, fpga = 0;
        const bool done = rig.camera->ReadSensorRegister(0x3012, &sensor) &&
                          rig.camera->ReadSensorRegister(0x8021, &aux) && rig.camera->ReadFpgaRegister(30, &fpga);
        failed += done ? 0 : 1;
        // The three expected values differ, so a reply that went to the wrong reader shows as a
        // wrong value. Reads that failed are counted apart, because their outputs mean nothing.
        wrong += done && (sensor != 0x1234 || aux != 0xA5 || fpga != 0x3C) ? 1 : 0;
        ++reads;
        watchdog.Progress();
    }
    EXPECT_EQ(rig.camera->StopCapture(), 0);
    EXPECT_GE(rig.camera->m_FrameCount.load(), 1000u);
    EXPECT_GE(reads, 300);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed, 0);
    std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
    // At least one restart for each of those 20 faults, which shows that the supervision really
    // ran beside the reads.
    EXPECT_GE(QN93Board(rig.sim).m_Restarts, 20);
}
