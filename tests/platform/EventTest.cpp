#include "platform/Event.h"
#include "tests/support/Await.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waiters reach their wait before the event is set: each counts down a start
// latch right before waiting, and the setter waits for all of them and then
// a while longer. A wait that returns before the set shows as a failure.
TEST(EventConcurrency, ManualResetReleasesEveryWaiterAndStaysSet)
{
    CEvent event(true);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    std::latch started(2);
    std::atomic<bool> isSet{false};
    auto waiter = [&] {
        started.count_down();
        EXPECT_EQ(event.Wait(), WAIT_OBJECT_0);
        EXPECT_TRUE(isSet.load());
    };
    std::thread a(waiter);
    std::thread b(waiter);
    EXPECT_TRUE(zmtest::Await([&] { return started.try_wait(); }, "both waiters' start"));
    std::this_thread::sleep_for(50ms);
    isSet = true;
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    event.Reset();
    EXPECT_EQ(event.Wait(10), WAIT_TIMEOUT);
}

TEST(EventConcurrency, AutoResetReleasesOneWait)
{
    CEvent event(false, true);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    std::latch started(1);
    std::atomic<bool> isSet{false};
    std::thread setter([&] {
        EXPECT_TRUE(zmtest::Await([&] { return started.try_wait(); }, "the waiter's start"));
        std::this_thread::sleep_for(50ms);
        isSet = true;
        event.Set();
    });
    started.count_down();
    EXPECT_EQ(event.Wait(5000), WAIT_OBJECT_0);
    EXPECT_TRUE(isSet.load());
    setter.join();
    EXPECT_FALSE(event.IsSet());
}

TEST(EventConcurrency, WaiterMayDestroyTheEventOnceReleased)
{
    for (int i = 0; i < 200; ++i) {
        auto event = std::make_unique<CEvent>(true);
        std::thread setter([e = event.get()] { e->Set(); });
        event->Wait();
        event.reset();
        setter.join();
    }
}

}  // namespace
