#pragma once
// The FX3 device table, "U3J5-MemMap": a POSIX shared memory file of the
// user's own ("/U3J5-MemMap-<uid>") that every process of the user shares,
// and one copy of it per process. Each change reloads the table, changes the
// copy and writes it back under an exclusive lock file; every attached
// process holds a shared lock on the table file, so an attach that finds no
// other holder knows the table is stale and starts it empty (the table lives
// while a process holds it).
//
// The table is read and written by copy (never mapped), so a file that
// another program truncates or rewrites cannot fault the process. Both files
// are created exclusively with mode 0600; a file of another owner, with
// access for others or of the wrong size is not used. The lock file's lock,
// which a copy of the program keeps while it changes the table, is waited
// for 500 ms at most; the table file's locks, which the first attach takes
// under it, are tried once (under that lock no copy of the program keeps
// them exclusively). A lock kept past that is not waited for. In these
// cases the process closes both files and numbers its cameras on its copy
// alone (it says so once) until its last object detaches.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

constexpr int32_t FX3_MAX_DEVICES = 32;
constexpr int32_t FX3_PATH_LENGTH = 260;  // UTF-16 units with the NUL

#pragma pack(push, 1)
struct FX3DEVICEENTRY {
    uint16_t VendorId;
    uint16_t ProductId;  // 0 in a free entry
    int32_t Instance;    // -1 in a free entry
    char16_t DevicePath[FX3_PATH_LENGTH];
};
struct FX3DEVICETABLE {
    int32_t OpenCount;
    FX3DEVICEENTRY Entries[FX3_MAX_DEVICES];
    int32_t EntryCount;
};
#pragma pack(pop)
static_assert(sizeof(FX3DEVICEENTRY) == 528);
static_assert(sizeof(FX3DEVICETABLE) == 16904);
static_assert(offsetof(FX3DEVICETABLE, Entries) == 4 && offsetof(FX3DEVICETABLE, EntryCount) == 16900);
static_assert(offsetof(FX3DEVICEENTRY, Instance) == 4 && offsetof(FX3DEVICEENTRY, DevicePath) == 8);

// The name of the table in the program.
constexpr const char* FX3_TABLE_NAME = "U3J5-MemMap";

// Resets every entry to free and the count to 0.
void ClearFx3Table(FX3DEVICETABLE& table);
// The most live objects the open count takes; a table that claims more (or
// fewer than none) is spoilt.
constexpr int32_t FX3_MAX_OPEN_COUNT = 1 << 16;

// Makes a table read from the file safe to use: an entry count outside 0-32
// or an open count outside 0 to FX3_MAX_OPEN_COUNT empties it; a path
// without its NUL within the entry is cleared.
void SanitizeFx3Table(FX3DEVICETABLE& table);

class CFx3DeviceTable {
public:
    // The process's table (one per process).
    static CFx3DeviceTable& Process();

    // Counts one attached object; the first of the process maps the table.
    void Attach();
    void Detach();
    // Reloads the table, lets change edit the copy and writes it back, all
    // under the lock; used for every change.
    void Update(const std::function<void(FX3DEVICETABLE&)>& change);
    // A copy of the process's table (no reload).
    FX3DEVICETABLE Copy() const;
    // The process's entry count, and a copy of one slot (false outside the
    // table's slots) or of one used entry (false outside the count); no
    // reload. Cheap enough for every request.
    int32_t EntryCount() const;
    bool CopyEntry(int32_t index, FX3DEVICEENTRY& entry) const;
    bool CopyUsedEntry(int32_t index, FX3DEVICEENTRY& entry) const;
    // True when the table is shared with the user's other processes.
    bool IsShared() const;

    // The shared memory name of a table name: "/<name>-<uid>"; the lock file
    // is that with ".lock".
    static std::string SharedName(const std::string& name);
    // Tests: the table name; taken at the next first attach of the process.
    static void SetName(const std::string& name);
    // Tests: removes a table and its lock file by table name.
    static void Remove(const std::string& name);
    // Tests: the process forgets its table without a detach, as a process
    // that ended would (a forked child that starts over).
    void ForgetAfterFork();

private:
    CFx3DeviceTable() = default;
    bool Open();
    void Close();
    // The first attach of the process: the table opened, locked, loaded and
    // held shared; false when the process numbers alone.
    bool Join();
    bool LockTable();
    // The lock and the table loaded into the copy, or the process's copy
    // alone when the wait runs out.
    void LockAndLoad();
    void UnlockTable();
    // Goes on with the process's copy alone (said once): the table is refused
    // or its lock wait ran out.
    void LeaveShared(const std::string& why);
    void Load();
    void StoreAndUnlock();
    bool CopySlot(int32_t index, bool usedOnly, FX3DEVICEENTRY& entry) const;

    mutable std::mutex m_Lock;
    FX3DEVICETABLE m_Copy{};
    int32_t m_Attached = 0;  // objects of this process
    int m_TableFd = -1;      // also the shared holder lock
    int m_LockFd = -1;
    bool m_Warned = false;   // the process said it numbers alone
};
