/*
 * Collects the device nodes of ttys whose USB parent carries the wanted ids, then sorts and trims
 * the list.
 */
#include "platform/UsbSerialFinder.h"

#include "platform/UdevList.h"

#include <algorithm>
#include <libudev.h>

std::vector<std::string> CUsbSerialFinder::FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const
{
    std::vector<std::string> ports;
    ForEachUdevDevice("tty", [&](udev_device* tty) {
        // The parent belongs to the tty device and must not be unreferenced here.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
        const char* node = udev_device_get_devnode(tty);
        // An unreadable id comes back as -1, which no uint16_t value equals.
        if (usb && node && UdevHexAttribute(usb, "idVendor") == vendorId &&
            UdevHexAttribute(usb, "idProduct") == productId) {
            ports.emplace_back(node);
        }
    });
    // Sorting comes before the cut, so the limit keeps the first names in text order, where
    // "ttyACM10" precedes "ttyACM2".
    std::sort(ports.begin(), ports.end());
    if (ports.size() > limit)
        ports.resize(limit);
    return ports;
}
