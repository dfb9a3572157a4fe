/*
 * Holds one process-wide function pointer in an atomic, so installing and looking up may happen on
 * different threads.
 */
#include "dialogs/ImageWindowLookup.h"

#include <atomic>

namespace {

std::atomic<IMAGEWINDOWLOOKUP> g_Lookup{nullptr};

}  // namespace

void SetImageWindowLookup(IMAGEWINDOWLOOKUP lookup)
{
    g_Lookup.store(lookup);
}

CImageDlg* ImageWindowOfCamera(int32_t camera)
{
    // A single load serves both the null test and the call.
    const IMAGEWINDOWLOOKUP lookup = g_Lookup.load();
    return lookup ? lookup(camera & 1) : nullptr;
}
