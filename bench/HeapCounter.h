#pragma once
// Counting allocator for the benchmarks that report their peak memory:
// every allocation of the process goes through these and is counted by its
// usable size, so the live bytes (g_Live) and their peak (g_Peak) are known.
// Include it in one source file of a benchmark program only.
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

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
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* p, size_t size)
{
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
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = Counted(__libc_memalign(alignment, size));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

