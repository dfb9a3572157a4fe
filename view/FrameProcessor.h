#pragma once
// The per-frame work of one image window that needs nothing of the window:
// the tone steps on a settings snapshot, the still's copy of a frame, and
// the band pool that large frames run their operations on.
//
// Pictures it owns
// - Each worker's still buffer (WorkerStill(k)): worker k's alone, under no
//   lock. The worker fills it from its slot and the still store swaps it in
//   (CStillStore::Publish), so the buffer never holds the shown still.
// - The sharpening copy of a frame: one per thread that applies tones, that
//   thread's alone, kept from frame to frame.
// It holds no ring slot and no lock: the caller passes a slot's images
// holding that slot's image lock and a reader count.
#include "camera/CameraContext.h"
#include "imaging/BandPool.h"
#include "imaging/DibImage.h"

#include <cstdint>
#include <memory>
#include <mutex>

constexpr int32_t MAX_WORKER_COUNT = 6;  // processing workers started at most

class CFrameProcessor {
public:
    // Windows with few workers (workers) run the operations of large frames
    // in row bands on a pool made on first use and stopped with the
    // processor. Null for other windows, small frames and machines of three
    // cores or fewer.
    CBandPool* BandPoolFor(const CDibImage& image, int32_t workers);
    // Worker k's still buffer (0 <= k < MAX_WORKER_COUNT).
    CDibImage& WorkerStill(int32_t k) { return m_WorkerStill[k]; }
    // Gamma, contrast, sharpening and brightness of the snapshot on target
    // (its area in memory rows, or whole when null), in that order, as the
    // camera's data depth and alignment ask.
    void ApplyTones(const CCameraContext& camera, CDibImage& target, const RECT* area,
                    const FRAMESETTINGS& settings, CBandPool* pool);
    // Copies source's rows into still, turned over with flip.
    static void CopyToStill(const CDibImage& source, CDibImage& still, int32_t flip, CBandPool* pool);

private:
    CDibImage m_WorkerStill[MAX_WORKER_COUNT];
    std::once_flag m_BandPoolOnce;
    std::unique_ptr<CBandPool> m_BandPool;
};
