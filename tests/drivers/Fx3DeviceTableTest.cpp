// The machine-wide FX3 device table: attach and detach across processes,
// enumeration of the tagged bridges, and a table that another process spoilt.
#include "drivers/j5/Fx3Api.h"
#include "drivers/j5/Fx3DeviceTable.h"
#include "tests/drivers/Fx3TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zmtest;

namespace {

// Runs body in a child process that starts with no table of its own (as
// another program would); the child's exit code.
int RunInChild(const std::function<int()>& body)
{
    // The child gets a copy of the parent's memory, including its attachment to the table.
    // Forgetting that makes the child attach on its own, and _exit ends it without running the
    // exit handlers and static destructors it inherited from the test program.
    const pid_t child = fork();
    if (child == 0) {
        CFx3DeviceTable::Process().ForgetAfterFork();
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A signal is reported as 100 plus its number, so a crash cannot be mistaken for the small
    // codes that the bodies return; signal 11 gives 111.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The table as it stands in shared memory.
FX3DEVICETABLE SharedTable(const std::string& name)
{
    // Reads the shared memory directly instead of attaching, so that looking does not change
    // OpenCount. If the memory does not exist, the result is a zeroed table.
    FX3DEVICETABLE table = {};
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    if (fd >= 0) {
        EXPECT_EQ(pread(fd, &table, sizeof table, 0), ssize_t(sizeof table));
        close(fd);
    }
    return table;
}

void WriteSharedTable(const std::string& name, const FX3DEVICETABLE& table)
{
    // Opened without O_CREAT: the table must already exist, so a caller keeps a camera attached
    // while it writes.
    const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pwrite(fd, &table, sizeof table, 0), ssize_t(sizeof table));
    close(fd);
}

std::vector<int32_t> Instances(const CFx3Api& api)
{
    std::vector<int32_t> instances;
    for (int32_t i = 0; i < api.GetEntryCount(); ++i) {
        FX3DEVICEENTRY entry;
        api.GetEntry(i, entry);
        instances.push_back(entry.Instance);
    }
    return instances;
}

// Gives a test its own simulated USB bus and the name under which the shared table is read.
class Fx3DeviceTable : public ::testing::Test {
protected:
    CFx3Bench m_Bench;
};

}  // namespace

TEST_F(Fx3DeviceTable, FirstAttachFindsAnEmptyTableAndCountsItself)
{
    CZorCy3Cam camera;
    EXPECT_TRUE(CFx3DeviceTable::Process().IsShared());
    EXPECT_EQ(camera.GetEntryCount(), 0);
    EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 1);
    {
        // The inner scope ends the second camera, and its destructor must take back just its own
        // count.
        CZorCy3Cam second;
        EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 2);
    }
    EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, ProcessesShareEntriesAndKeepEachOthersWrites)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3120, "B", "S2");
    CZorCy3Cam parent;
    // Both entries get instance 0 because their product ids differ.
    ASSERT_EQ(parent.EnumerateDevices(), 2);
    // The camera in the body is destroyed before the child exits, so the child detaches properly
    // and its count goes away.
    const int child = RunInChild([&] {
        CZorCy3Cam camera;
        if (camera.GetEntryCount() != 2 || Instances(camera) != std::vector<int32_t>{0, 0})
            return 1;
        m_Bench.m_Usb.Add(0x3100, "C", "S3");  // plugged in where only the child looks
        return camera.EnumerateDevices() == 3 ? 0 : 2;
    });
    ASSERT_EQ(child, 0);
    // The parent's next write starts from the table, with the child's entry.
    EXPECT_EQ(parent.EnumerateDevices(), 3);
    // The third entry was found by the child alone and survives the parent's scan. It shares
    // 0x3100 with the first, hence instance 1.
    EXPECT_EQ(Instances(parent), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, TableOfEndedProcessesStartsEmpty)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    const int first = RunInChild([&] {
        CZorCy3Cam camera;
        camera.EnumerateDevices();
        // The pipe makes the order certain: the second process is killed only after it has
        // attached and reported what it saw.
        int ready[2];
        if (pipe(ready) != 0)
            return 1;
        const pid_t second = fork();
        if (second == 0) {
            CFx3DeviceTable::Process().ForgetAfterFork();
            CZorCy3Cam other;
            const char byte = other.GetEntryCount() == 1 ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            // Stays attached until the kill, which runs no destructor and so leaves its count
            // behind.
            pause();
            _exit(0);
        }
        char byte = 0;
        (void)!read(ready[0], &byte, 1);
        kill(second, SIGKILL);
        // Returns once the process has really ended, so nothing after it meets a process that is
        // still dying.
        waitpid(second, nullptr, 0);
        return byte == 'y' ? 0 : 2;
    });
    ASSERT_EQ(first, 0);
    // The killed process never detached: the count is stale.
    EXPECT_EQ(SharedTable(m_Bench.m_Name).EntryCount, 1);
    // Two processes were attached; the first detached normally, so the 1 left belongs to the
    // killed one.
    EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 1);

    CZorCy3Cam camera;
    // Attaching finds that no living process holds the table, so the old entry is dropped and the
    // count starts at 1 instead of going on to 2.
    EXPECT_EQ(camera.GetEntryCount(), 0);
    EXPECT_EQ(SharedTable(m_Bench.m_Name).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, SpoiltTableReadsAsEmpty)
{
    // Keeps a living process on the table, so that the readers below meet the spoilt contents and
    // not a table started afresh.
    CZorCy3Cam holder;
    FX3DEVICETABLE table = SharedTable(m_Bench.m_Name);
    // One more than the 32 entries a table can hold. Such a count must not be used as a loop
    // limit, so the table reads as empty.
    table.EntryCount = 33;
    WriteSharedTable(m_Bench.m_Name, table);
    EXPECT_EQ(CZorCy3Cam().GetEntryCount(), 0);

    table.EntryCount = 1;
    table.Entries[0].ProductId = 0x3100;
    table.Entries[0].Instance = 0;
    // A path without a terminator would be read past its end. The entry is still returned, but
    // with an empty path, and so it is not usable.
    std::fill(std::begin(table.Entries[0].DevicePath), std::end(table.Entries[0].DevicePath), u'x');
    WriteSharedTable(m_Bench.m_Name, table);
    CZorCy3Cam reader;
    FX3DEVICEENTRY entry;
    ASSERT_TRUE(reader.GetEntry(0, entry));
    EXPECT_EQ(entry.DevicePath[0], u'\0');
    EXPECT_EQ(reader.IsTableEntryUsable(0), 0);
}

TEST_F(Fx3DeviceTable, BridgesAreNumberedPerProductIdInTheOrderFound)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3120, "B", "S2");
    m_Bench.m_Usb.Add(0x3100, "C");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 3);
    // Instances count per product id: the two 0x3100 bridges get 0 and 1, and the 0x3120 between
    // them starts its own count at 0.
    EXPECT_EQ(Instances(camera), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(camera.EnumerateDevices(), 3);  // a rescan adds nothing

    FX3DEVICEENTRY entry;
    camera.GetEntry(0, entry);
    EXPECT_EQ(std::u16string(entry.DevicePath), u"\\\\?\\usb#vid_fff3&pid_3100#S1#{328184c5-93e6-49b7-94b8-2ada13aabb39}");
    camera.GetEntry(2, entry);
    // This bridge has no serial number, so its place on the bus stands in the path instead.
    EXPECT_EQ(std::u16string(entry.DevicePath), u"\\\\?\\usb#vid_fff3&pid_3100#2-3#{328184c5-93e6-49b7-94b8-2ada13aabb39}");
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // The entry still holds the third bridge, so the ids are read back from the path that has no
    // serial number.
    ASSERT_TRUE(ParseFx3PathIds(entry.DevicePath, vendorId, productId));
    EXPECT_EQ(vendorId, SIMFX3_VENDOR_ID);
    EXPECT_EQ(productId, 0x3100);
}

TEST_F(Fx3DeviceTable, OnlyOpenableTaggedBridgesWithShortPathsAreAdded)
{
    // The first three bridges fail for one reason apiece: not openable, not tagged, and a serial
    // of 240 letters that makes the path too long. The last gets instance 0, so refused bridges
    // use up no number.
    m_Bench.m_Usb.Add(0x3100, "A", "S1")->m_Openable = false;
    m_Bench.m_Usb.Add(0x3100, "B", "S2")->m_Tagged = false;
    m_Bench.m_Usb.Add(0x3100, "C", std::string(240, 'L'));
    m_Bench.m_Usb.Add(0x3100, "D", "S4");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 1);
    EXPECT_EQ(Instances(camera), std::vector<int32_t>{0});

    static const uint8_t otherClass[16] = {1, 2, 3};
    CZorCy3Cam other(otherClass);
    // The 1 is the entry already in the shared table; a scan for another class adds nothing to it
    // but does not hide it either.
    EXPECT_EQ(other.EnumerateDevices(), 1);  // finds none of its own
}

TEST_F(Fx3DeviceTable, UnpluggedBridgeKeepsItsEntryAndFindsItAgain)
{
    auto first = m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3100, "B", "S2");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 2);
    first->Unplug();
    // The entry stays in place so that the index of the second bridge does not shift; just its
    // usability changes.
    EXPECT_EQ(camera.EnumerateDevices(), 2);
    EXPECT_EQ(camera.IsTableEntryUsable(0), 0);
    EXPECT_EQ(camera.IsTableEntryUsable(1), 1);
    first->Replug();
    // The bridge comes back under the same path and is matched to its old entry, so the count
    // stays 2.
    EXPECT_EQ(camera.EnumerateDevices(), 2);
    EXPECT_EQ(camera.IsTableEntryUsable(0), 1);
}

TEST_F(Fx3DeviceTable, ThirtyThirdBridgeIsNotAdded)
{
    // One more than the table holds. Entries 0 to 31 are filled, so the last instance is 31 and
    // index 32 is refused.
    for (int i = 0; i < 33; ++i)
        m_Bench.m_Usb.Add(0x3100, "A", "S" + std::to_string(i));
    CZorCy3Cam camera;
    EXPECT_EQ(camera.EnumerateDevices(), 32);
    FX3DEVICEENTRY entry;
    camera.GetEntry(31, entry);
    EXPECT_EQ(entry.Instance, 31);
    EXPECT_FALSE(camera.GetEntry(32, entry));
}

TEST_F(Fx3DeviceTable, EntriesOpenOnlyInsideTheCount)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    CZorCy3Cam camera;
    camera.EnumerateDevices();
    FX3HANDLE handle;
    EXPECT_EQ(camera.OpenTableEntry(nullptr, 0, 0), 0);
    // Below the range, just past the single entry, and just past the table's 32 places.
    for (const int32_t index : {-1, 1, 32}) {
        // The handle is made non-null before each call, so finding null afterwards shows that the
        // refused call cleared it.
        handle = GetUsbBackend().Open("2-1");
        EXPECT_EQ(camera.OpenTableEntry(&handle, index, 0), 0) << index;
        EXPECT_EQ(handle, nullptr) << index;
    }
    EXPECT_EQ(camera.OpenTableEntry(&handle, 0, 1), 1);
    EXPECT_NE(handle, nullptr);
}
