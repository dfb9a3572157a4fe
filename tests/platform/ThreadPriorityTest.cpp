// A capture thread gets the lowest round-robin level when the system grants
// it (as it does to root) and keeps its normal scheduling when it does not.
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>

TEST(ThreadPriority, ACaptureThreadRunsAtTheLowestRoundRobinLevelOrAsItDid)
{
    std::promise<void> end;
    std::thread thread([ended = end.get_future()] { ended.wait(); });
    const bool granted = SetCaptureThreadPriority(thread.native_handle());
    int policy = -1;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(thread.native_handle(), &policy, &param), 0);
    end.set_value();
    thread.join();
    if (granted) {
        EXPECT_EQ(policy, SCHED_RR);
        EXPECT_EQ(param.sched_priority, sched_get_priority_min(SCHED_RR));
    } else {
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_EQ(param.sched_priority, 0);
    }
}
