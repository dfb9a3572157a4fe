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
std::vector<std::string> MountedSources()
{
    std::vector<std::string> sources;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source;
        if (fields >> source)
            sources.push_back(source);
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

BLOCKENTRY EntryOf(udev_device* device)
{
    BLOCKENTRY entry;
    entry.device = {udev_device_get_sysname(device), udev_device_get_devnode(device),
                    Either(device, "ID_VENDOR", "vendor"), Either(device, "ID_MODEL", "model"),
                    UdevProperty(device, "ID_REVISION"), UdevProperty(device, "ID_SERIAL_SHORT")};
    const std::string type = udev_device_get_devtype(device);
    if (type == "partition") {
        entry.isPartition = true;
        if (udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk"))
            entry.parent = udev_device_get_sysname(disk);
    }
    entry.onUsb = type == "disk" && UdevProperty(device, "ID_BUS") == "usb";
    return entry;
}

}  // namespace

std::vector<BLOCKDEVICE> SelectUnusedUsbDisks(const std::vector<BLOCKENTRY>& entries,
                                              const std::vector<std::string>& mountedSources)
{
    const std::set<std::string> mounted(mountedSources.begin(), mountedSources.end());
    std::set<std::string> partitioned;
    for (const BLOCKENTRY& entry : entries) {
        if (entry.isPartition)
            partitioned.insert(entry.parent);
    }
    std::vector<BLOCKDEVICE> disks;
    for (const BLOCKENTRY& entry : entries) {
        if (entry.onUsb && !entry.isPartition && !partitioned.count(entry.device.name) &&
            !mounted.count(entry.device.node)) {
            disks.push_back(entry.device);
        }
    }
    std::sort(disks.begin(), disks.end(), [](const BLOCKDEVICE& a, const BLOCKDEVICE& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return disks;
}

std::vector<BLOCKDEVICE> CBlockDeviceLister::ListUnusedUsbDisks() const
{
    std::vector<BLOCKENTRY> entries;
    ForEachUdevDevice("block", [&](udev_device* device) {
        if (udev_device_get_devtype(device) && udev_device_get_devnode(device))
            entries.push_back(EntryOf(device));
    });
    return SelectUnusedUsbDisks(entries, MountedSources());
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
