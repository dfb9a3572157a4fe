// The machine-wide FX3 device table: attach and detach across processes,
// enumeration of the tagged bridges, and a table that another process spoilt.
#include "drivers/j5/Fx3Api.h"
#include "drivers/j5/Fx3DeviceTable.h"
#include "platform/Sleep.h"
#include "tests/drivers/j5/Fx3TestSupport.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zmtest;

namespace {

// Runs body in a child process that starts with no table of its own (as
// another program would); the child's exit code.
int RunInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        CFx3DeviceTable::Process().ForgetAfterFork();
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The table as it stands in shared memory.
FX3DEVICETABLE SharedTable(const std::string& name)
{
    FX3DEVICETABLE table = {};
    const int fd = shm_open(CFx3DeviceTable::SharedName(name).c_str(), O_RDONLY, 0);
    if (fd >= 0) {
        EXPECT_EQ(pread(fd, &table, sizeof table, 0), ssize_t(sizeof table));
        close(fd);
    }
    return table;
}

void WriteSharedTable(const std::string& name, const FX3DEVICETABLE& table)
{
    const int fd = shm_open(CFx3DeviceTable::SharedName(name).c_str(), O_RDWR, 0);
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
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);
    {
        CZorCy3Cam second;
        EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 2);
    }
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, ProcessesShareEntriesAndKeepEachOthersWrites)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3120, "B", "S2");
    CZorCy3Cam parent;
    ASSERT_EQ(parent.EnumerateDevices(), 2);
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
    EXPECT_EQ(Instances(parent), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, TableOfEndedProcessesStartsEmpty)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    const int first = RunInChild([&] {
        CZorCy3Cam camera;
        camera.EnumerateDevices();
        int ready[2];
        if (pipe(ready) != 0)
            return 1;
        const pid_t second = fork();
        if (second == 0) {
            CFx3DeviceTable::Process().ForgetAfterFork();
            CZorCy3Cam other;
            const char byte = other.GetEntryCount() == 1 ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            pause();
            _exit(0);
        }
        char byte = 0;
        (void)!read(ready[0], &byte, 1);
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
        return byte == 'y' ? 0 : 2;
    });
    ASSERT_EQ(first, 0);
    // The killed process never detached: the count is stale.
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).EntryCount, 1);
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);

    CZorCy3Cam camera;
    EXPECT_EQ(camera.GetEntryCount(), 0);
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);
}

TEST_F(Fx3DeviceTable, SpoiltTableReadsAsEmpty)
{
    CZorCy3Cam holder;
    FX3DEVICETABLE table = SharedTable(m_Bench.m_Table.Name());
    table.EntryCount = 33;
    WriteSharedTable(m_Bench.m_Table.Name(), table);
    EXPECT_EQ(CZorCy3Cam().GetEntryCount(), 0);

    table.EntryCount = 1;
    table.Entries[0].ProductId = 0x3100;
    table.Entries[0].Instance = 0;
    std::fill(std::begin(table.Entries[0].DevicePath), std::end(table.Entries[0].DevicePath), u'x');
    WriteSharedTable(m_Bench.m_Table.Name(), table);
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
    EXPECT_EQ(Instances(camera), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(camera.EnumerateDevices(), 3);  // a rescan adds nothing

    FX3DEVICEENTRY entry;
    camera.GetEntry(0, entry);
    EXPECT_EQ(std::u16string(entry.DevicePath), u"\\\\?\\usb#vid_fff3&pid_3100#S1#{328184c5-93e6-49b7-94b8-2ada13aabb39}");
    camera.GetEntry(2, entry);
    EXPECT_EQ(std::u16string(entry.DevicePath), u"\\\\?\\usb#vid_fff3&pid_3100#2-3#{328184c5-93e6-49b7-94b8-2ada13aabb39}");
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    ASSERT_TRUE(ParseFx3PathIds(entry.DevicePath, vendorId, productId));
    EXPECT_EQ(vendorId, SIMFX3_VENDOR_ID);
    EXPECT_EQ(productId, 0x3100);
}

TEST_F(Fx3DeviceTable, OnlyOpenableTaggedBridgesWithShortPathsAreAdded)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1")->m_Openable = false;
    m_Bench.m_Usb.Add(0x3100, "B", "S2")->m_Tagged = false;
    m_Bench.m_Usb.Add(0x3100, "C", std::string(240, 'L'));
    m_Bench.m_Usb.Add(0x3100, "D", "S4");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 1);
    EXPECT_EQ(Instances(camera), std::vector<int32_t>{0});

    static const uint8_t otherClass[16] = {1, 2, 3};
    CZorCy3Cam other(otherClass);
    EXPECT_EQ(other.EnumerateDevices(), 1);  // finds none of its own
}

TEST_F(Fx3DeviceTable, UnpluggedBridgeKeepsItsEntryAndFindsItAgain)
{
    auto first = m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3100, "B", "S2");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 2);
    first->Unplug();
    EXPECT_EQ(camera.EnumerateDevices(), 2);
    EXPECT_EQ(camera.IsTableEntryUsable(0), 0);
    EXPECT_EQ(camera.IsTableEntryUsable(1), 1);
    first->Replug();
    EXPECT_EQ(camera.EnumerateDevices(), 2);
    EXPECT_EQ(camera.IsTableEntryUsable(0), 1);
}

TEST_F(Fx3DeviceTable, ABridgeBackOnAnotherPortUnderItsSerialNumberOpensThere)
{
    auto first = m_Bench.m_Usb.Add(0x3100, "A", "S1");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 1);
    FX3HANDLE handle;
    ASSERT_EQ(camera.OpenTableEntry(&handle, 0, 0), 1);
    handle.reset();
    first->Unplug();
    EXPECT_EQ(camera.OpenTableEntry(&handle, 0, 0), 0);
    auto back = m_Bench.m_Usb.Add(0x3100, "A", "S1");
    ASSERT_NE(back->m_Ports, first->m_Ports);
    EXPECT_EQ(camera.EnumerateDevices(), 1);
    ASSERT_EQ(camera.OpenTableEntry(&handle, 0, 0), 1);
    EXPECT_EQ(back->Opens(), 2);  // the enumeration's and this one
}

TEST_F(Fx3DeviceTable, ThirtyThirdBridgeIsNotAdded)
{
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
    for (const int32_t index : {-1, 1, 32}) {
        handle = GetUsbBackend().Open("2-1");
        EXPECT_EQ(camera.OpenTableEntry(&handle, index, 0), 0) << index;
        EXPECT_EQ(handle, nullptr) << index;
    }
    EXPECT_EQ(camera.OpenTableEntry(&handle, 0, 1), 1);
    EXPECT_NE(handle, nullptr);
}

// ---- tables that are not the user's own, or not as the program left them ------------------------

namespace {

// A shared memory file the program finds in its place: the table or its
// lock file, of a size, mode and owner.
struct FOREIGNFILE {
    const char* name;
    bool lockFile;
    off_t size;
    mode_t mode;
    uid_t owner;  // kOwnUid: the test's own
};

constexpr uid_t kOwnUid = uid_t(-1);
constexpr uid_t kOtherUid = 65534;

const FOREIGNFILE kForeignFiles[] = {
    {"table_of_another_user", false, sizeof(FX3DEVICETABLE), 0600, kOtherUid},
    {"table_others_may_write", false, sizeof(FX3DEVICETABLE), 0666, kOwnUid},
    {"table_others_may_read", false, sizeof(FX3DEVICETABLE), 0640, kOwnUid},
    {"table_empty", false, 0, 0600, kOwnUid},
    {"table_cut_short", false, 13, 0600, kOwnUid},
    {"table_too_long", false, sizeof(FX3DEVICETABLE) + 1, 0600, kOwnUid},
    {"lock_of_another_user", true, 0, 0600, kOtherUid},
    {"lock_others_may_write", true, 0, 0622, kOwnUid},
};

// Creates the file; false when the owner cannot be given (not root).
bool PlantFile(const std::string& name, const FOREIGNFILE& f, std::string& bytes)
{
    const std::string path = CFx3DeviceTable::SharedName(name) + (f.lockFile ? ".lock" : "");
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0) << path;
    bytes.assign(size_t(f.size), '\x5A');
    const bool planted = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) &&
                         fchmod(fd, f.mode) == 0 && (f.owner == kOwnUid || fchown(fd, f.owner, f.owner) == 0);
    if (fd >= 0)
        close(fd);
    return planted;
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return "(gone)";
    char block[4096];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        bytes.append(block, size_t(n));
    close(fd);
    return bytes;
}

}  // namespace

// A table or lock file of another user, open to others or of the wrong
// size is neither used nor changed: discovery numbers the simulated bridges
// on the process's copy and says so once.
TEST_F(Fx3DeviceTable, FilesNotTheUsersOwnAreLeftAloneAndDiscoveryGoesOn)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3100, "B", "S2");
    for (const FOREIGNFILE& f : kForeignFiles) {
        SCOPED_TRACE(f.name);
        CFx3DeviceTable::Remove(m_Bench.m_Table.Name());
        std::string planted;
        if (!PlantFile(m_Bench.m_Table.Name(), f, planted)) {
            ASSERT_NE(geteuid(), 0u) << "root gives files away";
            continue;  // only root can give a file to another user
        }
        const std::string path = CFx3DeviceTable::SharedName(m_Bench.m_Table.Name()) + (f.lockFile ? ".lock" : "");
        zmtest::CStderrCapture captured;
        {
            CZorCy3Cam camera;
            EXPECT_FALSE(CFx3DeviceTable::Process().IsShared());
            EXPECT_EQ(camera.EnumerateDevices(), 2);
            EXPECT_EQ(Instances(camera), (std::vector<int32_t>{0, 1}));
            EXPECT_EQ(camera.OpenTableEntry(nullptr, 0, 0), 0);
            FX3HANDLE handle;
            EXPECT_EQ(camera.OpenTableEntry(&handle, 1, 0), 1);
        }
        const std::string log = captured.Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("numbers its cameras alone"), std::string::npos) << log;
        EXPECT_EQ(FileBytes(path), planted);
    }
}

// ---- locks that a stopped copy of the program keeps ------------------------------------------------

namespace {

// A copy of the program stopped in a debugger while it holds a lock of the
// table: a child process that takes the exclusive lock of one of the
// table's files (made as the program makes it when missing) and keeps it
// until the test ends it, or the test program ends.
class CStoppedCopy {
public:
    CStoppedCopy(const std::string& path, off_t size)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const pid_t parent = getpid();
        m_Child = fork();
        if (m_Child == 0) {
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(1);
            int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            if (fd >= 0 && ftruncate(fd, size) != 0)
                _exit(1);
            if (fd < 0)
                fd = shm_open(path.c_str(), O_RDWR, 0);
            const char locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &locked, 1);
            for (;;)
                pause();
        }
        pollfd answer = {ready[0], POLLIN, 0};
        char locked = 0;
        m_Locked = m_Child > 0 && poll(&answer, 1, int(AwaitLimit().count())) == 1 &&
                   read(ready[0], &locked, 1) == 1 && locked == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~CStoppedCopy() { End(); }
    CStoppedCopy(const CStoppedCopy&) = delete;
    CStoppedCopy& operator=(const CStoppedCopy&) = delete;

    // The lock was taken and the copy keeps it still.
    bool Holds()
    {
        if (m_Child > 0 && waitpid(m_Child, nullptr, WNOHANG) != 0)
            m_Child = -1;
        return m_Locked && m_Child > 0;
    }
    // Kills and reaps the copy: its lock is let go.
    void End()
    {
        if (m_Child > 0) {
            kill(m_Child, SIGKILL);
            waitpid(m_Child, nullptr, 0);
        }
        m_Child = -1;
    }

private:
    pid_t m_Child = -1;
    bool m_Locked = false;
};

// A call of the program's made while a stopped copy keeps a lock. Only a
// wait for the lock file may sleep: a copy at work keeps that lock for a
// moment. The table file's locks at the first attach are tried once, and
// once the process numbers its cameras alone nothing waits.
struct LOCKEDCALL {
    const char* name;
    std::function<void()> call;
    bool mayWait;
};

// A lock is waited for 500 ms at most: the pauses of a call that waits add
// up to no more than that and the one under way as the wait ran out.
constexpr uint64_t kWaitBoundMs = 520;

// The lock waits of the program sleep through Sleep: counted by thread with
// the time they asked for, each still a real sleep, so that a wait lasts as
// long as it would. However late the thread runs, a wait that ends at its
// time asks for no more pauses than fit into it.
thread_local int32_t t_Sleeps = 0;
thread_local uint64_t t_SleptMs = 0;
void CountedSleep(uint32_t milliseconds)
{
    ++t_Sleeps;
    t_SleptMs += milliseconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct CALLRESULT {
    int32_t sleeps = 0;
    uint64_t sleptMs = 0;
};

// Makes the calls one after another on a thread of their own while the copy
// keeps its lock: each must return having paused no longer than a lock's
// wait and, unless it may wait, without a pause; all of them while the copy
// keeps its lock, and the process say once that it numbers its cameras
// alone. The copy is ended either way, so that a call stuck on the lock
// returns and the test ends.
void ExpectCallsGoOnAlone(CStoppedCopy& copy, const std::vector<LOCKEDCALL>& calls)
{
    std::vector<CALLRESULT> results(calls.size());
    zmtest::CStderrCapture captured;
    const SleepFunction before = SetSleepFunction(&CountedSleep);
    std::future<void> done = std::async(std::launch::async, [&] {
        for (size_t i = 0; i < calls.size(); ++i) {
            const int32_t sleeps = t_Sleeps;
            const uint64_t sleptMs = t_SleptMs;
            calls[i].call();
            results[i] = {t_Sleeps - sleeps, t_SleptMs - sleptMs};
        }
    });
    const bool returned = done.wait_for(AwaitLimit()) == std::future_status::ready;
    EXPECT_TRUE(returned) << "waited " << AwaitLimit().count() << " ms for the calls while another copy kept the lock";
    if (returned) {
        EXPECT_TRUE(copy.Holds()) << "the other copy let its lock go before the calls returned";
    }
    copy.End();
    done.get();
    SetSleepFunction(before);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_LE(results[i].sleptMs, kWaitBoundMs) << calls[i].name << " paused for " << results[i].sleptMs << " ms";
        if (!calls[i].mayWait) {
            EXPECT_EQ(results[i].sleeps, 0) << calls[i].name << " waited for a lock (" << results[i].sleptMs << " ms)";
        }
    }
    const std::string log = captured.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("holds its lock; this process numbers its cameras alone"), std::string::npos) << log;
}

// True when no process keeps a lock on the shared memory file (or there is
// no such file).
bool NobodyLocks(const std::string& path)
{
    const int fd = shm_open(path.c_str(), O_RDWR, 0);
    if (fd < 0)
        return errno == ENOENT;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

}  // namespace

// A copy of the program stopped in a debugger with a lock of the table (the
// lock file's, or the table file's that the first attach takes shared)
// holds up no attach, update or detach beyond the short wait: the process
// numbers its cameras alone, says so once, writes nothing into the table
// and keeps no lock on it, and the next copy shares the table as before.
// The first attach waits only for the lock file: its check for a stale
// table tries the table file's lock once.
TEST_F(Fx3DeviceTable, ALockKeptBeforeTheFirstAttachHoldsUpNoCall)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    const std::string table = CFx3DeviceTable::SharedName(m_Bench.m_Table.Name());
    const struct {
        const char* lock;
        std::string path;
        off_t size;
        bool attachMayWait;
    } cases[] = {
        {"the lock file's", table + ".lock", 0, true},
        {"the table file's", table, off_t(sizeof(FX3DEVICETABLE)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        CFx3DeviceTable::Remove(m_Bench.m_Table.Name());
        CStoppedCopy copy(c.path, c.size);
        ASSERT_TRUE(copy.Holds());
        const std::string before = FileBytes(table);
        std::unique_ptr<CZorCy3Cam> camera;
        int32_t found = 0;
        ExpectCallsGoOnAlone(copy, {
                                       {"first attach", [&] { camera = std::make_unique<CZorCy3Cam>(); },
                                        c.attachMayWait},
                                       {"update", [&] { found = camera->EnumerateDevices(); }, false},
                                       {"discovery's attach, update and detach",
                                        [] { CZorCy3Cam().EnumerateDevices(); }, false},
                                   });
        EXPECT_EQ(found, 1);
        EXPECT_FALSE(CFx3DeviceTable::Process().IsShared());
        EXPECT_TRUE(FileBytes(table) == before) << "the process wrote into the table it left";
        EXPECT_TRUE(NobodyLocks(table + ".lock"));
        EXPECT_TRUE(NobodyLocks(table));
        const int other = RunInChild([] {
            CZorCy3Cam camera;
            return CFx3DeviceTable::Process().IsShared() && camera.EnumerateDevices() == 1 ? 0 : 1;
        });
        EXPECT_EQ(other, 0);
        EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).EntryCount, 1);
    }
}

// The lock file taken by a stopped copy while the process is attached holds
// up none of the calls that take it, whichever comes first: the process goes
// on alone from the table it last loaded, and the table keeps what it held.
TEST_F(Fx3DeviceTable, TheLockFileKeptWhileAttachedHoldsUpNoAttachUpdateOrDetach)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    const std::string table = CFx3DeviceTable::SharedName(m_Bench.m_Table.Name());
    for (const size_t first : {0, 1, 2}) {
        std::unique_ptr<CZorCy3Cam> kept = std::make_unique<CZorCy3Cam>();
        std::unique_ptr<CZorCy3Cam> second = std::make_unique<CZorCy3Cam>();
        ASSERT_EQ(kept->EnumerateDevices(), 1);
        int32_t found = 0;
        const LOCKEDCALL calls[] = {
            {"attach", [] { CZorCy3Cam().GetEntryCount(); }, false},
            {"update", [&] { found = kept->EnumerateDevices(); }, false},
            {"detach", [&] { second.reset(); }, false},
        };
        SCOPED_TRACE(std::string(calls[first].name) + " first");
        CStoppedCopy copy(table + ".lock", 0);
        ASSERT_TRUE(copy.Holds());
        const std::string before = FileBytes(table);
        // The first call waits for the lock file; the process then goes on alone.
        std::vector<LOCKEDCALL> inOrder;
        for (size_t i = 0; i < std::size(calls); ++i)
            inOrder.push_back(calls[(first + i) % std::size(calls)]);
        inOrder.front().mayWait = true;
        ExpectCallsGoOnAlone(copy, inOrder);
        EXPECT_EQ(found, 1);
        EXPECT_FALSE(CFx3DeviceTable::Process().IsShared());
        EXPECT_TRUE(FileBytes(table) == before) << "the process wrote into the table it left";
        EXPECT_TRUE(NobodyLocks(table + ".lock"));
        EXPECT_TRUE(NobodyLocks(table));
    }
}

// The table is read by copy: a file cut short or rewritten while the
// process holds it faults nothing; the next write puts the whole table back.
TEST_F(Fx3DeviceTable, ATableCutShortUnderTheProcessFaultsNothing)
{
    m_Bench.m_Usb.Add(0x3100, "A", "S1");
    m_Bench.m_Usb.Add(0x3120, "B", "S2");
    CZorCy3Cam camera;
    ASSERT_EQ(camera.EnumerateDevices(), 2);
    const int fd = shm_open(CFx3DeviceTable::SharedName(m_Bench.m_Table.Name()).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    for (const off_t size : {off_t(0), off_t(13), off_t(4096)}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(ftruncate(fd, size), 0);
        EXPECT_EQ(camera.EnumerateDevices(), 2);
        EXPECT_EQ(Instances(camera), (std::vector<int32_t>{0, 0}));
        struct stat status = {};
        ASSERT_EQ(fstat(fd, &status), 0);
        EXPECT_EQ(status.st_size, off_t(sizeof(FX3DEVICETABLE)));
        EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).EntryCount, 2);
    }
    close(fd);
}

// Counts from the file stay in range: an open count at the integer limit
// (the 13-byte fuzz seed) or below 0 reads as a spoilt table.
TEST_F(Fx3DeviceTable, OpenCountsOutOfRangeReadAsASpoiltTable)
{
    CZorCy3Cam holder;
    for (const int32_t count : {INT32_MAX, FX3_MAX_OPEN_COUNT + 1, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        FX3DEVICETABLE table = SharedTable(m_Bench.m_Table.Name());
        table.OpenCount = count;
        table.EntryCount = 1;
        table.Entries[0].ProductId = 0x3100;
        table.Entries[0].Instance = 0;
        WriteSharedTable(m_Bench.m_Table.Name(), table);
        CZorCy3Cam reader;
        EXPECT_EQ(reader.GetEntryCount(), 0);
        EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, 1);
    }
    FX3DEVICETABLE table = SharedTable(m_Bench.m_Table.Name());
    table.OpenCount = FX3_MAX_OPEN_COUNT;
    WriteSharedTable(m_Bench.m_Table.Name(), table);
    {
        CZorCy3Cam reader;  // the count stays at its largest
        EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, FX3_MAX_OPEN_COUNT);
    }
    EXPECT_EQ(SharedTable(m_Bench.m_Table.Name()).OpenCount, FX3_MAX_OPEN_COUNT - 1);
}

