#include "drivers/j5/Fx3DeviceTable.h"

#include "platform/Sleep.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_NameLock;
std::string g_Name = FX3_TABLE_NAME;
// A holder keeps the lock for one copy of the table: far below this.
constexpr std::chrono::milliseconds kLockWait{500};
// A lock no copy of the program keeps while another waits for it.
constexpr std::chrono::milliseconds kTryOnce{0};
constexpr const char* kLockHeld = "another program holds its lock";

std::string TableName()
{
    std::lock_guard<std::mutex> guard(g_NameLock);
    return CFx3DeviceTable::SharedName(g_Name);
}

// The lock of fd (LOCK_SH or LOCK_EX) within the wait, tried once for a wait
// of 0; false when another holder keeps a lock that bars it. No lock on the
// table is waited for without a limit: a holder stopped in a debugger would
// stall discovery for good.
bool LockWithin(int fd, int operation, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(2);
    }
}

void Unlock(int fd)
{
    while (flock(fd, LOCK_UN) != 0 && errno == EINTR) {
    }
}

// Why an existing shared memory file is not the user's own table file of
// `size` bytes; empty when it is.
std::string RefusalOf(int fd, off_t size)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0)
        return std::strerror(errno);
    if (status.st_uid != geteuid())
        return "it belongs to another user";
    if (!S_ISREG(status.st_mode) || (status.st_mode & 077) != 0)
        return "other users may open it";
    if (status.st_size != size)
        return "it is not of the table's size";
    return {};
}

// Creates the shared memory file exclusively (mode 0600, `size` bytes of
// zeros) or opens the user's own one; -1 with why set when the file is
// refused or cannot be had.
int OpenOwnFile(const std::string& name, off_t size, std::string& why)
{
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (fchmod(fd, 0600) == 0 && ftruncate(fd, size) == 0)
            return fd;
        why = std::strerror(errno);
        close(fd);
        shm_unlink(name.c_str());
        return -1;
    }
    if (errno != EEXIST) {
        why = std::strerror(errno);
        return -1;
    }
    fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    why = RefusalOf(fd, size);
    if (why.empty())
        return fd;
    close(fd);
    return -1;
}

}  // namespace

void ClearFx3Table(FX3DEVICETABLE& table)
{
    for (FX3DEVICEENTRY& entry : table.Entries) {
        entry.VendorId = 0;
        entry.ProductId = 0;
        entry.Instance = -1;
        std::memset(entry.DevicePath, 0, sizeof entry.DevicePath);
    }
    table.EntryCount = 0;
}

void SanitizeFx3Table(FX3DEVICETABLE& table)
{
    if (table.EntryCount < 0 || table.EntryCount > FX3_MAX_DEVICES || table.OpenCount < 0 ||
        table.OpenCount > FX3_MAX_OPEN_COUNT) {
        ClearFx3Table(table);
        table.OpenCount = 0;
        return;
    }
    for (FX3DEVICEENTRY& entry : table.Entries) {
        char16_t* end = entry.DevicePath + FX3_PATH_LENGTH;
        if (std::find(entry.DevicePath, end, u'\0') == end)
            std::memset(entry.DevicePath, 0, sizeof entry.DevicePath);
    }
}

CFx3DeviceTable& CFx3DeviceTable::Process()
{
    static CFx3DeviceTable table;
    return table;
}

std::string CFx3DeviceTable::SharedName(const std::string& name)
{
    return "/" + name + "-" + std::to_string(geteuid());
}

void CFx3DeviceTable::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_NameLock);
    g_Name = name;
}

void CFx3DeviceTable::Remove(const std::string& name)
{
    shm_unlink(SharedName(name).c_str());
    shm_unlink((SharedName(name) + ".lock").c_str());
}

bool CFx3DeviceTable::Open()
{
    const std::string name = TableName();
    std::string why;
    m_LockFd = OpenOwnFile(name + ".lock", 0, why);
    if (m_LockFd >= 0 && !LockTable())
        why = kLockHeld;
    else if (m_LockFd >= 0 && (m_TableFd = OpenOwnFile(name, sizeof(FX3DEVICETABLE), why)) < 0)
        UnlockTable();
    if (m_TableFd >= 0)
        return true;
    LeaveShared(name + ": " + why);
    return false;
}

void CFx3DeviceTable::Close()
{
    if (m_TableFd >= 0)
        close(m_TableFd);
    if (m_LockFd >= 0)
        close(m_LockFd);
    m_TableFd = m_LockFd = -1;
}

void CFx3DeviceTable::LeaveShared(const std::string& why)
{
    if (!m_Warned)
        std::fprintf(stderr, "ZorMeasure: the FX3 device table %s; this process numbers its cameras alone\n",
                     why.c_str());
    m_Warned = true;
    Close();
}

bool CFx3DeviceTable::LockTable()
{
    return m_LockFd >= 0 && LockWithin(m_LockFd, LOCK_EX, kLockWait);
}

void CFx3DeviceTable::LockAndLoad()
{
    if (m_TableFd >= 0 && !LockTable())
        LeaveShared(TableName() + ": " + kLockHeld);
    Load();
}

void CFx3DeviceTable::UnlockTable()
{
    if (m_LockFd >= 0)
        Unlock(m_LockFd);
}

void CFx3DeviceTable::Load()
{
    if (m_TableFd < 0)
        return;
    FX3DEVICETABLE read;
    // A file cut short under the process leaves the process's copy as it is.
    if (pread(m_TableFd, &read, sizeof read, 0) != ssize_t(sizeof read))
        return;
    m_Copy = read;
    SanitizeFx3Table(m_Copy);
}

void CFx3DeviceTable::StoreAndUnlock()
{
    if (m_TableFd >= 0 && pwrite(m_TableFd, &m_Copy, sizeof m_Copy, 0) != ssize_t(sizeof m_Copy))
        LeaveShared(TableName() + ": " + std::strerror(errno));
    UnlockTable();
}

bool CFx3DeviceTable::Join()
{
    if (!Open())
        return false;
    Load();
    // Nobody else holds the table: what it holds is left from ended processes.
    // A copy of the program takes the table's exclusive lock only here,
    // under the lock file's lock, which this process holds: a holder of it
    // is no copy at work, and neither lock is waited for.
    if (LockWithin(m_TableFd, LOCK_EX, kTryOnce))
        m_Copy.OpenCount = 0;
    if (LockWithin(m_TableFd, LOCK_SH, kTryOnce))
        return true;
    LeaveShared(TableName() + ": " + kLockHeld);
    return false;
}

void CFx3DeviceTable::Attach()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Attached > 0)
        LockAndLoad();
    else if (!Join())
        m_Copy.OpenCount = 0;  // the process's own table, fresh at its first attach
    if (m_Copy.OpenCount == 0)
        ClearFx3Table(m_Copy);
    if (m_Copy.OpenCount < FX3_MAX_OPEN_COUNT)
        ++m_Copy.OpenCount;
    StoreAndUnlock();
    ++m_Attached;
}

void CFx3DeviceTable::Detach()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Attached == 0)
        return;
    LockAndLoad();
    if (m_Copy.OpenCount > 0)
        --m_Copy.OpenCount;
    StoreAndUnlock();
    if (--m_Attached == 0) {
        Close();
        m_Warned = false;
    }
}

void CFx3DeviceTable::Update(const std::function<void(FX3DEVICETABLE&)>& change)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LockAndLoad();
    change(m_Copy);
    StoreAndUnlock();
}

FX3DEVICETABLE CFx3DeviceTable::Copy() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Copy;
}

int32_t CFx3DeviceTable::EntryCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Copy.EntryCount;
}

bool CFx3DeviceTable::CopyEntry(int32_t index, FX3DEVICEENTRY& entry) const
{
    return CopySlot(index, false, entry);
}

bool CFx3DeviceTable::CopyUsedEntry(int32_t index, FX3DEVICEENTRY& entry) const
{
    return CopySlot(index, true, entry);
}

bool CFx3DeviceTable::CopySlot(int32_t index, bool usedOnly, FX3DEVICEENTRY& entry) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (index < 0 || index >= FX3_MAX_DEVICES || (usedOnly && index >= m_Copy.EntryCount))
        return false;
    entry = m_Copy.Entries[index];
    return true;
}

bool CFx3DeviceTable::IsShared() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_TableFd >= 0;
}

void CFx3DeviceTable::ForgetAfterFork()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Close();
    m_Attached = 0;
    m_Warned = false;
    ClearFx3Table(m_Copy);
    m_Copy.OpenCount = 0;
}
