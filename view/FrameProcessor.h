#pragma once
// The per-frame work of one image window: a ring slot's images processed
// into its display image and a still on one settings snapshot (defects,
// sensor decoding, white balance, demosaicing, the tone steps and stretch,
// the reduction to 8 bits), and the band pool that large frames run their
// operations on. What it needs of the window goes through IFrameTools.
//
// Pictures it owns
// - Each worker's still buffer (WorkerStill(k)): worker k's alone, under no
//   lock. The worker fills it from its slot and the still store swaps it in
//   (CStillStore::Publish), so the buffer never holds the shown still.
// - The sharpening copy of a frame: one per thread that applies tones, that
//   thread's alone, kept from frame to frame.
// It holds no ring slot and no lock: the caller passes a slot's images
// holding that slot's image lock and a reader count, and publishes the
// still itself. m_PartialProcess is an atomic flag.
#include "camera/CameraContext.h"
#include "imaging/BandPool.h"
#include "imaging/DibImage.h"
#include "imaging/WhiteBalance.h"
#include "view/FrameTools.h"
#include "view/LivePipeline.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CFrameProcessor {
public:
    explicit CFrameProcessor(IFrameTools& tools) : m_Tools(tools) {}

    // What one call works with: the window's camera, its worker count (the
    // band pool's choice) and the feature word of the demosaic variant.
    struct FRAMEJOB {
        CCameraContext& Camera;
        int32_t Workers;
        int32_t CpuFeatures;
    };
    // A ring slot's three images.
    struct SLOTIMAGES {
        CDibImage& Display;
        CDibImage& Data;
        CDibImage& Raw;
    };
    // A whole pass leaves the frame's data as they are: it demosaics a
    // frame once more whole from its Bayer data.
    enum class SlotPass { Frame, Whole };
    // Processes slot's images into its display image and still (made like
    // the frame's source when it differs); 1 when done, the still then to
    // be published by the caller; 0 when the slot holds no picture.
    int32_t ProcessSlot(const FRAMEJOB& job, const SLOTIMAGES& slot, CDibImage& still,
                        SlotPass pass = SlotPass::Frame);
    // The software defect correction of a frame; 0 when it does not apply.
    int32_t CorrectDefectsSoftware(const FRAMEJOB& job, CDibImage* image, const FRAMESETTINGS& settings);
    // The tone stretch of Histogram.Min..Max for InGaAs cameras with
    // Histogram.Flg: src into dst (8-bit) and still (src's depth), rows
    // turned over with flip. 0 when it does not apply.
    static int32_t StretchHistogram(const CCameraContext& camera, const CDibImage* src, CDibImage* dst,
                                    CDibImage* still, int32_t flip, int32_t rightAligned,
                                    const FRAMESETTINGS& settings);
    // The defect threshold of the camera (m_DotFilterLevel); 0 for the kinds
    // whose frames are never corrected this way.
    static int32_t DefectThreshold(const CCameraContext& camera);
    // Whether the camera's 16-bit samples in a window lie in the low bits of
    // their words: a USB3-J5 head sends its own at the top of the word; a
    // file opened in the window (still-file mode) is read into the low bits.
    static int32_t RightAlignedSamples(const CCameraContext& camera);
    // The 8-bit picture of the camera's 16-bit samples as the window shows
    // them, for every frame, still and saved view alike: the upper 8 of the
    // sensor's data bits, rows turned over with flip, in row bands on pool
    // when given. display is 8- or 24-bit and of data's size.
    static IMGRESULT ReduceToDisplay(const CCameraContext& camera, CDibImage& display, const CDibImage& data,
                                     int32_t flip, CBandPool* pool = nullptr);
    // Grey levels of the camera's data: 2^sensor depth for 16-bit and colour
    // data, 256 for 8-bit data.
    static int32_t HistogramSize(const CCameraContext& camera);
    // The demosaic variant: 1 with SSE2, 2 with SSE3, 3 with AVX in the
    // feature word (the highest wins); kind 141 keeps current; a gain above
    // 200 forces 0.
    static int32_t DemosaicVariant(int32_t features, int32_t kind, int32_t current, int32_t gainR, int32_t gainG,
                                   int32_t gainB);
    // Set by a pass that demosaiced only where the picture was visible,
    // cleared by an opened file: 1 lets the next frames keep to the view.
    std::atomic<int32_t>& PartialProcess() { return m_PartialProcess; }
    // Whether Shift is held down, as the user-interface thread last saw it.
    static std::atomic<int32_t> s_ShiftDown;

    // Windows with few workers (workers) run the operations of large frames
    // in row bands on a pool made on first use and stopped with the
    // processor. Null for other windows, small frames and machines of three
    // cores or fewer.
    CBandPool* BandPoolFor(const CDibImage& image, int32_t workers);
    // The same pool for composing a large picture for the window (the
    // display path's one drawing thread), whatever the number of workers;
    // null for small pictures and machines of three cores or fewer.
    CBandPool* PicturePool(const CDibImage& picture);
    // Worker k's still buffer (0 <= k < MAX_WORKER_COUNT).
    CDibImage& WorkerStill(int32_t k) { return m_WorkerStill[k]; }
    // Every worker's still buffer goes; only while no worker runs.
    void ReleaseWorkerStills();
    // Gamma, contrast, sharpening and brightness of the snapshot on target
    // (its area in memory rows, or whole when null), in that order, as the
    // camera's data depth and alignment ask.
    void ApplyTones(const CCameraContext& camera, CDibImage& target, const RECT* area,
                    const FRAMESETTINGS& settings, CBandPool* pool);
    // Copies source's rows into still, turned over with flip.
    static void CopyToStill(const CDibImage& source, CDibImage& still, int32_t flip, CBandPool* pool);

private:
    // The area of processing for an image of width x height: the visible
    // rectangle grown by 2 and clipped, false (whole image) when partial
    // processing is off or it covers everything.
    bool PartialArea(int32_t width, int32_t height, const FRAMESETTINGS& settings, RECT* topDown) const;
    int32_t ProcessColour(const FRAMEJOB& job, const SLOTIMAGES& slot, int32_t flip, const RECT* area,
                          const FRAMESETTINGS& settings);
    void DemosaicBayer(const FRAMEJOB& job, CDibImage& display, CDibImage& data, int32_t flip, const RECT* area,
                       const FRAMESETTINGS& settings);
    bool AutoWhiteBalance(CCameraContext& camera, CDibImage& data, IMGBAYERPARAM& block);
    void MirrorSensorGains(CCameraContext& camera);
    int32_t FinishGrey16(const CCameraContext& camera, CDibImage& display, CDibImage& data, CDibImage& still,
                         int32_t flip, const FRAMESETTINGS& settings);
    // The threshold defect pass of an InGaAs camera's 16-bit image, unless
    // the snapshot asks for raw frames or the camera is a USB2 InGaAs kind.
    static void CorrectDefects16(const CCameraContext& camera, CDibImage& image, const FRAMESETTINGS& settings);

    IFrameTools& m_Tools;
    std::atomic<int32_t> m_PartialProcess{0};
    CDibImage m_WorkerStill[MAX_WORKER_COUNT];
    std::once_flag m_BandPoolOnce;
    std::unique_ptr<CBandPool> m_BandPool;
};
