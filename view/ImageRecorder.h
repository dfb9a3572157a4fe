#pragma once
// The recording of one image window: opening its camera's writer at the
// size of the display ring, the frames the display thread hands it, the
// finish and the failure found by the 500 ms check.
//
// Pictures it owns
// - m_RecordScratch, the AVI frame widened to 24 bits: the display thread's
//   alone. TakeFrame fills it while the caller holds the slot's image lock;
//   WriteTakenFrame writes it to disk with no lock held.
// The writers are the camera's (CCameraContext::m_Mp4Writer, m_AviWriter):
// Start and Stop run on the user-interface thread, FinishWriter on the
// thread that finishes the file; the camera's m_Recording flag, set last by
// Start and cleared first by Stop, tells the display thread whether to hand
// frames on.
//
// A frame belongs to the recording it was taken for (its writer and that
// writer's opening): the writer refuses it once that recording has ended,
// also when a stop and a start came between the take and the write, and a
// failure it meets counts only while that recording runs.
#include "imaging/DibImage.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

class CCameraContext;

class CImageRecorder {
public:
    // Starts recording camera to path with the writer of "Save.FilterIndexRec"
    // for frames the size of frame (fps: the display rate measured so far,
    // for MP4, whose frames take the times they are handed over): creates
    // its folder and takes the first free name (path, then "-2", "-3" ...
    // before the extension). 1 when recording started; 0 when the option is
    // unknown, a recording runs, or no name or writer could be had.
    int32_t Start(CCameraContext& camera, const char16_t* path, const CDibImage& frame, double fps);
    // Clears the camera's recording flag, so that no frame goes to the
    // writer any more, and forgets the recording. True when one ran: its
    // writer is then to be finished (FinishWriter).
    bool Stop(CCameraContext& camera);
    // Any thread, after Stop: finishes the camera's writer, which may wait
    // on the file; stoppedAt is the millisecond clock at the Stop, which
    // ends an AVI recording's measured rate. The error to report (the camera's last, may be 0) when
    // the finish failed and the failure was not reported yet (reported: the
    // check's report of the recording came before Stop), else -1.
    int32_t FinishWriter(CCameraContext& camera, uint32_t stoppedAt, bool reported);
    // Tests: hook runs first in every FinishWriter, on the thread that
    // finishes the file (to hold a finish as a slow disk would); null
    // removes it.
    using FinishHook = void (*)();
    static void SetFinishHook(FinishHook hook);
    // Whether the check has reported the running recording's failure.
    bool FailureReported() const { return m_RecordFailureShown; }
    // Display thread, the frame's slot lock held: hands image to the MP4
    // writer, or copies it for the AVI writer (true: a copy waits for
    // WriteTakenFrame). A frame of another size than the writer's is a
    // failure of the recording.
    bool TakeFrame(CCameraContext& camera, const CDibImage& image);
    // Display thread, no lock held: writes the copy TakeFrame made. The AVI
    // writer's result.
    int32_t WriteTakenFrame(CCameraContext& camera);
    // The check timer's step: 0 while the recording runs well; else the
    // failure is marked reported and the answer is 1, with error set to the
    // camera's error (0 when none is known).
    int32_t TakeFailure(CCameraContext& camera, int32_t& error);
    // The path of a recording of camera (0 or 1) started at time: the
    // camera's save folder, the time stamp (with "_1"/"_2" when two cameras
    // share the folder) and the extension of the option.
    static std::u16string BuildPath(int32_t camera, const std::tm& time);

    // One recording: its writer, the writer's opening and the frame size it
    // was opened with. Opening 0: none.
    struct RECORDING {
        int32_t Writer = 0;
        uint64_t Opening = 0;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    // The recording that runs: the one a frame taken now belongs to.
    RECORDING Current() const;
    // A failure the display thread met with a frame of `recording`: marks
    // the camera's recording failed while that recording still runs, and
    // is dropped once it has ended (a stop, and a start of the next, may
    // come between the frame's take and its write).
    void NoteFailure(CCameraContext& camera, const RECORDING& recording, int32_t error);

private:
    mutable std::mutex m_CurrentLock;       // m_Current, and the failure marks against it
    RECORDING m_Current;                    // the recording that runs
    RECORDING m_Taken;                      // display thread: the one m_RecordScratch was taken for
    std::vector<uint8_t> m_RecordScratch;   // display thread: frames widened to 24 bits
    bool m_RecordFailureShown = false;      // user-interface thread: the check already reported it
};
