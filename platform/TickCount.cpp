/*
 * Answers the millisecond count from an installed source if there is one, else from the steady
 * clock.
 */
#include "platform/TickCount.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<TickSource> g_Source{nullptr};

}  // namespace

uint32_t GetTickCount()
{
    // Loaded once into a local, so a reset to null between the test and the call does no harm.
    if (const TickSource source = g_Source.load(std::memory_order_acquire))
        return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickSource(TickSource source)
{
    g_Source.store(source, std::memory_order_release);
}
