#pragma once
// Whole USB disks that nothing uses: the candidates of the disk-drive
// camera kinds and of discovery's disk cameras. A disk counts when udev
// shows it on the USB bus, it has no partition, and neither it nor any
// partition of it is mounted or used as swap. Listed in name order (sda before sdb), so an
// index names one disk while the set does not change. Tests install a
// lister of their own.
#include "platform/BlockDevice.h"

#include <memory>
#include <string>
#include <vector>

// How a disk is opened for sector access.
enum class BLOCKACCESS {
    ReadShared,          // reading only, beside any other user
    ReadWriteExclusive,  // reading and writing, through OpenDisk
};

struct BLOCKDEVICE {
    std::string name;      // "sdb"
    std::string node;      // "/dev/sdb"
    std::string vendor;    // udev ID_VENDOR, else the sysfs vendor
    std::string model;     // udev ID_MODEL, else the sysfs model
    std::string revision;  // udev ID_REVISION
    std::string serial;    // udev ID_SERIAL_SHORT
};

// One block device as udev shows it.
struct BLOCKENTRY {
    BLOCKDEVICE device;
    bool isPartition = false;  // a partition of the disk `parent`
    std::string parent;        // the disk of a partition
    bool onUsb = false;        // a disk on the USB bus
};

// The rule: USB disks with no partition whose node is not mounted, in name
// order (shorter names first: sdz before sdaa).
std::vector<BLOCKDEVICE> SelectUnusedUsbDisks(const std::vector<BLOCKENTRY>& entries,
                                              const std::vector<std::string>& mountedSources);
// The device nodes in use: the sources of a mount table ("/proc/self/mounts")
// and the files of a swap table ("/proc/swaps", after its heading).
std::vector<std::string> SourcesInUse(const std::string& mounts, const std::string& swaps);

class CBlockDeviceLister {
public:
    virtual ~CBlockDeviceLister() = default;
    virtual std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const;
    // Opens a listed disk for raw reading and writing, exclusively (no
    // mount or other exclusive user may hold it meanwhile), and only while
    // its node is still a whole USB disk with the same vendor, model and
    // serial: a descriptor, or -1.
    virtual int OpenDisk(const BLOCKDEVICE& disk) const;
    // A listed disk for sector access: its node read-only, or read-write
    // through OpenDisk. Null when it does not open or its sectors are not
    // 512 bytes. Tests hand out simulated disks here.
    virtual std::unique_ptr<IBlockDevice> OpenBlockDevice(const BLOCKDEVICE& disk, BLOCKACCESS access) const;
};

// The process-wide lister (the udev one unless a test set another).
const CBlockDeviceLister& GetBlockDeviceLister();
// Tests: null restores the udev lister. The lister must outlive its use.
void SetBlockDeviceLister(const CBlockDeviceLister* lister);
