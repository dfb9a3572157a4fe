/*
 * Hands camera frames from one writer to its readers through a small ring of buffers. The writer
 * brackets each fill with BeginWrite and EndWrite, while Read pins a slot for the length of its
 * copy. m_Readers carries the state of a slot: 0 is free, a positive number counts readers and -1
 * means it is being written. All of this changes under m_Lock, but the ring's large copies run
 * outside it, except in WriteSlot0. New frames are tracked by two counter pairs, one for HasNew
 * and MarkRead and one for the event.
 */
#include "drivers/j5/J5FrameRing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

void CJ5FrameRing::SetCount(int32_t count)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The upper limit keeps slot numbers inside m_Records and m_Readers, which have J5_RING_MAX
    // entries. The buffers in use keep their number until the next Allocate.
    m_Count = std::clamp(count, 1, J5_RING_MAX);
}

int32_t CJ5FrameRing::Count() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Count;
}

bool CJ5FrameRing::Allocate(uint64_t bufferBytes, const J5FRAMELAYOUT& layout)
{
    // Free takes m_Lock itself and the mutex is not recursive, so this call must stay ahead of the
    // guard below. It also releases the old buffers before the new ones are requested.
    Free();
    // A slot never written reads black.
    CMappedBuffer buffers(size_t(bufferBytes), 64, size_t(Count()));
    if (!buffers)
        return false;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Buffers = std::move(buffers);
    m_BufferBytes = bufferBytes;
    m_Layout = layout;
    for (J5SLOTRECORD& record : m_Records)
        record = J5SLOTRECORD{};
    m_WriteIndex = 0;
    m_Newest = -1;
    return true;
}

void CJ5FrameRing::Free()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // A reader that still holds a slot keeps its buffer alive: readers only
    // run between the owner's calls, so none does here.
    m_Buffers.reset();
    m_BufferBytes = 0;
    m_Layout = J5FRAMELAYOUT{};
    for (J5SLOTRECORD& record : m_Records)
        record = J5SLOTRECORD{};
    m_Newest = -1;
}

J5FRAMELAYOUT CJ5FrameRing::Layout() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Layout;
}

int32_t CJ5FrameRing::BeginWrite(uint8_t** buffer)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Without buffers the count is 0, the loop does not run and the modulo is never reached.
    const int32_t count = int32_t(m_Buffers.count());
    for (int32_t tried = 0; tried < count; ++tried) {
        // With 4 slots and a write index of 3 the order tried is 3, 0, 1, 2. The newest slot is
        // passed over so that readers keep a complete frame while the next one is filled.
        const int32_t slot = (m_WriteIndex + tried) % count;
        if (m_Readers[slot] == 0 && slot != m_Newest) {
            *buffer = m_Buffers.get(size_t(slot));
            m_Readers[slot] = -1;  // being written
            return slot;
        }
    }
    return -1;
}

void CJ5FrameRing::EndWrite(int32_t slot, const J5SLOTRECORD& record)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Readers[slot] = 0;
        m_Records[slot] = record;
        m_Newest = slot;
        // The lower limit of 1 keeps the modulus from being zero when there are no buffers.
        m_WriteIndex = (slot + 1) % std::max<int32_t>(1, int32_t(m_Buffers.count()));
        ++m_Written;
        ++m_Signals;
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once.
    m_Event.notify_all();
}

void CJ5FrameRing::WriteSlot0(const uint8_t* frame, uint64_t bytes, const J5SLOTRECORD& record)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Buffers)
        return;
    // The newest index and the counters stay as they are, so HasNew and Wait do not notice this
    // frame; Read finds it when asked for slot 0.
    std::memcpy(m_Buffers.get(), frame, std::min(bytes, m_BufferBytes));
    m_Records[0] = record;
}

int32_t CJ5FrameRing::NewestSlot() const
{
    // The caller holds m_Lock. Before the first EndWrite the slot behind the write index is used:
    // with 4 buffers and index 0 that is slot 3, whose record after Allocate still has counter -1.
    if (m_Newest >= 0)
        return m_Newest;
    const int32_t count = std::max<int32_t>(1, int32_t(m_Buffers.count()));
    return (m_WriteIndex + count - 1) % count;
}

bool CJ5FrameRing::Read(bool slot0,
                        const std::function<void(const uint8_t*, const J5FRAMELAYOUT&, const J5SLOTRECORD&)>& copy)
{
    int32_t slot = 0;
    const uint8_t* frame = nullptr;
    J5FRAMELAYOUT layout;
    J5SLOTRECORD record;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Buffers)
            return false;
        slot = slot0 ? 0 : NewestSlot();
        if (m_Readers[slot] < 0)
            return false;  // slot 0 asked for while the writer fills it
        // A count rather than a flag lets several readers share one slot; the writer may take it
        // again when the last one is done.
        ++m_Readers[slot];
        frame = m_Buffers.get(size_t(slot));
        layout = m_Layout;
        record = m_Records[slot];
    }
    // The lock is not held here, so the writer can publish into other slots during a slow copy.
    copy(frame, layout, record);
    std::lock_guard<std::mutex> guard(m_Lock);
    --m_Readers[slot];
    return true;
}

bool CJ5FrameRing::HasNew() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Written != m_ReadMark;
}

void CJ5FrameRing::MarkRead()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ReadMark = m_Written;
}

void CJ5FrameRing::Signal()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_Signals;
    }
    m_Event.notify_all();
}

bool CJ5FrameRing::Wait(uint32_t ms)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // The predicate compares counters, so a signal given before the call is not lost and returns
    // at once. Several signals since the last wait count as one.
    const bool signalled = m_Event.wait_for(guard, std::chrono::milliseconds(ms),
                                            [this] { return m_Signals != m_SeenSignals; });
    m_SeenSignals = m_Signals;
    return signalled;
}

void CJ5FrameRing::ResetEvent()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_SeenSignals = m_Signals;
}
