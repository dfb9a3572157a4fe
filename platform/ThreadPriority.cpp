/*
 * Switches a thread to SCHED_RR at that policy's lowest priority and reports whether pthread
 * accepted the change.
 */
#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

bool SetCaptureThreadPriority(std::thread::native_handle_type thread)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    return pthread_setschedparam(thread, SCHED_RR, &param) == 0;
}
