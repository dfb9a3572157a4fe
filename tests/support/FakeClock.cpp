/*
 * Swaps the process's tick source for one shared counter and back.
 */
#include "tests/support/FakeClock.h"

std::atomic<uint32_t> CFakeClock::s_Now{0};

CFakeClock::CFakeClock(uint32_t start)
{
    s_Now.store(start);
    SetTickSource(&CFakeClock::Read);
}

CFakeClock::~CFakeClock()
{
    SetTickSource(nullptr);
}
