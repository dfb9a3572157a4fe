// A capture thread gets the lowest round-robin level when the system grants
// it (as it does to root) and keeps its normal scheduling when it does not.
#include "platform/ThreadPriority.h"
#include "tests/support/RealTimeRight.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>

namespace {

struct SCHEDULING {
    bool granted;
    int policy;
    int priority;
};

// Asks the capture level for a thread that waits meanwhile; what was
// granted and what the thread runs at afterwards.
SCHEDULING AskCaptureLevel()
{
    std::promise<void> end;
    std::thread thread([ended = end.get_future()] { ended.wait(); });
    SCHEDULING scheduling{SetCaptureThreadPriority(thread.native_handle()), -1, -1};
    sched_param param{};
    EXPECT_EQ(pthread_getschedparam(thread.native_handle(), &scheduling.policy, &param), 0);
    scheduling.priority = param.sched_priority;
    end.set_value();
    thread.join();
    return scheduling;
}

TEST(ThreadPriority, ACaptureThreadRunsAtTheLowestRoundRobinLevelOrAsItDid)
{
    zmtest::CRealTimeRight right;
    const SCHEDULING scheduling = AskCaptureLevel();
    if (scheduling.granted) {
        EXPECT_EQ(scheduling.policy, SCHED_RR);
        EXPECT_EQ(scheduling.priority, sched_get_priority_min(SCHED_RR));
    } else {
        EXPECT_EQ(scheduling.policy, SCHED_OTHER);
        EXPECT_EQ(scheduling.priority, 0);
    }
}

TEST(ThreadPriority, WithoutTheRightACaptureThreadKeepsItsNormalScheduling)
{
    const SCHEDULING scheduling = AskCaptureLevel();
    EXPECT_FALSE(scheduling.granted);
    EXPECT_EQ(scheduling.policy, SCHED_OTHER);
    EXPECT_EQ(scheduling.priority, 0);
}

}  // namespace
