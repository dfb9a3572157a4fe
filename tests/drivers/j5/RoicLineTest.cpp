// The ROIC controller on a line that misbehaves: answers in pieces, late,
// cut short or trickling, and boards that go away mid-frame or mid-register
// frame. After each fault the program either reads whole frames, each the
// answer to its own request, or ends the capture in the error state at once.
#include "drivers/j5/Roic64Sdk.h"
#include "tests/drivers/roic/RoicTestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/PacedRoicLine.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// Reads that must fail run with shorter limits, so that a failed read costs
// less: silent 1 s, or not whole after 2.5 s. Each of those cases keeps its
// board from answering in time whatever the machine does: a trickle of one
// byte per 5 ms would need 41 s, a late answer waits for the failure.
constexpr uint32_t kSilenceMs = 1000;
constexpr uint32_t kFrameMs = 2500;

// The shorter limits; every other read has the patient ones of LINE, which
// only the line's faults reach.
void ShortReadLimits()
{
    RoicSetReadLimits(kSilenceMs, kFrameMs);
}

// A board on its pty and a controller that has opened it.
struct LINE {
    CNoWaits noWaits;
    CReadLimits limits{kPatientSilenceMs, kPatientFrameMs};
    std::unique_ptr<CSimRoicBoard> board = std::make_unique<CSimRoicBoard>();
    std::unique_ptr<CRoicPorts> ports = std::make_unique<CRoicPorts>(std::vector<std::string>{board->PortPath()});
    std::unique_ptr<CRoic64Sdk> roic = std::make_unique<CRoic64Sdk>();

    bool Failed() { return WaitUntil([&] { return roic->WaitForFrame() == 1; }); }
    // A new board in the old one's place.
    void Replug()
    {
        board = std::make_unique<CSimRoicBoard>();
        ports.reset();
        ports = std::make_unique<CRoicPorts>(std::vector<std::string>{board->PortPath()});
    }
};

// The newest frame is whole and answers its own request: sample 0 is the
// request's number (the requests before this capture come first: the open's
// own, which the head answers before its register frame goes out, and those
// of earlier captures), the rest the board's level.
void ExpectOwnAnswer(LINE& line, int32_t earlierRequests, uint16_t level)
{
    ASSERT_TRUE(WaitUntil([&] { return line.roic->WaitForFrame() == 3; }));
    std::vector<uint16_t> frame(64 * 64);
    ASSERT_EQ(line.roic->GetLatestFrame(frame.data()), 0);
    EXPECT_EQ(frame[0], line.roic->m_LastDelivered.load() + earlierRequests);
    int32_t others = 0;
    for (size_t k = 1; k < frame.size(); ++k)
        others += frame[k] == level;
    EXPECT_EQ(others, 4095);
}

// The first answer, of `bytes` bytes, is held back until the read has given
// up; the capture restarts once all of it is out.
void FailOnALateAnswerThenRestart(LINE& line, size_t bytes)
{
    CSimRoicBoard::ANSWER late;
    late.bytes = bytes;
    line.board->SetAnswer(late);
    auto failed = std::make_shared<std::atomic<bool>>(false);
    line.board->SetRequestHook([failed](int32_t) {
        EXPECT_TRUE(Await([&] { return failed->load(); }, "the failed read before the late answer"));
    });
    const size_t before = line.board->BytesSent();  // the answer to the open's request
    ShortReadLimits();
    ASSERT_EQ(line.roic->StartCapture(), 0);
    ASSERT_TRUE(line.Failed());
    line.board->SetRequestHook({});
    *failed = true;
    ASSERT_TRUE(WaitUntil([&] { return line.board->BytesSent() == before + late.bytes; }));
    line.board->SetAnswer({});
    line.roic->StopCapture();
    RoicSetReadLimits(kPatientSilenceMs, kPatientFrameMs);
    ASSERT_EQ(line.roic->StartCapture(), 0);
    ExpectOwnAnswer(line, 2, 0x0ABC);
}

struct LINECASE {
    const char* name;
    std::function<void(LINE&)> run;
};

const LINECASE kLineCases[] = {
    {"seven uneven chunks, one sample split across two",
     [](LINE& line) {
         // Byte 1000 (0x34) ends the first chunk, byte 1001 (0x12) is the second.
         line.board->SetLevel(0x1234);
         CSimRoicBoard::ANSWER pieces;
         pieces.chunks = {{1001, 3}, {1, 0}, {2500, 5}, {7, 1}, {3000, 0}, {1, 2}, {1682, 0}};
         line.board->SetAnswer(pieces);
         ASSERT_EQ(line.roic->StartCapture(), 0);
         ExpectOwnAnswer(line, 1, 0x1234);
     }},
    {"a late answer after a failed read, then a restart",
     [](LINE& line) { FailOnALateAnswerThenRestart(line, 8192); }},
    {"a late answer cut short after a failed read, then a restart",
     [](LINE& line) { FailOnALateAnswerThenRestart(line, 3001); }},
    {"a trickling board: a stop returns and the read fails",
     [](LINE& line) {
         CSimRoicBoard::ANSWER trickle;
         trickle.byteIntervalMs = 5;
         line.board->SetAnswer(trickle);
         ShortReadLimits();
         ASSERT_EQ(line.roic->StartCapture(), 0);
         // Stopped while the frame trickles in.
         ASSERT_TRUE(WaitUntil([&] { return line.board->BytesSent() > 0; }));
         EXPECT_EQ(line.roic->StopCapture(), 0);
         EXPECT_EQ(line.roic->m_CaptureState.load(), ROIC_STATE_IDLE);
         // Left to run, the read gives up on the frame.
         ASSERT_EQ(line.roic->StartCapture(), 0);
         EXPECT_TRUE(line.Failed());
         line.roic->StopCapture();
     }},
    {"unplugged mid-frame: the error state at once",
     [](LINE& line) {
         // Only the hang-up can end the read.
         line.board->UnplugAfterSent(2 * 8192 + 3001);  // the open's frame, one more, then part of one
         ASSERT_EQ(line.roic->StartCapture(), 0);
         EXPECT_TRUE(line.Failed());
         EXPECT_EQ(line.board->FramesSent(), 2);
         line.roic->StopCapture();
     }},
    {"unplugged mid-register-frame: a partial count",
     [](LINE& line) {
         line.roic.reset();  // the board is free for a controller of the link's own
         const size_t opening = 1 + size_t(ROIC_REGFRAME_BYTES);  // the open's frame request and register frame
         ASSERT_TRUE(WaitUntil([&] { return line.board->Received().size() == opening; }));
         line.board->UnplugAfterReceived(opening + 10);
         CPacedLine paced(*line.board);
         ROIC_CONTROLLER* controller = ROIC_CreateController();
         ASSERT_EQ(ROIC_ConnectDevice(controller), 1);
         const uint8_t l[4] = {1, 2, 3, 4}, c[7] = {};
         EXPECT_EQ(ROIC_WriteRegData(controller, l, c), 10);
         ROIC_DestroyController(controller);
     }},
    {"a new board after an unplug",
     [](LINE& line) {
         line.board->UnplugAfterSent(2 * 8192 + 100);
         ASSERT_EQ(line.roic->StartCapture(), 0);
         ASSERT_TRUE(line.Failed());
         line.Replug();
         line.roic->StopCapture();
         ASSERT_EQ(line.roic->Open(0), 0);
         ASSERT_EQ(line.roic->StartCapture(), 0);
         ExpectOwnAnswer(line, 1, 0x0ABC);
     }},
};

}  // namespace

TEST(RoicLine, EachFaultEndsInWholeFramesOrTheErrorState)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    for (const LINECASE& c : kLineCases) {
        SCOPED_TRACE(c.name);
        LINE line;
        ASSERT_EQ(line.roic->Open(0), 0);
        // The board counts the bytes of its answer to the open's request once
        // its write has returned, which may be after the open has read them.
        ASSERT_TRUE(WaitUntil([&] { return line.board->BytesSent() == 8192; }));
        c.run(line);
    }
}
