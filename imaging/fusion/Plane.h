#pragma once
// Float image planes of the fusion engine. A CPlaneBuffer holds the samples;
// a CPlane is a view of a rectangle of them. Several planes may share one
// buffer (windows into a larger plane, or copies of the same view); the
// buffer goes when the last plane lets go of it. The row step of a plane is
// always its buffer's width.
#include <atomic>
#include <cstddef>
#include <cstdint>

class CBandPool;

namespace FUSION {

class CPlaneBuffer {
public:
    // A buffer of width x height samples, all 0 when zeroed is set. Throws
    // std::bad_alloc when the samples cannot be had.
    static CPlaneBuffer* Create(int32_t width, int32_t height, bool zeroed);

    void AddRef() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Subtracts one; frees samples and buffer when the count drops below 1.
    void Release() noexcept;

    int32_t Width() const noexcept { return m_Width; }
    int32_t Height() const noexcept { return m_Height; }
    int32_t RefCount() const noexcept { return m_RefCount.load(std::memory_order_acquire); }
    float* Samples() const noexcept { return m_Samples; }

private:
    CPlaneBuffer(int32_t width, int32_t height, float* samples) noexcept;
    ~CPlaneBuffer();

    int32_t m_Width;
    int32_t m_Height;
    std::atomic<int32_t> m_RefCount{1};
    float* m_Samples;
};

class CPlane {
public:
    CPlane() noexcept = default;
    // A new compact plane of width x height samples, all 0 (empty when a side
    // is not positive).
    CPlane(int32_t width, int32_t height);
    CPlane(const CPlane& other) noexcept;
    CPlane(CPlane&& other) noexcept;
    CPlane& operator=(const CPlane& other) noexcept;
    CPlane& operator=(CPlane&& other) noexcept;
    ~CPlane();

    int32_t Width() const noexcept { return m_Width; }
    int32_t Height() const noexcept { return m_Height; }
    bool IsEmpty() const noexcept { return m_Width <= 0 || m_Height <= 0; }
    // Samples from one row to the next.
    ptrdiff_t Step() const noexcept { return m_Buffer ? m_Buffer->Width() : 0; }
    float* Row(int32_t y) const noexcept { return m_First + y * Step(); }
    float& At(int32_t x, int32_t y) const noexcept { return Row(y)[x]; }
    // Planes that share this plane's buffer, this one included (0 when empty).
    int32_t BufferRefCount() const noexcept { return m_Buffer ? m_Buffer->RefCount() : 0; }
    bool SharesBufferWith(const CPlane& other) const noexcept { return m_Buffer && m_Buffer == other.m_Buffer; }
    // True when the plane is its whole buffer.
    bool CoversBuffer() const noexcept;
    // True when the plane is a compact width x height plane whose storage
    // nothing else holds: it can be written over as it is.
    bool HoldsOwnStorage(int32_t width, int32_t height) const noexcept;

    // The w x h window at column x, row y, sharing the buffer; clipped to
    // this plane.
    CPlane Window(int32_t x, int32_t y, int32_t w, int32_t h) const noexcept;
    // The rows [from, to) of this plane, sharing the buffer.
    CPlane Rows(int32_t from, int32_t to) const noexcept { return Window(0, from, m_Width, to - from); }
    // The operations that copy or change samples run in row bands on the
    // pool when one is given.
    // A new compact plane with the same samples.
    CPlane Copy(CBandPool* pool = nullptr) const;
    // Makes destination a compact copy of this plane, in its own storage when
    // that is compact, of this size and held by nothing else.
    void CopyTo(CPlane& destination, CBandPool* pool = nullptr) const;
    // The operations below change samples, not the view, so they are const.
    // Every sample to 0.
    void Clear() const noexcept;
    // Every sample multiplied by the factor.
    void Scale(float factor, CBandPool* pool = nullptr) const;
    // Sample by sample over this plane's size (the other plane is at least as
    // large): this = other, this += other, this -= other.
    void CopyFrom(const CPlane& other, CBandPool* pool = nullptr) const;
    void Add(const CPlane& other, CBandPool* pool = nullptr) const;
    void Subtract(const CPlane& other, CBandPool* pool = nullptr) const;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float* m_First = nullptr;
    CPlaneBuffer* m_Buffer = nullptr;
};

}  // namespace FUSION
