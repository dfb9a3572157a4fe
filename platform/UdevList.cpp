/*
 * Walks the devices of one subsystem and reads their values as numbers or text. The walk hands
 * each device to a callback, which can pass it on to the two readers while it is still held. Every
 * libudev object made here is owned by a smart pointer, so early returns release it too.
 */
#include "platform/UdevList.h"

#include <charconv>
#include <cstring>
#include <libudev.h>
#include <memory>

namespace {

// One deleter for the three libudev handle types; overload resolution picks the matching unref.
struct UDEVFREE {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

}  // namespace

void ForEachUdevDevice(const char* subsystem, const std::function<void(udev_device*)>& visit)
{
    std::unique_ptr<udev, UDEVFREE> context(udev_new());
    if (!context)
        return;
    std::unique_ptr<udev_enumerate, UDEVFREE> list(udev_enumerate_new(context.get()));
    if (!list || udev_enumerate_add_match_subsystem(list.get(), subsystem) < 0 ||
        udev_enumerate_scan_devices(list.get()) < 0) {
        return;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list.get()))
    {
        std::unique_ptr<udev_device, UDEVFREE> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A device can vanish between the scan and this lookup, which then gives null; it is
        // skipped and the walk goes on.
        if (device)
            visit(device.get());
    }
}

int32_t UdevHexAttribute(udev_device* device, const char* name)
{
    const char* text = udev_device_get_sysattr_value(device, name);
    if (!text)
        return -1;
    const size_t length = std::strlen(text);
    // Four digits at most keep the value within 0 to 0xFFFF, so -1 can't be mistaken for an id.
    if (length == 0 || length > 4)
        return -1;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value, 16);
    // The end check refuses trailing characters: "04g9" stops at the g and gives -1, not 4.
    if (error != std::errc() || end != text + length)
        return -1;
    return int32_t(value);
}

std::string UdevProperty(udev_device* device, const char* name)
{
    if (!device)
        return std::string();
    // A udev property wins over a sysfs attribute of the same name.
    if (const char* value = udev_device_get_property_value(device, name))
        return value;
    if (const char* value = udev_device_get_sysattr_value(device, name))
        return value;
    return std::string();
}
