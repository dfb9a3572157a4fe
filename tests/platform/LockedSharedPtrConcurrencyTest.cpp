// A shared pointer that one thread keeps replacing while another keeps
// loading it: every load holds a whole object that stays alive while held,
// and ThreadSanitizer sees each load ordered against the stores around it.
#include "platform/LockedSharedPtr.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct STAMPED {
    explicit STAMPED(int32_t value) : value(value), copy(value) {}
    ~STAMPED() { copy = -1; }
    int32_t value;
    int32_t copy;
};

}  // namespace

TEST(LockedSharedPtrConcurrency, LoadsBetweenStoresHoldWholeLiveObjects)
{
    zmtest::CWatchdog watchdog;
    TLockedSharedPtr<STAMPED> shared;
    EXPECT_EQ(shared.load(), nullptr);
    constexpr int32_t kStores = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int32_t i = 1; i <= kStores; ++i)
            shared.store(std::make_shared<STAMPED>(i));
        done = true;
    });
    int32_t last = 0;
    int32_t torn = 0;
    int32_t backwards = 0;
    while (!done.load()) {
        if (const std::shared_ptr<STAMPED> held = shared.load()) {
            torn += held->copy != held->value;
            backwards += held->value < last;
            last = held->value;
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    ASSERT_NE(shared.load(), nullptr);
    EXPECT_EQ(shared.load()->value, kStores);
    shared.store(nullptr);
    EXPECT_EQ(shared.load(), nullptr);
}
