// CImageDlg: the processing workers and the processing of one ring slot
// into its display image and the window's still image.
//
// Worker k owns the slots n with n mod m_WorkerCount = k and takes only the
// newest filled slot; slots overtaken before their worker looked are
// skipped. A worker holds the slot's reader count while it works on it, so
// the capture thread never refills it meanwhile, and hands the count of the
// slot it published on to the display thread. The still image is built
// in the worker's own buffer and swapped in under m_StillLock, only when no
// newer frame was published; the newest processed slot and its count move
// together, forward only.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "imaging/CpuInfo.h"
#include "imaging/DefectCorrect.h"
#include "imaging/ReduceTo8.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kSlotBits = 5;  // slot indexes 0..17 in the low bits of the processed pair
constexpr uint32_t kHeartbeatPoll = 100;
constexpr int32_t kAreaMargin = 2;
constexpr int32_t kSoftwareDefectThreshold = 40;
constexpr int32_t kMaxDemosaicGain = 200;
constexpr int32_t kDefectFreeWidth = 1999;  // narrower non-InGaAs kinds: only kind 120 is corrected
constexpr KindSet kNoDefectThresholdKinds = "7-12, 16, 18-22, 26, 27, 30, 31";

}  // namespace

std::atomic<int32_t> CImageDlg::s_ShiftDown{0};

// ---- the processed pair -------------------------------------------------------------

namespace {

CImageDlg::PROCESSEDFRAME Unpack(uint64_t pair)
{
    return {int64_t(pair >> kSlotBits), int32_t(pair & ((1u << kSlotBits) - 1))};
}

uint64_t Pack(int64_t count, int32_t slot)
{
    return (uint64_t(count) << kSlotBits) | uint64_t(slot);
}

}  // namespace

CImageDlg::PROCESSEDFRAME CImageDlg::GetProcessedFrame() const
{
    return Unpack(m_ProcessedPair.load(std::memory_order_acquire));
}

bool CImageDlg::IsNewer(int64_t count, int64_t than) const
{
    return count > than || than > m_CaptureCount.load(std::memory_order_acquire);
}

bool CImageDlg::PublishProcessed(int64_t count, int32_t slot)
{
    const uint64_t next = Pack(count, slot);
    uint64_t pair = m_ProcessedPair.load(std::memory_order_acquire);
    for (;;) {
        // A published count above the capture count is one of an earlier
        // capture run (the counts restart at every start): it gives way.
        if (!IsNewer(count, Unpack(pair).Count))
            return false;
        if (m_ProcessedPair.compare_exchange_weak(pair, next, std::memory_order_acq_rel))
            break;
    }
    // The single values follow the pair for the readers that take one of
    // them; each writer leaves them at the pair it last saw.
    for (;;) {
        const uint64_t seen = m_ProcessedPair.load(std::memory_order_acquire);
        const PROCESSEDFRAME frame = Unpack(seen);
        m_DisplaySlot.store(frame.Slot);
        m_ProcessedCount.store(frame.Count);
        if (m_ProcessedPair.load(std::memory_order_acquire) == seen)
            return true;
    }
}

// The capture thread refills a slot once its frame is some frame periods
// old; a worker slower than that would let it refill every processed slot
// before the display thread looked. So the worker keeps its reader count on
// the slot it published and hands it to the display thread: the newest
// processed frame can always be drawn, and the capture thread waits for it
// at most until the next one is published.
void CImageDlg::HandOverSlot(int64_t count, int32_t slot)
{
    m_SlotReaders[slot].fetch_add(1);
    const uint64_t mine = Pack(count, slot);
    uint64_t current = m_HandedOver.load(std::memory_order_acquire);
    for (;;) {
        if (current != 0 && !IsNewer(count, Unpack(current).Count)) {
            m_SlotReaders[slot].fetch_sub(1);
            return;
        }
        if (m_HandedOver.compare_exchange_weak(current, mine, std::memory_order_acq_rel))
            break;
    }
    ReleaseSlotOf(current);
}

bool CImageDlg::TakeFrameToDraw(const PROCESSEDFRAME& shown, PROCESSEDFRAME& frame)
{
    if (const uint64_t held = m_HandedOver.exchange(0, std::memory_order_acq_rel)) {
        frame = Unpack(held);
        if (IsNewer(frame.Count, shown.Count))
            return true;
        ReleaseSlotOf(held);
    }
    // A frame published but not yet handed over: taken while its slot
    // still holds it.
    frame = GetProcessedFrame();
    if (frame.Count == 0 || !IsNewer(frame.Count, shown.Count))
        return false;
    m_SlotReaders[frame.Slot].fetch_add(1);
    if (SlotHolds(frame.Count))
        return true;
    m_SlotReaders[frame.Slot].fetch_sub(1);
    return false;
}

void CImageDlg::ReleaseSlotOf(uint64_t pair)
{
    if (pair != 0)
        m_SlotReaders[Unpack(pair).Slot].fetch_sub(1);
}

void CImageDlg::ReleaseHandedOver()
{
    ReleaseSlotOf(m_HandedOver.exchange(0, std::memory_order_acq_rel));
}

void CImageDlg::ResetProcessedFrame()
{
    ReleaseHandedOver();
    m_ProcessedPair.store(0);
    m_ProcessedCount.store(0);
    m_DisplaySlot.store(0);
    m_Still.ForgetCount();
}

bool CImageDlg::SlotHolds(int64_t count) const
{
    // The frame of count c lies in slot (c - 1) mod m_SlotCount; the
    // capture thread refills that slot with frame c + m_SlotCount, which it
    // begins after it published c + m_SlotCount - 1.
    return m_CaptureCount.load() < count + m_SlotCount - 1;
}

// ---- workers --------------------------------------------------------------------------

void CImageDlg::WaitForHeartbeat(int32_t runFlag) const
{
    while (m_Heartbeat.load() == 0 && m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED)
        Sleep(kHeartbeatPoll);
}

int32_t CImageDlg::ProcessWorker(int32_t k)
{
    if (k < 0 || k >= MAX_WORKER_COUNT)
        return 1;
    const int32_t runFlag = RUNFLAG_WORKER0 + k;
    WaitForHeartbeat(runFlag);
    int64_t taken = m_CaptureCount.load(std::memory_order_acquire);
    m_WorkersStarted.fetch_add(1);
    while (m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED) {
        const int32_t workers = std::max(m_WorkerCount, 1);
        const int32_t slotCount = std::clamp(m_SlotCount, 1, RING_SLOT_COUNT);
        const int64_t count = m_CaptureCount.load(std::memory_order_acquire);
        // The capture thread fills slot (count - 1) mod the slot count last.
        const int32_t n = int32_t((count + slotCount - 1) % slotCount);
        if (count < taken)
            taken = count;  // a new capture run restarted the counts
        if (taken >= count || n % workers != k) {
            Sleep(1);
            continue;
        }
        taken = count;
        {
            CSlotReader reader(m_SlotReaders, n);
            if (!SlotHolds(count))
                continue;
            {
                std::lock_guard images(m_SlotImageLock[n]);
                ProcessSlot(n, count, m_Processor.WorkerStill(k));
            }
            if (PublishProcessed(count, n))
                HandOverSlot(count, n);
        }
        // Every worker counts; worker 0 measures the rate.
        m_ProcessFrames.fetch_add(1);
        if (k == 0)
            RateDue(m_ProcessFrames, m_ProcessFpsStart, m_ProcessFps);
    }
    // No display thread takes a slot after the stop.
    ReleaseHandedOver();
    return 1;
}

// ---- one slot ---------------------------------------------------------------------------

CBandPool* CImageDlg::BandPoolFor(const CDibImage& image)
{
    return m_Processor.BandPoolFor(image, m_WorkerCount);
}

int32_t CImageDlg::ProcessFrame(int32_t n)
{
    if (n < 0 || n >= RING_SLOT_COUNT)
        return 0;
    // Callers other than the workers (the display thread's whole-frame
    // pass, the triggered loop, saving) process what is current: their
    // still is as new as the newest frame captured.
    CDibImage still;
    m_Still.TakeSpare(still);
    const int32_t result = ProcessSlot(n, m_CaptureCount.load(std::memory_order_acquire), still);
    m_Still.KeepSpare(still);
    return result;
}

int32_t CImageDlg::ProcessWholeFrame(int32_t n)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (n < 0 || n >= RING_SLOT_COUNT || camera.m_CaptureMode.load() == CAPTURE_STILL ||
        std::atomic_ref<const int32_t>(camera.m_Color).load() != 2)
        return 0;
    // Only a frame demosaiced by the pipeline sets the flag; an opened file
    // clears it.
    if (m_PartialProcess.exchange(0) != 1)
        return 0;
    CDibImage still;
    m_Still.TakeSpare(still);
    const int32_t result = ProcessSlot(n, m_CaptureCount.load(std::memory_order_acquire), still, SlotPass::Whole);
    m_Still.KeepSpare(still);
    return result;
}

bool CImageDlg::PartialArea(int32_t width, int32_t height, const FRAMESETTINGS& settings, RECT* topDown) const
{
    if (!settings.BayerArea || m_PartialProcess.load() != 1)
        return false;
    const VIEWSTATE view = GetViewState();
    const int32_t pw = view.Picture.right - view.Picture.left;
    const int32_t ph = view.Picture.bottom - view.Picture.top;
    if (pw <= 0 || ph <= 0)
        return false;
    // The picture stands for the client area: where they differ the zoomed
    // image is larger than both, by less than a pixel, which the margin
    // covers.
    const RECT visible = VisibleImageRect(view, pw, ph, width, height);
    const RECT grown = {std::max(visible.left - kAreaMargin, 0), std::max(visible.top - kAreaMargin, 0),
                        std::min(visible.right + kAreaMargin, width), std::min(visible.bottom + kAreaMargin, height)};
    if (grown.left == 0 && grown.top == 0 && grown.right == width && grown.bottom == height)
        return false;
    if (grown.right <= grown.left || grown.bottom <= grown.top)
        return false;
    *topDown = grown;
    return true;
}

int32_t CImageDlg::ProcessSlot(int32_t n, int64_t count, CDibImage& still, SlotPass pass)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    // One snapshot of the settings for the whole frame.
    const std::shared_ptr<const FRAMESETTINGS> snapshot = camera.FrameSettings();
    const FRAMESETTINGS& settings = *snapshot;
    CDibImage& display = m_DisplayImage[n];
    CDibImage& data = m_DataImage[n];
    CDibImage& raw = m_RawImage[n];
    const int32_t color = std::atomic_ref<int32_t>(camera.m_Color).load();
    const CDibImage& source = color == 1 ? data : display;
    if (source.IsEmpty() || display.IsEmpty())
        return 0;
    if (still.m_Width != source.m_Width || still.m_Height != source.m_Height || still.m_BitCount != source.m_BitCount)
        still.CreateLike(source);
    const int32_t flip = settings.FlipV;
    RECT area = {};
    const bool partial = PartialArea(display.m_Width, display.m_Height, settings, &area);
    // The area in memory rows, as the operations take it.
    const RECT bottomUp = {area.left, display.m_Height - area.bottom, area.right, display.m_Height - area.top};

    if (color == 0) {
        CorrectDefectsSoftware(&display, settings);
        if (flip) {
            IMGFLIPPARAM mirror;
            mirror.flipVertical = 1;
            display.ApplyOperation(ImgMirror, nullptr, reinterpret_cast<IMGPARAM*>(&mirror));
        }
        UpdateFocusValue(&display);
        ComputeDisplayHistogram(&display);
    } else if (color == 1) {
        UpdateFocusValue(&data);
        ComputeDisplayHistogram(&data);
    } else {
        if (pass == SlotPass::Frame)
            CorrectDefectsSoftware(&data, settings);
        ProcessColour(display, data, raw, flip, partial ? &area : nullptr, settings);
    }
    CDibImage& tones = color == 1 ? data : display;
    m_Processor.ApplyTones(camera, tones, partial ? &bottomUp : nullptr, settings, BandPoolFor(tones));

    if (color == 1 && camera.IsInGaAsKind() && settings.HistogramFlg) {
        FinishGrey16(display, data, still, flip, settings);
        FeedMultiFocus(&data);
        UpdateProfiles(&still, 0);
        m_Still.Publish(still, count, m_CaptureCount.load());
        return 1;
    }
    if (color == 1) {
        const int32_t threshold = GetDefectThreshold();
        if (camera.IsInGaAsKind() && !settings.RawImage && !camera.IsUsb2InGaAsKind() && threshold) {
            IMGCORRPARAM correct;
            correct.threshold = threshold;
            correct.thresholdScale = camera.IsJ5Kind() ? 0 : 1;
            data.ApplyOperation(ImgCorrectDefects, &data, reinterpret_cast<IMGPARAM*>(&correct));
        }
        IMGFLIPPARAM reduce;
        reduce.flipVertical = flip;
        reduce.dataBits = camera.GetSensorBitDepth();
        reduce.rightAligned = camera.IsJ5Kind() ? 0 : 1;
        const IMGDESC to = display.Describe(nullptr);
        const IMGDESC from = data.Describe(nullptr);
        ImgReduceTo8For(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&reduce), BandPoolFor(data));
        CFrameProcessor::CopyToStill(data, still, flip, BandPoolFor(data));
        CorrectDefectsSoftware(&display, settings);
    } else {
        if (settings.HistogramFlg)
            StretchHistogram(&display, &display, &still, flip, camera.IsJ5Kind() ? 0 : 1, settings);
        CFrameProcessor::CopyToStill(display, still, 0, BandPoolFor(display));
    }
    FeedMultiFocus(&tones);
    UpdateProfiles(&still, 0);
    m_Still.Publish(still, count, m_CaptureCount.load());
    return 1;
}

// ---- 16-bit grey with the tone stretch ---------------------------------------------------

int32_t CImageDlg::FinishGrey16(CDibImage& display, CDibImage& data, CDibImage& still, int32_t flip,
                                const FRAMESETTINGS& settings)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const int32_t rightAligned = camera.IsJ5Kind() ? 0 : 1;
    StretchHistogram(&data, &display, &still, flip, rightAligned, settings);
    const int32_t threshold = GetDefectThreshold();
    if (!settings.RawImage && !camera.IsUsb2InGaAsKind() && threshold) {
        IMGCORRPARAM correct;
        correct.threshold = threshold;
        correct.thresholdScale = rightAligned;
        still.ApplyOperation(ImgCorrectDefects, &still, reinterpret_cast<IMGPARAM*>(&correct));
    }
    // The still holds the stretched samples in the data's alignment.
    IMGFLIPPARAM reduce;
    reduce.dataBits = camera.GetSensorBitDepth();
    reduce.rightAligned = rightAligned;
    display.ApplyOperation(ImgReduceTo8, &still, reinterpret_cast<IMGPARAM*>(&reduce));
    return 1;
}

int32_t CImageDlg::StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                                    int32_t rightAligned)
{
    return StretchHistogram(src, dst, still, flip, rightAligned, *theApp.m_Camera[m_CameraIndex & 1].FrameSettings());
}

int32_t CImageDlg::StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                                    int32_t rightAligned, const FRAMESETTINGS& settings)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!camera.IsInGaAsKind() || !settings.HistogramFlg || !src || !dst || !still || src->IsEmpty() ||
        dst->IsEmpty() || still->IsEmpty())
        return 0;
    const int32_t color = std::atomic_ref<int32_t>(camera.m_Color).load();
    if (color == 2)
        return 0;
    // 64 bits throughout: B x l reaches 2^32 on 16-bit sensors, and the
    // stored Min and Max are not checked. Both ends come from one frame.
    const HISTOGRAMRANGE histogram = camera.LoadHistogramRange();
    const int64_t minimum = histogram.Min;
    const int64_t range = histogram.Max == histogram.Min ? 1 : int64_t(histogram.Max) - int64_t(histogram.Min);
    const int32_t width = std::min({src->m_Width, dst->m_Width, still->m_Width});
    const int32_t height = std::min({src->m_Height, dst->m_Height, still->m_Height});
    const int32_t depth = camera.GetSensorBitDepth();
    const int32_t shift = !rightAligned && depth >= 12 && depth <= 14 ? 16 - depth : 0;
    const int64_t bins = GetHistogramSize();
    for (int32_t row = 0; row < height; ++row) {
        const int32_t target = flip ? src->m_Height - 1 - row : row;
        if (target < 0 || target >= height)
            continue;
        const uint8_t* in = src->Row(row);
        uint8_t* out = dst->Row(target);
        uint8_t* keep = still->Row(target);
        for (int32_t x = 0; x < width; ++x) {
            if (color == 1) {
                const int64_t level = int64_t(reinterpret_cast<const uint16_t*>(in)[x] >> shift) - minimum;
                out[x] = uint8_t(std::clamp<int64_t>(level * 256 / range, 0, 255));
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

int32_t CImageDlg::GetDefectThreshold() const
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (kNoDefectThresholdKinds.Has(camera.m_Kind))
        return 0;
    return camera.m_DotFilterLevel;
}

int32_t CImageDlg::CorrectDefectsSoftware(CDibImage* image)
{
    return CorrectDefectsSoftware(image, *theApp.m_Camera[m_CameraIndex & 1].FrameSettings());
}

int32_t CImageDlg::CorrectDefectsSoftware(CDibImage* image, const FRAMESETTINGS& settings)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!image || image->IsEmpty())
        return 0;
    const int32_t kind = camera.m_Kind;
    if (camera.IsInGaAsKind()) {
        if (kind != CAMKIND_Y42REDE || !s_ShiftDown.load())
            return 0;
    } else if (camera.GetDefaultWidth() <= kDefectFreeWidth && kind != CAMKIND_QK54) {
        return 0;
    }
    // Each caller fills its own block: workers run this at the same time.
    IMGCORRPARAM correct;
    correct.bayerNeighbours8 = std::atomic_ref<int32_t>(camera.m_Color).load() == 2 ? 1 : 0;
    correct.threshold = kSoftwareDefectThreshold;
    correct.bayerNeighbours = settings.MonochromeSensor != 1 ? 1 : 0;
    correct.reserved2 = settings.BayerMode;
    correct.gainR = settings.BayerRGain;
    correct.gainG = settings.BayerGGain;
    correct.gainB = settings.BayerBGain;
    RECT area = {};
    RECT bottomUp = {};
    const bool partial = PartialArea(image->m_Width, image->m_Height, settings, &area);
    if (partial)
        bottomUp = {area.left, image->m_Height - area.bottom, area.right, image->m_Height - area.top};
    IMGDESC desc = image->Describe(partial ? &bottomUp : nullptr);
    ImgCorrectDefectsFor(NativeCpuFeatures(), &desc, &desc, reinterpret_cast<IMGPARAM*>(&correct), BandPoolFor(*image));
    return 1;
}

int32_t CImageDlg::DemosaicVariant(int32_t features, int32_t kind, int32_t current, int32_t gainR, int32_t gainG,
                                   int32_t gainB)
{
    int32_t variant = current;
    if (kind != CAMKIND_EXT141) {
        if (features & CPU_AVX)
            variant = 3;
        else if (features & CPU_SSE3)
            variant = 2;
        else if (features & CPU_SSE2)
            variant = 1;
    }
    if (gainR > kMaxDemosaicGain || gainG > kMaxDemosaicGain || gainB > kMaxDemosaicGain)
        variant = 0;
    return variant;
}
