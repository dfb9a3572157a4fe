#pragma once
// Large blocks of memory that are worked through from end to end (image
// planes of many megabytes) are better held in the system's large pages: a
// block then costs one page fault per 2 MiB instead of one per 4 KiB when it
// is first written, and a pass down its columns misses the address cache far
// less often.
#include <cstddef>

// Bytes from which AdviseLargePages asks for large pages.
constexpr size_t LargePageBlock = size_t(4) << 20;

// Asks the system to back the whole large pages inside [start, start +
// bytes) with large pages, when the block is at least LargePageBlock bytes.
// Only a hint: the contents stay as they are, and nothing fails when the
// system has no large pages to give.
void AdviseLargePages(void* start, size_t bytes) noexcept;
