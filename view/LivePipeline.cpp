#include "view/LivePipeline.h"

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
