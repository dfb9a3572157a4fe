/*
 * Turns the images of one ring slot into the picture on display and a still. ProcessSlot holds one
 * settings snapshot for the frame and chooses its path by the camera's colour mode: mode 0 works
 * on the display image, mode 1 on the 16-bit data, the others go through ProcessColour. Each path
 * then passes the tone steps before the still is filled, and the window's tools see the frame both
 * before the tones and when it is finished. Several workers may run here at once, so each brings
 * its own still and parameter blocks; they share the band pool, the partial-processing flag and
 * the Shift flag.
 */
#include "view/FrameProcessor.h"

#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/DefectCorrect.h"
#include "imaging/ReduceTo8.h"
#include "imaging/StreamCopy.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// A window with one or two workers gets large frames (more than 10,000,000
// pixels give one worker and three slots), which one thread cannot process
// at the camera's rate; their operations run in row bands on a small pool.
// Every operation gives the same pixels in bands as in one.
constexpr int32_t kMaxBandedWorkers = 2;
// The test against this is strict, so a picture of exactly 1000 x 1000 pixels still gets the pool.
constexpr int64_t kMinBandedPixels = 1000000;
constexpr int32_t kMaxHelpers = 3;
constexpr int32_t kMinCopyRows = 64;

constexpr int32_t kAreaMargin = 2;
constexpr int32_t kSoftwareDefectThreshold = 40;
constexpr int32_t kMaxDemosaicGain = 200;
constexpr int32_t kDefectFreeWidth = 1999;  // narrower non-InGaAs kinds: only kind 120 is corrected
constexpr KindSet kNoDefectThresholdKinds = "7-12, 16, 18-22, 26, 27, 30, 31";

// Helpers besides the worker: the cores left to the capture and display
// threads and the worker, at most kMaxHelpers.
int32_t HelperCount()
{
    // hardware_concurrency may return 0 when the count is unknown. The signed type makes that 0 -
    // 3 = -3, clamped to no helpers, where an unsigned subtraction would wrap to a huge number.
    // Four cores give one helper, eight give 5, cut to 3.
    const int32_t cores = int32_t(std::thread::hardware_concurrency());
    return std::clamp(cores - 3, 0, kMaxHelpers);
}

}  // namespace

CBandPool* CFrameProcessor::BandPoolFor(const CDibImage& image, int32_t workers)
{
    return workers > kMaxBandedWorkers ? nullptr : PicturePool(image);
}

CBandPool* CFrameProcessor::PicturePool(const CDibImage& picture)
{
    // One factor is widened first so that the product is formed in 64 bits.
    if (int64_t(picture.m_Width) * picture.m_Height < kMinBandedPixels)
        return nullptr;
    // Workers can arrive here together; call_once lets one build the pool while the others wait.
    // The flag is spent even when there are no helpers to start, so such a machine gets null on
    // each later call without counting its cores again.
    std::call_once(m_BandPoolOnce, [this] {
        if (const int32_t helpers = HelperCount(); helpers > 0)
            m_BandPool = std::make_unique<CBandPool>(CBandPool::Shared(), helpers);
    });
    return m_BandPool.get();
}

void CFrameProcessor::ReleaseWorkerStills()
{
    for (CDibImage& still : m_WorkerStill)
        still.Destroy();
}

void CFrameProcessor::CopyToStill(const CDibImage& source, CDibImage& still, int32_t flip, CBandPool* pool)
{
    // The smaller height and stride keep the copy inside both buffers when the two images differ.
    // With flip, row y lands on rows - 1 - y, so of 480 rows the first goes to 479; no two source
    // rows share a target, which lets bands write side by side.
    const int32_t rows = std::min(source.m_Height, still.m_Height);
    const size_t bytes = size_t(std::min(source.m_Stride, still.m_Stride));
    RunBands(pool, rows, kMinCopyRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y)
            CopyRowStreaming(still.Row(flip ? rows - 1 - y : y), source.Row(y), bytes);
        // The fence belongs inside the band: a store fence orders only the stores of the thread
        // that runs it, so one after RunBands would not cover the helpers' rows.
        StreamCopyFence();
    });
}

void CFrameProcessor::ApplyTones(const CCameraContext& camera, CDibImage& target, const RECT* area,
                                 const FRAMESETTINGS& settings, CBandPool* pool)
{
    const bool converterBox = camera.m_Kind == CAMKIND_CNV;
    IMGLUTPARAM block;
    InitImgLutParam(&block);
    block.dataBits = camera.GetSensorBitDepth();
    block.rightAligned = camera.IsJ5Kind() ? 0 : 1;
    block.gamma = settings.Gamma;
    block.lutGrey = settings.ToneTable8[0];
    block.lutRed = settings.ToneTable8[1];
    block.lutGreen = settings.ToneTable8[2];
    block.lutBlue = settings.ToneTable8[3];
    block.lut16 = settings.ToneTable10;
    block.contrast = settings.Contrast;
    block.sharpStrength = settings.Sharpness;
    block.brightness = settings.Brightness;
    // One block serves all steps, with only the mode changed between them. Source and target are
    // described with the same area, so a separate source must have the target's size.
    const auto apply = [&](int32_t mode, const CDibImage* source) {
        block.mode = mode;
        const IMGDESC to = target.Describe(area);
        const IMGDESC from = source->Describe(area);
        ImgApplyLutFor(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&block), pool);
    };
    // A gamma of 100 means unchanged, while the other three steps are off at 0.
    if (settings.Gamma != 100)
        apply(LUT_GAMMA, &target);
    if (settings.Contrast && !converterBox)
        apply(LUT_CONTRAST, &target);
    if (settings.Sharpness) {
        // Each thread keeps its copy of the frame for the next one.
        thread_local CDibImage copy;
        if ((copy.m_Width != target.m_Width || copy.m_Height != target.m_Height ||
             copy.m_BitCount != target.m_BitCount) &&
            !copy.CreateLike(target))
            return;
        // Sharpening reads neighbouring pixels, so it takes them from this copy; working in place
        // would feed pixels already sharpened into the next ones. The copy's address is taken on
        // the calling thread, so pool helpers read that thread's copy and not one of their own.
        std::memcpy(copy.m_pBits, target.m_pBits, target.ImageSize());
        apply(LUT_SHARPEN, &copy);
    }
    if (settings.Brightness && !converterBox)
        apply(LUT_BRIGHTNESS, &target);
}

// ---- one slot ---------------------------------------------------------------------------

std::atomic<int32_t> CFrameProcessor::s_ShiftDown{0};

bool CFrameProcessor::PartialArea(int32_t width, int32_t height, const FRAMESETTINGS& settings, RECT* topDown) const
{
    // The flag becomes 1 only after a demosaicing pass, so the first frame after it was cleared is
    // processed whole and later ones may keep to the view.
    if (!settings.BayerArea || m_PartialProcess.load() != 1)
        return false;
    const VIEWSTATE view = m_Tools.PublishedView();
    const int32_t pw = view.Picture.right - view.Picture.left;
    const int32_t ph = view.Picture.bottom - view.Picture.top;
    if (pw <= 0 || ph <= 0)
        return false;
    // The picture stands for the client area: where they differ the zoomed
    // image is larger than both, by less than a pixel, which the margin
    // covers.
    const RECT visible = VisibleImageRect(view, pw, ph, width, height);
    // Example in an image of 1920 x 1080: a visible part from (100, 0) to (500, 300) grows to (98,
    // 0) to (502, 302), the top being held at the image's edge.
    const RECT grown = {std::max(visible.left - kAreaMargin, 0), std::max(visible.top - kAreaMargin, 0),
                        std::min(visible.right + kAreaMargin, width), std::min(visible.bottom + kAreaMargin, height)};
    if (grown.left == 0 && grown.top == 0 && grown.right == width && grown.bottom == height)
        return false;
    // A view that shows nothing of the image also falls back to the whole frame, so callers never
    // receive an empty rectangle. On each false return topDown stays as it was.
    if (grown.right <= grown.left || grown.bottom <= grown.top)
        return false;
    *topDown = grown;
    return true;
}

int32_t CFrameProcessor::ProcessSlot(const FRAMEJOB& job, const SLOTIMAGES& slot, CDibImage& still, SlotPass pass)
{
    CCameraContext& camera = job.Camera;
    // One snapshot of the settings for the whole frame.
    const std::shared_ptr<const FRAMESETTINGS> snapshot = camera.FrameSettings();
    // The shared pointer above keeps these settings alive to the end of the frame, even when new
    // ones are published meanwhile.
    const FRAMESETTINGS& settings = *snapshot;
    CDibImage& display = slot.Display;
    CDibImage& data = slot.Data;
    // Read once, so that a change of mode during the frame cannot send the later branches of this
    // function down another path than the earlier ones.
    const int32_t color = std::atomic_ref<int32_t>(camera.m_Color).load();
    const CDibImage& source = color == 1 ? data : display;
    if (source.IsEmpty() || display.IsEmpty())
        return 0;
    // Made anew only when size or depth changed; a steady stream reuses the worker's buffer.
    if (still.m_Width != source.m_Width || still.m_Height != source.m_Height || still.m_BitCount != source.m_BitCount)
        still.CreateLike(source);
    const int32_t flip = settings.FlipV;
    RECT area = {};
    // Rows are counted from the other end here: with a height of 1080, top 98 and bottom 302
    // become rows 778 to 982.
    const bool partial = PartialArea(display.m_Width, display.m_Height, settings, &area);
    // The area in memory rows, as the operations take it.
    const RECT bottomUp = {area.left, display.m_Height - area.bottom, area.right, display.m_Height - area.top};

    if (color == 0) {
        CorrectDefectsSoftware(job, &display, settings);
        if (flip) {
            IMGFLIPPARAM mirror;
            mirror.flipVertical = 1;
            display.ApplyOperation(ImgMirror, nullptr, reinterpret_cast<IMGPARAM*>(&mirror));
        }
        m_Tools.ToolsTakeFrame(display);
    } else if (color == 1) {
        // The tools get the 16-bit samples before tones and not yet turned over; mode 1 applies
        // flip later, on the way into display and still.
        m_Tools.ToolsTakeFrame(data);
    } else {
        // A whole pass demosaics the same Bayer data once more, so correcting here again would
        // filter samples the frame pass may already have changed.
        if (pass == SlotPass::Frame)
            CorrectDefectsSoftware(job, &data, settings);
        ProcessColour(job, slot, flip, partial ? &area : nullptr, settings);
    }
    // In mode 1 the tones work on the 16-bit samples, before the reduction to 8 bits discards
    // their low bits.
    CDibImage& tones = color == 1 ? data : display;
    ApplyTones(camera, tones, partial ? &bottomUp : nullptr, settings, BandPoolFor(tones, job.Workers));

    if (color == 1 && camera.IsInGaAsKind() && settings.HistogramFlg) {
        FinishGrey16(camera, display, data, still, flip, settings);
        m_Tools.ToolsTakeFinishedFrame(data, still);
        return 1;
    }
    if (color == 1) {
        // Corrected in the data itself, ahead of both outputs, so that display and still show the
        // same repaired samples.
        if (camera.IsInGaAsKind())
            CorrectDefects16(camera, data, settings);
        ReduceToDisplay(camera, display, data, flip, BandPoolFor(data, job.Workers));
        CopyToStill(data, still, flip, BandPoolFor(data, job.Workers));
        // Works on the display picture alone; the still was copied before and keeps its samples
        // without this correction.
        CorrectDefectsSoftware(job, &display, settings);
    } else {
        if (settings.HistogramFlg)
            StretchHistogram(camera, &display, &display, &still, flip, camera.IsJ5Kind() ? 0 : 1, settings);
        // Mirroring and demosaicing turn the rows over in the display image itself, so the copy
        // passes 0; a flip here would undo theirs.
        CopyToStill(display, still, 0, BandPoolFor(display, job.Workers));
    }
    m_Tools.ToolsTakeFinishedFrame(tones, still);
    return 1;
}

// ---- 16-bit grey with the tone stretch ---------------------------------------------------

int32_t CFrameProcessor::FinishGrey16(const CCameraContext& camera, CDibImage& display, CDibImage& data,
                                      CDibImage& still, int32_t flip, const FRAMESETTINGS& settings)
{
    // The stretch fills the still and also applies flip, which is why the reduction below passes
    // 0. The display it writes is only provisional: it is made again from the still once the
    // defects there are corrected.
    StretchHistogram(camera, &data, &display, &still, flip, RightAlignedSamples(camera), settings);
    CorrectDefects16(camera, still, settings);
    // The still holds the stretched samples in the data's alignment.
    ReduceToDisplay(camera, display, still, 0);
    return 1;
}

int32_t CFrameProcessor::RightAlignedSamples(const CCameraContext& camera)
{
    return camera.m_CaptureMode.load() == CAPTURE_STILL || !camera.IsJ5Kind() ? 1 : 0;
}

IMGRESULT CFrameProcessor::ReduceToDisplay(const CCameraContext& camera, CDibImage& display, const CDibImage& data,
                                           int32_t flip, CBandPool* pool)
{
    IMGFLIPPARAM reduce;
    reduce.flipVertical = flip;
    reduce.dataBits = camera.GetDataBitDepth();
    reduce.rightAligned = RightAlignedSamples(camera);
    // Both descriptors cover the whole image even when the tones kept to the visible part, so the
    // complete display is rewritten from this frame.
    const IMGDESC to = display.Describe(nullptr);
    const IMGDESC from = data.Describe(nullptr);
    return ImgReduceTo8For(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&reduce), pool);
}

void CFrameProcessor::CorrectDefects16(const CCameraContext& camera, CDibImage& image, const FRAMESETTINGS& settings)
{
    const int32_t threshold = DefectThreshold(camera);
    // A threshold of 0 means no correction, whether it comes from the camera's kind or from its
    // filter level.
    if (settings.RawImage || camera.IsUsb2InGaAsKind() || !threshold)
        return;
    IMGCORRPARAM correct;
    correct.threshold = threshold;
    correct.thresholdScale = camera.IsJ5Kind() ? 0 : 1;
    image.ApplyOperation(ImgCorrectDefects, &image, reinterpret_cast<IMGPARAM*>(&correct));
}

int32_t CFrameProcessor::HistogramSize(const CCameraContext& camera)
{
    if (camera.m_Color == 0)
        return 256;
    // The clamp keeps the shift valid and the highest level, 65535, within a 16-bit sample. A
    // depth of 14 gives 16384 levels.
    return int32_t(1) << std::clamp(camera.GetSensorBitDepth(), 1, 16);
}

// Maps Min..Max linearly onto the full range, to 256 levels in dst and to the data's own levels in
// still. Example with 14 bits, Min 1000 and Max 5000: sample 3000 has level 2000 of 4000, giving
// 2000 * 256 / 4000 = 128 in dst and 16384 * 2000 / 4000 = 8192 in still.
int32_t CFrameProcessor::StretchHistogram(const CCameraContext& camera, const CDibImage* src, CDibImage* dst,
                                          CDibImage* still, int32_t flip, int32_t rightAligned,
                                          const FRAMESETTINGS& settings)
{
    if (!camera.IsInGaAsKind() || !settings.HistogramFlg || !src || !dst || !still || src->IsEmpty() ||
        dst->IsEmpty() || still->IsEmpty())
        return 0;
    const int32_t color = std::atomic_ref<const int32_t>(camera.m_Color).load();
    if (color == 2)
        return 0;
    // 64 bits throughout: B x l reaches 2^32 on 16-bit sensors, and the
    // stored Min and Max are not checked. Both ends come from one frame.
    const HISTOGRAMRANGE histogram = camera.LoadHistogramRange();
    const int64_t minimum = histogram.Min;
    // Equal ends would divide by zero; a range of 1 instead makes a hard step, black up to Min and
    // white above it. Max below Min leaves a negative range, which still divides and reverses the
    // tones.
    const int64_t range = histogram.Max == histogram.Min ? 1 : int64_t(histogram.Max) - int64_t(histogram.Min);
    const int32_t width = std::min({src->m_Width, dst->m_Width, still->m_Width});
    const int32_t height = std::min({src->m_Height, dst->m_Height, still->m_Height});
    const int32_t depth = camera.GetSensorBitDepth();
    // Samples at the top of the word are brought down to the scale of Min and Max: 14 bits shift
    // by 2, so a stored 12000 counts as 3000.
    const int32_t shift = !rightAligned && depth >= 12 && depth <= 14 ? 16 - depth : 0;
    const int64_t bins = HistogramSize(camera);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t target = flip ? src->m_Height - 1 - row : row;
        // Where the images differ in height, a flipped row can fall outside the common rows and is
        // left out.
        if (target < 0 || target >= height)
            continue;
        const uint8_t* in = src->Row(row);
        uint8_t* out = dst->Row(target);
        uint8_t* keep = still->Row(target);
        for (int32_t x = 0; x < width; ++x) {
            if (color == 1) {
                const int64_t level = int64_t(reinterpret_cast<const uint16_t*>(in)[x] >> shift) - minimum;
                // A sample at Max gives exactly 256, and one below Min a negative value, so both
                // ends need the clamp.
                out[x] = uint8_t(std::clamp<int64_t>(level * 256 / range, 0, 255));
                // Limited to bins - 1 before shifting back, so the result fits the word: with 14
                // bits at the top, 16383 << 2 is 65532.
                const int64_t sample = std::clamp<int64_t>(bins * level / range, 0, bins - 1);
                reinterpret_cast<uint16_t*>(keep)[x] = uint16_t(sample << shift);
            } else {
                const uint8_t value = uint8_t(std::clamp<int64_t>((int64_t(in[x]) - minimum) * 256 / range, 0, 255));
                out[x] = value;
                keep[x] = value;
            }
        }
    }
    return 1;
}

// ---- defects ---------------------------------------------------------------------------------

int32_t CFrameProcessor::DefectThreshold(const CCameraContext& camera)
{
    if (kNoDefectThresholdKinds.Has(camera.m_Kind))
        return 0;
    return camera.m_DotFilterLevel;
}

int32_t CFrameProcessor::CorrectDefectsSoftware(const FRAMEJOB& job, CDibImage* image, const FRAMESETTINGS& settings)
{
    CCameraContext& camera = job.Camera;
    if (!image || image->IsEmpty())
        return 0;
    const int32_t kind = camera.m_Kind;
    if (camera.IsInGaAsKind()) {
        // InGaAs kinds are left alone here, except one kind while Shift is held down.
        if (kind != CAMKIND_Y42REDE || !s_ShiftDown.load())
            return 0;
    } else if (camera.GetDefaultWidth() <= kDefectFreeWidth && kind != CAMKIND_QK54) {
        return 0;
    }
    // Each caller fills its own block: workers run this at the same time.
    IMGCORRPARAM correct;
    correct.bayerNeighbours8 = std::atomic_ref<const int32_t>(camera.m_Color).load() == 2 ? 1 : 0;
    // This pass uses its own fixed threshold, independent of the camera's filter level that
    // CorrectDefects16 goes by.
    correct.threshold = kSoftwareDefectThreshold;
    correct.bayerNeighbours = settings.MonochromeSensor != 1 ? 1 : 0;
    // This field carries the same Bayer setting that DemosaicBayer uses as its phase.
    correct.reserved2 = settings.BayerMode;
    correct.gainR = settings.BayerRGain;
    correct.gainG = settings.BayerGGain;
    correct.gainB = settings.BayerBGain;
    RECT area = {};
    RECT bottomUp = {};
    const bool partial = PartialArea(image->m_Width, image->m_Height, settings, &area);
    if (partial)
        bottomUp = {area.left, image->m_Height - area.bottom, area.right, image->m_Height - area.top};
    // One descriptor serves as source and target, so the image is corrected in place, within the
    // visible area when partial processing applies.
    IMGDESC desc = image->Describe(partial ? &bottomUp : nullptr);
    ImgCorrectDefectsFor(NativeCpuFeatures(), &desc, &desc, reinterpret_cast<IMGPARAM*>(&correct),
                         BandPoolFor(*image, job.Workers));
    return 1;
}

int32_t CFrameProcessor::DemosaicVariant(int32_t features, int32_t kind, int32_t current, int32_t gainR,
                                         int32_t gainG, int32_t gainB)
{
    int32_t variant = current;
    // The best feature is tested first; without a known one, current stays.
    if (kind != CAMKIND_EXT141) {
        if (features & CPU_AVX)
            variant = 3;
        else if (features & CPU_SSE3)
            variant = 2;
        else if (features & CPU_SSE2)
            variant = 1;
    }
    // Tested last so that it overrides every choice above, kind 141 included. With AVX, gains of
    // 180, 100 and 200 keep variant 3, while a single 201 gives 0.
    if (gainR > kMaxDemosaicGain || gainG > kMaxDemosaicGain || gainB > kMaxDemosaicGain)
        variant = 0;
    return variant;
}
