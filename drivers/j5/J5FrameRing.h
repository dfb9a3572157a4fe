#pragma once
// The ring of frame buffers of a USB3-J5 camera. The capture thread is its
// only writer: it takes the next slot that no reader holds, fills it without
// a lock and publishes it with its record. A reader marks the newest slot
// (or slot 0) while it copies, so the writer skips that slot and a copy is
// never torn; neither side waits for the other's copy. The frame event is a
// signal count with a condition variable that lives as long as the ring.
#include "platform/MappedBuffer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

constexpr int32_t J5_RING_MAX = 8;

// The size and depth one allocation of the ring was made for.
struct J5FRAMELAYOUT {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 1;
    uint64_t frameBytes = 0;
    bool operator==(const J5FRAMELAYOUT&) const = default;
};

struct J5SLOTRECORD {
    int32_t counter = -1;  // -1 while the slot holds no frame
    int32_t words[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint64_t timestamp = 0;
    int32_t frameNumber = 0;
};

class CJ5FrameRing {
public:
    // Ring count 8 and read index 7 for the KN58 head, else 4 and 3.
    void SetCount(int32_t count);
    int32_t Count() const;
    // Buffers of `bufferBytes` for frames of `layout`; false when memory is short
    // (the ring is then empty).
    bool Allocate(uint64_t bufferBytes, const J5FRAMELAYOUT& layout);
    void Free();
    J5FRAMELAYOUT Layout() const;

    // ---- writer ----------------------------------------------------------------------------
    // The slot to fill next and its buffer, or -1 when every slot is held.
    int32_t BeginWrite(uint8_t** buffer);
    // Publishes the slot as the newest frame and signals the frame event.
    void EndWrite(int32_t slot, const J5SLOTRECORD& record);
    // Slot 0 written in place (snapshots without a thread).
    void WriteSlot0(const uint8_t* frame, uint64_t bytes, const J5SLOTRECORD& record);

    // ---- reader ----------------------------------------------------------------------------
    // Calls copy(frame, layout, record) on the newest slot (slot 0 when asked)
    // while the writer skips it; false when the ring has no buffers.
    bool Read(bool slot0, const std::function<void(const uint8_t*, const J5FRAMELAYOUT&, const J5SLOTRECORD&)>& copy);
    // A frame was published since the last MarkRead.
    bool HasNew() const;
    void MarkRead();

    // ---- frame event -------------------------------------------------------------------------
    void Signal();
    // Waits until signalled since the last wait that saw a signal (auto reset); false on time-out.
    bool Wait(uint32_t ms);
    // The event made anew: signals given so far are not seen by the next wait.
    void ResetEvent();

private:
    int32_t NewestSlot() const;

    mutable std::mutex m_Lock;
    std::condition_variable m_Event;
    uint64_t m_Signals = 0;
    uint64_t m_SeenSignals = 0;
    int32_t m_Count = 4;
    CMappedBuffer m_Buffers;  // a block a slot
    uint64_t m_BufferBytes = 0;
    J5FRAMELAYOUT m_Layout;
    J5SLOTRECORD m_Records[J5_RING_MAX];
    int32_t m_Readers[J5_RING_MAX] = {};
    int32_t m_WriteIndex = 0;
    int32_t m_Newest = -1;
    uint64_t m_Written = 0;
    uint64_t m_ReadMark = 0;
};
