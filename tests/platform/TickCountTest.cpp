// The millisecond clock runs forward, and a test clock replaces it until it
// goes, wrap-around included.
#include "platform/TickCount.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>
#include <thread>

TEST(TickCount, SteadyClockAdvancesAndAFakeClockReplacesIt)
{
    const uint32_t before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(uint32_t(GetTickCount() - before), 15u);
    {
        CFakeClock clock(0xFFFFFFF0u);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u);
        EXPECT_EQ(uint32_t(GetTickCount() - 0xFFFFFFF0u), 0x20u);
    }
    EXPECT_LT(uint32_t(GetTickCount() - before), 60000u);
}
