#include "view/LivePipeline.h"

#include "view/StillStore.h"

namespace {

constexpr int32_t kSlotBits = 5;  // slot indexes 0..17 in the low bits of the processed pair
static_assert(RING_SLOT_COUNT <= (1 << kSlotBits));

CLivePipeline::PROCESSEDFRAME Unpack(uint64_t pair)
{
    return {int64_t(pair >> kSlotBits), int32_t(pair & ((1u << kSlotBits) - 1))};
}

uint64_t Pack(int64_t count, int32_t slot)
{
    return (uint64_t(count) << kSlotBits) | uint64_t(slot);
}

}  // namespace

CLivePipeline::PROCESSEDFRAME CLivePipeline::GetProcessedFrame() const
{
    return Unpack(m_ProcessedPair.load(std::memory_order_acquire));
}

bool CLivePipeline::IsNewer(int64_t count, int64_t than) const
{
    return count > than || than > m_CaptureCount.load(std::memory_order_acquire);
}

bool CLivePipeline::PublishProcessed(int64_t count, int32_t slot)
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
void CLivePipeline::HandOverSlot(int64_t count, int32_t slot)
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

bool CLivePipeline::TakeFrameToDraw(const PROCESSEDFRAME& shown, PROCESSEDFRAME& frame)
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

void CLivePipeline::ReleaseSlotOf(uint64_t pair)
{
    if (pair != 0)
        m_SlotReaders[Unpack(pair).Slot].fetch_sub(1);
}

void CLivePipeline::ReleaseHandedOver()
{
    ReleaseSlotOf(m_HandedOver.exchange(0, std::memory_order_acq_rel));
}

void CLivePipeline::ResetProcessedFrame()
{
    ReleaseHandedOver();
    m_ProcessedPair.store(0);
    m_ProcessedCount.store(0);
    m_DisplaySlot.store(0);
}

bool CLivePipeline::SlotHolds(int64_t count) const
{
    // The frame of count c lies in slot (c - 1) mod m_SlotCount; the
    // capture thread refills that slot with frame c + m_SlotCount, which it
    // begins after it published c + m_SlotCount - 1.
    return m_CaptureCount.load() < count + m_SlotCount - 1;
}

// ---- rings of a capture start -------------------------------------------------------------

bool CLivePipeline::MakeRingImage(CDibImage& image, int64_t width, int64_t height, int32_t bits, bool drawable)
{
    if (width <= 0 || height <= 0 || width * height > kDibMaxPixels)
        return false;
    return drawable ? image.Create(int32_t(width), int32_t(height), bits, DIBBLOCK::Mapped)
                    : image.CreateMemory(int32_t(width), int32_t(height), bits, DIBBLOCK::Mapped);
}

bool CLivePipeline::PrepareRings(const RINGSHAPE& shape, CStillStore& still, const std::function<void()>& made)
{
    std::lock_guard capture(m_CaptureLock);
    const auto held = still.Lock();
    // Readers of the size read the published one from here on.
    m_DisplaySize.store(0);
    for (int32_t n = 0; n < RING_SLOT_COUNT; ++n) {
        m_DisplayImage[n].Destroy();
        m_DataImage[n].Destroy();
        m_RawImage[n].Destroy();
    }
    still.Image(held).Destroy();
    const CAPTURESIZE& size = shape.Size;
    if (!CaptureSizeUsable(size))
        return false;
    const RINGGEOMETRY ring = ChooseRingGeometry(size);
    m_WorkerCount = ring.Workers;
    m_SlotCount = ring.Slots;
    m_CaptureSlot = 0;
    m_DisplaySlot = 0;
    m_CaptureCount = 0;
    m_ProcessedCount = 0;
    ResetProcessedFrame();
    still.ForgetCount();
    const int32_t color = shape.Color;
    const bool hasRaw = shape.RawWidth > 0 && shape.RawHeight > 0;
    const int32_t rawBits = color == 1 ? 16 : 8;
    for (int32_t n = 0; n < m_SlotCount; ++n) {
        bool madeSlot = MakeRingImage(m_DisplayImage[n], size.Width, size.Height, color == 2 ? 24 : 8, true);
        if (color == 1)
            madeSlot = madeSlot && MakeRingImage(m_DataImage[n], size.Width, size.Height, 16, false);
        else if (color == 2)
            madeSlot = madeSlot && MakeRingImage(m_DataImage[n], size.Width, size.Height, 8, true);
        if (hasRaw)
            madeSlot = madeSlot && MakeRingImage(m_RawImage[n], shape.RawWidth, shape.RawHeight, rawBits, false);
        if (!madeSlot)
            return false;
    }
    made();
    PublishDisplaySize(0);
    return still.Image(held).Copy(color == 1 ? &m_DataImage[0] : &m_DisplayImage[0]);
}

void CLivePipeline::KeepOnlyStill(int32_t kept, bool keepData)
{
    for (int32_t n = 0; n < RING_SLOT_COUNT; ++n) {
        if (n != kept) {
            m_DisplayImage[n].Destroy();
            m_DataImage[n].Destroy();
        }
        m_RawImage[n].Destroy();
    }
    if (!keepData && kept >= 0 && kept < RING_SLOT_COUNT)
        m_DataImage[kept].Destroy();
    PublishDisplaySize(kept);
}

void CLivePipeline::PublishDisplaySize(int32_t slot)
{
    if (slot < 0 || slot >= RING_SLOT_COUNT)
        return;
    const CDibImage& image = m_DisplayImage[slot];
    m_DisplaySize.store(uint64_t(uint32_t(image.m_Width)) << 32 | uint32_t(image.m_Height));
}

void CLivePipeline::DisplaySize(int32_t& width, int32_t& height) const
{
    uint64_t size = m_DisplaySize.load();
    if (size == kSizeUnpublished) {
        const int32_t slot = std::clamp(m_DisplaySlot.load(), 0, RING_SLOT_COUNT - 1);
        size = uint64_t(uint32_t(m_DisplayImage[slot].m_Width)) << 32 | uint32_t(m_DisplayImage[slot].m_Height);
    }
    width = int32_t(uint32_t(size >> 32));
    height = int32_t(uint32_t(size));
}

// ---- threads ------------------------------------------------------------------------------

bool CLivePipeline::HasThreads() const
{
    for (const std::thread& thread : m_PipelineThreads)
        if (thread.joinable())
            return true;
    return false;
}

void CLivePipeline::StartThreads(CAPTUREEVENTS& events, const THREADBODY& body, const THREADTRACE& trace)
{
    m_StopEvent.Reset();
    auto start = [&](int32_t index) {
        events.Events[index] = std::make_unique<CEvent>(true, false);
        CEvent* done = events.Events[index].get();
        trace(index, 1);
        m_PipelineThreads[index] = std::thread([body, index, done] {
            body(index);
            done->Set();
        });
    };
    for (int32_t k = m_WorkerCount - 1; k >= 0; --k)
        start(RUNFLAG_WORKER0 + k);
    start(RUNFLAG_DISPLAY);
    start(RUNFLAG_CAPTURE);
}

bool CLivePipeline::StopThreads(CAPTUREEVENTS& events, const std::function<void()>& beforeCapture,
                                const THREADTRACE& trace)
{
    if (!HasThreads())
        return false;
    ClearRunFlags();
    m_StopEvent.Set();
    auto finish = [&](int32_t index) {
        if (events.Events[index])
            events.Events[index]->Wait();
        if (m_PipelineThreads[index].joinable()) {
            m_PipelineThreads[index].join();
            trace(index, 0);
        }
        events.Events[index].reset();
    };
    finish(RUNFLAG_DISPLAY);
    for (int32_t k = 0; k < MAX_WORKER_COUNT; ++k)
        finish(RUNFLAG_WORKER0 + k);
    ReleaseHandedOver();
    beforeCapture();
    finish(RUNFLAG_CAPTURE);
    return true;
}

void CLivePipeline::SetRunFlags(int32_t value)
{
    for (auto& flag : m_RunFlags)
        flag.store(value);
}

bool CLivePipeline::PipelineSleep(uint32_t ms)
{
    return m_StopEvent.Wait(ms) != WAIT_OBJECT_0;
}

bool CLivePipeline::WaitForSlotReaders(int32_t n)
{
    while (m_SlotReaders[n].load() > 0) {
        if (m_RunFlags[RUNFLAG_CAPTURE].load() == RUN_STOPPED)
            return false;
        PipelineSleep(1);
    }
    return m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED;
}
