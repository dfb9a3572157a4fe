#pragma once
// Test helpers for the processing workers and the display thread: rings of
// a chosen layout, the pipeline threads started as the capture start starts
// them (workers highest first, then the display thread), a stand-in for the
// capture thread that fills slots and publishes them, and a multi-focus
// tool that records which thread handed it which frame.
#include "tests/support/Await.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zmtest {

// Makes the rings of window for frames of width x height as the capture
// start makes them for `color` (0 8-bit grey, 1 16-bit grey, 2 Bayer
// colour), with `workers` workers and three slots per worker; the still is
// a copy of slot 0 and the counters start at 0.
void PrepareRings(CImageDlg& window, int32_t color, int32_t width, int32_t height, int32_t workers);

// Fills every sample of an image with value.
void FillImage(CDibImage& image, int32_t value);

// Where two images' pixels first differ ("" when they are the same).
std::string FirstPixelDifference(const CDibImage& a, const CDibImage& b);

// Nothing drawn over the picture (scale, calibration, target circle, cross
// line): the window's back buffer then keeps the picture's own indexed form,
// whatever an earlier test of the process switched on.
void HideOverlays();

// A camera whose processing changes no pixel by itself: no driver object,
// neutral tones and gains, no automatic white balance, visible-area
// demosaicing, histogram or raw-image switch.
void NeutralProcessing(CCameraContext& camera);

// The pipeline threads of one window, stopped and joined by Stop or the
// destructor.
class CPipelineThreads {
public:
    explicit CPipelineThreads(CImageDlg& window, bool display = true);
    ~CPipelineThreads();
    void Stop();
    // Thread id of worker k.
    std::thread::id WorkerId(int32_t k) const { return m_Ids[size_t(k)]; }

private:
    CImageDlg& m_Window;
    std::vector<std::thread> m_Workers;  // index k is worker k
    std::vector<std::thread::id> m_Ids;
    std::thread m_Display;
};

// The capture thread's hand-over of the frame after frame `previous`: waits,
// at most 10 s, until slot (previous mod slots) has no reader, lets fill
// write it, then publishes the slot and count in one step (frames between
// the last published one and `previous` count as overtaken, and no worker
// ever sees them). False, with a test failure naming the slot, when the
// slot stayed held.
template <class Fill>
bool CaptureAfter(CImageDlg& window, int64_t previous, Fill fill)
{
    const int32_t slot = int32_t(previous % window.m_SlotCount);
    const ::testing::AssertionResult left =
        Await([&] { return window.m_SlotReaders[slot].load() == 0; },
              "the readers to leave slot " + std::to_string(slot) + " for frame " + std::to_string(previous + 1));
    if (!left) {
        ADD_FAILURE() << left.message() << " (" << window.GetProcessedFrame().Count << " processed)";
        return false;
    }
    fill(slot, previous + 1);
    window.m_CaptureSlot.store(int32_t((slot + 1) % window.m_SlotCount));
    window.m_CaptureCount.store(previous + 1);
    return true;
}

// The hand-over of the frame after the last one published.
template <class Fill>
bool CaptureOne(CImageDlg& window, Fill fill)
{
    return CaptureAfter(window, window.m_CaptureCount.load(), fill);
}

// A multi-focus tool that records the frames it is given.
class CRecordingTool : public IMultiFocusTool {
public:
    CRecordingTool();
    ~CRecordingTool() override;
    void ProcessFrame(const CDibImage* frame) override;
    struct CALL {
        std::thread::id Thread;
        int32_t FirstSample;
    };
    std::vector<CALL> Calls() const;
    size_t CallCount() const;
    // Milliseconds each call takes (a slow frame).
    std::atomic<int32_t> m_Delay{0};

private:
    mutable std::mutex m_Lock;
    std::vector<CALL> m_Calls;
};

}  // namespace zmtest
