// The FX3 camera device used from several threads: register reads of two
// threads while a frame read is pending, and a pending read ended by
// another thread.
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/drivers/j5/Fx3TestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

// Runs one camera object from several threads against a simulated bridge. Each test reads a status
// packet, which gives the request its payload length, then holds endpoint 0x81 so that ReadImage
// stays pending on a reader thread while register reads or aborts run beside it. The reader is
// joined before the fixture's buffer and request go away.
class ZorCy3CamConcurrency : public ::testing::Test {
protected:
    ZorCy3CamConcurrency() : m_Device(m_Bench.m_Usb.Add(0x3100, "Y54ZELT", "SER1"))
    {
        for (int r = 0; r < 256; ++r)
            m_Device->Fpga().m_Registers[r] = uint8_t(r ^ 0x5A);
        m_Device->SetPayloadBytes(2 * 0x80000);
        m_Camera = m_Bench.OpenCamera(m_Device);
        m_Buffer.resize(2 * 0x80000);
        m_Request.ReceiveBuffer = m_Buffer.data();
        m_Request.BufferCapacity = uint32_t(m_Buffer.size());
    }

    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CFx3Bench m_Bench;
    std::shared_ptr<CSimFx3Device> m_Device;
    std::unique_ptr<CZorCy3Cam> m_Camera;
    std::vector<uint8_t> m_Buffer;
    FX3FRAMEREQUEST m_Request = {};
};

}  // namespace

TEST_F(ZorCy3CamConcurrency, RegisterReadsOfTwoThreadsNeverMixDuringAPendingRead)
{
    ASSERT_EQ(m_Camera->ReadStatusPacket(&m_Request), 1);
    m_Device->SetFault(0x81, SIMFX3_HOLD);
    std::atomic<int32_t> image{-1};
    std::thread reader([&] { image = m_Camera->ReadImage(&m_Request, 5000); });

    std::atomic<int32_t> wrong{0};
    auto readRegisters = [&](int first) {
        for (int i = 0; i < 300; ++i) {
            // One thread reads registers 0 to 63 and the other 128 to 191, so a swapped reply
            // cannot pass: for i = 70 the second thread asks for 134 (0x86) and expects 0xDC.
            const uint8_t reg = uint8_t(first + i % 64);
            uint8_t value = 0;
            if (!m_Camera->ReadFpgaRegister(reg, &value) || value != uint8_t(reg ^ 0x5A))
                ++wrong;
        }
    };
    std::thread first(readRegisters, 0);
    std::thread second(readRegisters, 128);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(image.load(), -1);  // still held

    m_Device->SetFault(0x81, SIMFX3_NONE);
    m_Device->Release();
    reader.join();
    EXPECT_EQ(image.load(), 1);
}

TEST_F(ZorCy3CamConcurrency, AbortFromAnotherThreadEndsAPendingRead)
{
    ASSERT_EQ(m_Camera->ReadStatusPacket(&m_Request), 1);
    m_Device->SetFault(0x81, SIMFX3_HOLD);
    std::atomic<int32_t> image{-1};
    std::thread reader([&] { image = m_Camera->ReadImage(&m_Request, 5000); });
    // An abort that comes before the reader has queued its transfers would end nothing, so it is
    // repeated until the result leaves its starting value of -1.
    while (image.load() == -1) {
        m_Camera->AbortPipe();
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(image.load(), 0);
}
