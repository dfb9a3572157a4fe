// Fuzz programs only: the threads the program starts are kept for the next
// input instead of ending.
//
// A camera object starts its capture thread at every start and ends it at
// every stop, and a device target makes a camera per input: every input
// starts and ends threads. Under the address sanitizer a thread's start and
// end (its records mapped and unmapped, its allocator cache filled and
// drained) cost more than the input itself, the more so on a busy machine.
// Here a thread the program starts without attributes (std::thread's) runs
// its function on a kept thread instead: the caller gets that thread's
// handle, a join waits for the function's end and takes its result, a
// detach lets the kept thread go back by itself once the function ends. A
// kept thread goes back with the scheduling of a new thread, so that a
// real-time level one function set does not stay for the next. Threads
// started with attributes (the toolkit's) are the system's as before. A
// sanitizer report names where a kept thread was first started.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>

// The sanitizer's own functions, and the system's detach.
extern "C" {
int __interceptor_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                                 void* argument);
int __interceptor_pthread_join(pthread_t thread, void** result);
}

namespace {

constexpr int kKeptThreads = 64;

enum class WORKSTATE { Idle, Running, Finished };

struct KEPTTHREAD {
    pthread_t thread{};
    void* (*routine)(void*) = nullptr;
    void* argument = nullptr;
    void* result = nullptr;
    WORKSTATE state = WORKSTATE::Idle;
    bool detached = false;
    bool started = false;
};

class CThreadPool {
public:
    // Runs routine on a kept thread, false when all are busy.
    bool Run(pthread_t* thread, void* (*routine)(void*), void* argument)
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        KEPTTHREAD* kept = nullptr;
        for (KEPTTHREAD& candidate : m_Threads) {
            if (candidate.started && candidate.state == WORKSTATE::Idle) {
                kept = &candidate;
                break;
            }
        }
        if (!kept)
            kept = Start();
        if (!kept)
            return false;
        kept->routine = routine;
        kept->argument = argument;
        kept->result = nullptr;
        kept->detached = false;
        kept->state = WORKSTATE::Running;
        *thread = kept->thread;
        m_Changed.notify_all();
        return true;
    }

    // Waits for the function on a kept thread to end; false when the thread
    // is not one handed out here.
    bool Join(pthread_t thread, void** result)
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        KEPTTHREAD* kept = HandedOut(thread);
        if (!kept)
            return false;
        m_Changed.wait(guard, [kept] { return kept->state == WORKSTATE::Finished; });
        if (result)
            *result = kept->result;
        kept->state = WORKSTATE::Idle;
        return true;
    }

    bool Detach(pthread_t thread)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        KEPTTHREAD* kept = HandedOut(thread);
        if (!kept)
            return false;
        if (kept->state == WORKSTATE::Finished)
            kept->state = WORKSTATE::Idle;
        else
            kept->detached = true;
        return true;
    }

private:
    // A new kept thread, or null when there is no room or it cannot start.
    // Under the lock.
    KEPTTHREAD* Start()
    {
        for (KEPTTHREAD& slot : m_Threads) {
            if (slot.started)
                continue;
            slot.state = WORKSTATE::Idle;
            if (__interceptor_pthread_create(&slot.thread, nullptr, &CThreadPool::Main, &slot) != 0)
                return nullptr;
            slot.started = true;
            return &slot;
        }
        return nullptr;
    }

    // The kept thread that runs or ran a function not yet joined or
    // detached. Under the lock.
    KEPTTHREAD* HandedOut(pthread_t thread)
    {
        for (KEPTTHREAD& kept : m_Threads) {
            if (kept.started && kept.state != WORKSTATE::Idle && !kept.detached && pthread_equal(kept.thread, thread))
                return &kept;
        }
        return nullptr;
    }

    static void* Main(void* slot);
    void Serve(KEPTTHREAD& kept);

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    KEPTTHREAD m_Threads[kKeptThreads];
};

CThreadPool& Pool()
{
    static CThreadPool* pool = new CThreadPool;  // kept threads outlive every destructor
    return *pool;
}

void* CThreadPool::Main(void* slot)
{
    Pool().Serve(*static_cast<KEPTTHREAD*>(slot));
    return nullptr;
}

void CThreadPool::Serve(KEPTTHREAD& kept)
{
    const sched_param normal{};
    for (;;) {
        void* (*routine)(void*) = nullptr;
        void* argument = nullptr;
        {
            std::unique_lock<std::mutex> guard(m_Lock);
            m_Changed.wait(guard, [&kept] { return kept.state == WORKSTATE::Running && kept.routine; });
            routine = kept.routine;
            argument = kept.argument;
        }
        void* result = routine(argument);
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
        std::lock_guard<std::mutex> guard(m_Lock);
        kept.routine = nullptr;
        kept.result = result;
        kept.state = kept.detached ? WORKSTATE::Idle : WORKSTATE::Finished;
        kept.detached = false;
        m_Changed.notify_all();
    }
}

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument)
{
    if (!attributes && Pool().Run(thread, routine, argument))
        return 0;
    return __interceptor_pthread_create(thread, attributes, routine, argument);
}

int pthread_join(pthread_t thread, void** result)
{
    if (Pool().Join(thread, result))
        return 0;
    return __interceptor_pthread_join(thread, result);
}

int pthread_detach(pthread_t thread)
{
    if (Pool().Detach(thread))
        return 0;
    using DETACH = int (*)(pthread_t);
    static const auto system = reinterpret_cast<DETACH>(dlsym(RTLD_NEXT, "pthread_detach"));
    return system(thread);
}

}  // extern "C"
