#pragma once
// The rings of one image window's live pipeline and the protocol by which
// its capture thread, processing workers and display thread hand frames on.
//
// Pictures it owns
// - Ring slot n: m_DisplayImage[n], m_DataImage[n] and m_RawImage[n].
//   Written (and remade by the capture start) under m_CaptureLock, by the
//   capture thread only while no reader holds the slot; processed, drawn or
//   copied under m_SlotImageLock[n] with a reader count held. A reader
//   outside the pipeline (the counter) copies holding both. Lock order:
//   m_CaptureLock -> m_SlotImageLock[n]; both come before the still's lock.
// - Nothing else: counters, slot indices, reader counts, the processed
//   pair and the handed-over slot are atomics.
//
// The protocol
// - The capture thread fills slot n, then stores m_CaptureSlot and
//   m_CaptureCount (release); a reader loads the count (acquire) and takes
//   slot (count - 1) mod m_SlotCount. A reader registers with CSlotReader
//   on m_SlotReaders first and lets go again when SlotHolds says the slot
//   is being refilled: the capture thread does not refill a slot whose
//   reader count is above 0.
// - A worker publishes the slot it processed (PublishProcessed: the count
//   and the slot move together, forward only) and hands its reader count on
//   to the display thread (HandOverSlot), which takes the newest frame with
//   a reader count held (TakeFrameToDraw) and lets go of it when drawn.
// - A count above the capture count is one of an earlier run (the counts
//   restart at every start) and gives way to any frame.
#include "imaging/DibImage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int32_t RING_SLOT_COUNT = 18;  // slots of each ring

class CLivePipeline {
public:
    // The newest processed slot and the capture count it belongs to, read
    // together.
    struct PROCESSEDFRAME {
        int64_t Count;
        int32_t Slot;
    };
    PROCESSEDFRAME GetProcessedFrame() const;
    // Publishes slot as processed for count unless a newer frame was; true
    // when published.
    bool PublishProcessed(int64_t count, int32_t slot);
    // A worker that published slot for count hands its reader count on to
    // the display thread, unless a newer slot is handed over already.
    void HandOverSlot(int64_t count, int32_t slot);
    // The frame the display thread draws next, newer than shown, with a
    // reader count held on its slot; false when there is none.
    bool TakeFrameToDraw(const PROCESSEDFRAME& shown, PROCESSEDFRAME& frame);
    // Lets go of the slot handed over to the display thread, if it has not
    // taken it.
    void ReleaseHandedOver();
    // Forgets the processed frame: the capture start calls it before the
    // counts restart.
    void ResetProcessedFrame();
    // Whether the frame of capture count `count` is still in its slot (the
    // capture thread has not begun to refill it).
    bool SlotHolds(int64_t count) const;
    // Whether count is a newer frame than `than`.
    bool IsNewer(int64_t count, int64_t than) const;

    // The rings, their locks and counters, for the window's threads and its
    // operations, which keep to the rules above.
    using RING = CDibImage[RING_SLOT_COUNT];
    using COUNTS = std::atomic<int32_t>[RING_SLOT_COUNT];
    using LOCKS = std::mutex[RING_SLOT_COUNT];
    RING& DisplayRing() { return m_DisplayImage; }
    RING& DataRing() { return m_DataImage; }
    RING& RawRing() { return m_RawImage; }
    LOCKS& SlotImageLocks() { return m_SlotImageLock; }
    COUNTS& SlotReaders() { return m_SlotReaders; }
    std::mutex& CaptureLock() { return m_CaptureLock; }
    int32_t& SlotCount() { return m_SlotCount; }
    std::atomic<int64_t>& CaptureCount() { return m_CaptureCount; }
    std::atomic<int64_t>& ProcessedCount() { return m_ProcessedCount; }
    std::atomic<int32_t>& CaptureSlot() { return m_CaptureSlot; }
    std::atomic<int32_t>& DisplaySlot() { return m_DisplaySlot; }

private:
    void ReleaseSlotOf(uint64_t pair);

    CDibImage m_DisplayImage[RING_SLOT_COUNT];  // display ring: 8-bit grey or 24-bit colour
    CDibImage m_DataImage[RING_SLOT_COUNT];     // data ring: 16-bit and Bayer raw frames
    CDibImage m_RawImage[RING_SLOT_COUNT];      // raw ring: frames that still need a conversion
    std::mutex m_CaptureLock;                   // reading a frame into the rings; remaking them
    std::mutex m_SlotImageLock[RING_SLOT_COUNT];
    std::atomic<int32_t> m_SlotReaders[RING_SLOT_COUNT] = {};
    int32_t m_SlotCount = RING_SLOT_COUNT;      // 18 or 3; set by the capture start
    std::atomic<int64_t> m_CaptureCount{0};     // frames written since the last capture start
    std::atomic<int64_t> m_ProcessedCount{0};   // m_CaptureCount of the newest processed slot
    std::atomic<int32_t> m_CaptureSlot{0};      // slot the capture thread fills next
    std::atomic<int32_t> m_DisplaySlot{0};      // newest processed slot
    std::atomic<uint64_t> m_ProcessedPair{0};   // count << 5 | slot
    // The newest processed slot as count << 5 | slot (0: none), with one
    // reader count held for the display thread until it takes it, a newer
    // slot replaces it, or the pipeline stops.
    std::atomic<uint64_t> m_HandedOver{0};
};
