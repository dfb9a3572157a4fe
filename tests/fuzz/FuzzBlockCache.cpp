// Fuzz programs only: large heap blocks are kept for the next input instead
// of going back to the system.
//
// The address sanitizer maps every block of 128 KiB or more afresh and
// unmaps it when it is freed. The device targets make frame buffers and
// rings of megabytes for every input (a camera object, a window change, a
// simulated frame), and faulting their pages in again, with their shadow,
// costs far more than the input itself. Here the program's own allocations
// of that size (the link wraps malloc, free, new and delete of the
// program's objects) come in size classes: a freed block is handed out
// again for the next request of its class and kind, and while it waits any
// use of it is still caught; the part past the request stays poisoned, so
// that an overrun is reported too. A block freed as another kind than it
// was made (free for new[], ...) goes to the sanitizer, which reports it.
// The pages of a waiting block behind the last one the program touched are
// shut (a use of one faults at once) rather than poisoned: poisoning writes a byte
// of shadow for every eight of the block at each free and again at each
// reuse, megabytes an input for frame buffers that mostly stay unused,
// where shutting pages not in memory and opening them again costs two
// calls. The pages before them are poisoned as before.
// Blocks of malloc's kind serve calloc too: each is kept all zero. It is made
// zeroed (fresh pages), and when it is freed only the pages the program
// touched are zeroed again; a frame ring that was never filled costs nothing.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

// The sanitizer's own functions, by the names the link gives them.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
void __real_free(void* block);
void* __real__Znwm(size_t size);
void* __real__Znam(size_t size);
void __real__ZdlPv(void* block);
void __real__ZdaPv(void* block);
}

namespace {

// Aligned blocks are freed as malloc's are.
enum class BLOCKKIND { Malloc, Aligned, New, NewArray };

constexpr size_t kLargeBlock = 128 * 1024;
constexpr size_t kKeptBytesLimit = size_t(1) << 30;
constexpr size_t kSlots = 4096;
constexpr size_t kBlockAlignment = 4096;

struct BLOCKSLOT {
    void* block = nullptr;
    size_t bytes = 0;      // the size class
    size_t requested = 0;  // while handed out: the size asked for
    size_t open = 0;       // the shadow says the first `open` bytes may be used
    size_t closedAt = 0;   // while kept: the pages of `closed` bytes from `closedAt` are shut
    size_t closed = 0;
    BLOCKKIND kind = BLOCKKIND::Malloc;
    bool kept = false;  // free for the next request; else handed out
};

size_t PageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// The shadow of a block made to say that exactly its first `size` bytes
// may be used, changing only the bytes between the old and the new size.
void OpenShadow(BLOCKSLOT& slot, size_t size)
{
    char* block = static_cast<char*>(slot.block);
    if (size > slot.open)
        __asan_unpoison_memory_region(block + slot.open, size - slot.open);
    else if (size < slot.open)
        __asan_poison_memory_region(block + size, slot.open - size);
    slot.open = size;
}

// Shuts the pages of a kept block behind the last one the program touched,
// so that any use of them faults, and poisons the rest of what it used: the
// pages up to there (shutting a page in memory makes the next write to each of
// them fault when it is opened again, which costs more than its shadow),
// and the start of the block, whose page holds the sanitizer's own record
// of it. Past the size asked for it stayed poisoned, as it was while
// handed out.
void Close(BLOCKSLOT& slot, size_t touched)
{
    const size_t page = PageSize();
    const uintptr_t begin = uintptr_t(slot.block);
    const uintptr_t from = (begin + touched + page - 1) / page * page;
    const uintptr_t to = std::min((begin + slot.requested + page - 1) / page * page, (begin + slot.bytes) / page * page);
    if (to <= from || mprotect(reinterpret_cast<void*>(from), to - from, PROT_NONE) != 0) {
        OpenShadow(slot, 0);
        return;
    }
    slot.closedAt = from - begin;
    slot.closed = to - from;
    __asan_poison_memory_region(slot.block, slot.closedAt);
    OpenShadow(slot, std::min(slot.open, size_t(to - begin)));
}

// Opens a kept block's pages again, before it is handed out or freed; the
// shadow says its first `open` bytes may be used again.
void Reopen(BLOCKSLOT& slot)
{
    if (slot.closed == 0)
        return;
    if (mprotect(static_cast<char*>(slot.block) + slot.closedAt, slot.closed, PROT_READ | PROT_WRITE) != 0)
        std::abort();  // the block could not be used again: nothing sensible is left
    __asan_unpoison_memory_region(slot.block, slot.closedAt);
    slot.closed = 0;
}

void* MakeBlock(size_t bytes, BLOCKKIND kind)
{
    switch (kind) {
    case BLOCKKIND::New:
        return __real__Znwm(bytes);
    case BLOCKKIND::NewArray:
        return __real__Znam(bytes);
    case BLOCKKIND::Aligned:
        return __real_aligned_alloc(kBlockAlignment, bytes);
    default:
        return __real_calloc(1, bytes);
    }
}

// Zeroes a span of a block (the sanitizer's memset wants it addressable).
void ZeroSpan(uintptr_t from, uintptr_t to)
{
    __asan_unpoison_memory_region(reinterpret_cast<void*>(from), to - from);
    std::memset(reinterpret_cast<void*>(from), 0, to - from);
}

// Finds the pages of a block that are in memory, each run of them at once,
// and zeroes them when asked (a page never touched is zero already, and a
// block the program never wrote costs no more than the look at its pages).
// Answers how far into the block the last of them ends.
size_t TouchedPages(void* block, size_t bytes, bool zero)
{
    const size_t page = PageSize();
    constexpr size_t kPagesAtOnce = 4096;
    const uintptr_t begin = uintptr_t(block);
    const uintptr_t end = begin + bytes;
    unsigned char resident[kPagesAtOnce];
    uintptr_t run = 0;  // the start of the run of resident pages so far; 0: none
    uintptr_t touched = begin;
    for (uintptr_t at = begin / page * page; at < end; at += kPagesAtOnce * page) {
        const size_t span = std::min<uintptr_t>(kPagesAtOnce * page, (end - at + page - 1) / page * page);
        if (mincore(reinterpret_cast<void*>(at), span, resident) != 0) {
            if (zero)
                ZeroSpan(begin, end);
            return bytes;
        }
        for (size_t i = 0; i < span / page; ++i) {
            const uintptr_t from = std::max(at + i * page, begin);
            if ((resident[i] & 1) && run == 0)
                run = from;
            if (!(resident[i] & 1) && run != 0) {
                if (zero)
                    ZeroSpan(run, from);
                touched = from;
                run = 0;
            }
        }
    }
    if (run != 0 && zero)
        ZeroSpan(run, end);
    return (run != 0 ? end : touched) - begin;
}

void FreeBlock(void* block, BLOCKKIND kind)
{
    switch (kind) {
    case BLOCKKIND::New:
        __real__ZdlPv(block);
        break;
    case BLOCKKIND::NewArray:
        __real__ZdaPv(block);
        break;
    default:
        __real_free(block);
        break;
    }
}

class CBlockCache {
public:
    // The size class of a request: steps of an eighth of its power of two.
    static size_t ClassOf(size_t size)
    {
        size_t power = kLargeBlock;
        while (power <= size / 2)
            power *= 2;
        const size_t step = power / 8;
        return (size + step - 1) / step * step;
    }

    void* Take(size_t size, BLOCKKIND kind)
    {
        const size_t bytes = ClassOf(size);
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (BLOCKSLOT* slot = BestKept(bytes, kind)) {
                slot->kept = false;
                slot->requested = size;
                m_KeptBytes -= slot->bytes;
                Reopen(*slot);
                OpenShadow(*slot, size);
                return slot->block;
            }
        }
        void* block = MakeBlock(bytes, kind);
        if (!block)
            return nullptr;
        __asan_poison_memory_region(static_cast<char*>(block) + size, bytes - size);
        std::lock_guard<std::mutex> guard(m_Lock);
        for (size_t i = 0; i < kSlots; ++i) {
            if (!m_Slots[i].block) {
                m_Slots[i] = {block, bytes, size, size, 0, 0, kind, false};
                m_Used = std::max(m_Used, i + 1);
                Span(block, bytes);
                return block;
            }
        }
        // No slot left: the block stays the sanitizer's alone.
        __asan_unpoison_memory_region(block, bytes);
        return block;
    }

    // Keeps a block handed out here as that kind (an aligned one comes back
    // through free); false for any other, which the caller frees. A block
    // kept already (freed twice) leaves the cache and goes back to the
    // sanitizer, so that the caller's free is reported as the second one.
    bool Keep(void* block, BLOCKKIND kind)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        BLOCKSLOT* slot = Find(block);
        if (!slot) {
            Forget(block);
            return false;
        }
        if (slot->kind != kind && !(kind == BLOCKKIND::Malloc && slot->kind == BLOCKKIND::Aligned))
            return false;
        MakeRoom(slot->bytes);
        // Past the size asked for the block stayed poisoned, untouched.
        Close(*slot, TouchedPages(block, slot->requested, slot->kind == BLOCKKIND::Malloc));
        slot->kept = true;
        m_KeptBytes += slot->bytes;
        return true;
    }

    // False for a block that lies outside every block the cache ever held
    // (most of the program's, which are small and come from elsewhere);
    // true may still be one of the sanitizer's own. Needs no lock: the span
    // only grows, and a block is in it before it is handed out.
    bool MayHold(const void* block) const
    {
        const uintptr_t at = uintptr_t(block);
        return at >= m_Lowest.load(std::memory_order_relaxed) && at < m_Highest.load(std::memory_order_relaxed);
    }

    // The size asked for of a block handed out here and not freed, else 0.
    size_t Requested(void* block)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const BLOCKSLOT* slot = Find(block);
        return slot ? slot->requested : 0;
    }

private:
    // The smallest kept block of the kind that holds `bytes` and is less
    // than twice as large (the sizes of a camera's buffers change with its
    // window from input to input), or null. Under the lock.
    BLOCKSLOT* BestKept(size_t bytes, BLOCKKIND kind)
    {
        BLOCKSLOT* best = nullptr;
        for (BLOCKSLOT& slot : Used()) {
            if (slot.kept && slot.kind == kind && slot.bytes >= bytes && slot.bytes < 2 * bytes &&
                (!best || slot.bytes < best->bytes)) {
                best = &slot;
                if (slot.bytes == bytes)
                    break;
            }
        }
        return best;
    }

    // The slot of a block handed out, or null. Under the lock.
    BLOCKSLOT* Find(void* block)
    {
        for (BLOCKSLOT& slot : Used()) {
            if (slot.block == block && !slot.kept)
                return &slot;
        }
        return nullptr;
    }

    // A kept block goes back to the sanitizer. Under the lock.
    void Forget(void* block)
    {
        for (BLOCKSLOT& slot : Used()) {
            if (slot.block == block && slot.kept) {
                Drop(slot);
                return;
            }
        }
    }

    // Frees kept blocks until `bytes` more fit. Under the lock.
    void MakeRoom(size_t bytes)
    {
        for (BLOCKSLOT& slot : Used()) {
            if (m_KeptBytes + bytes <= kKeptBytesLimit)
                return;
            if (slot.kept)
                Drop(slot);
        }
    }

    // A kept block goes back to the sanitizer whole. Under the lock.
    void Drop(BLOCKSLOT& slot)
    {
        Reopen(slot);
        __asan_unpoison_memory_region(slot.block, slot.bytes);
        FreeBlock(slot.block, slot.kind);
        m_KeptBytes -= slot.bytes;
        slot = {};
    }

    // Widens the span of the blocks held to take in a new one. Under the lock.
    void Span(void* block, size_t bytes)
    {
        const uintptr_t at = uintptr_t(block);
        if (at < m_Lowest.load(std::memory_order_relaxed))
            m_Lowest.store(at, std::memory_order_relaxed);
        if (at + bytes > m_Highest.load(std::memory_order_relaxed))
            m_Highest.store(at + bytes, std::memory_order_relaxed);
    }

    // The slots up to the last one ever filled. Under the lock.
    std::span<BLOCKSLOT> Used() { return std::span<BLOCKSLOT>(m_Slots, m_Used); }

    std::mutex m_Lock;
    BLOCKSLOT m_Slots[kSlots];
    size_t m_Used = 0;  // slots from here on were never filled
    size_t m_KeptBytes = 0;
    std::atomic<uintptr_t> m_Lowest{UINTPTR_MAX};  // the span of every block ever held
    std::atomic<uintptr_t> m_Highest{0};
};

// Made before any dynamic initialisation, so that it serves from the start.
constinit CBlockCache g_Blocks;

CBlockCache& Blocks()
{
    return g_Blocks;
}

void* Allocate(size_t size, BLOCKKIND kind)
{
    return size >= kLargeBlock ? Blocks().Take(size, kind) : MakeBlock(size, kind);
}

void Release(void* block, BLOCKKIND kind)
{
    if (!block)
        return;
    if (!Blocks().MayHold(block)) {
        FreeBlock(block, kind);
        return;
    }
    const bool large = __sanitizer_get_ownership(block) && __sanitizer_get_allocated_size(block) >= kLargeBlock;
    if (!large || !Blocks().Keep(block, kind))
        FreeBlock(block, kind);
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size)
{
    return Allocate(size, BLOCKKIND::Malloc);
}

// A kept block of malloc's kind is all zero.
void* __wrap_calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return count * size < kLargeBlock ? __real_calloc(count, size) : Blocks().Take(count * size, BLOCKKIND::Malloc);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size)
{
    if (size < kLargeBlock || alignment > kBlockAlignment)
        return __real_aligned_alloc(alignment, size);
    return Blocks().Take(size, BLOCKKIND::Aligned);
}

void* __wrap_realloc(void* block, size_t size)
{
    const size_t held = block ? Blocks().Requested(block) : 0;
    if (held == 0)
        return __real_realloc(block, size);
    void* moved = Allocate(size, BLOCKKIND::Malloc);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(held, size));
    Release(block, BLOCKKIND::Malloc);
    return moved;
}

void __wrap_free(void* block)
{
    Release(block, BLOCKKIND::Malloc);
}

void* __wrap__Znwm(size_t size)
{
    void* block = Allocate(size, BLOCKKIND::New);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* __wrap__Znam(size_t size)
{
    void* block = Allocate(size, BLOCKKIND::NewArray);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, BLOCKKIND::New);
}

void* __wrap__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, BLOCKKIND::NewArray);
}

void __wrap__ZdlPv(void* block) noexcept
{
    Release(block, BLOCKKIND::New);
}

void __wrap__ZdaPv(void* block) noexcept
{
    Release(block, BLOCKKIND::NewArray);
}

void __wrap__ZdlPvm(void* block, size_t) noexcept
{
    Release(block, BLOCKKIND::New);
}

void __wrap__ZdaPvm(void* block, size_t) noexcept
{
    Release(block, BLOCKKIND::NewArray);
}

void __wrap__ZdlPvRKSt9nothrow_t(void* block, const std::nothrow_t&) noexcept
{
    Release(block, BLOCKKIND::New);
}

void __wrap__ZdaPvRKSt9nothrow_t(void* block, const std::nothrow_t&) noexcept
{
    Release(block, BLOCKKIND::NewArray);
}

}  // extern "C"
