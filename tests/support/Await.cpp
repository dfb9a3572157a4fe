/*
 * Polls a condition on the calling thread until it holds or a steady-clock deadline passes; the
 * default limit is the plain one times the sanitizer slowdown.
 */
#include "tests/support/Await.h"

#include "tests/support/Sanitized.h"

#include <thread>

namespace zmtest {

namespace {

// What a wait takes in the plain build, with room for a busy machine.
constexpr std::chrono::milliseconds kPlainAwaitLimit{5000};

}  // namespace

std::chrono::milliseconds AwaitLimit()
{
    return kPlainAwaitLimit * kSanitizerSlowdown;
}

::testing::AssertionResult Await(const std::function<bool()>& condition, const std::string& what,
                                 const std::function<void()>& step, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline, so one that already holds succeeds even with a
    // zero limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "waited " << limit.count() << " ms for " << what;
        if (step)
            step();
        else
            std::this_thread::yield();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zmtest
