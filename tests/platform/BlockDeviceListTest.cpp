// The disk-drive rule: whole USB disks without a partition and not mounted,
// in name order.
#include "platform/BlockDeviceList.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Leaves isPartition and parent as a new BLOCKENTRY has them, so the entry stands for a whole
// disk, on USB unless the test says otherwise.
BLOCKENTRY Disk(const std::string& name, bool usb = true)
{
    BLOCKENTRY entry;
    entry.device.name = name;
    entry.device.node = "/dev/" + name;
    entry.onUsb = usb;
    return entry;
}

// Partition("sda", 1) gives sda1 at /dev/sda1 with sda as its parent. The parent is what rules out
// the disk: the entry itself is not marked as on USB.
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
    // sda is not on USB, sdd has the partition sdd1 and sde is in use. Of the rest, sdaa comes
    // last although plain string order would put it before sdb: shorter names go first.
    EXPECT_EQ(Names(SelectUnusedUsbDisks(entries, {"/dev/sde", "tmpfs", "/dev/sda1"})),
              (std::vector<std::string>{"sdb", "sdc", "sdaa"}));
    EXPECT_TRUE(SelectUnusedUsbDisks({}, {}).empty());
}

TEST(BlockDeviceList, TheListerCanBeReplaced)
{
    struct CTwo : CBlockDeviceLister {
        std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return {Disk("sdx"), Disk("sdy")}; }
        static BLOCKDEVICE Disk(const char* name)
        {
            BLOCKDEVICE disk;
            disk.name = name;
            return disk;
        }
    } two;
    // The replacement is a local of this test, so the call with null below has to come before the
    // test ends.
    SetBlockDeviceLister(&two);
    EXPECT_EQ(GetBlockDeviceLister().ListUnusedUsbDisks().size(), 2u);
    SetBlockDeviceLister(nullptr);
    GetBlockDeviceLister().ListUnusedUsbDisks();  // the machine's own: whatever it has, no crash
}

TEST(BlockDeviceList, MountedPartitionedOrSwappedDisksAreRefused)
{
    const std::string mounts = "/dev/sdb /media/x vfat rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n";
    const std::string swaps = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                              "/dev/sdd                                partition\t1048572\t\t0\t\t-2\n";
    const std::vector<std::string> inUse = SourcesInUse(mounts, swaps);
    // The first field of each line is taken, mounts before swaps. tmpfs stays in the list although
    // it is no device; it equals no disk's node and so refuses nothing.
    EXPECT_EQ(inUse, (std::vector<std::string>{"/dev/sdb", "tmpfs", "/dev/sdd"}));
    // One disk for each reason: sdb is mounted, sdc has a partition and sdd holds swap, which
    // leaves sde.
    const std::vector<BLOCKENTRY> entries = {Disk("sdb"), Disk("sdc"), Partition("sdc", 1), Disk("sdd"), Disk("sde")};
    EXPECT_EQ(Names(SelectUnusedUsbDisks(entries, inUse)), (std::vector<std::string>{"sde"}));
    // The heading of an empty swap table names no device.
    EXPECT_TRUE(SourcesInUse("", "Filename Type Size Used Priority\n").empty());
}

TEST(BlockDeviceList, OnlyABlockDeviceNodeOpens)
{
    const CTempFolder folder;
    const std::string path = folder / "sdz";
    WriteFileBytes(path, "");
    // The node is an ordinary empty file that does exist, so the first refusal below comes from
    // its kind and the second, after the unlink, from its absence.
    const BLOCKDEVICE file = {"sdz", path, "ZORVIK", "USB3.0_QH32", "1.00", "1"};
    EXPECT_EQ(CBlockDeviceLister().OpenDisk(file), -1);  // a file standing where a disk was
    unlink(path.c_str());
    EXPECT_EQ(CBlockDeviceLister().OpenDisk(file), -1);  // gone
}
