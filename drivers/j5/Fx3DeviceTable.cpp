#include "drivers/j5/Fx3DeviceTable.h"

#include <algorithm>
#include <cerrno>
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

std::string TableName()
{
    std::lock_guard<std::mutex> guard(g_NameLock);
    return "/" + g_Name;
}

void LockFile(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR) {
    }
}

// Opens (creating when missing) a shared memory file of at least `size` bytes.
int OpenSharedFile(const std::string& name, off_t size)
{
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat status = {};
    if (fstat(fd, &status) != 0 || (status.st_size < size && ftruncate(fd, size) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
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
    if (table.EntryCount < 0 || table.EntryCount > FX3_MAX_DEVICES) {
        ClearFx3Table(table);
        return;
    }
    for (FX3DEVICEENTRY& entry : table.Entries) {
        char16_t* end = entry.DevicePath + FX3_PATH_LENGTH;
        if (std::find(entry.DevicePath, end, u'\0') == end)
            std::memset(entry.DevicePath, 0, sizeof entry.DevicePath);
    }
    if (table.OpenCount < 0)
        table.OpenCount = 0;
}

CFx3DeviceTable& CFx3DeviceTable::Process()
{
    static CFx3DeviceTable table;
    return table;
}

void CFx3DeviceTable::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_NameLock);
    g_Name = name;
}

void CFx3DeviceTable::Remove(const std::string& name)
{
    shm_unlink(("/" + name).c_str());
    shm_unlink(("/" + name + ".lock").c_str());
}

bool CFx3DeviceTable::Map()
{
    const std::string name = TableName();
    m_MapFd = OpenSharedFile(name, sizeof(FX3DEVICETABLE));
    m_LockFd = OpenSharedFile(name + ".lock", 0);
    void* view = m_MapFd >= 0 ? mmap(nullptr, sizeof(FX3DEVICETABLE), PROT_READ | PROT_WRITE, MAP_SHARED, m_MapFd, 0)
                              : MAP_FAILED;
    if (view == MAP_FAILED || m_LockFd < 0) {
        std::fprintf(stderr, "ZorMeasure: the FX3 device table %s cannot be shared: %s; this process keeps its own\n",
                     name.c_str(), std::strerror(errno));
        Unmap();
        return false;
    }
    m_View = static_cast<FX3DEVICETABLE*>(view);
    return true;
}

void CFx3DeviceTable::Unmap()
{
    if (m_View)
        munmap(m_View, sizeof(FX3DEVICETABLE));
    m_View = nullptr;
    if (m_MapFd >= 0)
        close(m_MapFd);
    if (m_LockFd >= 0)
        close(m_LockFd);
    m_MapFd = m_LockFd = -1;
}

bool CFx3DeviceTable::LockTable()
{
    if (m_LockFd < 0)
        return false;
    LockFile(m_LockFd, LOCK_EX);
    return true;
}

void CFx3DeviceTable::UnlockTable()
{
    if (m_LockFd >= 0)
        LockFile(m_LockFd, LOCK_UN);
}

void CFx3DeviceTable::Load()
{
    if (!m_View)
        return;
    std::memcpy(&m_Copy, m_View, sizeof m_Copy);
    SanitizeFx3Table(m_Copy);
}

void CFx3DeviceTable::Store()
{
    if (m_View)
        std::memcpy(m_View, &m_Copy, sizeof m_Copy);
}

void CFx3DeviceTable::Attach()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const bool first = m_Attached == 0;
    if (first && !Map())
        m_Copy.OpenCount = 0;  // the process's own table, fresh at its first attach
    LockTable();
    Load();
    if (first && m_View) {
        // Nobody else holds the table: what it holds is left from ended processes.
        if (flock(m_MapFd, LOCK_EX | LOCK_NB) == 0)
            m_Copy.OpenCount = 0;
        LockFile(m_MapFd, LOCK_SH);
    }
    if (m_Copy.OpenCount == 0)
        ClearFx3Table(m_Copy);
    ++m_Copy.OpenCount;
    Store();
    UnlockTable();
    ++m_Attached;
}

void CFx3DeviceTable::Detach()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Attached == 0)
        return;
    LockTable();
    Load();
    if (m_Copy.OpenCount > 0)
        --m_Copy.OpenCount;
    Store();
    UnlockTable();
    if (--m_Attached == 0)
        Unmap();
}

void CFx3DeviceTable::Update(const std::function<void(FX3DEVICETABLE&)>& change)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LockTable();
    Load();
    change(m_Copy);
    Store();
    UnlockTable();
}

FX3DEVICETABLE CFx3DeviceTable::Copy() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Copy;
}

bool CFx3DeviceTable::IsShared() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_View != nullptr;
}

void CFx3DeviceTable::ForgetAfterFork()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Unmap();
    m_Attached = 0;
    ClearFx3Table(m_Copy);
    m_Copy.OpenCount = 0;
}
