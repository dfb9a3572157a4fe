#include "imaging/BandPool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Bands per thread: a few, so that a thread slowed by the rest of the
// machine leaves its share to the others.
constexpr int32_t kBandsPerThread = 4;

// One call in progress; it lives on the calling thread's stack and is a
// link of the pool's list of calls (no allocation per call).
struct BANDJOB {
    BANDJOB* older = nullptr;   // links of the list, under the pool's lock
    BANDJOB* newer = nullptr;
    const BANDBODY* body = nullptr;
    int32_t items = 0;
    int32_t bandSize = 1;
    int32_t helperLimit = 0;    // helpers that may work on it at once
    int32_t next = 0;           // first item not yet taken
    int32_t running = 0;        // bands taken and not finished
    int32_t helpersOn = 0;      // of those, bands run by helpers
    std::exception_ptr failure; // the first exception of a band

    bool HasBands() const { return next < items; }
    void Take(int32_t& from, int32_t& to)
    {
        from = next;
        to = std::min(items, from + bandSize);
        next = to;
        ++running;
    }
};

}  // namespace

// The helper threads and the calls they serve, oldest first.
class CBandPool::CWorkers {
public:
    explicit CWorkers(int32_t helpers)
    {
        for (int32_t i = 0; i < helpers; ++i)
            m_Threads.emplace_back([this] { HelperLoop(); });
    }

    ~CWorkers()
    {
        {
            std::lock_guard lock(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    int32_t Count() const { return int32_t(m_Threads.size()); }

    void Run(BANDJOB& job)
    {
        std::unique_lock lock(m_Lock);
        Append(job);
        if (job.helperLimit >= Count())
            m_Wake.notify_all();
        else
            for (int32_t i = 0; i < job.helperLimit; ++i)
                m_Wake.notify_one();
        while (job.HasBands()) {
            int32_t from = 0, to = 0;
            job.Take(from, to);
            RunBand(lock, job, from, to);
        }
        m_Done.wait(lock, [&] { return job.running == 0; });
        Remove(job);
    }

private:
    // The list of calls, oldest first; called with m_Lock held.
    void Append(BANDJOB& job)
    {
        job.older = m_Newest;
        job.newer = nullptr;
        (m_Newest ? m_Newest->newer : m_Oldest) = &job;
        m_Newest = &job;
    }
    void Remove(BANDJOB& job)
    {
        (job.older ? job.older->newer : m_Oldest) = job.newer;
        (job.newer ? job.newer->older : m_Newest) = job.older;
        job.older = job.newer = nullptr;
    }

    // Runs one band without the lock; relocks and records its end.
    static void RunBand(std::unique_lock<std::mutex>& lock, BANDJOB& job, int32_t from, int32_t to)
    {
        std::exception_ptr failure;
        lock.unlock();
        try {
            (*job.body)(from, to);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !job.failure)
            job.failure = failure;
        --job.running;
    }

    // Called with m_Lock held: the oldest call with a band a helper may take.
    BANDJOB* OpenJob() const
    {
        for (BANDJOB* job = m_Oldest; job; job = job->newer)
            if (job->HasBands() && job->helpersOn < job->helperLimit)
                return job;
        return nullptr;
    }

    void HelperLoop()
    {
        std::unique_lock lock(m_Lock);
        for (;;) {
            BANDJOB* job = nullptr;
            m_Wake.wait(lock, [&] { return m_Stop || (job = OpenJob()) != nullptr; });
            if (m_Stop)
                return;
            int32_t from = 0, to = 0;
            job->Take(from, to);
            ++job->helpersOn;
            RunBand(lock, *job, from, to);
            --job->helpersOn;
            if (job->running == 0 && !job->HasBands())
                m_Done.notify_all();
        }
    }

    std::mutex m_Lock;  // guards the calls and their counters
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    BANDJOB* m_Oldest = nullptr;  // the calls in progress
    BANDJOB* m_Newest = nullptr;
    bool m_Stop = false;
    std::vector<std::thread> m_Threads;
};

CBandPool::CBandPool(int32_t helpers)
    : m_Workers(std::make_shared<CWorkers>(std::max(helpers, 0))), m_Helpers(std::max(helpers, 0))
{
}

CBandPool::CBandPool(const CBandPool& shared, int32_t helpers)
    : m_Workers(shared.m_Workers), m_Helpers(std::clamp(helpers, 0, shared.m_Workers->Count()))
{
}

CBandPool::~CBandPool() = default;

CBandPool& CBandPool::Shared()
{
    static CBandPool pool(std::max(int32_t(std::thread::hardware_concurrency()), 1) - 1);
    return pool;
}

void CBandPool::Run(int32_t items, int32_t minItems, const BANDBODY& body)
{
    if (items <= 0)
        return;
    const int32_t threads = m_Helpers + 1;
    const int32_t bandSize = std::max({minItems, 1, (items + threads * kBandsPerThread - 1) / (threads * kBandsPerThread)});
    if (threads == 1 || items <= bandSize) {
        body(0, items);
        return;
    }
    BANDJOB job;
    job.body = &body;
    job.items = items;
    job.bandSize = bandSize;
    job.helperLimit = m_Helpers;
    m_Workers->Run(job);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

void RunBands(CBandPool* pool, int32_t items, int32_t minItems, const BANDBODY& body)
{
    if (pool)
        pool->Run(items, minItems, body);
    else if (items > 0)
        body(0, items);
}
