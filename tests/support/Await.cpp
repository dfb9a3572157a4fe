#include "tests/support/Await.h"

#include <thread>

namespace zmtest {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZM_AWAIT_SANITIZED
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(ZM_AWAIT_SANITIZED)
constexpr std::chrono::milliseconds kAwaitLimit{20000};
#else
constexpr std::chrono::milliseconds kAwaitLimit{5000};
#endif

}  // namespace

std::chrono::milliseconds AwaitLimit()
{
    return kAwaitLimit;
}

::testing::AssertionResult Await(const std::function<bool()>& condition, const std::string& what,
                                 const std::function<void()>& step, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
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
