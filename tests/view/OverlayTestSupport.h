#pragma once
// Profile lines for the overlay tests, placed and removed as the control
// panel and the image windows do: the list's lock around each entry, the
// entry's own lock around its ends.
#include "app/ZurazuzApp.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace zmtest {

// Appends a profile line from (x0, y0) to (x1, y1); -1 leaves that
// coordinate unplaced. Returns its index.
inline int32_t AddProfileLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t index = theApp.m_ProfileList.Append();
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    PROFILEENTRY* entry = theApp.m_ProfileList.At(index);
    std::lock_guard ends(entry->Lock);
    entry->x0 = x0;
    entry->y0 = y0;
    entry->x1 = x1;
    entry->y1 = y1;
    return index;
}

inline void RemoveProfileLines()
{
    while (theApp.m_ProfileList.Count() > 0)
        theApp.m_ProfileList.RemoveLast();
}

}  // namespace zmtest
