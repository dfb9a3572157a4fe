#pragma once
// The machine-wide table of FX3 devices, "U3J5-MemMap": a POSIX shared
// memory block that every process on the machine maps, and one copy of it
// per process. Each change reloads the table, changes the copy and writes it
// back under an exclusive lock file; every attached process holds a shared
// lock on the mapping, so an attach that finds no other holder knows the
// table is stale and starts it empty (the table lives while a process holds
// it). Without a mapping the process works on its copy alone.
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
// Makes a table read from the mapping safe to use: a count outside 0-32
// empties it; a path without its NUL within the entry is cleared.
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
    // True when the table is shared through a mapping.
    bool IsShared() const;

    // Tests: the name of the mapping; taken at the next first attach of the
    // process. The lock file is the name with ".lock".
    static void SetName(const std::string& name);
    // Tests: removes a mapping and its lock file by name.
    static void Remove(const std::string& name);
    // Tests: the process forgets its mapping without a detach, as a process
    // that ended would (a forked child that starts over).
    void ForgetAfterFork();

private:
    CFx3DeviceTable() = default;
    bool Map();
    void Unmap();
    bool LockTable();
    void UnlockTable();
    void Load();
    void Store();

    mutable std::mutex m_Lock;
    FX3DEVICETABLE m_Copy{};
    int32_t m_Attached = 0;  // objects of this process
    int m_MapFd = -1;        // also the shared holder lock
    int m_LockFd = -1;
    FX3DEVICETABLE* m_View = nullptr;
};
