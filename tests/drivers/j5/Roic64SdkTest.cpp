// The ROIC controller object on simulated boards: open, the capture thread
// and its ring, pending register writes, release while capturing.
#include "camera/CameraContext.h"
#include "drivers/j5/Roic64Sdk.h"
#include "tests/drivers/roic/RoicTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PacedRoicLine.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

const char* const kOpenFrame =
    "register 50 20 01 20 00 20 00 20 00 20 4C 20 00 20 02 20 00 20 00 20 43 20 00 20 00 20 00 20 00 20 00 20 00 "
    "20 00 20 00 20";

// Threads of this process that carry the capture thread's name: threads of
// other tests that are still ending do not count.
int32_t ThreadCount()
{
    int32_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            count += name == kRoicCaptureThreadName;
        }
        closedir(tasks);
    }
    return count;
}

// One board on its pty, found by the link, and a controller opened on it;
// its reads end only by the line's faults.
struct OPENBOARD {
    CNoWaits noWaits;
    CReadLimits patient{kPatientSilenceMs, kPatientFrameMs};
    CSimRoicBoard board;
    CRoicPorts ports{{board.PortPath()}};
    std::unique_ptr<CRoic64Sdk> roic = std::make_unique<CRoic64Sdk>();

    // Opens board 0; the frame that answers the open's request is not one
    // of the capture's. The board counts that frame once its last byte is
    // out, which may be after the open has read it: an opened board has
    // sent one frame by the time this answers.
    bool Open()
    {
        const bool opened = roic->Open(0) == 0;
        if (opened && !WaitUntil([&] { return board.FramesSent() >= 1; }))
            return false;
        openFrames = board.FramesSent();
        return opened;
    }
    bool WaitForFrames(int32_t frames)
    {
        return WaitUntil([&] { return board.FramesSent() - openFrames >= frames && roic->WaitForFrame() == 3; });
    }
    int32_t openFrames = 0;
};

}  // namespace

TEST(Roic64Sdk, CountsTheBoardsAndOpensWithRegister512)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    EXPECT_EQ(open.roic->m_BoardCount, 1);
    EXPECT_EQ(open.roic->Open(1), 1);  // index = board count: the port is not touched
    EXPECT_EQ(open.roic->Open(-1), 1);
    EXPECT_TRUE(open.board.Received().empty());
    ASSERT_TRUE(open.Open());
    EXPECT_NE(open.roic->m_pController, nullptr);
    // The head answers a frame request before its register frame goes out.
    ASSERT_TRUE(WaitUntil([&] { return open.board.Events().size() >= 2; }));
    EXPECT_EQ(open.board.Events(), (std::vector<std::string>{"request", kOpenFrame}));
    EXPECT_EQ(open.board.FramesSent(), 1);
}

// The board's ids are generic: a port counts as the head's only once it
// answered a frame request with a whole frame. A port that stays silent or
// answers short gets the request byte and nothing else; the open takes the
// first port that answers, or fails.
TEST(Roic64Sdk, TheRegisterFrameGoesOnlyToAPortWhoseHeadAnswered)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CNoWaits noWaits;
    // A silent or short port's read fails whatever its limits: short ones,
    // so that each costs little. The head's read has patient limits, so that
    // it answers in time however late its board's thread runs. The open
    // searches for a free port before each controller it tries: the n-th
    // search leads to the n-th port, those before it being held.
    CReadLimits limits(kPatientSilenceMs, kPatientFrameMs);
    CSimRoicBoard silent, shortAnswer, head;
    silent.SetSilent(true);
    CSimRoicBoard::ANSWER cut;
    cut.bytes = 100;
    shortAnswer.SetAnswer(cut);
    const std::vector<uint8_t> requestOnly{50};
    const struct {
        const char* name;
        std::vector<CSimRoicBoard*> boards;
        bool opened;
    } cases[] = {
        {"silent_then_head", {&silent, &head}, true},
        {"short_then_silent_then_head", {&shortAnswer, &silent, &head}, true},
        {"silent_only", {&silent}, false},
        {"short_only", {&shortAnswer}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (CSimRoicBoard* board : c.boards)
            paths.push_back(board->PortPath());
        const size_t headBefore = head.Received().size();
        std::vector<size_t> before;
        for (CSimRoicBoard* board : c.boards)
            before.push_back(board->Received().size());
        CRoicPorts ports(paths);
        CRoic64Sdk roic;
        size_t searches = 0;
        ports.SetSearchHook([&] {
            const size_t port = searches++;
            if (port < c.boards.size() && c.boards[port] == &head)
                RoicSetReadLimits(kPatientSilenceMs, kPatientFrameMs);
            else
                RoicSetReadLimits(250, 1000);
        });
        EXPECT_EQ(roic.Open(0), c.opened ? 0 : 1);
        EXPECT_EQ(roic.m_pController != nullptr, c.opened);
        if (c.opened) {
            ASSERT_TRUE(WaitUntil([&] { return head.Received().size() >= headBefore + 1 + ROIC_REGFRAME_BYTES; }));
            const std::vector<uint8_t> got = head.Received();
            EXPECT_EQ(got[headBefore], 50);
            EXPECT_EQ(got[headBefore + 1], 'P');
        }
        for (size_t i = 0; i + (c.opened ? 1 : 0) < c.boards.size(); ++i) {
            // The board's thread reads what the port was sent in its own time.
            EXPECT_TRUE(WaitUntil([&] { return c.boards[i]->Received().size() > before[i]; })) << i;
            const std::vector<uint8_t> got = c.boards[i]->Received();
            EXPECT_EQ(std::vector<uint8_t>(got.begin() + ptrdiff_t(before[i]), got.end()), requestOnly) << i;
        }
    }
}

TEST(Roic64Sdk, ReopeningReleasesTheHeldController)
{
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    ASSERT_TRUE(WaitUntil([&] { return open.board.Events().size() >= 2; }));  // the register frame is in
    // With the first controller still holding the one port, this would fail.
    EXPECT_EQ(open.roic->Open(0), 0);
}

// The open counts only when the whole register frame went out.
TEST(Roic64Sdk, OpenFailsWhenTheRegisterFrameIsCutShort)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CReadLimits patient(kPatientSilenceMs, kPatientFrameMs);  // the head answers the open in time
    CSimRoicBoard board;
    CPacedLine paced(board);
    board.UnplugAfterReceived(10);
    CRoicPorts ports({board.PortPath()});
    CRoic64Sdk roic;
    EXPECT_EQ(roic.Open(0), 1);
    EXPECT_EQ(roic.m_pController, nullptr);
    EXPECT_EQ(board.Received().size(), 10u);
}

// The rate is frames per elapsed time, first set once more than a second
// has passed: at 50 ms a frame, 21 frames in 1050 ms.
TEST(Roic64Sdk, FrameRateFollowsTheClockAfterTheFirstSecond)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CFakeClock clock;
    std::mutex lock;
    std::vector<float> rateAtRequest;  // as each request arrives, all earlier frames done
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    open.board.SetRequestHook([&](int32_t) {
        std::lock_guard guard(lock);
        rateAtRequest.push_back(open.roic->GetFrameRate());
        clock.Advance(50);
    });
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return rateAtRequest.size() >= 22;
    }));
    open.roic->StopCapture();
    for (size_t frames = 0; frames <= 20; ++frames)
        EXPECT_EQ(rateAtRequest[frames], 0.0f) << frames << " frames";
    EXPECT_FLOAT_EQ(rateAtRequest[21], 20.0f);
}

TEST(Roic64Sdk, DeliversTheNewestFrameIn16And8Bits)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    open.board.SetLevel(0x0ABC);
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(1));
    uint16_t wide[64 * 64] = {};
    EXPECT_EQ(open.roic->GetImageSize(), sizeof wide);
    ASSERT_EQ(open.roic->GetLatestFrame(wide), 0);
    EXPECT_GE(wide[0], 1);  // the board's frame number
    EXPECT_EQ(wide[1], 0x0ABC);
    EXPECT_EQ(wide[4095], 0x0ABC);
    open.roic->m_Is16Bit = 0;
    open.board.SetLevel(0x1234);  // beyond 8 bits after the shift: clamped
    const int32_t seen = open.roic->m_LastDelivered;
    ASSERT_TRUE(WaitUntil([&] {
        uint8_t narrow[64 * 64];
        return open.roic->GetLatestFrame(narrow) == 0 && narrow[1] == 255 && open.roic->m_LastDelivered > seen;
    }));
    EXPECT_EQ(open.roic->GetImageSize(), 4096u);
    open.board.SetLevel(0x0ABC);
    ASSERT_TRUE(WaitUntil([&] {
        uint8_t narrow[64 * 64];
        return open.roic->GetLatestFrame(narrow) == 0 && narrow[1] == 0xAB;
    }));
    EXPECT_EQ(open.roic->StopCapture(), 0);
    EXPECT_EQ(open.roic->m_CaptureState.load(), ROIC_STATE_IDLE);
    EXPECT_EQ(open.roic->m_pFrameBuffer[0], nullptr);
}

TEST(Roic64Sdk, TheFrameRateIsTheFramesOfTheLastWindowPerSecond)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CFakeClock clock(10000);
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(3));
    // No rate before a whole window has passed.
    EXPECT_EQ(open.roic->GetFrameRate(), 0.0f);
    // Two seconds pass: the next frame closes the window with every frame
    // read in it: at least the three the board sent before, at most all it
    // has sent.
    clock.Set(12000);
    ASSERT_TRUE(WaitUntil([&] { return open.roic->GetFrameRate() != 0.0f; }));
    const float rate = open.roic->GetFrameRate();
    EXPECT_GE(rate, 3 / 2.0f);
    // The board counts a frame once its last byte is out, which may be just
    // after the driver has read it.
    EXPECT_TRUE(WaitUntil([&] { return rate <= float(open.board.FramesSent() - open.openFrames) / 2.0f; }));
    EXPECT_EQ(open.roic->StopCapture(), 0);
}

TEST(Roic64Sdk, NewestSlotWinsAndTheLowerOneOnATie)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CRoic64Sdk roic;  // no controller: the thread's first read fails
    ASSERT_EQ(roic.StartCapture(), 0);
    ASSERT_TRUE(WaitUntil([&] { return roic.WaitForFrame() == 1; }));
    struct SEQCASE {
        int32_t seq[3];
        uint16_t slot;
    };
    for (const SEQCASE& c : {SEQCASE{{5, 7, 7}, 1}, SEQCASE{{4, 4, 4}, 0}, SEQCASE{{-3, 0, 0}, 1},
                             SEQCASE{{1, 2, 9}, 2}}) {
        for (int32_t i = 0; i < 3; ++i) {
            roic.m_pFrameBuffer[i][0] = uint32_t(i);
            roic.m_FrameSeq[i] = c.seq[i];
        }
        uint16_t frame[64 * 64];
        ASSERT_EQ(roic.GetLatestFrame(frame), 0);
        EXPECT_EQ(frame[0], c.slot) << c.seq[0] << " " << c.seq[1] << " " << c.seq[2];
        EXPECT_EQ(roic.m_LastDelivered.load(), c.seq[c.slot]);
    }
    roic.m_LastDelivered = 9;
    roic.m_CaptureState = ROIC_STATE_CAPTURE;
    EXPECT_EQ(roic.WaitForFrame(), 2);
    roic.m_LastDelivered = 8;
    EXPECT_EQ(roic.WaitForFrame(), 3);
}

TEST(Roic64Sdk, ASilentBoardEndsTheThreadInTheErrorState)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    open.board.SetSilent(true);
    RoicSetReadLimits(ROIC_SILENCE_MS, ROIC_FRAME_DEADLINE_MS);
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(WaitUntil([&] { return open.roic->WaitForFrame() == 1; }));
    EXPECT_EQ(open.roic->StopCapture(), 0);
    // A new start runs again once the board answers.
    open.board.SetSilent(false);
    RoicSetReadLimits(kPatientSilenceMs, kPatientFrameMs);
    ASSERT_EQ(open.roic->StartCapture(), 0);
    EXPECT_TRUE(open.WaitForFrames(1));
}

// Unplugged while it streams, the head's port goes away: the capture ends in
// the error state at once, keeps no rate of the frames before, and the slots
// keep the last whole frames.
TEST(Roic64Sdk, AnUnpluggedHeadEndsTheCaptureInTheErrorStateWithoutARate)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CFakeClock clock(10000);
    OPENBOARD open;  // only the hang-up can end the read
    ASSERT_TRUE(open.Open());
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(2));
    clock.Set(12000);
    ASSERT_TRUE(WaitUntil([&] { return open.roic->GetFrameRate() > 0.0f; }));
    open.board.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return open.roic->WaitForFrame() == 1; }));
    EXPECT_EQ(open.roic->GetFrameRate(), 0.0f);
    uint16_t frame[64 * 64];
    ASSERT_EQ(open.roic->GetLatestFrame(frame), 0);
    EXPECT_EQ(frame[1], 0x0ABC);
    EXPECT_EQ(open.roic->StopCapture(), 0);
    EXPECT_EQ(open.roic->GetFrameRate(), 0.0f);
}

TEST(Roic64Sdk, APendingWriteGoesOutBeforeTheFirstFrame)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    const uint8_t record[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(open.roic->PostRegisterWrite(record), 0);  // no controller yet
    ASSERT_TRUE(open.Open());
    EXPECT_EQ(open.roic->PostRegisterWrite(record), 1);
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(1));
    const std::vector<std::string> events = open.board.Events();
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], "request");  // the open's: the head answers first
    EXPECT_EQ(events[1], kOpenFrame);
    EXPECT_EQ(events[2], "announce");
    EXPECT_EQ(events[3], "register 50 20 01 20 00 20 00 20 00 20 4C 20 01 20 02 20 03 20 04 20 43 20 05 20 06 20 07 "
                         "20 08 20 09 20 0A 20 0B 20 00 20");
    EXPECT_EQ(events[4], "request");
}

// A head plugged in again starts with its own defaults: reopened, it gets
// the open's register frame and then the settings last posted, before its
// first frame. A head never set up gets the open's frame only.
TEST(Roic64Sdk, AReopenedHeadGetsTheSettingsLastPostedAgain)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CNoWaits noWaits;
    CReadLimits patient(kPatientSilenceMs, kPatientFrameMs);  // the unplug ends the reads
    auto board = std::make_unique<CSimRoicBoard>();
    CRoicPorts ports({board->PortPath()});
    CRoic64Sdk roic;
    ASSERT_EQ(roic.Open(0), 0);
    const uint8_t record[11] = {0, 1, 0, 0, 1, 1, 0, 3, 2, 0, 0};
    ASSERT_EQ(roic.PostRegisterWrite(record), 1);
    ASSERT_EQ(roic.StartCapture(), 0);
    ASSERT_TRUE(WaitUntil([&] { return board->FramesSent() >= 3; }));
    const std::string posted = board->Events()[3];
    ASSERT_EQ(posted.rfind("register ", 0), 0u) << posted;
    board->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return roic.WaitForFrame() == 1; }));

    // A new board in the old one's place, opened and streaming: what it got
    // up to the capture's first frame request.
    const auto replugged = [&](CRoic64Sdk& controller) {
        board = std::make_unique<CSimRoicBoard>();
        ports.SetPorts({board->PortPath()});
        EXPECT_EQ(controller.Open(0), 0);
        EXPECT_EQ(controller.StartCapture(), 0);
        EXPECT_TRUE(WaitUntil([&] { return board->FramesSent() >= 2; }));
        controller.StopCapture();
        std::vector<std::string> events = board->Events();
        const auto firstFrame = std::find(events.begin() + std::min<ptrdiff_t>(2, ptrdiff_t(events.size())),
                                          events.end(), "request");
        events.erase(firstFrame + (firstFrame == events.end() ? 0 : 1), events.end());
        return events;
    };
    const std::vector<std::string> withSettings{"request", kOpenFrame, "announce", posted, "request"};
    EXPECT_EQ(replugged(roic), withSettings);
    // Opened again with nothing posted in between: the same settings once more.
    EXPECT_EQ(replugged(roic), withSettings);
    CRoic64Sdk fresh;  // never set up
    EXPECT_EQ(replugged(fresh), (std::vector<std::string>{"request", kOpenFrame, "request"}));
}

TEST(Roic64Sdk, ASecondStartStartsNoSecondThread)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    const int32_t before = ThreadCount();
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(1));
    EXPECT_EQ(ThreadCount(), before + 1);
    ASSERT_EQ(open.roic->StartCapture(), 0);
    EXPECT_EQ(ThreadCount(), before + 1);
    open.roic->StopCapture();
    // A joined thread leaves the process's task list a moment after the
    // join returned.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == before; })) << ThreadCount();
}

// Releasing a controller whose thread runs: the thread reads the object's
// own members until it is joined, which happens before any of them goes.
TEST(Roic64Sdk, ReleaseWhileCapturingJoinsBeforeTheObjectGoes)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    OPENBOARD open;
    ASSERT_TRUE(open.Open());
    ASSERT_EQ(open.roic->StartCapture(), 0);
    ASSERT_TRUE(open.WaitForFrames(2));
    open.roic.reset();  // the final class's own destructor

    CCameraContext camera;
    camera.m_Kind = CAMKIND_QK75REDE_ROIC;
    camera.m_pRoic = std::make_unique<CRoic64Sdk>();
    ASSERT_EQ(camera.OpenDevice(0), 0);
    EXPECT_EQ(camera.m_OpenedIndex, 0);
    ASSERT_EQ(camera.StartCapture(), 0);
    const int32_t sent = open.board.FramesSent();
    ASSERT_TRUE(WaitUntil([&] { return open.board.FramesSent() > sent + 1; }));
    EXPECT_EQ(camera.DestroySdkObject(), 1);
    EXPECT_EQ(camera.m_pRoic, nullptr);
    EXPECT_EQ(camera.DestroySdkObject(), 1);  // a second release is harmless
}
