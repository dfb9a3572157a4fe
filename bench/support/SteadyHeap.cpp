// Every benchmark program keeps the memory it frees: no block comes from or
// goes back to the system by itself (no mapping per large block, no trim of
// the heap's top). A buffer's pages are then first touched once per
// program, not again in each repetition or after whichever benchmark ran
// before, so both sides of a pair measure their work, not the kernel's
// page faults, whatever the order they run in.
#include <malloc.h>

namespace {

struct CSteadyHeap {
    CSteadyHeap()
    {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
    }
};

const CSteadyHeap g_SteadyHeap;

}  // namespace
