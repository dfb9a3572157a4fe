#include "imaging/BandPool.h"

#include <algorithm>

namespace {

// Bands per thread: a few, so that a thread slowed by the rest of the
// machine leaves its share to the others.
constexpr int32_t kBandsPerThread = 4;

}  // namespace

CBandPool::CBandPool(int32_t helpers)
{
    for (int32_t i = 0; i < helpers; ++i)
        m_Threads.emplace_back([this] { HelperLoop(); });
}

CBandPool::~CBandPool()
{
    {
        std::lock_guard lock(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

bool CBandPool::TakeBand(int32_t& from, int32_t& to)
{
    // Called with m_Lock held.
    if (!m_Body || m_Next >= m_Items)
        return false;
    from = m_Next;
    to = std::min(m_Items, from + m_BandSize);
    m_Next = to;
    ++m_Running;
    return true;
}

void CBandPool::FinishBand()
{
    std::lock_guard lock(m_Lock);
    if (--m_Running == 0 && m_Next >= m_Items)
        m_Done.notify_all();
}

void CBandPool::HelperLoop()
{
    uint64_t seen = 0;
    std::unique_lock lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [&] { return m_Stop || (m_Generation != seen && m_Body); });
        if (m_Stop)
            return;
        seen = m_Generation;
        int32_t from = 0, to = 0;
        while (TakeBand(from, to)) {
            const BANDBODY& body = *m_Body;
            lock.unlock();
            body(from, to);
            FinishBand();
            lock.lock();
        }
    }
}

void CBandPool::Run(int32_t items, int32_t minItems, const BANDBODY& body)
{
    if (items <= 0)
        return;
    const int32_t threads = Helpers() + 1;
    const int32_t bandSize = std::max({minItems, 1, (items + threads * kBandsPerThread - 1) / (threads * kBandsPerThread)});
    if (threads == 1 || items <= bandSize || m_Busy.exchange(true, std::memory_order_acquire)) {
        body(0, items);
        return;
    }
    std::unique_lock lock(m_Lock);
    m_Body = &body;
    m_Items = items;
    m_BandSize = bandSize;
    m_Next = 0;
    m_Running = 0;
    ++m_Generation;
    m_Wake.notify_all();
    int32_t from = 0, to = 0;
    while (TakeBand(from, to)) {
        lock.unlock();
        body(from, to);
        FinishBand();
        lock.lock();
    }
    m_Done.wait(lock, [&] { return m_Running == 0; });
    m_Body = nullptr;
    lock.unlock();
    m_Busy.store(false, std::memory_order_release);
}

void RunBands(CBandPool* pool, int32_t items, int32_t minItems, const BANDBODY& body)
{
    if (pool)
        pool->Run(items, minItems, body);
    else if (items > 0)
        body(0, items);
}
