#include "tests/support/RealTimeRight.h"

#include "platform/ThreadPriority.h"

#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace zmtest {
namespace {

constexpr unsigned kNiceBit = 1u << CAP_SYS_NICE;  // CAP_SYS_NICE < 32: the first word

// The calling thread's capabilities with CAP_SYS_NICE in or out of the
// effective set, as far as the permitted set holds it.
void SetNiceCapability(bool held)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective &= ~kNiceBit;
    if (held)
        data[0].effective |= data[0].permitted & kNiceBit;
    syscall(SYS_capset, &header, data);
}

// The soft limit of the real-time levels a process without the capability
// may take.
void SetPriorityLimit(bool held)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
        return;
    limit.rlim_cur = held ? limit.rlim_max : 0;
    setrlimit(RLIMIT_RTPRIO, &limit);
}

}  // namespace

void SetRealTimeRight(bool held)
{
    SetPriorityLimit(held);
    SetNiceCapability(held);
}

THREADSCHEDULING CaptureLevelOfANewThread()
{
    std::promise<void> end;
    std::thread thread([ended = end.get_future()] { ended.wait(); });
    THREADSCHEDULING scheduling;
    scheduling.granted = SetCaptureThreadPriority(thread.native_handle());
    sched_param param{};
    if (pthread_getschedparam(thread.native_handle(), &scheduling.policy, &param) == 0)
        scheduling.priority = param.sched_priority;
    end.set_value();
    thread.join();
    return scheduling;
}

CRealTimeRight::CRealTimeRight()
{
    SetRealTimeRight(true);
}

CRealTimeRight::~CRealTimeRight()
{
    SetRealTimeRight(false);
}

}  // namespace zmtest
