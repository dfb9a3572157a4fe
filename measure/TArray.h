#pragma once
// A growable array owned by its holder: an element block (null when empty)
// and an int32 element count. Elements are plain values (int32, double,
// DPOINT); grown parts are always zero.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

template <class T>
class CTArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CTArray() = default;
    // A new zeroed block holding the source's elements; a source with a count
    // below 1 gives an empty array.
    CTArray(const CTArray& other) { CopyFrom(other); }
    CTArray(CTArray&& other) noexcept { Swap(other); }
    CTArray& operator=(const CTArray& other)
    {
        if (this != &other) {
            CTArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    CTArray& operator=(CTArray&& other) noexcept
    {
        CTArray moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~CTArray() { Free(); }

    // Adds n zero elements at the end, keeping the old ones. Returns 1, or 0
    // with nothing changed when the count is negative, n is negative, the new
    // count would not fit an int32, or the block cannot be allocated.
    int32_t Grow(int32_t n)
    {
        if (m_Count < 0 || n < 0 || n > std::numeric_limits<int32_t>::max() - m_Count)
            return 0;
        const size_t total = size_t(m_Count) + size_t(n);
        T* block = static_cast<T*>(std::calloc(total == 0 ? 1 : total, sizeof(T)));
        if (!block)
            return 0;
        if (m_Data && m_Count > 0)
            std::memcpy(static_cast<void*>(block), m_Data, size_t(m_Count) * sizeof(T));
        std::free(m_Data);
        m_Data = block;
        m_Count = int32_t(total);
        return 1;
    }

    // Makes element index exist, growing by index plus the count (at least
    // enough for index). Returns 1 when the element exists afterwards.
    int32_t Reserve(int32_t index)
    {
        if (index < 0)
            return 0;
        if (index < m_Count)
            return 1;
        const int64_t wanted = std::max<int64_t>(int64_t(index) + m_Count, int64_t(index) + 1 - m_Count);
        return wanted <= std::numeric_limits<int32_t>::max() ? Grow(int32_t(wanted)) : 0;
    }

    // Removes n elements from index on: a new zeroed block of count - n
    // elements holds those before and after them. Returns 1, or 0 with
    // nothing changed when n is below 1, index is outside the array, index +
    // n passes its count, or the block cannot be allocated.
    int32_t RemoveAt(int32_t index, int32_t n)
    {
        if (n < 1 || index < 0 || index >= m_Count || n > m_Count - index)
            return 0;
        const size_t left = size_t(m_Count - n);
        T* block = static_cast<T*>(std::calloc(left == 0 ? 1 : left, sizeof(T)));
        if (!block)
            return 0;
        std::memcpy(static_cast<void*>(block), m_Data, size_t(index) * sizeof(T));
        std::memcpy(static_cast<void*>(block + index), m_Data + index + n, size_t(m_Count - index - n) * sizeof(T));
        std::free(m_Data);
        m_Data = block;
        m_Count = int32_t(left);
        return 1;
    }

    // Frees the block; the array is empty afterwards.
    void Free()
    {
        std::free(m_Data);
        m_Data = nullptr;
        m_Count = 0;
    }

    int32_t Count() const { return m_Count; }
    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    // Element i, or a zero element when i is outside the array.
    T At(int32_t i) const { return i >= 0 && i < m_Count ? m_Data[i] : T{}; }
    // Element i; the caller keeps i within the count.
    T& operator[](int32_t i) { return m_Data[i]; }
    const T& operator[](int32_t i) const { return m_Data[i]; }

private:
    void CopyFrom(const CTArray& other)
    {
        if (other.m_Count < 1 || !other.m_Data)
            return;
        m_Data = static_cast<T*>(std::calloc(size_t(other.m_Count), sizeof(T)));
        if (!m_Data)
            return;
        std::memcpy(static_cast<void*>(m_Data), other.m_Data, size_t(other.m_Count) * sizeof(T));
        m_Count = other.m_Count;
    }
    void Swap(CTArray& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Count, other.m_Count);
    }

    T* m_Data = nullptr;
    int32_t m_Count = 0;
};
