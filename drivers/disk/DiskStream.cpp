/*
 * Runs one capture thread that reads frames into a ring of three slots, from which callers copy.
 * MakeRing must come before Run, because the thread uses the buffers without testing them.
 * m_SlotLock guards the slot numbers, while the frame data moves outside it: a slot being written
 * has counter 0 and a slot being copied is named by m_CopySlot. m_TurnLock guards the turn count
 * and the end flag, on which waiters sleep. State changes reach the thread between reads.
 */
#include "drivers/disk/DiskStream.h"

#include "drivers/disk/DiskRingSlots.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t kPausedTurn = 10;
constexpr int32_t kTags = 7;
constexpr auto kWaitSlice = std::chrono::milliseconds(1);

}  // namespace

// Waits without a time limit, so the read function has to return for the object to go away.
CDiskStream::~CDiskStream()
{
    AskStop();
    Join();
}

// Must not run while the thread does, since it replaces buffers that are filled outside the lock.
void CDiskStream::MakeRing(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    for (SLOT& slot : m_Slot) {
        slot.buffer = std::make_unique<CAlignedBuffer>(bytes);
        slot.counter = 0;
        slot.tag = 0;
    }
    m_FrameCounter = 0;
    m_LastDelivered = 0;
    m_CopySlot = -1;
}

void CDiskStream::FreeRing()
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    for (SLOT& slot : m_Slot) {
        slot.buffer.reset();
        slot.counter = 0;
    }
}

void CDiskStream::Run(int32_t state, READ read, FRAMEDONE done)
{
    Join();  // a thread that ended by itself, or still ends after a stop
    // Set after Join, which leaves the state at USB3DISK_IDLE.
    m_State = state;
    {
        std::lock_guard<std::mutex> turn(m_TurnLock);
        // Cleared before the thread starts, or waiters would take the previous thread's end for
        // this one's.
        m_Ended = false;
    }
    m_Thread = std::thread([this, read = std::move(read), done = std::move(done)] { ThreadProc(read, done); });
}

// False as soon as a stop is asked, even while the thread is still inside a read.
bool CDiskStream::Running()
{
    std::lock_guard<std::mutex> turn(m_TurnLock);
    return m_Thread.joinable() && !m_Ended && !m_StopAsked;
}

bool CDiskStream::WaitEnded(uint32_t ms)
{
    const uint32_t start = GetTickCount();
    std::unique_lock<std::mutex> turn(m_TurnLock);
    while (!m_Ended) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start >= ms)
            return false;
        m_Turned.wait_for(turn, kWaitSlice);
    }
    return true;
}

void CDiskStream::AskStop()
{
    if (!m_Thread.joinable())
        return;
    m_StopAsked = true;
    m_State = USB3DISK_STOPPING;
}

void CDiskStream::Stop(uint32_t ms)
{
    AskStop();
    if (m_Thread.joinable() && !WaitEnded(ms)) {
        // The thread may still be writing, so the ring is kept. m_StopAsked stays set and ends the
        // loop although the state no longer says so; a later Join collects the thread.
        m_State = USB3DISK_IDLE;
        return;
    }
    Join();
    FreeRing();
}

void CDiskStream::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
    // Cleared only after the thread has ended; earlier, it could miss the stop.
    m_StopAsked = false;
    m_State = USB3DISK_IDLE;
}

bool CDiskStream::Pause()
{
    int32_t running = USB3DISK_RUNNING;
    // The exchange succeeds only from USB3DISK_RUNNING, so a pause cannot overwrite a stop, a
    // failure or a single-frame capture.
    return m_State.compare_exchange_strong(running, USB3DISK_PAUSED);
}

void CDiskStream::Resume()
{
    int32_t paused = USB3DISK_PAUSED;
    m_State.compare_exchange_strong(paused, USB3DISK_RUNNING);
}

bool CDiskStream::WaitTurn(uint32_t ms)
{
    const uint32_t start = GetTickCount();
    std::unique_lock<std::mutex> turn(m_TurnLock);
    const uint64_t seen = m_Turns;
    // A turn is also counted for a paused pass or an interrupted read, so true does not promise a
    // new frame.
    while (m_Turns == seen && !m_Ended) {
        if (GetTickCount() - start >= ms)
            return false;
        m_Turned.wait_for(turn, kWaitSlice);
    }
    return true;
}

void CDiskStream::ThreadProc(READ read, FRAMEDONE done)
{
    for (int32_t state = m_State; state != USB3DISK_STOPPING && !m_StopAsked; state = m_State) {
        if (state == USB3DISK_RUNNING || state == USB3DISK_ONE_FRAME) {
            const int32_t target = ClaimTarget(state);
            CAlignedBuffer& buffer = *m_Slot[target].buffer;
            if (!read(buffer.Data(), uint32_t(buffer.Size()))) {
                // A read that a stop or pause ended is no failure; the
                // state asked meanwhile stays.
                if (!m_StopAsked && m_State.compare_exchange_strong(state, USB3DISK_FAILED))
                    break;
                NoteTurn(false);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_SlotLock);
                // Tag and counter change under one lock, so a reader that sees the new number also
                // sees its tag; a first byte of 9 gives tag 2.
                m_Slot[target].tag = buffer.Data()[0] % kTags;
                m_Slot[target].counter = ++m_FrameCounter;
            }
            // One frame ends the loop, unless another state was asked during the read.
            if (state == USB3DISK_ONE_FRAME)
                m_State.compare_exchange_strong(state, USB3DISK_STOPPING);
            // Runs on the capture thread with neither lock held, so it can call the copy methods
            // without deadlock.
            done();
        }
        NoteTurn(false);
        if (m_State == USB3DISK_PAUSED)
            Sleep(kPausedTurn);
    }
    NoteTurn(true);
}

void CDiskStream::NoteTurn(bool ended)
{
    std::lock_guard<std::mutex> turn(m_TurnLock);
    ++m_Turns;
    m_Ended = m_Ended || ended;
    m_Turned.notify_all();
}

// Takes no lock itself; CopyNewest calls it with m_SlotLock held.
int32_t CDiskStream::NewestSlot() const
{
    return NewestRingSlot(RingNumbers(m_Slot, &SLOT::counter));
}

int32_t CDiskStream::ClaimTarget(int32_t state)
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    const int32_t target =
        NextRingTarget(RingNumbers(m_Slot, &SLOT::counter), m_CopySlot, state == USB3DISK_ONE_FRAME);
    // Zero hides the slot from NewestSlot and CandidateTag until its new frame is complete.
    m_Slot[target].counter = 0;
    return target;
}

int32_t CDiskStream::CandidateTag() const
{
    if (m_StopAsked)
        return -1;  // stopped; the thread still ends
    std::lock_guard<std::mutex> lock(m_SlotLock);
    int32_t tag = -1;
    for (const SLOT& slot : m_Slot) {
        // Frames up to the last delivered one do not count; with none newer the answer stays -1.
        if (slot.counter > m_LastDelivered)
            tag = slot.tag;
    }
    return tag;
}

bool CDiskStream::CopyNewest(void* destination, size_t bytes)
{
    int32_t newest = -1;
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        newest = NewestSlot();
        if (newest < 0 || !m_Slot[newest].buffer)
            return false;
        // Claimed under the lock and copied after it, so the thread can go on capturing into the
        // other slots.
        m_CopySlot = newest;
    }
    return CopySlot(newest, destination, bytes);
}

bool CDiskStream::CopyFirst(void* destination, size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        if (!m_Slot[0].buffer || m_Slot[0].counter <= 0)
            return false;
        m_CopySlot = 0;
    }
    return CopySlot(0, destination, bytes);
}

// The slot is claimed: the thread writes elsewhere while it is copied.
bool CDiskStream::CopySlot(int32_t slot, void* destination, size_t bytes)
{
    // A short destination gets a cut frame, and a longer one keeps its old bytes past the end.
    // With a null destination nothing is copied, yet the frame counts as delivered.
    const size_t size = std::min(bytes, m_Slot[slot].buffer->Size());
    if (destination)
        std::memcpy(destination, m_Slot[slot].buffer->Data(), size);
    std::lock_guard<std::mutex> lock(m_SlotLock);
    m_LastDelivered = m_Slot[slot].counter;
    m_CopySlot = -1;
    return true;
}
