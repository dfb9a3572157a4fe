// The simulated ROIC board's answer to "has the board taken what was written
// to its port" holds in the orders of its thread and the program's that a
// busy machine brings about by chance: each order is brought about here by
// holding the board at a step of its work while the test acts.
#include "tests/support/Await.h"
#include "tests/support/SimRoicBoard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zmtest;

namespace {

using STEP = CSimRoicBoard::STEP;
constexpr std::chrono::milliseconds kAnsweredNow{0};

// What the board's step hook and the test share; the hook keeps it as long
// as the board may call it.
struct STEPHOLD {
    std::mutex lock;
    std::condition_variable released;
    STEP step = STEP::Woken;
    bool reached = false;
    bool let = false;
    int32_t turnsDoneAfter = 0;  // turns ended once the board was held
};

// Holds the board the first time it reaches `step` until released (or the
// test's own limit passes, which only a failed test reaches), and counts
// the turns it ends after that.
class CStepHold {
public:
    CStepHold(CSimRoicBoard& board, STEP step) : m_Board(board), m_State(std::make_shared<STEPHOLD>())
    {
        m_State->step = step;
        board.SetStepHook([state = m_State](STEP reached) { Reach(*state, reached); });
    }
    ~CStepHold()
    {
        Release();
        m_Board.SetStepHook({});
    }
    CStepHold(const CStepHold&) = delete;
    CStepHold& operator=(const CStepHold&) = delete;

    ::testing::AssertionResult AwaitHeld() const
    {
        return Await([this] { return Read([](const STEPHOLD& s) { return s.reached; }); }, "the board at its step");
    }
    ::testing::AssertionResult AwaitTurnDone() const
    {
        return Await([this] { return Read([](const STEPHOLD& s) { return s.turnsDoneAfter > 0; }); },
                     "the end of the board's turn");
    }
    void Release()
    {
        {
            std::lock_guard lock(m_State->lock);
            m_State->let = true;
        }
        m_State->released.notify_all();
    }

private:
    static void Reach(STEPHOLD& state, STEP reached)
    {
        std::unique_lock lock(state.lock);
        if (reached == STEP::TurnDone && state.reached)
            ++state.turnsDoneAfter;
        if (reached != state.step || state.reached)
            return;
        state.reached = true;
        state.released.wait_for(lock, AwaitLimit(), [&] { return state.let; });
    }
    bool Read(const std::function<bool(const STEPHOLD&)>& what) const
    {
        std::lock_guard lock(m_State->lock);
        return what(*m_State);
    }

    CSimRoicBoard& m_Board;
    std::shared_ptr<STEPHOLD> m_State;
};

// The terminal side of the board's port as the program opens it: raw, so
// that the line carries bytes as they are.
class CPort {
public:
    explicit CPort(const CSimRoicBoard& board)
        : m_File(open(board.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        termios line{};
        if (m_File >= 0 && tcgetattr(m_File, &line) == 0) {
            cfmakeraw(&line);
            tcsetattr(m_File, TCSANOW, &line);
        }
    }
    ~CPort()
    {
        if (m_File >= 0)
            close(m_File);
    }
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

    bool IsOpen() const { return m_File >= 0; }
    // Whether the line took the byte.
    bool Write(uint8_t byte) const { return write(m_File, &byte, 1) == 1; }

private:
    int m_File;
};

}  // namespace

// An ask made as the board's thread wakes, before it takes its wake-up, is
// answered by that turn: the turn takes the ask's wake-up with its own, and
// no other turn would come for it.
TEST(RoicBoardConcurrency, AnAskMadeAsTheBoardWakesIsAnsweredByThatTurn)
{
    CSimRoicBoard board;
    CStepHold hold(board, STEP::Woken);
    const CPort port(board);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Write('x'));
    ASSERT_TRUE(hold.AwaitHeld());
    const uint64_t ask = board.AskTaken();
    ASSERT_NE(ask, 0u);
    hold.Release();
    ASSERT_TRUE(hold.AwaitTurnDone());
    EXPECT_TRUE(board.AwaitAnswer(ask, kAnsweredNow))
        << "the turn that took the ask's wake-up left the ask unanswered: no other turn comes for it";
    EXPECT_EQ(board.Received(), std::vector<uint8_t>{'x'});
}

namespace {

// A way for the board to go: it starts the going, on a thread of its own
// (`unplugging`) where the test's thread would be held with the board.
struct GOING {
    const char* what;
    std::function<void(CSimRoicBoard&, const CPort&, std::jthread& unplugging)> start;
};

const GOING kGoings[] = {
    {"unplugged",
     [](CSimRoicBoard& board, const CPort&, std::jthread& unplugging) {
         unplugging = std::jthread([&board] { board.Unplug(); });
     }},
    {"gone after the bytes it was to receive",
     [](CSimRoicBoard& board, const CPort& port, std::jthread&) {
         board.UnplugAfterReceived(1);
         EXPECT_TRUE(port.Write('x'));
     }},
    {"gone after the bytes it was to send",
     [](CSimRoicBoard& board, const CPort& port, std::jthread&) {
         board.UnplugAfterSent(100);
         EXPECT_TRUE(port.Write('2'));  // a frame request: the answer stops after 100 bytes
     }},
};

}  // namespace

// A board that stops is done with the bytes written to it only once its port
// is gone: while its thread has stopped and its port still stands, a byte
// written goes out but is not taken, and the wait for it goes on; then the
// port is gone, the wait ends, and the next byte does not go out.
TEST(RoicBoardConcurrency, ABoardThatStopsIsDoneOnlyOnceItsPortIsGone)
{
    for (const GOING& going : kGoings) {
        SCOPED_TRACE(going.what);
        CSimRoicBoard board;
        std::jthread unplugging;  // joined once the hold has let the board go
        CStepHold hold(board, STEP::HangingUp);
        const CPort port(board);
        ASSERT_TRUE(port.IsOpen());
        going.start(board, port, unplugging);
        ASSERT_TRUE(hold.AwaitHeld());
        EXPECT_TRUE(port.Write('y')) << "the port took no byte before it went";
        EXPECT_FALSE(board.AwaitTaken(kAnsweredNow)) << "the board counted as done while its port still takes bytes";
        hold.Release();
        EXPECT_TRUE(board.AwaitTaken(AwaitLimit())) << "the board did not go";
        EXPECT_FALSE(port.Write('z')) << "a byte went out after the board was done";
    }
}
