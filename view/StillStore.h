#pragma once
// The still picture of one image window: the full-depth copy of the newest
// processed frame, or the opened file or composed picture the window shows,
// with the capture count of the frame it came from; and the spare buffer
// lent to the callers of a frame's processing.
//
// Pictures it owns
// - m_StillImage and m_StillCount: under m_StillLock. Readers take a copy
//   (Copy), or hold the lock (Lock) and reach the picture through it
//   (Image) for as long as they draw it; nothing keeps a pointer to it past
//   the lock. The window takes m_CaptureLock and a slot's m_SlotImageLock
//   before m_StillLock; under it come the chain's and the profiles' locks
//   and the navigator's.
// - m_SpareStill: under m_SpareStillLock, held only to swap it.
#include "imaging/DibImage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CStillStore {
public:
    // The still's lock; Image reaches the picture while it is held.
    [[nodiscard]] std::unique_lock<std::mutex> Lock() const;
    CDibImage& Image(const std::unique_lock<std::mutex>& held);
    const CDibImage& Image(const std::unique_lock<std::mutex>& held) const;
    // A copy taken under the lock (empty when there is no still); CopyTo
    // leaves copy as it was when there is none, and reuses copy's pixels
    // and painter when it already has the still's layout.
    CDibImage Copy() const;
    bool CopyTo(CDibImage& copy) const;
    // The still becomes a copy of image (empty: none); false when the copy
    // could not be made.
    bool Replace(const CDibImage& image);
    // Swaps still in as the picture of capture count `count` unless a newer
    // frame's still is there (a count above captureCount is one of an
    // earlier run and gives way) or the held still has another layout (a
    // file opened, a new start), which no frame of the old one replaces.
    // True when swapped: still then holds the old picture.
    bool Publish(CDibImage& still, int64_t count, int64_t captureCount);
    // Forgets the frame the still came from: any frame's still replaces it
    // now. Needs no lock (the capture start calls it holding it).
    void ForgetCount() { m_StillCount.store(-1); }
    // Lends the spare buffer (swapped into still), and takes it back.
    void TakeSpare(CDibImage& still);
    void KeepSpare(CDibImage& still);
    // Lets go of the spare's pixels (a frame's, of no use to a file).
    void ReleaseSpare();

private:
    mutable std::mutex m_StillLock;
    CDibImage m_StillImage;                // full-depth copy of the last frame, or the opened file
    std::atomic<int64_t> m_StillCount{-1}; // capture count of m_StillImage
    std::mutex m_SpareStillLock;
    CDibImage m_SpareStill;
};
