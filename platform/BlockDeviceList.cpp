#include "platform/BlockDeviceList.h"

#include "platform/UdevList.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <libudev.h>
#include <set>
#include <sstream>

namespace {

std::atomic<const CBlockDeviceLister*> g_Lister{nullptr};

// Device nodes that appear as the source of a mount.
std::set<std::string> MountedSources()
{
    std::set<std::string> sources;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source;
        if (fields >> source)
            sources.insert(source);
    }
    return sources;
}

std::string Either(udev_device* device, const char* property, const char* fallback)
{
    std::string value = UdevProperty(device, property);
    if (value.empty())
        value = UdevProperty(udev_device_get_parent_with_subsystem_devtype(device, "scsi", "scsi_device"), fallback);
    return value;
}

}  // namespace

std::vector<BLOCKDEVICE> CBlockDeviceLister::ListUnusedUsbDisks() const
{
    const std::set<std::string> mounted = MountedSources();
    std::vector<BLOCKDEVICE> disks;
    std::set<std::string> used;  // disks with a partition, or mounted
    ForEachUdevDevice("block", [&](udev_device* device) {
        const char* type = udev_device_get_devtype(device);
        const char* node = udev_device_get_devnode(device);
        if (!type || !node)
            return;
        if (std::string(type) == "partition") {
            if (udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk"))
                used.insert(udev_device_get_sysname(disk));
            return;
        }
        if (std::string(type) != "disk" || UdevProperty(device, "ID_BUS") != "usb")
            return;
        if (mounted.count(node))
            used.insert(udev_device_get_sysname(device));
        disks.push_back({udev_device_get_sysname(device), node, Either(device, "ID_VENDOR", "vendor"),
                         Either(device, "ID_MODEL", "model"), UdevProperty(device, "ID_REVISION"),
                         UdevProperty(device, "ID_SERIAL_SHORT")});
    });
    std::erase_if(disks, [&](const BLOCKDEVICE& disk) { return used.count(disk.name) != 0; });
    std::sort(disks.begin(), disks.end(), [](const BLOCKDEVICE& a, const BLOCKDEVICE& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return disks;
}

const CBlockDeviceLister& GetBlockDeviceLister()
{
    static const CBlockDeviceLister udevLister;
    const CBlockDeviceLister* lister = g_Lister.load();
    return lister ? *lister : udevLister;
}

void SetBlockDeviceLister(const CBlockDeviceLister* lister)
{
    g_Lister.store(lister);
}
