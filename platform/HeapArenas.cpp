#include "platform/HeapArenas.h"

#include <malloc.h>

namespace {

constexpr int kHeapArenas = 2;
// Blocks from this size on are mapped one by one: the C library's own
// default, held fixed instead of raised after the first such block is freed.
constexpr int kMappedBlockBytes = 128 * 1024;

}  // namespace

void LimitHeapArenas()
{
    mallopt(M_ARENA_MAX, kHeapArenas);
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}

void ReturnFreeHeap()
{
    malloc_trim(0);
}
