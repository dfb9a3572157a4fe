#include "platform/Event.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(EventConcurrency, ManualResetReleasesEveryWaiterAndStaysSet)
{
    CEvent event(true);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    std::thread a([&] { EXPECT_EQ(event.Wait(), WAIT_OBJECT_0); });
    std::thread b([&] { EXPECT_EQ(event.Wait(), WAIT_OBJECT_0); });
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
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(5000), WAIT_OBJECT_0);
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
