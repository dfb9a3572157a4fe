// The disk-drive rule: whole USB disks without a partition and not mounted,
// in name order.
#include "platform/BlockDeviceList.h"

#include <gtest/gtest.h>

namespace {

BLOCKENTRY Disk(const std::string& name, bool usb = true)
{
    BLOCKENTRY entry;
    entry.device.name = name;
    entry.device.node = "/dev/" + name;
    entry.onUsb = usb;
    return entry;
}

BLOCKENTRY Partition(const std::string& disk, int number)
{
    BLOCKENTRY entry = Disk(disk + std::to_string(number), false);
    entry.isPartition = true;
    entry.parent = disk;
    return entry;
}

std::vector<std::string> Names(const std::vector<BLOCKDEVICE>& disks)
{
    std::vector<std::string> names;
    for (const BLOCKDEVICE& disk : disks)
        names.push_back(disk.name);
    return names;
}

}  // namespace

TEST(BlockDeviceList, TakesWholeUnusedUsbDisksInNameOrder)
{
    const std::vector<BLOCKENTRY> entries = {
        Disk("sdaa"), Disk("sdc"), Disk("sda", false),  // sda: the system's own disk
        Partition("sda", 1), Disk("sdd"), Partition("sdd", 1), Disk("sde"), Disk("sdb"),
    };
    EXPECT_EQ(Names(SelectUnusedUsbDisks(entries, {"/dev/sde", "tmpfs", "/dev/sda1"})),
              (std::vector<std::string>{"sdb", "sdc", "sdaa"}));
    EXPECT_TRUE(SelectUnusedUsbDisks({}, {}).empty());
}

TEST(BlockDeviceList, TheListerCanBeReplaced)
{
    struct CTwo : CBlockDeviceLister {
        std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return {{"sdx"}, {"sdy"}}; }
    } two;
    SetBlockDeviceLister(&two);
    EXPECT_EQ(GetBlockDeviceLister().ListUnusedUsbDisks().size(), 2u);
    SetBlockDeviceLister(nullptr);
    GetBlockDeviceLister().ListUnusedUsbDisks();  // the machine's own: whatever it has, no crash
}
