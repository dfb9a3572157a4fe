// ImgReduceHalf: each destination sample averages a 2 x 2 block of the source
// region, rows 2i and 2i + 1 and columns 2j and 2j + 1, truncating. With the
// flip the rows are counted from the region's last memory row.
#include "imaging/kernels/ReduceHalf.h"

#include "imaging/kernels/ResizeKernels.h"

void ReduceRow8Plain(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n)
{
    for (int64_t j = 0; j < n; ++j)
        out[j] = uint8_t((a[2 * j] + a[2 * j + 1] + b[2 * j] + b[2 * j + 1]) >> 2);
}

void ReduceRow16Plain(const uint16_t* a, const uint16_t* b, uint16_t* out, int64_t n)
{
    for (int64_t j = 0; j < n; ++j)
        out[j] = uint16_t((uint32_t(a[2 * j]) + a[2 * j + 1] + b[2 * j] + b[2 * j + 1]) >> 2);
}

namespace {

using ReduceRow8 = void (*)(const uint8_t*, const uint8_t*, uint8_t*, int64_t);
using ReduceRow16 = void (*)(const uint16_t*, const uint16_t*, uint16_t*, int64_t);

template <class Sample, class RowFunc>
void ReduceRows(const ResizeJob& job, RowFunc row)
{
    const IMGDESC& d = *job.dst;
    const IMGDESC& s = *job.src;
    for (int64_t i = 0; i < job.hd; ++i) {
        const int64_t y = d.roi.top + i;
        if (y < 0 || y >= d.height)
            continue;
        const int64_t r0 = ResizeSourceRow(job, job.flip ? 2 * i + 1 : 2 * i);
        const auto* a = reinterpret_cast<const Sample*>(ImgRow(s, int32_t(r0))) + s.roi.left;
        const auto* b = reinterpret_cast<const Sample*>(ImgRow(s, int32_t(r0 + 1))) + s.roi.left;
        row(a, b, reinterpret_cast<Sample*>(ImgRow(d, int32_t(y))) + d.roi.left, job.wd);
    }
}

}  // namespace

void ReduceHalf(const ResizeJob& job)
{
    if (job.src->bitCount == 8)
        ReduceRows<uint8_t>(job, job.avx2 ? ReduceRow8(ReduceRow8Avx2) : ReduceRow8(ReduceRow8Plain));
    else
        ReduceRows<uint16_t>(job, job.avx2 ? ReduceRow16(ReduceRow16Avx2) : ReduceRow16(ReduceRow16Plain));
}
