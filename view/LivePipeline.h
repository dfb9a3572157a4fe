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
//
// The threads
// - It owns the capture thread, the display thread and the workers
//   (m_PipelineThreads), their run flags, the stop event their sleeps wait
//   on, the heartbeat they wait for and the worker count. The window gives
//   each thread its work (StartThreads); StopThreads clears the run flags,
//   sets the stop event and joins them: the display thread, the workers,
//   then the capture thread. Start and stop run on one thread at a time
//   (the window's start/stop lock), never on a pipeline thread.
#include "imaging/DibImage.h"
#include "platform/Event.h"
#include "view/CaptureRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CStillStore;

constexpr int32_t RING_SLOT_COUNT = 18;  // slots of each ring
constexpr int32_t MAX_WORKER_COUNT = 6;  // processing workers started at most

// m_RunFlags: the capture thread, the display thread, then workers 0 to 5.
enum : int32_t {
    RUNFLAG_CAPTURE = 0,
    RUNFLAG_DISPLAY = 1,
    RUNFLAG_WORKER0 = 2,
    RUNFLAG_COUNT = 8,
};
static_assert(RUNFLAG_COUNT == RUNFLAG_WORKER0 + MAX_WORKER_COUNT);
// Values of a run flag.
enum : int32_t {
    RUN_STOPPED = 0,
    RUN_PAUSED = 1,
    RUN_RUNNING = 2,
};

// Per camera, outside the windows: the manual-reset done events of the
// window's capture thread, display thread and workers (room for twenty).
// StartThreads makes each just before its thread starts, the thread sets it
// when it ends, StopThreads waits for it and frees it; null while no thread
// owns the slot.
enum : int32_t {
    CAPTURE_EVENT_CAPTURE = 0,
    CAPTURE_EVENT_DISPLAY = 1,
    CAPTURE_EVENT_WORKER0 = 2,
    CAPTURE_EVENT_SLOTS = 30,
};
struct CAPTUREEVENTS {
    std::unique_ptr<CEvent> Events[CAPTURE_EVENT_SLOTS];
};

// What the rings of a capture start hold: frames of Size in "Color" 0
// (grey), 1 (16-bit data) or 2 (colour); raw frames of RawWidth x
// RawHeight when both are positive.
struct RINGSHAPE {
    CAPTURESIZE Size;
    int32_t Color;
    int64_t RawWidth;
    int64_t RawHeight;
};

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

    // ---- rings of a capture start ----
    // Under m_CaptureLock and then the still's lock: destroys every slot's
    // images and the still, and when the size is usable chooses the worker
    // and slot counts, restarts the counters and slot indices, forgets the
    // processed frame, makes the slots' images, calls made() and makes the
    // still a copy of slot 0 (its data image for colour 1, else its display
    // image). False when the size is not usable or an image could not be
    // made.
    bool PrepareRings(const RINGSHAPE& shape, CStillStore& still, const std::function<void()>& made);
    // Under m_CaptureLock, a still picture in display slot `kept` (and its
    // data image with keepData): every other image of the rings goes.
    void KeepOnlyStill(int32_t kept, bool keepData);
    // Under m_CaptureLock, once display slot `slot` was made, remade or
    // destroyed: its size becomes the one DisplaySize answers.
    void PublishDisplaySize(int32_t slot);
    // The size of the display images as last published (0 x 0: none), for
    // readers that hold locks the capture lock may not be taken under (the
    // layout, under the measurements' lock). Before anything was published
    // (no capture start yet, nothing runs beside): the newest slot's own.
    void DisplaySize(int32_t& width, int32_t& height) const;
    // An image of a ring's kind: false for a size out of range.
    static bool MakeRingImage(CDibImage& image, int64_t width, int64_t height, int32_t bits, bool drawable);

    // ---- threads ----
    // Work of pipeline thread index (a RUNFLAG_ index), and the observer of
    // each thread's start (started 1) and join (0).
    using THREADBODY = std::function<void(int32_t index)>;
    using THREADTRACE = std::function<void(int32_t index, int32_t started)>;
    // Clears the stop event and starts workers m_WorkerCount - 1 down to 0,
    // the display thread and the capture thread, in that order; each gets a
    // new done event in events before it starts, runs body(index) and then
    // sets it. trace(index, 1) before each start.
    void StartThreads(CAPTUREEVENTS& events, const THREADBODY& body, const THREADTRACE& trace);
    // Threads that ended by themselves are joined too. False, with nothing
    // done, when no thread was started. Else clears the run flags, sets the
    // stop event, waits for and joins the display thread and the workers,
    // lets go of the handed-over slot, calls beforeCapture (the camera's
    // trigger goes off while the capture thread may still wait for a
    // frame), then joins the capture thread; trace(index, 0) after each
    // join, every done event freed.
    bool StopThreads(CAPTUREEVENTS& events, const std::function<void()>& beforeCapture, const THREADTRACE& trace);
    // Whether a thread started by StartThreads is not joined yet.
    bool HasThreads() const;
    // Every run flag becomes value; ClearRunFlags stops them all.
    void SetRunFlags(int32_t value);
    void ClearRunFlags() { SetRunFlags(RUN_STOPPED); }
    // A pipeline sleep that a stop cuts short; false when stopping.
    bool PipelineSleep(uint32_t ms);
    // The stop event, for a capture without pipeline threads (video
    // devices): set by its stop, cleared by its start.
    void SetStopEvent() { m_StopEvent.Set(); }
    void ResetStopEvent() { m_StopEvent.Reset(); }
    bool StopEventSet() const { return m_StopEvent.IsSet(); }
    // The capture thread waits (1 ms steps) until no reader holds slot n;
    // false when its run flag stopped.
    bool WaitForSlotReaders(int32_t n);

    using RUNFLAGS = std::atomic<int32_t>[RUNFLAG_COUNT];
    RUNFLAGS& RunFlags() { return m_RunFlags; }
    std::atomic<uint32_t>& Heartbeat() { return m_Heartbeat; }
    int32_t& WorkerCount() { return m_WorkerCount; }
    std::atomic<uint64_t>& CapturePasses() { return m_CapturePasses; }
    std::atomic<int32_t>& WorkersStarted() { return m_WorkersStarted; }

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
    // width << 32 | height, as published; kSizeUnpublished until a
    // capture start, a video device or a still first made the images.
    static constexpr uint64_t kSizeUnpublished = ~uint64_t(0);
    std::atomic<uint64_t> m_DisplaySize{kSizeUnpublished};
    // The newest processed slot as count << 5 | slot (0: none), with one
    // reader count held for the display thread until it takes it, a newer
    // slot replaces it, or the pipeline stops.
    std::atomic<uint64_t> m_HandedOver{0};

    int32_t m_WorkerCount = MAX_WORKER_COUNT;   // 6 or 1; set by the capture start
    std::atomic<uint32_t> m_Heartbeat{0};       // stamped by the window's 100 ms timer; 0 until it ran
    std::atomic<int32_t> m_RunFlags[RUNFLAG_COUNT] = {};
    std::atomic<uint64_t> m_CapturePasses{0};   // passes begun by the live and triggered capture loops
    std::atomic<int32_t> m_WorkersStarted{0};   // workers that took their first look at the capture count
    std::thread m_PipelineThreads[RUNFLAG_COUNT];  // by RUNFLAG_ index
    CEvent m_StopEvent{true, false};            // set by a stop: pipeline sleeps end
};
