// CImageDlg: what happens to a frame as the capture thread receives it: long
// exposure, mask registration, the list filter, the masks, the border, the
// layout steps into the rings and the camera-data histogram.
#include "app/ZurazuzApp.h"
#include "imaging/ReduceTo8.h"
#include "imaging/Resize.h"
#include "platform/TickCount.h"
#include "view/CaptureRules.h"
#include "view/ImageDlg.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr KindSet kBorderKinds = "3, 4, 14";
constexpr KindSet kDefectListKinds = "3-7, 11, 14, 15, 17, 22";
// This set and the next are matched against m_Type, whereas the others here are matched against
// m_Kind.
constexpr KindSet kListAlwaysTypes = "3, 4, 5, 14, 15, 17, 22";
constexpr KindSet kListSwitchTypes = "7, 11";
constexpr KindSet kBottomOriginKinds = "5, 9, 10, 17, 53";
constexpr KindSet kMirroredRowKinds = "120-124";
constexpr KindSet kOddWidthKinds = "33-48";
constexpr int32_t kEvenPackingKind = 98;
constexpr int32_t kMirroredRowBits = 10;
constexpr uint32_t kLongExposureRestart = 100;
constexpr int32_t kMaskRegisterDark = 1;
constexpr int32_t kMaskRegisterBright = 2;

// 0 stands for a kind whose frames need no decoding; DecodeSensorFrame then leaves its destination
// alone.
int32_t DecodeMode(int32_t kind)
{
    switch (kind) {
    case 88:
        return SENSOR_MERGE_2560;
    case 111:
        return SENSOR_MERGE_1600;
    case 112:
        return SENSOR_MERGE_STRIDE;
    case 113:
        return SENSOR_MERGE_2894A;
    case 114:
        return SENSOR_MERGE_2894B;
    default:
        return 0;
    }
}

bool SameFrameLayout(const CDibImage& a, const CDibImage& b)
{
    return a.m_Width == b.m_Width && a.m_Height == b.m_Height && a.m_BitCount == b.m_BitCount;
}

// image becomes a memory copy's layout of like, made only when it differs.
bool MakeLike(CDibImage& image, const CDibImage& like)
{
    return (!image.IsEmpty() && SameFrameLayout(image, like)) || image.CreateMemory(like.m_Width, like.m_Height,
                                                                                like.m_BitCount);
}

// Overwrites the two outer rows and columns on each side with the nearest inner ones. At a width
// of 640, column 2 goes to 0 and 1, and column 637 to 638 and 639. Rows are done before columns,
// so a corner takes the pixel at row 2, column 2 or its counterpart. The image must be at least 3
// by 3, which ReplicateBorder checks.
template <class T>
void ReplicateBorderOf(CDibImage& image)
{
    const int32_t w = image.m_Width;
    const int32_t h = image.m_Height;
    const size_t rowBytes = size_t(w) * sizeof(T);
    for (int32_t y : {0, 1})
        std::memcpy(image.PictureRow(y), image.PictureRow(2), rowBytes);
    for (int32_t y : {h - 2, h - 1})
        std::memcpy(image.PictureRow(y), image.PictureRow(h - 3), rowBytes);
    for (int32_t y = 0; y < h; ++y) {
        T* row = reinterpret_cast<T*>(image.Row(y));
        row[0] = row[1] = row[2];
        row[w - 2] = row[w - 1] = row[w - 3];
    }
}

}  // namespace

// ---- receipt --------------------------------------------------------------------------

bool CImageDlg::LongExposureKind(const CCameraContext& camera) const
{
    return kLongExposureKinds.Has(camera.m_Kind);
}

// Returns 1 when image holds a new frame to pass on, and 0 on bad input, a failed read or a frame
// held back during a long exposure. For InGaAs cameras the frame then goes through mask
// registration, the list filter, the masks with the histogram, and the border, in that order.
int32_t CImageDlg::ReceiveFrame(CDibImage* image)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!image || image->IsEmpty())
        return 0;
    const bool longExposure = LongExposureKind(camera);
    CDibImage* into = image;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32. A negative exposure time counts as 0. If the scratch image cannot be made, the frame
    // goes to image as usual.
    if (longExposure && camera.m_LongExpFlg
        && uint32_t(GetTickCount() - m_LongExpStart.load()) < uint32_t(std::max(camera.m_LongExpTime, 0))
        && MakeLike(m_LongExpScratch, *image)) {
        // Frames that arrive before the time is up are still read from the camera, but into the
        // scratch image, so the caller's image is not overwritten.
        into = &m_LongExpScratch;
        m_LongExpPending = 1;
    }
    if (camera.GetFrame(into->m_pBits, 0, 0, 1) != 0)
        return 0;
    if (longExposure) {
        if (into != image)
            return 0;
        // This is the first frame after the exposure time, following at least one held back. The
        // bit is taken away, left off for the pause and set again to begin the next exposure, and
        // the clock starts anew.
        if (m_LongExpPending.load()) {
            const uint32_t value = camera.Fpga_ReadRegister(20);
            camera.Fpga_WriteRegister(20, value & ~kLongExposureBit);
            m_Pipeline.PipelineSleep(kLongExposureRestart);
            camera.Fpga_WriteRegister(20, value | kLongExposureBit);
            m_LongExpStart = GetTickCount();
            m_LongExpPending = 0;
        }
    }
    if (!camera.IsInGaAsKind())
        return 1;
    const int32_t request = camera.m_MaskFilterMode.load();
    if (request == kMaskRegisterDark || request == kMaskRegisterBright) {
        std::lock_guard lock(m_MaskLock);
        // The reference is made from a copy with the camera's mirroring undone, so a mask does not
        // depend on the mirror settings in force when it was registered. The frame itself stays
        // mirrored for display.
        if (MakeLike(m_RegisterWork, *image)) {
            std::memcpy(m_RegisterWork.m_pBits, image->m_pBits, image->ImageSize());
            IMGFLIPPARAM flip;
            flip.flipVertical = camera.GetHardwareMirrorV() ? 1 : 0;
            flip.flipHorizontal = camera.GetHardwareMirrorH() ? 1 : 0;
            if (flip.flipVertical || flip.flipHorizontal)
                m_RegisterWork.ApplyOperation(ImgMirror, nullptr, reinterpret_cast<IMGPARAM*>(&flip));
            if (IsDefectListEnabled()) {
                ApplyDefectList(image);
                ApplyDefectList(&m_RegisterWork);
            }
            // Cleared so that one request registers one frame. If the work image could not be
            // made, the request stays and the next frame tries again.
            camera.m_MaskFilterMode.store(0);
            RegisterMaskReference(request, m_RegisterWork);
        }
    } else if (IsDefectListEnabled()) {
        ApplyDefectList(image);
    }
    // Takes m_MaskLock itself; the registration block above has released it by now.
    ApplyDefectMask(image);
    // Comes after the histogram, which therefore counts the border as the camera sent it.
    ReplicateBorder(image);
    return 1;
}

// The caller holds m_MaskLock. A dark reference leads to the hot map and a bright one to the dead
// map of the active set. If the copy fails, the map is not rebuilt.
void CImageDlg::RegisterMaskReference(int32_t request, const CDibImage& frame)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    DEFECTMASK& set = m_Masks[m_MaskSet & 1];
    const bool dark = request == kMaskRegisterDark;
    CDibImage& reference = dark ? set.DarkFrame : set.BrightFrame;
    if (!reference.Copy(&frame))
        return;
    BuildDefectMap(set, dark ? DEFECTMAP_HOT : DEFECTMAP_DEAD, camera.GetSensorBitDepth());
}

// ---- layout steps ------------------------------------------------------------------------

int32_t CImageDlg::DecodeSensorFrame(const CDibImage* src, CDibImage* dst)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!src || !dst || src == dst || src->IsEmpty() || dst->IsEmpty())
        return 0;
    const int32_t mode = DecodeMode(camera.m_Kind);
    if (mode == 0)
        return 0;
    IMGCORRPARAM param;
    param.mode = mode;
    // The image settings dialog puts the mirror back on Cancel while frames arrive.
    param.flip = std::atomic_ref<int32_t>(camera.m_MirrorV).load();
    // The rectangle carries start and size rather than right and bottom edges: a region 1920 wide
    // from column 100 is passed as 100 and 1920.
    const RECT source = {camera.m_SizeEHS, camera.m_SizeEVS, camera.m_SizeEH, camera.m_SizeEV};
    return dst->ApplyOperation(ImgSensorDecode, src, reinterpret_cast<IMGPARAM*>(&param), nullptr, &source) == IMG_OK
               ? 1
               : 0;
}

// Cuts the chosen region out of a larger frame, or halves the whole frame when the subsampling is
// done in software.
int32_t CImageDlg::ExtractFrameRegion(const CDibImage* src, CDibImage* dst)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!src || !dst || src == dst || src->IsEmpty() || dst->IsEmpty())
        return 0;
    if (camera.NeedSoftwareSubsample())
        return dst->ApplyOperation(ImgReduceHalf, src) == IMG_OK ? 1 : 0;
    const int32_t kind = camera.m_Kind;
    int64_t y0 = camera.m_SizeEVS;
    const int32_t mirrorV = std::atomic_ref<int32_t>(camera.m_MirrorV).load();
    // Here the start row is counted from the other end of the frame. With a default height of
    // 1080, a region 480 high starting at 100 begins at row 1080 - 480 - 100 = 500.
    if (kBottomOriginKinds.Has(kind) || (mirrorV == 0 && !camera.HasHardwareMirror()))
        y0 = int64_t(camera.GetDefaultHeight()) - camera.m_SizeEV - camera.m_SizeEVS;
    const int64_t offset = int64_t(camera.m_SizeEHS) * src->BytesPerPixel();
    const bool binned = camera.IsBinningScaledKind();
    // Each row copies the destination's stride, or what the source row still
    // holds when that covers the destination's pixels; rows outside the
    // source keep their content.
    const int64_t pixels = int64_t(dst->m_Width) * dst->BytesPerPixel();
    // The horizontal start reduces what a source row can still give, so the copy length is limited
    // to that and does not run past the row's end.
    const int64_t available = int64_t(src->m_Stride) - offset;
    const int64_t bytes = std::min<int64_t>(dst->m_Stride, available);
    if (offset < 0 || bytes < pixels)
        return 1;
    for (int32_t i = 0; i < dst->m_Height; ++i) {
        // Binned frames are copied from their first row on, without the vertical start.
        const int64_t row = binned ? i : i + y0;
        if (row < 0 || row >= src->m_Height)
            continue;
        std::memcpy(dst->Row(i), src->Row(int32_t(row)) + offset, size_t(bytes));
    }
    return 1;
}

void CImageDlg::ExpandFrameRows(CDibImage* image)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!image || image->IsEmpty())
        return;
    const int32_t kind = camera.m_Kind;
    // True when the stride is not exactly the bytes of the pixels: 640 pixels of 8 bits in a
    // stride of 800, for example.
    const bool packed = int64_t(image->m_Width) * image->m_BitCount / 8 != image->m_Stride;
    // These kinds are flipped vertically and returned whether or not their rows are packed.
    if (kMirroredRowKinds.Has(kind)) {
        IMGFLIPPARAM flip;
        flip.flipVertical = 1;
        flip.dataBits = kMirroredRowBits;
        image->ApplyOperation(ImgMirror, nullptr, reinterpret_cast<IMGPARAM*>(&flip));
        return;
    }
    if (!packed)
        return;
    if (kind == kEvenPackingKind) {
        IMGCORRPARAM param;
        param.mode = SENSOR_EXPAND_EVEN;
        image->ApplyOperation(ImgExpandRows, nullptr, reinterpret_cast<IMGPARAM*>(&param));
    } else if (kOddWidthKinds.Has(kind) && image->m_Width % 2 != 0) {
        // The last column of an odd width is left out of the area, so 641 pixels are expanded as
        // 640.
        const RECT area = {0, 0, image->m_Width - 1, image->m_Height};
        image->ApplyOperation(ImgExpandRows, nullptr, nullptr, &area);
    } else {
        image->ApplyOperation(ImgExpandRows);
    }
}

void CImageDlg::ReplicateBorder(CDibImage* image)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!image || image->IsEmpty() || !kBorderKinds.Has(camera.m_Kind))
        return;
    // Only a full sensor frame has the sensor's edge as its border. In a partial frame the outer
    // pixels are picture and must stay.
    if (image->m_Width != camera.GetSensorWidth() || image->m_Height != camera.GetSensorHeight()
        || image->m_Width < 3 || image->m_Height < 3)
        return;
    if (camera.m_Color == 0 && image->m_BitCount == 8)
        ReplicateBorderOf<uint8_t>(*image);
    else if (camera.m_Color == 1 && image->m_BitCount == 16)
        ReplicateBorderOf<uint16_t>(*image);
}

// ---- list filter, masks and histogram ------------------------------------------------------

int32_t CImageDlg::IsDefectListEnabled() const
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (kListAlwaysTypes.Has(camera.m_Type))
        return 1;
    if (kListSwitchTypes.Has(camera.m_Type))
        return std::atomic_ref<int32_t>(camera.m_DotFilterOn).load() ? 1 : 0;
    return 0;
}

int32_t CImageDlg::ApplyDefectList(CDibImage* image)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!image || image->IsEmpty() || !kDefectListKinds.Has(camera.m_Kind)
        || !std::atomic_ref<int32_t>(camera.m_CameraCorrectionOn).load())
        return 0;
    // The list refers to sensor positions, so the filter needs the subsampling factor, the
    // mirroring and the region's start to find them in this frame.
    DEFECTLISTGEOMETRY geometry = {};
    geometry.DefaultWidth = camera.GetDefaultWidth();
    geometry.DefaultHeight = camera.GetDefaultHeight();
    geometry.Factor = SubsampleFactor(camera.m_SubSample);
    geometry.MirrorH = camera.GetHardwareMirrorH();
    geometry.MirrorV = camera.GetHardwareMirrorV();
    // A frame smaller than the whole subsampled sensor is a partial frame.
    const bool partial = int64_t(image->m_Width) * geometry.Factor < geometry.DefaultWidth
                         || int64_t(image->m_Height) * geometry.Factor < geometry.DefaultHeight;
    // With a factor of 2 and a default width of 2560, a frame 1280 wide covers the sensor and
    // starts at 0, while one 640 wide is partial and takes the region's start.
    geometry.OriginX = partial ? camera.m_SizeEHS : 0;
    geometry.OriginY = partial ? camera.m_SizeEVS : 0;
    return ApplyDefectListFilter(*image, m_DefectList, geometry, m_DefectListFlags, m_DefectListWork);
}

// Corrects the frame by the masks when the filter is on, and counts the histogram either way, so
// the histogram shows the corrected samples. m_MaskLock is held throughout, which keeps the masks
// from changing halfway.
int32_t CImageDlg::ApplyDefectMask(CDibImage* frame)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!frame || frame->IsEmpty() || (frame->m_BitCount != 8 && frame->m_BitCount != 16))
        return 0;
    const int32_t depth = camera.GetSensorBitDepth();
    const bool j5 = camera.IsJ5Kind();
    std::lock_guard lock(m_MaskLock);
    if (camera.HasDefectMask() && std::atomic_ref<int32_t>(camera.m_FilterOn).load()) {
        const FLATFIELDPARAM param =
            MakeFlatFieldParam(camera.m_Kind, frame->m_Width, frame->m_Height, depth, camera.m_SizeEHS,
                               camera.m_SizeEVS, camera.GetHardwareMirrorV(), camera.GetHardwareMirrorH());
        ApplyFlatField(*frame, m_Masks, param);
        if (camera.IsUsb2InGaAsKind()) {
            if (frame->m_BitCount == 8)
                FillDefectPixels8(frame);
            else
                FillDefectPixels16(frame);
        }
    }
    int32_t* area = camera.m_HistRegion;
    // The histogram region is set back to the whole frame each time: 0, 0, width, height. The
    // stores are atomic because the fields are shared with other threads.
    for (int32_t i = 0; i < 4; ++i)
        std::atomic_ref<int32_t>(area[i]).store(i == 2 ? frame->m_Width : i == 3 ? frame->m_Height : 0);
    if (frame->m_BitCount == 8)
        ComputeHistogram(frame->m_pBits, 8, frame->m_Width, frame->m_Height, frame->m_Stride, 1);
    else
        ComputeHistogram(frame->m_pBits, depth, frame->m_Width, frame->m_Height, frame->m_Stride, j5 ? 0 : 1);
    return 1;
}

// Counts into the private work table first and publishes afterwards, so readers of the shared
// buffer do not see a table half counted from zero. Returns 0 without pixels or before
// PrepareDefectData has made the table.
int32_t CImageDlg::ComputeHistogram(const uint8_t* pixels, int32_t bits, int32_t width, int32_t height,
                                    int32_t stride, int32_t rightAligned)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    int32_t* table = m_HistogramWork.get();
    if (!pixels || !table)
        return 0;
    int32_t area[4];
    for (int32_t i = 0; i < 4; ++i)
        area[i] = std::atomic_ref<int32_t>(camera.m_HistRegion[i]).load();
    CountHistogram(pixels, bits, width, height, stride, rightAligned, area, table, m_HistogramSize);
    if (std::atomic_ref<int32_t>(camera.m_HistogramAuto).load()) {
        int32_t first = -1, last = -1;
        HistogramRange(table, m_HistogramSize, first, last);
        // The stretch reads both ends as one value; the stored pair shows them.
        camera.StoreHistogramRange({first, last});
        std::atomic_ref<int32_t>(camera.m_HistogramMin).store(first);
        std::atomic_ref<int32_t>(camera.m_HistogramMax).store(last);
    }
    if (const std::shared_ptr<HISTOGRAMBUFFER> buffer = camera.HistogramBuffer()) {
        // The shared buffer can be replaced and need not match the work table, so the shorter
        // length limits the copy.
        const size_t n = std::min(buffer->Counts.size(), size_t(std::max(m_HistogramSize, 0)));
        // Relaxed order suffices for single counts; a reader may see some of this frame's counts
        // beside some of the last one's.
        for (size_t i = 0; i < n; ++i)
            std::atomic_ref<uint32_t>(buffer->Counts[i]).store(uint32_t(table[i]), std::memory_order_relaxed);
    }
    return 1;
}
