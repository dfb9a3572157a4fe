/*
 * Opens the adjustable controls of a listed device, through the installed opener if there is one
 * and otherwise through the device node named in the device's properties, with a lock guarding the
 * shared opener.
 */
#include "media/CaptureControls.h"

#include "media/V4l2Controls.h"

#include <gst/gst.h>

#include <mutex>

namespace {

std::mutex g_OpenerLock;
CaptureControlsOpener g_Opener;

// The device node a listed device stands for, from its properties.
std::string DevicePath(GstDevice* device)
{
    std::string path;
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties)
        return path;
    for (const char* key : {"api.v4l2.path", "device.path"}) {
        const char* value = gst_structure_get_string(properties, key);
        // The first key with a non-empty value wins, so api.v4l2.path goes before device.path.
        if (value && path.empty())
            path = value;
    }
    gst_structure_free(properties);
    return path;
}

std::unique_ptr<ICaptureControls> OpenDeviceNode(GstDevice* device)
{
    auto controls = std::make_unique<CV4l2Controls>();
    if (!controls->Open(DevicePath(device)))
        return nullptr;
    return controls;
}

}  // namespace

std::unique_ptr<ICaptureControls> OpenCaptureControls(GstDevice* device)
{
    CaptureControlsOpener opener;
    {
        // The lock covers only the copy; the opener runs after its release, so a slow one does not
        // block other callers.
        std::lock_guard lock(g_OpenerLock);
        opener = g_Opener;
    }
    return opener ? opener(device) : OpenDeviceNode(device);
}

void SetCaptureControlsOpener(CaptureControlsOpener opener)
{
    std::lock_guard lock(g_OpenerLock);
    g_Opener = std::move(opener);
}
