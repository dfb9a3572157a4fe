#include "imaging/Sharpen.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "imaging/RoiRows.h"
#include "imaging/kernels/SharpenKernels.h"

namespace {

// Exact floor(n / d) for every n up to a known bound: a multiply and a shift
// when the bound fits 31 bits (n * m then fits 64 bits), else a division.
class CBoxDivider {
public:
    CBoxDivider(uint64_t divisor, uint64_t maxDividend) : m_Divisor(divisor)
    {
        const int n = std::bit_width(maxDividend);
        const int l = std::bit_width(divisor - 1);
        m_Fast = n <= 31 && l <= 31;
        if (m_Fast) {
            m_Shift = n + l;
            m_Multiplier = ((uint64_t(1) << m_Shift) + divisor - 1) / divisor;
        }
    }
    uint64_t operator()(uint64_t n) const { return m_Fast ? (n * m_Multiplier) >> m_Shift : n / m_Divisor; }

private:
    uint64_t m_Divisor;
    uint64_t m_Multiplier = 0;
    int m_Shift = 0;
    bool m_Fast = false;
};

// The strength table: entry M - 1 + delta = S * delta / 10, truncated towards
// zero, for delta from -(M - 1) to M. Entries are kept within +-2M, which
// changes no clamped result.
std::vector<int32_t> StrengthTable(int32_t strength, int64_t M)
{
    std::vector<int32_t> table(size_t(2 * M));
    for (int64_t k = 0; k < 2 * M; ++k)
        table[size_t(k)] = int32_t(std::clamp<int64_t>(int64_t(strength) * (k - (M - 1)) / 10, -2 * M, 2 * M));
    return table;
}

struct SharpenJob {
    const IMGDESC* dst;
    const IMGDESC* src;
    int32_t channels;
    int32_t pixelSamples;
    int64_t range;
    int32_t radius;
    int32_t width;
    int32_t height;
    SharpenByteRowFn byteRow;
};

template <class Sample>
const Sample* SourceRow(const SharpenJob& j, int32_t y)
{
    return reinterpret_cast<const Sample*>(ImgRoiRow(*j.src, y));
}

// Column sums of the box rows: adds row `in` and takes away row `out` (-1: none).
template <class Sample, class Acc>
void MoveColumns(const SharpenJob& j, Acc* columns, int32_t in, int32_t out)
{
    const Sample* add = SourceRow<Sample>(j, in);
    const Sample* sub = out >= 0 ? SourceRow<Sample>(j, out) : nullptr;
    if (j.pixelSamples == j.channels) {
        const size_t n = size_t(j.width) * j.channels;
        if (sub)
            for (size_t i = 0; i < n; ++i)
                columns[i] += Acc(add[i]) - Acc(sub[i]);
        else
            for (size_t i = 0; i < n; ++i)
                columns[i] += add[i];
        return;
    }
    for (int32_t x = 0; x < j.width; ++x)
        for (int32_t c = 0; c < j.channels; ++c)
            columns[x * j.channels + c] += Acc(add[x * j.pixelSamples + c]) - (sub ? Acc(sub[x * j.pixelSamples + c]) : 0);
}

// Channels and samples per pixel are template arguments so that the running
// box sums stay in registers.
template <class Sample, int32_t ch, int32_t step, class Acc, class Divide>
void SharpenRow(const SharpenJob& j, const Acc* columns, int32_t y, const Divide& divide, const int32_t* table)
{
    const int32_t R = j.radius;
    const int32_t top = int32_t(j.range - 1);
    const Sample* s = SourceRow<Sample>(j, y);
    Sample* d = reinterpret_cast<Sample*>(ImgRoiRow(*j.dst, y));
    Acc box[ch] = {};
    for (int32_t x = 0; x <= 2 * R; ++x)
        for (int32_t c = 0; c < ch; ++c)
            box[c] += columns[x * ch + c];
    for (int32_t x = R; x <= j.width - R - 2; ++x) {
        for (int32_t c = 0; c < ch; ++c) {
            const int32_t sample = s[x * step + c];
            const int32_t delta = std::clamp(sample - int32_t(divide(box[c])), -top, top + 1);
            d[x * step + c] = Sample(std::clamp(sample + table[delta + top], 0, top));
            box[c] += columns[(x + R + 1) * ch + c] - columns[(x - R) * ch + c];
        }
    }
}

template <class Sample, class Acc, class Divide>
void SharpenRows(const SharpenJob& j, const Divide& divide, const int32_t* table)
{
    const int32_t R = j.radius;
    std::vector<Acc> columns(size_t(j.width) * j.channels, 0);
    for (int32_t y = 0; y <= 2 * R; ++y)
        MoveColumns<Sample>(j, columns.data(), y, -1);
    for (int32_t y = R; y <= j.height - R - 2; ++y) {
        if (y > R)
            MoveColumns<Sample>(j, columns.data(), y + R, y - R - 1);
        if (j.channels == 1)
            SharpenRow<Sample, 1, 1>(j, columns.data(), y, divide, table);
        else if (j.pixelSamples == 3)
            SharpenRow<Sample, 3, 3>(j, columns.data(), y, divide, table);
        else
            SharpenRow<Sample, 3, 4>(j, columns.data(), y, divide, table);
    }
}

// Byte samples with a small box: box sums are added up across each row from
// the column sums and divided with a 32-bit multiply, and the correction is
// computed from a strength clamped to +-5120, beyond which every non-zero
// difference already drives the sample to 0 or 255 (as the table's end
// entries of +-512 do).
class CByteSharpener {
public:
    CByteSharpener(const SharpenJob& j, int32_t strength) : m_Job(j), m_Columns(size_t(j.width) * j.channels, 0)
    {
        const uint32_t side = 2 * uint32_t(j.radius) + 1;
        const uint32_t count = side * side;
        m_Row.shift = std::bit_width(count * 255u) + std::bit_width(count - 1);
        m_Row.multiplier = uint32_t(((uint64_t(1) << m_Row.shift) + count - 1) / count);
        m_Row.strength = std::clamp(strength, -kByteStrengthLimit, kByteStrengthLimit);
        m_Row.channels = j.channels;
        m_Row.radius = j.radius;
        m_Usable = j.radius <= 7 && uint64_t(count) * 255 * m_Row.multiplier <= UINT32_MAX;
    }
    bool Usable() const { return m_Usable; }

    void Run()
    {
        const SharpenJob& j = m_Job;
        const int32_t R = j.radius;
        m_Row.columns = m_Columns.data();
        m_Row.first = size_t(R) * j.channels;
        m_Row.last = size_t(j.width - R - 1) * j.channels;
        for (int32_t y = 0; y <= 2 * R; ++y)
            MoveColumns<uint8_t>(j, m_Columns.data(), y, -1);
        for (int32_t y = R; y <= j.height - R - 2; ++y) {
            if (y > R)
                MoveColumns<uint8_t>(j, m_Columns.data(), y + R, y - R - 1);
            const uint8_t* s = ImgRoiRow(*j.src, y);
            uint8_t* d = ImgRoiRow(*j.dst, y);
            if (j.pixelSamples == j.channels)
                j.byteRow(s, d, m_Row);
            else
                FourByteRow(s, d);
        }
    }

private:
    // 32-bit pixels: outputs i = x * 3 + c sit at byte x * 4 + c.
    void FourByteRow(const uint8_t* s, uint8_t* d) const
    {
        const int32_t R = m_Row.radius;
        for (size_t i = m_Row.first; i < m_Row.last; ++i) {
            uint32_t box = 0;
            for (int32_t k = -R; k <= R; ++k)
                box += m_Columns[i + ptrdiff_t(k) * 3];
            const size_t at = i / 3 * 4 + i % 3;
            d[at] = SharpenByte(s[at], box, m_Row);
        }
    }

    const SharpenJob& m_Job;
    std::vector<uint32_t> m_Columns;
    SHARPENBYTEROW m_Row{};
    bool m_Usable = false;
};

template <class Sample>
void SharpenSamples(const SharpenJob& j, int32_t strength)
{
    if constexpr (sizeof(Sample) == 1) {
        CByteSharpener bytes(j, strength);
        if (bytes.Usable()) {
            bytes.Run();
            return;
        }
    }
    const uint64_t side = 2 * uint64_t(j.radius) + 1;
    const uint64_t maxSample = (uint64_t(1) << (8 * sizeof(Sample))) - 1;
    const uint64_t maxSum = side * side * maxSample;
    const std::vector<int32_t> table = StrengthTable(strength, j.range);
    const CBoxDivider divide(side * side, maxSum);
    if (maxSum <= UINT32_MAX)
        SharpenRows<Sample, uint32_t>(j, divide, table.data());
    else
        SharpenRows<Sample, uint64_t>(j, divide, table.data());
}

}  // namespace

void SharpenRegion(const IMGDESC& dst, const IMGDESC& src, const LUTLAYOUT& layout, int32_t radius,
                   int32_t strength, SharpenByteRowFn byteRow)
{
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    const int32_t R = std::max(radius, 0);
    // The interior runs from R to extent - R - 2 in both directions.
    if (int64_t(e.width) < 2 * int64_t(R) + 2 || int64_t(e.height) < 2 * int64_t(R) + 2)
        return;
    const SharpenJob job{&dst, &src, layout.channels, layout.pixelSamples, layout.range, R, e.width, e.height, byteRow};
    if (layout.sampleBytes == 1)
        SharpenSamples<uint8_t>(job, strength);
    else
        SharpenSamples<uint16_t>(job, strength);
}
