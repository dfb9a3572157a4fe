// A capture thread gets the lowest round-robin level when the system grants
// it (as it does to root) and keeps its normal scheduling when it does not.
#include "platform/ThreadPriority.h"
#include "tests/support/RealTimeRight.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

using zmtest::CaptureLevelOfANewThread;
using zmtest::THREADSCHEDULING;

TEST(ThreadPriority, ACaptureThreadRunsAtTheLowestRoundRobinLevelOrAsItDid)
{
    zmtest::CRealTimeRight right;
    const THREADSCHEDULING scheduling = CaptureLevelOfANewThread();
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
    const THREADSCHEDULING scheduling = CaptureLevelOfANewThread();
    EXPECT_FALSE(scheduling.granted);
    EXPECT_EQ(scheduling.policy, SCHED_OTHER);
    EXPECT_EQ(scheduling.priority, 0);
}

}  // namespace
