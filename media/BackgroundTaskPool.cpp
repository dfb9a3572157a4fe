#include "media/BackgroundTaskPool.h"

#include <gst/gst.h>

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct BACKGROUNDTASKPOOL {
    GstTaskPool Parent;
    int NiceIncrement;
};

struct BACKGROUNDTASKPOOLCLASS {
    GstTaskPoolClass Parent;
};

// What a new thread runs; the thread owns it.
struct TASKSTART {
    GstTaskPoolFunction Function;
    void* Data;
    int NiceIncrement;
};

// The handle of a running task.
struct BACKGROUNDTASK {
    pthread_t Thread;
};

void* RunTask(void* argument)
{
    const TASKSTART start = *static_cast<TASKSTART*>(argument);
    delete static_cast<TASKSTART*>(argument);
    // Per thread on Linux; a failure leaves the thread at its starter's
    // priority, which is no worse than a shared thread's.
    const pid_t thread = ::gettid();
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(thread), std::min(nice + start.NiceIncrement, 19));
    start.Function(start.Data);
    return nullptr;
}

gpointer PushTask(GstTaskPool* pool, GstTaskPoolFunction function, gpointer data, GError** error)
{
    auto* start = new TASKSTART{function, data, reinterpret_cast<BACKGROUNDTASKPOOL*>(pool)->NiceIncrement};
    auto* task = new BACKGROUNDTASK{};
    const int result = ::pthread_create(&task->Thread, nullptr, RunTask, start);
    if (result != 0) {
        g_set_error(error, G_THREAD_ERROR, G_THREAD_ERROR_AGAIN, "could not start a streaming thread (%d)", result);
        delete start;
        delete task;
        return nullptr;
    }
    return task;
}

void JoinTask(GstTaskPool*, gpointer id)
{
    auto* task = static_cast<BACKGROUNDTASK*>(id);
    ::pthread_join(task->Thread, nullptr);
    delete task;
}

// A task that is never joined lets its thread end on its own.
void DisposeTask(GstTaskPool*, gpointer id)
{
    auto* task = static_cast<BACKGROUNDTASK*>(id);
    ::pthread_detach(task->Thread);
    delete task;
}

// Nothing to set up: every task starts its own thread.
void PrepareNothing(GstTaskPool*, GError**) {}
void CleanupNothing(GstTaskPool*) {}

void InitClass(gpointer klass, gpointer)
{
    auto* pool = static_cast<GstTaskPoolClass*>(klass);
    pool->prepare = PrepareNothing;
    pool->cleanup = CleanupNothing;
    pool->push = PushTask;
    pool->join = JoinTask;
    pool->dispose_handle = DisposeTask;
}

GType BackgroundTaskPoolType()
{
    static const GType type = g_type_register_static_simple(
        GST_TYPE_TASK_POOL, "ZmBackgroundTaskPool", sizeof(BACKGROUNDTASKPOOLCLASS), InitClass,
        sizeof(BACKGROUNDTASKPOOL), nullptr, GTypeFlags(0));
    return type;
}

}  // namespace

GstTaskPool* NewBackgroundTaskPool(int niceIncrement)
{
    auto* pool = static_cast<BACKGROUNDTASKPOOL*>(g_object_new(BackgroundTaskPoolType(), nullptr));
    pool->NiceIncrement = std::max(niceIncrement, 0);
    // The pool is owned by its creator, not floating.
    gst_object_ref_sink(pool);
    return &pool->Parent;
}

void UseTaskPoolForNewTask(GstMessage* message, GstTaskPool* pool, const GstElement* keep)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS || !pool)
        return;
    GstStreamStatusType type;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    const GValue* value = gst_message_get_stream_status_object(message);
    if (type == GST_STREAM_STATUS_TYPE_CREATE && owner != keep && value && G_VALUE_HOLDS(value, GST_TYPE_TASK))
        gst_task_set_pool(GST_TASK(g_value_get_object(value)), pool);
}
