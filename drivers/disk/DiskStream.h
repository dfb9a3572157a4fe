#pragma once
// One stream of whole frames from one disk of a camera that shows several:
// a ring of three frame slots, each with its frame counter and the tag of
// its first byte, filled by a capture thread of its own, with the capture
// states of the disk base (running, one frame, paused, stop, error) and
// the turns that a pause waits for. The caller's thread reads the slots
// only through the lock and a copy claim, so the thread never writes the
// slot being copied.
#include "platform/BlockDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CDiskStream {
public:
    // Reads one frame of bytes into a buffer: true when done.
    using READ = std::function<bool(uint8_t* buffer, uint32_t bytes)>;
    // Called on the thread after every frame.
    using FRAMEDONE = std::function<void()>;

    CDiskStream() = default;
    ~CDiskStream();
    CDiskStream(const CDiskStream&) = delete;
    CDiskStream& operator=(const CDiskStream&) = delete;

    // A fresh ring of three slots of bytes each, counters 0. No thread runs.
    void MakeRing(uint32_t bytes);
    void FreeRing();
    // Starts the thread in state (1 continuous, 2 one frame) over a made
    // ring; a thread that ended, or still ends after a stop, is joined first.
    void Run(int32_t state, READ read, FRAMEDONE done);
    // True while the thread is running and no stop was asked of it.
    bool Running();
    // Waits up to ms (tick clock) for the thread's end: true when it ended.
    bool WaitEnded(uint32_t ms);
    // Asks the thread to stop (the stop state).
    void AskStop();
    // Asks the thread to stop and waits up to ms for it: when it ended it is
    // joined and the ring freed; else it finishes its read into its ring
    // by itself, and Join or Run waits for it later.
    void Stop(uint32_t ms);
    // Waits for a thread that ends or ended (asked to stop, or in error);
    // state idle. The ring stays.
    void Join();

    int32_t State() const { return m_State.load(); }
    // The state word, for reads that look at it while they wait.
    const std::atomic<int32_t>& StateWord() const { return m_State; }
    // Running becomes paused: true when it was running.
    bool Pause();
    // Paused becomes running.
    void Resume();
    // Waits up to ms for the thread's next turn: true when it came (or the
    // thread ended).
    bool WaitTurn(uint32_t ms);

    // -1, or the tag of the highest-numbered slot holding a frame newer
    // than the last one delivered.
    int32_t CandidateTag() const;
    // Copies bytes of the newest frame (highest counter, lower slot on a
    // tie) and makes it the last delivered: false without a frame.
    bool CopyNewest(void* destination, size_t bytes);
    // The same from the first slot, once it holds a frame.
    bool CopyFirst(void* destination, size_t bytes);

private:
    struct SLOT {
        std::unique_ptr<CAlignedBuffer> buffer;
        int64_t counter = 0;  // 0: being written, or empty
        int32_t tag = 0;
    };
    void ThreadProc(READ read, FRAMEDONE done);
    int32_t ClaimTarget(int32_t state);
    int32_t NewestSlot() const;
    bool CopySlot(int32_t slot, void* destination, size_t bytes);
    void NoteTurn(bool ended);

    mutable std::mutex m_SlotLock;
    SLOT m_Slot[3];
    int64_t m_FrameCounter = 0;
    int64_t m_LastDelivered = 0;
    int32_t m_CopySlot = -1;
    std::atomic<int32_t> m_State{0};
    // Set by a stop until the thread is joined: the thread ends at its next
    // turn whatever the state says meanwhile.
    std::atomic<bool> m_StopAsked{false};

    std::thread m_Thread;
    std::mutex m_TurnLock;
    std::condition_variable m_Turned;
    uint64_t m_Turns = 0;
    bool m_Ended = true;
};
