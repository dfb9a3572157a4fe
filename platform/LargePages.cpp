/*
 * Rounds the start up and the end down to 2 MiB boundaries before asking, so that the advice
 * covers only pages lying wholly inside the block.
 */
#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t LargePage = uintptr_t(2) << 20;

}  // namespace

void AdviseLargePages(void* start, size_t bytes) noexcept
{
    if (!start || bytes < LargePageBlock)
        return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(LargePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
