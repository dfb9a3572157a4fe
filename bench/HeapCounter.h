#pragma once
// Counting allocator for the benchmarks that report their peak memory:
// every allocation of the process goes through these and is counted by its
// usable size, so the live bytes (g_Live) and their peak (g_Peak) are known.
// It also counts the allocations made by chosen threads (CountAllocationsOf).
// Include it in one source file of a benchmark program only.
#include <malloc.h>
#include <sys/prctl.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> g_Live{0};
std::atomic<int64_t> g_Peak{0};

void* Counted(void* p)
{
    if (p) {
        const int64_t live = g_Live.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
        int64_t peak = g_Peak.load(std::memory_order_relaxed);
        while (live > peak && !g_Peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

// The threads whose allocations g_ThreadAllocs counts: those whose name (as
// the system shows it) holds one of g_CountedNames, a null-terminated list.
// Each thread looks at its name again on its first allocation after a
// change of g_CountedGeneration.
std::atomic<const char* const*> g_CountedNames{nullptr};
std::atomic<int32_t> g_CountedGeneration{0};
std::atomic<int64_t> g_ThreadAllocs{0};
thread_local int32_t t_CountedGeneration = 0;
thread_local bool t_Counted = false;

bool NameIsCounted()
{
    const char* const* names = g_CountedNames.load();
    char name[17] = {};
    if (!names || prctl(PR_GET_NAME, name) != 0)
        return false;
    for (; *names; ++names)
        if (std::strstr(name, *names))
            return true;
    return false;
}

void CountAllocation()
{
    const int32_t generation = g_CountedGeneration.load(std::memory_order_relaxed);
    if (t_CountedGeneration != generation) {
        t_CountedGeneration = generation;
        t_Counted = NameIsCounted();
    }
    if (t_Counted)
        g_ThreadAllocs.fetch_add(1, std::memory_order_relaxed);
}

// From now on g_ThreadAllocs counts the allocations of the threads whose
// names hold one of names (null-terminated, kept by the caller; null: none),
// starting from 0.
[[maybe_unused]] void CountAllocationsOf(const char* const* names)
{
    g_CountedNames.store(names);
    g_CountedGeneration.fetch_add(1);
    g_ThreadAllocs.store(0);
}

void Uncount(void* p)
{
    if (p)
        g_Live.fetch_sub(int64_t(malloc_usable_size(p)));
}

// The peak of heap memory that body held above what was held before it, in
// MiB.
template <class Body>
double PeakMiBOf(Body body)
{
    const int64_t before = g_Live.load();
    g_Peak.store(before);
    body();
    return double(g_Peak.load() - before) / (1024.0 * 1024.0);
}

}  // namespace

extern "C" {
void* malloc(size_t size)
{
    CountAllocation();
    return Counted(__libc_malloc(size));
}
void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return Counted(__libc_calloc(count, size));
}
void* realloc(void* p, size_t size)
{
    CountAllocation();
    Uncount(p);
    void* moved = __libc_realloc(p, size);
    if (!moved && size != 0) {
        Counted(p);  // the old block stays
        return nullptr;
    }
    return Counted(moved);
}
void free(void* p)
{
    Uncount(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size)
{
    CountAllocation();
    return Counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(size_t alignment, size_t size)
{
    CountAllocation();
    return Counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    CountAllocation();
    void* p = Counted(__libc_memalign(alignment, size));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

