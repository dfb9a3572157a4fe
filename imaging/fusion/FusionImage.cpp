/*
 * Converts pixels into three float planes, hands each plane to its own engine and turns the fused
 * planes back into pixels. SetSize must come before AddImage, since it makes the planes and the
 * sizes that both conversions loop over; GetResult puts the fused data into the same plane
 * members. Only the image's region is converted, while the engines work on the whole padded plane.
 * Parallel bodies write separate planes or rows, so they take no locks.
 */
#include "imaging/fusion/FusionImage.h"

#include <algorithm>
#include <climits>
#include <new>

using FUSION::CPlane;

namespace {

// Planes of more samples (4 GiB each) are refused before any allocation.
constexpr int64_t LargestPlane = int64_t(1) << 30;

// Rows of a band of the colour conversions.
constexpr int32_t MinBandRows = 16;

bool KnownBitCount(int32_t bitCount) { return bitCount == 24 || bitCount == 32; }

// BT.601 studio-range luma and colour differences, weights applied in double
// precision, with the first byte of a pixel in the place of red.
void ForwardTransform(const uint8_t* pixels, int64_t rowBytes, int32_t pixelBytes, int32_t width, int32_t from,
                      int32_t to, const CPlane planes[3])
{
    for (int32_t r = from; r < to; ++r) {
        const uint8_t* p = pixels + r * rowBytes;
        float* y = planes[0].Row(r);
        float* c1 = planes[1].Row(r);
        float* c2 = planes[2].Row(r);
        for (int32_t c = 0; c < width; ++c, p += pixelBytes) {
            const double b0 = p[0];
            const double b1 = p[1];
            const double b2 = p[2];
            y[c] = static_cast<float>(0.256788 * b0 + 0.504129 * b1 + 0.097906 * b2 + 16.0);
            c1[c] = static_cast<float>(-0.148223 * b0 - 0.290993 * b1 + 0.439216 * b2 + 128.0);
            c2[c] = static_cast<float>(0.439216 * b0 - 0.367788 * b1 - 0.071427 * b2 + 128.0);
        }
    }
}

// Truncation toward zero, saturated to 32 bits (NaN gives 0).
int32_t Truncate(float value)
{
    // Casting a NaN or an out-of-range float to an integer is undefined, so those cases are
    // settled first. 2147483648.0f is exact as a float while INT_MAX is not, hence the >= test
    // below.
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0f)
        return INT_MIN;
    if (value >= 2147483648.0f)
        return INT_MAX;
    return static_cast<int32_t>(value);
}

uint8_t ClampByte(int64_t sum)
{
    // The shift drops the 16 fraction bits; results below 0 or above 255 saturate instead of
    // wrapping in the byte.
    return static_cast<uint8_t>(std::clamp<int64_t>(sum >> 16, 0, 255));
}

// The inverse weights in 16.16 fixed point; the chroma keeps no fraction.
void InverseTransform(const CPlane planes[3], int32_t width, int32_t from, int32_t to, uint8_t* pixels,
                      int64_t rowBytes, int32_t pixelBytes)
{
    for (int32_t r = from; r < to; ++r) {
        uint8_t* p = pixels + r * rowBytes;
        const float* y = planes[0].Row(r);
        const float* c1 = planes[1].Row(r);
        const float* c2 = planes[2].Row(r);
        for (int32_t c = 0; c < width; ++c, p += pixelBytes) {
            // 76309 / 65536 is about 1.164 and undoes the studio range: a luma of 126 with both
            // chroma at 128 gives 110 * 76309 = 8393990, which the shift turns into 128 in all
            // three bytes. Sums are 64-bit because a saturated chroma times 132201 exceeds 32
            // bits.
            const int64_t luma = Truncate((y[c] - 16.0f) * 76309.0f);
            const int64_t u = Truncate(c1[c] - 128.0f);
            const int64_t v = Truncate(c2[c] - 128.0f);
            // As in ForwardTransform, c1 carries the third byte's difference and c2 the first's,
            // so the two functions must change together.
            p[2] = ClampByte(luma + 132201 * u);
            p[1] = ClampByte(luma - 53278 * v - 25674 * u);
            p[0] = ClampByte(luma + 104597 * v);
        }
    }
}

}  // namespace

CFusionImage::CFusionImage(FUSIONMETHOD method)
    : m_Container(std::make_unique<CFusionImageContainer>()), m_Method(method)
{
    m_Container->CreateEngines(m_Method);
}

CFusionImage::~CFusionImage() = default;

int64_t CFusionImage::RowBytes(int32_t bitCount, int32_t width)
{
    if (bitCount == 32)
        return int64_t(width) * 4;
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, or 16 bytes.
    return (int64_t(width) * bitCount + 31) / 32 * 4;
}

int64_t CFusionImage::PaddedSide(int32_t side)
{
    int64_t padded = 2;
    // A side of 700 ends at 1024. The count is 64-bit because the largest int32_t side pads to
    // 2^31.
    while (padded < side)
        padded *= 2;
    return padded;
}

bool CFusionImage::SetSize(int32_t width, int32_t height)
{
    const int64_t paddedWidth = PaddedSide(width);
    const int64_t paddedHeight = PaddedSide(height);
    // Dropped first so that this object does not hold old and new planes together. The sizes are
    // zeroed next, so that after a failure AddImage and GetResult refuse to run.
    for (CPlane& plane : m_Container->m_Planes)
        plane = CPlane();
    m_Width = m_Height = m_PaddedWidth = m_PaddedHeight = 0;
    if (paddedWidth * paddedHeight > LargestPlane)
        return false;
    try {
        for (CPlane& plane : m_Container->m_Planes)
            plane = CPlane(static_cast<int32_t>(paddedWidth), static_cast<int32_t>(paddedHeight));
    } catch (const std::bad_alloc&) {
        for (CPlane& plane : m_Container->m_Planes)
            plane = CPlane();
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_PaddedWidth = static_cast<int32_t>(paddedWidth);
    m_PaddedHeight = static_cast<int32_t>(paddedHeight);
    return true;
}

int32_t CFusionImage::AddImage(int32_t bitCount, const void* pixels)
{
    if (!pixels || !KnownBitCount(bitCount) || m_Width <= 0 || m_Height <= 0 || !m_Container->m_Engines[0])
        return FUSION::FUSION_FAILED;
    RunBands(m_Pool, m_Height, MinBandRows, [&](int32_t from, int32_t to) {
        ForwardTransform(static_cast<const uint8_t*>(pixels), RowBytes(bitCount, m_Width), bitCount / 8, m_Width,
                         from, to, m_Container->m_Planes);
    });
    int32_t results[CFusionImageContainer::PlaneCount] = {};
    ForEachPlane([&](int32_t from, int32_t to) {
        // Each band fills its own entries of results. The engine turns a failed allocation into a
        // code, so that exception does not leave the band.
        for (int32_t i = from; i < to; ++i)
            results[i] = m_Container->m_Engines[i]->AddImage(m_Container->m_Planes[i]);
    });
    return results[CFusionImageContainer::PlaneCount - 1];
}

void CFusionImage::GetResult(int32_t bitCount, void* pixels)
{
    if (!pixels || !KnownBitCount(bitCount) || m_Width <= 0 || m_Height <= 0)
        return;
    ForEachPlane([&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            if (m_Container->m_Engines[i])
                m_Container->m_Engines[i]->GetResult(m_Container->m_Planes[i]);
    });
    RunBands(m_Pool, m_Height, MinBandRows, [&](int32_t from, int32_t to) {
        InverseTransform(m_Container->m_Planes, m_Width, from, to, static_cast<uint8_t*>(pixels),
                         RowBytes(bitCount, m_Width), bitCount / 8);
    });
}

void CFusionImage::Reset()
{
    m_Container->DeleteEngines();
    m_Container->CreateEngines(m_Method);
    // The engines just made have not been given the pool, so it is handed on again.
    SetPool(m_Pool);
}

void CFusionImage::SetPool(CBandPool* pool)
{
    m_Pool = pool;
    for (auto& engine : m_Container->m_Engines)
        if (engine)
            engine->SetPool(pool);
}

void CFusionImage::ForEachPlane(const BANDBODY& work) const
{
    // A progress receiver hears its engine on the calling thread.
    bool heard = false;
    // One engine with a receiver keeps all three on the calling thread; otherwise a minimum band
    // of one plane lets the engines run at the same time.
    for (const auto& engine : m_Container->m_Engines)
        heard = heard || (engine && engine->GetProgressReceiver());
    if (heard)
        work(0, CFusionImageContainer::PlaneCount);
    else
        RunBands(m_Pool, CFusionImageContainer::PlaneCount, 1, work);
}
