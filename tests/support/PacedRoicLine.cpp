#include "tests/support/PacedRoicLine.h"

#include "tests/support/Await.h"

#include <mutex>

namespace zmtest {

namespace {

// The board whose line the program's fixed waits pace, if any.
std::mutex g_PacedLock;
CSimRoicBoard* g_PacedBoard = nullptr;  // under g_PacedLock

}  // namespace

CPacedLine::CPacedLine(CSimRoicBoard& board)
{
    {
        std::lock_guard lock(g_PacedLock);
        g_PacedBoard = &board;
    }
    m_Previous = RoicSetSleepFunction(&Pace);
}

CPacedLine::~CPacedLine()
{
    RoicSetSleepFunction(m_Previous);
    std::lock_guard lock(g_PacedLock);  // a wait that is under way ends first
    g_PacedBoard = nullptr;
}

void CPacedLine::Pace(uint32_t)
{
    std::lock_guard lock(g_PacedLock);
    if (g_PacedBoard && !g_PacedBoard->AwaitTaken(AwaitLimit()))
        ADD_FAILURE() << "the simulated ROIC board took no byte written to it for " << AwaitLimit().count() << " ms";
}

}  // namespace zmtest
