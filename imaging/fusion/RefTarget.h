#pragma once
// Reference-counted base of the fusion engine's objects and the holder that
// shares them. Counts are atomic: an engine may be handed between the user
// interface thread and a worker, and holders on both sides may let go.
#include <atomic>
#include <cstdint>
#include <utility>

namespace FUSION {

class CRefTarget {
public:
    CRefTarget() = default;
    // A copy is a new object: it starts unshared.
    CRefTarget(const CRefTarget&) noexcept {}
    CRefTarget& operator=(const CRefTarget&) noexcept { return *this; }
    virtual ~CRefTarget();

    void AddRef() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Subtracts one; deletes the object when no holder is left.
    void ReleaseRef() const noexcept;
    int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> m_RefCount{0};
};

// Holder of one counted object (or none).
template <class T>
class CRef {
public:
    CRef() noexcept = default;
    CRef(T* object) noexcept : m_Object(object) { Take(); }  // NOLINT: implicit by design
    CRef(const CRef& other) noexcept : m_Object(other.m_Object) { Take(); }
    CRef(CRef&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    template <class U>
    CRef(const CRef<U>& other) noexcept : m_Object(other.Get())
    {
        Take();
    }
    ~CRef() { Release(); }

    CRef& operator=(const CRef& other) noexcept { return Assign(other.m_Object); }
    CRef& operator=(CRef&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_Object = std::exchange(other.m_Object, nullptr);
        }
        return *this;
    }
    CRef& operator=(T* object) noexcept { return Assign(object); }

    // Lets go of the object; the holder is empty afterwards.
    void Release() noexcept
    {
        if (T* object = std::exchange(m_Object, nullptr))
            object->ReleaseRef();
    }

    T* Get() const noexcept { return m_Object; }
    T* operator->() const noexcept { return m_Object; }
    T& operator*() const noexcept { return *m_Object; }
    explicit operator bool() const noexcept { return m_Object != nullptr; }

private:
    void Take() noexcept
    {
        if (m_Object)
            m_Object->AddRef();
    }
    // The new object is taken before the old one is let go, so assigning the
    // object already held changes nothing.
    CRef& Assign(T* object) noexcept
    {
        if (object)
            object->AddRef();
        T* old = std::exchange(m_Object, object);
        if (old)
            old->ReleaseRef();
        return *this;
    }

    T* m_Object = nullptr;
};

}  // namespace FUSION
