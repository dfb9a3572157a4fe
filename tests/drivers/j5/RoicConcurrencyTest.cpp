// Start and stop cycles of the ROIC controller while the image window's
// reader waits for and copies frames, with a board that fails at random, a
// board that vanishes, and no board at all: every stop returns.
#include "drivers/j5/Roic64Sdk.h"
#include "tests/drivers/roic/RoicTestSupport.h"
#include "tests/support/Sanitized.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace zmtest;

namespace {

// The image window's capture thread: waits and copies until told to stop.
class CREADER {
public:
    explicit CREADER(CRoic64Sdk& roic)
        : m_Thread([this, &roic] {
              uint16_t frame[64 * 64];
              while (!m_Stop) {
                  if (roic.WaitForFrame() == 3)
                      m_Copied += roic.GetLatestFrame(frame) == 0;
                  std::this_thread::yield();
              }
          })
    {
    }
    ~CREADER()
    {
        m_Stop = true;
        m_Thread.join();
    }
    int32_t Copied() const { return m_Copied.load(); }

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<int32_t> m_Copied{0};
    std::thread m_Thread;
};

void Cycles(CRoic64Sdk& roic, int32_t cycles)
{
    CREADER reader(roic);
    for (int32_t i = 0; i < cycles; ++i) {
        EXPECT_EQ(roic.StartCapture(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(roic.StopCapture(), 0);
        EXPECT_EQ(roic.m_CaptureState.load(), ROIC_STATE_IDLE);
    }
}

}  // namespace

TEST(RoicConcurrency, StartStopWithAReaderWhileTheBoardFails)
{
    CWatchdog watchdog(std::chrono::seconds(240));
    CNoWaits noWaits;
    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    CRoic64Sdk roic;
    {
        // The head answers the open however late the board's thread gets to
        // run on a busy machine.
        CReadLimits opening(2000 * kSanitizerSlowdown, 8000 * kSanitizerSlowdown);
        ASSERT_EQ(roic.Open(0), 0);
    }
    CReadLimits limits(100, 400);  // each unanswered request costs 100 ms
    board.SetFailurePerMille(100);  // once the head has shown itself
    const uint8_t record[11] = {9, 9, 9, 9};
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i)
            roic.PostRegisterWrite(record);
    });
    Cycles(roic, 12);
    poster.join();
    EXPECT_GT(board.FramesSent(), 0);
}

TEST(RoicConcurrency, StartStopWhileTheBoardVanishesOrIsAbsent)
{
    CWatchdog watchdog(std::chrono::seconds(240));
    CNoWaits noWaits;
    CReadLimits patient(kPatientSilenceMs, kPatientFrameMs);  // the vanishing board ends the reads
    auto board = std::make_unique<CSimRoicBoard>();
    CRoicPorts ports({board->PortPath()});
    CRoic64Sdk roic;
    ASSERT_EQ(roic.Open(0), 0);
    {
        CREADER reader(roic);
        ASSERT_EQ(roic.StartCapture(), 0);
        ASSERT_TRUE(WaitUntil([&] { return board->FramesSent() > 2; }));
        board->Unplug();
        ASSERT_TRUE(WaitUntil([&] { return roic.WaitForFrame() == 1; }));
        EXPECT_EQ(roic.StopCapture(), 0);
    }
    CRoic64Sdk absent;  // no board, no controller
    Cycles(absent, 12);
}
