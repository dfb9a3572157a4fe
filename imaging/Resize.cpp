#include "imaging/Resize.h"

#include "imaging/CpuInfo.h"
#include "imaging/kernels/ResizeKernels.h"

void InitResizeParam(IMGRESIZEPARAM* param)
{
    *param = {IMGPARAM_RESIZE_SIZE, IMGPARAM_RESIZE, 0, IMGRESIZE_NEAREST, 100, IMGDATABITS_DEFAULT, 1};
}

IMGRECT ResizeFlipRoiRows(const IMGRECT& roi, int32_t height)
{
    // Wrapping arithmetic: a nonsensical region must not overflow here; the
    // routines that rely on their regions refuse it afterwards.
    IMGRECT r = roi;
    r.top = int32_t(uint32_t(height) - uint32_t(roi.bottom));
    r.bottom = int32_t(uint32_t(height) - uint32_t(roi.top));
    return r;
}

ResizeJob MakeResizeJob(const IMGDESC* dst, const IMGDESC* src, const IMGRESIZEPARAM* param, int32_t cpuFeatures)
{
    ResizeJob job{};
    job.dst = dst;
    job.src = src;
    job.wd = int64_t(dst->roi.right) - dst->roi.left;
    job.hd = int64_t(dst->roi.bottom) - dst->roi.top;
    job.ws = int64_t(src->roi.right) - src->roi.left;
    job.hs = int64_t(src->roi.bottom) - src->roi.top;
    job.sx = float(job.ws) / float(job.wd);
    job.sy = float(job.hs) / float(job.hd);
    job.flip = param->flipVertical != 0;
    job.param = param;
    job.avx2 = (cpuFeatures & CPU_AVX2) != 0;
    job.avx512 = (cpuFeatures & CPU_AVX512) != 0;
    return job;
}

namespace {

enum class Routine { Nearest, NearestUnchecked, NearestFlipped, Area, Bilinear, Bicubic };

// Turns both regions into memory rows, in the caller's descriptors. A
// descriptor passed as both destination and source is converted once.
void ConvertRois(IMGDESC* dst, IMGDESC* src)
{
    dst->roi = ResizeFlipRoiRows(dst->roi, dst->height);
    if (src != dst)
        src->roi = ResizeFlipRoiRows(src->roi, src->height);
}

// Steps 1 to 3 of the shared check order, then step 4, the conversion of the
// regions. ImgCheckCall goes on to check both descriptors; the resize
// operations make no such check, so only its first three steps count here.
IMGRESULT StartResizeCall(IMGDESC* dst, IMGDESC* src, const IMGPARAM* param, IMGRESIZEPARAM& local,
                          const IMGRESIZEPARAM** block)
{
    bool useDefaults = false;
    const IMGRESULT r =
        ImgCheckCall({dst, src, param, ImgSource::Required, IMGPARAM_RESIZE, IMGPARAM_RESIZE_SIZE}, &useDefaults);
    if (r == IMG_ERR_NULL || r == IMG_ERR_PARAMTYPE || r == IMG_ERR_SIZE)
        return r;
    *block = ImgResolveBlock(param, useDefaults, local, InitResizeParam);
    ConvertRois(dst, src);
    return IMG_OK;
}

bool ValidResizeBits(int32_t dataBits)
{
    return dataBits == 10 || dataBits == 12 || dataBits == 13 || dataBits == 14 || dataBits == 16;
}

// Modes for 8 into 8 and 24 into 24: all five without the flip, 0 and 1 with it.
IMGRESULT ChooseSameDepth(int32_t mode, bool flip, Routine* routine)
{
    switch (mode) {
    case IMGRESIZE_NEAREST: *routine = flip ? Routine::NearestFlipped : Routine::Nearest; return IMG_OK;
    case IMGRESIZE_AREA: *routine = Routine::Area; return IMG_OK;
    case IMGRESIZE_NEAREST_UNCHECKED: *routine = Routine::NearestUnchecked; break;
    case IMGRESIZE_BILINEAR: *routine = Routine::Bilinear; break;
    case IMGRESIZE_BICUBIC: *routine = Routine::Bicubic; break;
    default: return IMG_ERR_MODE;
    }
    return flip ? IMG_ERR_MODE : IMG_OK;
}

// Modes 0 and 1 only (8 into 24, 32 into 24).
IMGRESULT ChooseNearestOrArea(int32_t mode, bool flip, Routine* routine)
{
    if (mode == IMGRESIZE_NEAREST) {
        *routine = flip ? Routine::NearestFlipped : Routine::Nearest;
        return IMG_OK;
    }
    if (mode == IMGRESIZE_AREA) {
        *routine = Routine::Area;
        return IMG_OK;
    }
    return IMG_ERR_MODE;
}

// Step 5: the depths, the mode and the data bits choose the routine.
IMGRESULT ChooseResizeRoutine(const IMGRESIZEPARAM& p, int32_t dstBits, int32_t srcBits, Routine* routine)
{
    const bool flip = p.flipVertical != 0;
    if (dstBits == 8)
        return srcBits == 8 ? ChooseSameDepth(p.mode, flip, routine) : IMG_ERR_FORMAT;
    if (dstBits != 24)
        return IMG_ERR_FORMAT;
    switch (srcBits) {
    case 8:
    case 32: return ChooseNearestOrArea(p.mode, flip, routine);
    case 16:
        if (!ValidResizeBits(p.dataBits))
            return IMG_ERR_FORMAT;
        *routine = flip ? Routine::NearestFlipped : Routine::Nearest;
        return IMG_OK;
    case 24: return ChooseSameDepth(p.mode, flip, routine);
    default: return IMG_ERR_FORMAT;
    }
}

bool RoiInside(const IMGDESC& d)
{
    const IMGRECT& r = d.roi;
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= d.width
           && r.bottom <= d.height;
}

// The routines that rely on their regions need them non-empty and inside
// their images; a region that is not would make them read or write outside
// the pixels. Mode 0 and the 16-bit routines without the flip test every
// position and take any region; mode 1 tests the source positions.
IMGRESULT CheckRoutineRegions(const IMGDESC& dst, const IMGDESC& src, Routine routine)
{
    if (!dst.bits || !src.bits)
        return IMG_ERR_NOBITS;
    if (routine == Routine::Nearest)
        return IMG_OK;
    if (!RoiInside(dst))
        return IMG_ERR_ROI;
    if (routine == Routine::Area)
        return IMG_OK;
    return RoiInside(src) ? IMG_OK : IMG_ERR_ROI;
}

// ImgReduceHalf reads two source rows and columns per destination pixel; it
// tests destination rows only.
IMGRESULT CheckReduceRegions(const IMGDESC& dst, const IMGDESC& src)
{
    if (!dst.bits || !src.bits)
        return IMG_ERR_NOBITS;
    const IMGRECT& d = dst.roi;
    if (d.left < 0 || d.left >= d.right || d.right > dst.width || d.top >= d.bottom || !RoiInside(src))
        return IMG_ERR_ROI;
    const int64_t wd = int64_t(d.right) - d.left, hd = int64_t(d.bottom) - d.top;
    const int64_t ws = int64_t(src.roi.right) - src.roi.left, hs = int64_t(src.roi.bottom) - src.roi.top;
    return ws >= 2 * wd && hs >= 2 * hd ? IMG_OK : IMG_ERR_ROI;
}

void RunResizeRoutine(const ResizeJob& job, Routine routine)
{
    switch (routine) {
    case Routine::Nearest:
    case Routine::NearestUnchecked:
    case Routine::NearestFlipped: ResizeNearest(job); break;
    case Routine::Area: ResizeArea(job); break;
    case Routine::Bilinear: ResizeBilinear(job); break;
    case Routine::Bicubic: ResizeBicubic(job); break;
    }
}

}  // namespace

IMGRESULT ImgResize(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* /*reserved*/,
                    intptr_t /*user*/)
{
    return ImgResizeFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgResizeFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, const IMGPARAM* param, CBandPool* pool)
{
    IMGRESIZEPARAM local;
    const IMGRESIZEPARAM* block = nullptr;
    if (IMGRESULT r = StartResizeCall(dst, src, param, local, &block); r != IMG_OK)
        return r;
    Routine routine{};
    if (IMGRESULT r = ChooseResizeRoutine(*block, dst->bitCount, src->bitCount, &routine); r != IMG_OK)
        return r;
    if (IMGRESULT r = CheckRoutineRegions(*dst, *src, routine); r != IMG_OK)
        return r;
    ResizeJob job = MakeResizeJob(dst, src, block, cpuFeatures);
    job.pool = pool;
    RunResizeRoutine(job, routine);
    return IMG_OK;
}

IMGRESULT ImgReduceHalf(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* /*reserved*/,
                        intptr_t /*user*/)
{
    return ImgReduceHalfFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgReduceHalfFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, const IMGPARAM* param)
{
    IMGRESIZEPARAM local;
    const IMGRESIZEPARAM* block = nullptr;
    if (IMGRESULT r = StartResizeCall(dst, src, param, local, &block); r != IMG_OK)
        return r;
    if (dst->bitCount != src->bitCount || (dst->bitCount != 8 && dst->bitCount != 16))
        return IMG_ERR_FORMAT;
    if (IMGRESULT r = CheckReduceRegions(*dst, *src); r != IMG_OK)
        return r;
    ReduceHalf(MakeResizeJob(dst, src, block, cpuFeatures));
    return IMG_OK;
}
