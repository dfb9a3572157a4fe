#pragma once
// A shared pointer that several threads load and store, under a lock of its
// own. It stands where std::atomic<std::shared_ptr> would: the C++ library
// this program builds with (GCC 12's) ends a load by releasing its internal
// lock with relaxed ordering, so the pointer read inside a load is not
// ordered before a later store's write, and a compiler may even move the
// read past the release.
#include <memory>
#include <mutex>
#include <utility>

template <class T>
class TLockedSharedPtr {
public:
    std::shared_ptr<T> load() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Value;
    }
    // The pointer replaced goes with the argument, after the lock: its
    // object's destructor may take locks of its own.
    void store(std::shared_ptr<T> value)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Value.swap(value);
    }

private:
    mutable std::mutex m_Lock;
    std::shared_ptr<T> m_Value;
};
