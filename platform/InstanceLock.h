#pragma once
// A per-user lock that one process holds at a time. The kernel frees it when
// the holder ends, however it ends, so a lock left by a killed process can be
// taken again.
#include <string>

class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // True when this process now holds the lock of that name.
    bool TryLock(const std::u16string& name);
    void Unlock();
    bool IsHeld() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

// File-system-safe form of a guard name: letters, digits, '-' and '_' kept,
// anything else replaced by '_'.
std::string SafeGuardName(const std::u16string& name);
// Path in the user's runtime folder for a guard name and a suffix.
std::string GuardPath(const std::u16string& name, const char* suffix);
