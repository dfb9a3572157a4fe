// The tests' watchdog: a test that stalls is ended, after rounds of progress
// as well as before any, naming itself; a test that tells of each round may
// run past the limit, as a long loop does on a busy machine. Each case runs
// in a process of its own, which the watchdog ends or lets finish. How long
// the rounds go on is counted in the watchdog's own looks, not on a clock.
#include "tests/support/Sanitized.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace zmtest {
namespace {

constexpr std::chrono::seconds kLimit{1};

// How often the rounds are told: at every millisecond, so that every look
// of the watchdog finds a new one, or once every other look, so that half
// the looks find none although no round takes as long as the limit.
enum class Pace { EveryMillisecond, EveryOtherLook };

// Rounds told to a watchdog of kLimit at `pace` until it has looked `looks`
// times; then, when `stall`, a round that never ends. A deadline of ten
// limits ends only what a failing watchdog let go on, which fails the case.
void Rounds(uint64_t looks, bool stall, Pace pace = Pace::EveryMillisecond)
{
    const auto deadline = std::chrono::steady_clock::now() + 10 * kLimit * kSanitizerSlowdown;
    {
        CWatchdog watchdog(kLimit);
        uint64_t toldAt = UINT64_MAX;  // the look after which a round was told last
        while (watchdog.Looks() < looks && std::chrono::steady_clock::now() < deadline) {
            const uint64_t looked = watchdog.Looks();
            if (pace == Pace::EveryMillisecond || (looked % 2 == 0 && looked != toldAt)) {
                watchdog.Progress();
                toldAt = looked;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (watchdog.Looks() < looks) {
            std::fprintf(stderr, "the watchdog looked %llu times in ten limits\n",
                         static_cast<unsigned long long>(watchdog.Looks()));
            std::fflush(stderr);
            std::_Exit(4);
        }
        if (stall)
            std::this_thread::sleep_until(deadline);
    }
    std::fprintf(stderr, "the rounds ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(Watchdog, EndsAStallBeforeOrAfterRoundsOfProgress)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string said = "Watchdog\\.EndsAStallBeforeOrAfterRoundsOfProgress went [0-9]+ s without finishing or "
                             "a round's progress \\(";
    EXPECT_EXIT(Rounds(0, true), ::testing::ExitedWithCode(3), said + "0 rounds\\): stopped by its watchdog");
    // Stalled once the watchdog has seen rounds go on.
    EXPECT_EXIT(Rounds(2, true), ::testing::ExitedWithCode(3), said + "[1-9][0-9]* rounds\\): stopped by its watchdog");
}

// The rounds go on until the watchdog has looked two times past its limit;
// told once every other look, until it has looked two times past two
// limits: each round told counts the limit again from where the watchdog
// saw it.
TEST(Watchdog, LetsATestTellingOfItsRoundsRunPastTheLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Rounds(CWatchdog::kLooksPerLimit + 2, false), ::testing::ExitedWithCode(0), "the rounds ended");
    EXPECT_EXIT(Rounds(2 * CWatchdog::kLooksPerLimit + 2, false, Pace::EveryOtherLook), ::testing::ExitedWithCode(0),
                "the rounds ended");
}

}  // namespace
}  // namespace zmtest
