#include "platform/MediaRuntime.h"

#include <gst/gst.h>

bool MediaStartup()
{
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    return ok;
}

void MediaShutdown()
{
    gst_deinit();
}
