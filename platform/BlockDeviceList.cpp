/*
 * Finds USB disks that are free to use and opens them for sector access. Listing turns udev
 * records into entries, gathers the mount and swap sources, and filters one against the other.
 * Opening takes a disk from such a list and, for exclusive access, compares it with udev again,
 * because the node may have passed to another disk since. Callers reach the lister through a
 * process-wide pointer that can be swapped.
 */
#include "platform/BlockDeviceList.h"

#include "platform/UdevList.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <libudev.h>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<const CBlockDeviceLister*> g_Lister{nullptr};

std::string ReadTextFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Either(udev_device* device, const char* property, const char* fallback)
{
    std::string value = UdevProperty(device, property);
    // The disk's own property wins; only when it is empty is the SCSI device above it asked.
    if (value.empty())
        value = UdevProperty(udev_device_get_parent_with_subsystem_devtype(device, "scsi", "scsi_device"), fallback);
    return value;
}

// The udev record of an open block device node; null when it is none.
udev_device* DeviceOfDescriptor(udev* context, int fd)
{
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode))
        return nullptr;
    // Looked up by the device number of the open descriptor, not by path, so the record describes
    // what was really opened. The caller must unref it.
    return udev_device_new_from_devnum(context, 'b', info.st_rdev);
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
        // The parent record belongs to the child in libudev, so it is not unreferenced here.
        if (udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk"))
            entry.parent = udev_device_get_sysname(disk);
    }
    // Set for whole disks only: a partition of a USB disk keeps false.
    entry.onUsb = type == "disk" && UdevProperty(device, "ID_BUS") == "usb";
    return entry;
}

}  // namespace

std::vector<std::string> SourcesInUse(const std::string& mounts, const std::string& swaps)
{
    std::vector<std::string> sources;
    std::istringstream mountLines(mounts);
    std::string line;
    while (std::getline(mountLines, line)) {
        std::istringstream fields(line);
        std::string source;
        // Extraction skips leading blanks and fails on an empty line, so only lines with a first
        // field add a source.
        if (fields >> source)
            sources.push_back(source);
    }
    std::istringstream swapLines(swaps);
    std::getline(swapLines, line);  // "Filename Type Size Used Priority"
    while (std::getline(swapLines, line)) {
        std::istringstream fields(line);
        std::string file;
        if (fields >> file)
            sources.push_back(file);
    }
    return sources;
}

std::vector<BLOCKDEVICE> SelectUnusedUsbDisks(const std::vector<BLOCKENTRY>& entries,
                                              const std::vector<std::string>& mountedSources)
{
    const std::set<std::string> mounted(mountedSources.begin(), mountedSources.end());
    // Holds disk names, not partition names: an entry sdb1 with parent sdb rules out sdb. This
    // also covers a disk whose partition is mounted, though its own node is not in the mount
    // table.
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
    // Length is compared before text, since plain text order would put sdaa ahead of sdb.
    std::sort(disks.begin(), disks.end(), [](const BLOCKDEVICE& a, const BLOCKDEVICE& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return disks;
}

std::vector<BLOCKDEVICE> CBlockDeviceLister::ListUnusedUsbDisks() const
{
    std::vector<BLOCKENTRY> entries;
    ForEachUdevDevice("block", [&](udev_device* device) {
        // EntryOf builds strings from both values, and a std::string must not be made from null,
        // so records lacking either are skipped.
        if (udev_device_get_devtype(device) && udev_device_get_devnode(device))
            entries.push_back(EntryOf(device));
    });
    return SelectUnusedUsbDisks(entries, SourcesInUse(ReadTextFile("/proc/self/mounts"), ReadTextFile("/proc/swaps")));
}

int CBlockDeviceLister::OpenDisk(const BLOCKDEVICE& disk) const
{
    // On a block device, O_EXCL without O_CREAT makes Linux refuse the open while the disk is
    // mounted or otherwise held exclusively.
    const int fd = open(disk.node.c_str(), O_RDWR | O_EXCL | O_DIRECT | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Stays false when udev gives no context or no record, so a disk that cannot be identified is
    // closed again.
    bool same = false;
    if (udev* context = udev_new()) {
        udev_device* device = DeviceOfDescriptor(context, fd);
        if (device && udev_device_get_devtype(device)) {
            // Compared only after the open: the descriptor now pins the device, so the answer
            // cannot change between check and use.
            const BLOCKENTRY now = EntryOf(device);
            same = now.onUsb && !now.isPartition && now.device.name == disk.name &&
                   now.device.vendor == disk.vendor && now.device.model == disk.model &&
                   now.device.serial == disk.serial;
        }
        if (device)
            udev_device_unref(device);
        udev_unref(context);
    }
    if (!same) {
        close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<IBlockDevice> CBlockDeviceLister::OpenBlockDevice(const BLOCKDEVICE& disk, BLOCKACCESS access) const
{
    const int fd = access == BLOCKACCESS::ReadShared ? OpenBlockNode(disk.node, O_RDONLY) : OpenDisk(disk);
    if (fd < 0)
        return nullptr;
    // The sector size is read while the descriptor is still held here; AdoptBlockDescriptor then
    // owns it and closes it on refusal.
    return AdoptBlockDescriptor(fd, LogicalSectorSize(fd));
}

const CBlockDeviceLister& GetBlockDeviceLister()
{
    static const CBlockDeviceLister udevLister;
    // Loaded once into a local, so the test and the dereference see the same pointer even if
    // another thread swaps it.
    const CBlockDeviceLister* lister = g_Lister.load();
    return lister ? *lister : udevLister;
}

void SetBlockDeviceLister(const CBlockDeviceLister* lister)
{
    g_Lister.store(lister);
}
