/*
 * Starts and stops GStreamer at most once in a process, with one atomic state that decides what
 * each call may do.
 */
#include "platform/MediaRuntime.h"

#include <gst/gst.h>

#include <atomic>

namespace {

enum MediaState { MEDIA_NOT_STARTED, MEDIA_RUNNING, MEDIA_FAILED, MEDIA_SHUT_DOWN };
std::atomic<int> g_MediaState{MEDIA_NOT_STARTED};

}  // namespace

bool MediaStartup()
{
    const int state = g_MediaState;
    if (state != MEDIA_NOT_STARTED)
        return state == MEDIA_RUNNING;  // the framework cannot start again after its shut-down
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    g_MediaState = ok ? MEDIA_RUNNING : MEDIA_FAILED;
    return ok;
}

void MediaShutdown()
{
    int expected = MEDIA_RUNNING;
    // Only the call that finds the framework running shuts it down; a second call, or one after a
    // failed start, does nothing.
    if (g_MediaState.compare_exchange_strong(expected, MEDIA_SHUT_DOWN))
        gst_deinit();
}

bool MediaAvailable()
{
    return g_MediaState == MEDIA_RUNNING;
}
