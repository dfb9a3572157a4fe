/*
 * Manages sample storage and the views laid over it. A new buffer starts with one reference, which
 * the plane that created it takes over; copies and windows add their own, and the last plane to
 * let go frees the samples. Copying and arithmetic go through one row loop that follows each
 * plane's own step, so windows and whole planes can be mixed.
 */
#include "imaging/fusion/Plane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "imaging/BandPool.h"
#include "platform/LargePages.h"

namespace FUSION {

CPlaneBuffer* CPlaneBuffer::Create(int32_t width, int32_t height, bool zeroed)
{
    // Multiplied as size_t because the product can exceed int32_t: 50000 x 50000 is 2.5 billion
    // samples. The limit below keeps the byte count from wrapping, which would allocate too
    // little.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || count > SIZE_MAX / sizeof(float))
        throw std::bad_alloc();
    void* samples = zeroed ? std::calloc(count, sizeof(float)) : std::malloc(count * sizeof(float));
    if (!samples)
        throw std::bad_alloc();
    // A plane is written and read whole, down its columns as well as along
    // its rows.
    AdviseLargePages(samples, count * sizeof(float));
    // Until the buffer object exists nothing owns the samples, so they are freed here if its
    // allocation throws.
    try {
        return new CPlaneBuffer(width, height, static_cast<float*>(samples));
    } catch (...) {
        std::free(samples);
        throw;
    }
}

CPlaneBuffer::CPlaneBuffer(int32_t width, int32_t height, float* samples) noexcept
    : m_Width(width), m_Height(height), m_Samples(samples)
{
}

CPlaneBuffer::~CPlaneBuffer() { std::free(m_Samples); }

void CPlaneBuffer::Release() noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes writes by earlier holders visible before the samples are
    // freed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}

namespace {

CPlaneBuffer* Share(CPlaneBuffer* buffer) noexcept
{
    if (buffer)
        buffer->AddRef();
    return buffer;
}

// Rows of a band: enough that a band is worth handing to another thread.
constexpr int32_t PlaneMinBandRows = 16;

// Runs op(destinationRow, sourceRow, width) over the rows of two planes, in
// bands on the pool when there is one.
template <class Op>
void ForRows(const CPlane& destination, const CPlane& source, Op op, CBandPool* pool)
{
    // The destination sets the rows and width, so a smaller source would be read past its end.
    // Bands cover different rows and therefore write different samples.
    RunBands(pool, destination.Height(), PlaneMinBandRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y)
            op(destination.Row(y), source.Row(y), destination.Width());
    });
}

}  // namespace

CPlane::CPlane(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    m_Buffer = CPlaneBuffer::Create(width, height, true);
    m_Width = width;
    m_Height = height;
    m_First = m_Buffer->Samples();
}

CPlane::CPlane(const CPlane& other) noexcept
    : m_Width(other.m_Width), m_Height(other.m_Height), m_First(other.m_First), m_Buffer(Share(other.m_Buffer))
{
}

CPlane::CPlane(CPlane&& other) noexcept
    : m_Width(std::exchange(other.m_Width, 0)),
      m_Height(std::exchange(other.m_Height, 0)),
      m_First(std::exchange(other.m_First, nullptr)),
      m_Buffer(std::exchange(other.m_Buffer, nullptr))
{
}

CPlane& CPlane::operator=(const CPlane& other) noexcept
{
    // The new buffer is taken before the old one is released. When both are the same buffer with a
    // count of 1, the count goes to 2 and back, never to 0.
    CPlaneBuffer* old = std::exchange(m_Buffer, Share(other.m_Buffer));
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_First = other.m_First;
    if (old)
        old->Release();
    return *this;
}

CPlane& CPlane::operator=(CPlane&& other) noexcept
{
    if (this != &other) {
        // After the swaps the temporary carries this plane's former buffer and releases it at the
        // end of the block, while other is left empty.
        CPlane taken(std::move(other));
        std::swap(m_Width, taken.m_Width);
        std::swap(m_Height, taken.m_Height);
        std::swap(m_First, taken.m_First);
        std::swap(m_Buffer, taken.m_Buffer);
    }
    return *this;
}

CPlane::~CPlane()
{
    if (m_Buffer)
        m_Buffer->Release();
}

bool CPlane::CoversBuffer() const noexcept
{
    return m_Buffer && m_First == m_Buffer->Samples() && m_Width == m_Buffer->Width() &&
           m_Height == m_Buffer->Height();
}

bool CPlane::HoldsOwnStorage(int32_t width, int32_t height) const noexcept
{
    // The count alone is not enough: a window whose parent plane is gone can be the only holder,
    // yet it does not cover its buffer.
    return CoversBuffer() && BufferRefCount() == 1 && m_Width == width && m_Height == height;
}

CPlane CPlane::Window(int32_t x, int32_t y, int32_t w, int32_t h) const noexcept
{
    CPlane window;
    // The corner is clipped first, so the space left for w and h is not negative. In a plane 10
    // wide, x = 8 and w = 5 leave w = 2.
    x = std::clamp(x, 0, std::max(m_Width, 0));
    y = std::clamp(y, 0, std::max(m_Height, 0));
    w = std::clamp(w, 0, m_Width - x);
    h = std::clamp(h, 0, m_Height - y);
    if (w == 0 || h == 0)
        return window;
    window.m_Buffer = Share(m_Buffer);
    window.m_Width = w;
    window.m_Height = h;
    // The step stays that of the buffer, so windows can be cut from windows. With a buffer 100
    // wide, the window at column 5, row 2 starts 205 samples after m_First.
    window.m_First = Row(y) + x;
    return window;
}

CPlane CPlane::Copy(CBandPool* pool) const
{
    CPlane copy;
    if (IsEmpty())
        return copy;
    // Zeroing is left out because CopyFrom writes every sample.
    copy.m_Buffer = CPlaneBuffer::Create(m_Width, m_Height, false);
    copy.m_Width = m_Width;
    copy.m_Height = m_Height;
    copy.m_First = copy.m_Buffer->Samples();
    copy.CopyFrom(*this, pool);
    return copy;
}

void CPlane::CopyTo(CPlane& destination, CBandPool* pool) const
{
    if (&destination == this)
        return;
    // A destination that shares this plane's buffer fails the test, so the copy in place cannot
    // overlap its source.
    if (destination.HoldsOwnStorage(m_Width, m_Height))
        destination.CopyFrom(*this, pool);
    else
        destination = Copy(pool);
}

void CPlane::Clear() const noexcept
{
    if (IsEmpty())
        return;
    // Rows of a whole buffer lie end to end and can be cleared in one go. In a window, samples
    // outside it may lie between the rows and must be kept.
    if (CoversBuffer()) {
        std::memset(m_First, 0, sizeof(float) * size_t(m_Width) * size_t(m_Height));
        return;
    }
    for (int32_t y = 0; y < m_Height; ++y)
        std::memset(Row(y), 0, sizeof(float) * size_t(m_Width));
}

void CPlane::Scale(float factor, CBandPool* pool) const
{
    ForRows(*this, *this, [factor](float* d, const float*, int32_t n) {
        for (int32_t x = 0; x < n; ++x)
            d[x] *= factor;
    }, pool);
}

void CPlane::CopyFrom(const CPlane& other, CBandPool* pool) const
{
    // memcpy requires that the rows of the two planes do not overlap.
    ForRows(*this, other, [](float* d, const float* s, int32_t n) { std::memcpy(d, s, sizeof(float) * size_t(n)); },
            pool);
}

void CPlane::Add(const CPlane& other, CBandPool* pool) const
{
    ForRows(*this, other, [](float* d, const float* s, int32_t n) {
        for (int32_t x = 0; x < n; ++x)
            d[x] += s[x];
    }, pool);
}

void CPlane::Subtract(const CPlane& other, CBandPool* pool) const
{
    ForRows(*this, other, [](float* d, const float* s, int32_t n) {
        for (int32_t x = 0; x < n; ++x)
            d[x] -= s[x];
    }, pool);
}

}  // namespace FUSION
