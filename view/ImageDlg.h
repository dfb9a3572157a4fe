#pragma once
// The image window of one camera: the live picture while capture runs, or a
// still image file. The main window owns two (the second only in two-camera
// mode), sets the camera index and creates them as its children.
//
// The window (object name "102") holds the picture control "1000" at its
// client origin and two scroll bars; its client area is the window less the
// bars that are shown. Each window runs the live pipeline of its camera: its
// collaborators own the rings of frame slots and the slot protocol through
// which its capture thread, workers and display thread hand frames on
// and the threads that run them with their run flags, start and stop
// (m_Pipeline), the per-frame work (m_Processor), the still (m_Still) and
// the recording (m_Recorder); the window gives the threads their work and
// keeps its paint and mask locks.
//
// Threading model of the live pipeline
// - Run flags, counters, slot indices, slot reader counts and the heartbeat
//   are atomics. The capture thread fills slot n, then stores
//   m_CaptureSlot and m_CaptureCount (release); a reader loads the count
//   (acquire) and takes slot (count - 1) mod m_SlotCount. A reader registers
//   with CSlotReader first and lets go again when that slot equals
//   m_CaptureSlot: the capture thread does not refill a slot whose reader
//   count is above 0 (it waits in 1 ms steps, its run flag checked), so a
//   reader either is seen by it or sees that the slot is being refilled.
// - Lock order: m_StartStopLock -> m_CaptureLock -> m_MaskLock, or (the
//   triggered loop and video-device frames only) a slot's m_SlotImageLock
//   -> m_PaintLock;
//   m_SlotImageLock -> m_StillLock -> the shown picture's lock
//   (m_Shown) -> m_ComposeLock -> m_PaintLock, and the shown picture's
//   lock -> theApp.m_NavigatorLock (the picture shown copied into the
//   navigator); m_SlotImageLock -> theApp.m_NavigatorLock;
//   theApp.m_NavigatorLock -> a profile entry's lock. No lock is held
//   across a frame wait, a sleep or a wait for
//   the user-interface thread: the frame wait (up to 60 s) is outside
//   m_CaptureLock, which covers the copy into the rings and the layout.
//   m_StartStopLock serialises one window's StartCapture and StopCapture;
//   both refuse the window's own pipeline threads.
// - The threads are the pipeline's std::threads, started by StartCapture
//   and joined by StopCapture; each sets its done event of CAPTUREEVENTS as
//   its last step. Their sleeps (the camera's "Timer" too) wait on the
//   pipeline's stop event, which StopCapture sets, so a large "Timer" never
//   delays a stop.
// - The pipeline threads, and StartCapture on the live-start worker, never
//   touch widgets: message boxes, cursors, invalidations and status texts are
//   posted to the user-interface thread, never sent.
// - A save raises m_SavePause around its write; the loops read frames only
//   while their run flag is 2 and m_SavePause is 0, and no pipeline thread
//   writes a run flag other than clearing them all after a camera error.
// Pictures and their locks
// - Ring slot n (its display, data and raw images), with m_CaptureLock,
//   m_SlotImageLock[n], the reader counts, counters and the processed pair:
//   the live pipeline's (m_Pipeline, view/LivePipeline.h). Written by the
//   capture thread and the capture start under m_CaptureLock (the capture
//   thread only while no reader holds the slot), processed and drawn under
//   m_SlotImageLock[n]. A reader outside the pipeline (the counter) copies
//   it holding both; nothing processes a slot's source picture a second
//   time (ProcessWholeFrame reads the Bayer data and rewrites only the
//   display image).
// - The still (m_Still, view/StillStore.h): m_StillImage under its
//   m_StillLock; saves copy it and write the copy under no lock, the paint
//   handler draws it holding the lock, never a ring slot.
// - The recording's AVI frame copy: the recorder's (view/ImageRecorder.h),
//   display thread only.
// - Each worker's still buffer and the sharpening copies: the frame
//   processor's (m_Processor, view/FrameProcessor.h), each one thread's
//   alone; a worker's buffer is swapped into the still under m_StillLock.
// - The picture shown (m_Shown, view/ShownPicture.h): a copy of every
//   picture drawn into the back buffer, taken before it is drawn; while no
//   new frame comes it is composed again when the view or the overlays
//   change (RequestRecompose), and the navigator shows it. The back buffer:
//   under m_PaintLock. The navigator's copy: under theApp.m_NavigatorLock,
//   which is held only to write the copy or to read it.
// - Settings read per frame: one snapshot per pass from
//   CCameraContext::FrameSettings, published by the user-interface thread
//   on every change; the histogram range of the tone stretch is one atomic
//   pair (CCameraContext::LoadHistogramRange).
#include "camera/CameraList.h"
#include "imaging/DibImage.h"
#include "imaging/SensorDecode.h"
#include "platform/Event.h"
#include "platform/LockedSharedPtr.h"
#include "platform/WinTypes.h"
#include "view/DefectMask.h"
#include "view/FrameProcessor.h"
#include "view/LivePipeline.h"
#include "view/ShownPicture.h"
#include "view/SlotReader.h"
#include "view/StillStore.h"
#include "view/ViewGeometry.h"

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// ---- recording (view/ImageDlgRecording.cpp) ------------------------------
#include "view/ImageRecorder.h"

#include <QTimer>

// ---- end of recording ------------------------------------------------------

// ---- opening and saving files (view/ImageDlgFiles.cpp) --------------------
#include <QDateTime>
#include <functional>
#include <string_view>

// File types of Save.FilterIndex and Save.FileType: 1 bmp, 2 jpg, 3 tif, 4
// png, 5 csv; their extensions, "" for any other.
const char16_t* SaveFileExtension(int32_t fileType);
// The next counter name in folder: "%s%04d%s" of base, counter and
// extension, skipping numbers whose file exists; counter ends past it.
std::u16string CounterSavePath(std::u16string_view folder, std::u16string_view base, std::u16string_view extension,
                               int32_t& counter);
// "%4d%02d%02d%02d%02d%02d%03d%s" of time in folder, a millisecond later
// while such a file exists.
std::u16string TimeSavePath(std::u16string_view folder, QDateTime time, std::u16string_view extension);
// The clock of time names (local time; tests replace it) and the counter of
// counter names (1 at start).
extern std::function<QDateTime()> g_SaveClock;
extern std::atomic<int32_t> g_SaveCounter;
// ---- end of opening and saving files ----------------------------------------

// ---- overlays (view/ImageDlgOverlays.cpp) ----------------------------------
#include "app/ZurazuzApp.h"
#include "measure/MeasureDraw.h"

class QPainter;

// What one overlay pass reads, copied at its start under the chain lock.
struct OVERLAYSETTINGS {
    GRIDOPTIONS Grid = {};
    TARGETOPTIONS Target = {};
    SCALEOPTIONS Scale = {};
    MEASUREOPTIONS Measure = {};
    COUNTEROPTIONS Counter = {};
    int32_t LinkMeasure = 0;
    int32_t CrossPosFlg = 0;
    bool HasCalibration = false;   // the scale chain is not empty
    SCALEPARAM Calibration = {};   // the selected calibration, unlinked
    int32_t BinaryFlg = 0;         // of the window's camera
    int32_t BinaryType = 0;
    int32_t Binary = 0;
    const CMeasureBase* Editing = nullptr;  // the object being placed or edited
    int32_t FrameWidth = 0;
    int32_t FrameHeight = 0;
};
// ---- end of overlays -------------------------------------------------------

// ---- automatic counter (view/ImageDlgCounter.cpp) --------------------------
#include "measure/AutoCounter.h"

#include <functional>
// ---- end of automatic counter ----------------------------------------------

// ---- video devices (view/ImageDlgVideoDevice.cpp) -------------------------
#include "media/CaptureFrameSink.h"

class CCapture;
// ---- end of video devices ---------------------------------------------------

class CLoadingDlg;
// ---- processing and display (view/ImageDlgProcess*.cpp, view/ImageDlgDisplay*.cpp) ----
#include "imaging/BandPool.h"
#include "imaging/WhiteBalance.h"
#include "view/ToolWindows.h"

#include <QImage>
// ---- end of processing and display -----------------------------------------

class CSlideShowCtrl;
class QScrollBar;
class QTimer;

// ---- thread done events ---------------------------------------------------------

// The done events of each camera's pipeline threads (CAPTUREEVENTS,
// view/LivePipeline.h), outside the windows.
extern CAPTUREEVENTS g_CaptureEvents[2];

// ---- window timers ------------------------------------------------------------------

enum : int32_t {
    TIMER_HOUSEKEEPING = 1124,  // 100 ms: heartbeat
    TIMER_SLIDESHOW = 1224,
    TIMER_RECORD_CHECK = 1324,
    TIMER_TEMPERATURE = 1424,
    TIMER_FPS = 1524,
    TIMER_OVERHEAT = 1624,
};
constexpr uint32_t HOUSEKEEPING_PERIOD = 100;
constexpr uint32_t FPS_PERIOD = 1000;
constexpr uint32_t OVERHEAT_FIRST_PERIOD = 300000;

class CImageDlg : public QWidget, public ICaptureFrameSink, private IFrameTools {
    Q_OBJECT
public:
    explicit CImageDlg(QWidget* parent = nullptr);
    ~CImageDlg() override;

    // Creates the window as a child of parent (template 102) and initialises
    // it. Returns 1.
    int Create(QWidget* parent);
    // True once the window exists.
    bool IsCreated() const { return m_Created; }

    // ---- lifecycle (ImageDlg.cpp) -------------------------------------------
    // Timers, cooling state of the camera. Returns 1.
    int32_t OnInitDialog();
    // Stops capture and lets go of what the window shares: the navigator, an
    // object being placed. Runs once, at the latest from the destructor.
    void OnDestroy();
    // Enter and Escape never close an image window.
    void OnOK() {}
    void OnCancel() {}

    // ---- operations the other windows call ------------------------------
    // Starts live capture of the window's camera, stopping a running one
    // first; 0 when it could not start. Thread-safe and touches no widget:
    // the live-start worker calls it behind the wait dialog.
    int StartCapture();
    // Stops live capture; the camera's capture mode becomes 0.
    void StopCapture();
    // A user's save: SaveImage(SaveSource::User).
    int SaveImage();
    int OpenImageFile(const char16_t* path);
    int ComposeAllInFocus();
    // Stops a running recording, else starts one; 0 when one could not start.
    int ToggleRecording();
    void StartSlideShow();
    void StopSlideShow();
    void SlideNext(int32_t step);
    void SlidePrevious(int32_t step);
    void SlideAutoForward();
    void SlideAutoBackward();
    void SlidePause();
    // Deletes the measurement object under the cursor.
    void DeleteObjectAtCursor();
    void AutoCountByLevel(int32_t addPoints);
    void AutoCountByColor(int32_t addPoints);

    // ---- zoom, scroll and layout (ImageDlgLayout.cpp) ------------------------
    // The zoom factor: percent / 100, or in Fit the picture width over the
    // display image's width. No side effect; user-interface thread (other
    // threads read GetViewState).
    double GetZoomFactor() const;
    // Sizes the picture for the camera's zoom, updates the scroll bars,
    // clamps the offsets and repaints.
    void LayoutPicture();
    // Shows, hides and ranges both bars, clamps the offsets, repaints and
    // tells the navigator what is visible.
    void UpdateScrollBars();
    // The visible area of the display image in image pixels. User-interface
    // thread, as the zoom factor.
    RECT* GetVisibleRect(RECT* rect) const;
    // The picture or what is drawn over it changed: repaints it without
    // erasing, and has a live or triggered window compose its last frame
    // again when no new one comes (RequestRecompose).
    void InvalidatePicture();
    // Repaints the picture control as it is drawn now.
    void RepaintPicture();
    // Window point (client coordinates) to image pixel, through picture (the
    // picture control when null). 0 with (0, 0) when there is no transform.
    int32_t PointToImage(POINT point, int32_t* x, int32_t* y, const RECT* picture = nullptr);
    int32_t PointToImageD(POINT point, double* x, double* y, const RECT* picture = nullptr);
    // Makes this window the navigator's source (again when force is set),
    // its copy showing the window's picture. Returns 1.
    int32_t SetNavigatorSource(int32_t force);
    // A capture start of this window, on the user-interface thread: the
    // window becomes the navigator's source when its camera is the active
    // one; otherwise a source it already is gets a copy of its new frames'
    // size.
    void FollowStartInNavigator();
    // While this window is the navigator's source: its copy is made again
    // for the picture the window shows now (another file, a composed
    // picture), of that picture's size.
    void RenewNavigator();
    // Whether the slot's display image no longer matches the camera's frame
    // size. Any thread.
    int32_t FrameSizeChanged(int32_t slot);
    // The zoom, offsets and picture rectangle as last published. Any thread.
    VIEWSTATE GetViewState() const;
    // The window's client rectangle: the window less the shown bars.
    RECT GetClientRect() const;
    // The picture control's rectangle in client coordinates.
    RECT GetPictureRect() const;
    QWidget* PictureControl() const { return m_Picture; }
    QScrollBar* HorizontalBar() const { return m_HBar; }
    QScrollBar* VerticalBar() const { return m_VBar; }
    // Message handlers: a scroll request with its code and thumb position,
    // a wheel turn, a size change.
    void OnHScroll(int32_t code, int32_t thumb);
    void OnVScroll(int32_t code, int32_t thumb);
    void OnMouseWheel(int32_t delta);
    void OnSize();

    // ---- timers (ImageDlgTimers.cpp) -------------------------------------------
    // Starts (or restarts) timer id with a period of ms; each id has one timer.
    void SetTimer(int32_t id, uint32_t ms);
    void KillTimer(int32_t id);
    // The period of a running timer, 0 when it is not running.
    uint32_t TimerPeriod(int32_t id) const;
    // One tick of timer id.
    void OnTimer(int32_t id);

    // ---- processing and display (ImageDlgProcess.cpp, ImageDlgDisplay.cpp) ----
    // Processing worker k (0 <= k < m_WorkerCount): processes the newest
    // slot when it is its own, until its run flag is 0. Returns 1.
    int32_t ProcessWorker(int32_t k);
    // The display thread's loop: draws each newly processed slot until its
    // run flag is 0. Returns 1.
    int32_t DisplayLoop();
    // Processes ring slot n into m_DisplayImage[n] and the still; 1 when
    // done.
    int32_t ProcessFrame(int32_t n);
    // A live colour frame demosaiced only where it was visible is
    // demosaiced once more whole, from its Bayer data (read, never changed)
    // into its display image and the still; 0 when slot n holds no such
    // frame (an opened file, grey or 16-bit data). Call with the slot's
    // image lock and a reader count held.
    int32_t ProcessWholeFrame(int32_t n);
    // The software defect correction of a frame; 0 when it does not apply.
    int32_t CorrectDefectsSoftware(CDibImage* image);
    int32_t CorrectDefectsSoftware(CDibImage* image, const FRAMESETTINGS& settings);
    // Composes image with the overlays into the back buffer and asks for a
    // repaint; 0 without an image.
    int32_t DrawFrame(const CDibImage* image);
    // Samples every placed, unfrozen profile line of image. Returns 1.
    int32_t UpdateProfiles(const CDibImage* image, int32_t flip);
    // Runs a slide-show click action (1 next, 2 previous, 3/4 skip forward
    // and back, 5 stop, 6 select the current file).
    void SlideMouseAction(int32_t action);

    // ---- auto exposure and mask files (ImageDlgExposure.cpp, ImageDlgMasks.cpp) ----
    // One auto-exposure step for a received live frame, on the capture
    // thread: 0 when auto exposure is off, the image or its measuring area
    // is missing or the step is paced; else 1.
    int32_t AutoExposureStep(const CDibImage* image);
    // Grey levels of the camera's data: 2^sensor depth for 16-bit and colour
    // data, 256 for 8-bit data.
    int32_t GetHistogramSize() const;
    // Loads both mask sets from a mask file of the camera's default size and
    // makes it the camera's "MaskFile"; 0 (nothing changed) when refused.
    int32_t LoadMaskFile(const char16_t* path);
    // Asks for a path and saves both mask sets there; 1 when written, 0 on
    // cancel or failure (an existing file is then left as it was).
    int32_t SaveMaskFile();
    // The saving step of SaveMaskFile, to a path already chosen; on success
    // the path becomes "MaskFile" and the masks-captured flag is cleared.
    int32_t SaveMaskFileTo(const char16_t* path);
    // Asks for a mask file and loads it; 0 on cancel.
    int32_t ChooseAndLoadMaskFile();
    // The defect fill of an 8-bit or a 16-bit frame with the selected mask
    // set (m_MaskSet), called with m_MaskLock held; 0 when the frame is not
    // of that depth or holds more bytes than the set's maps.
    int32_t FillDefectPixels8(CDibImage* frame);
    int32_t FillDefectPixels16(CDibImage* frame);
    // Called on the user-interface thread with each value the auto exposure
    // applies (control 4032 global gain, 4047 exposure), so that the open
    // image-settings dialogs show it: by default into the quick popup
    // (g_pImageSetDlgS); null while none listens.
    static std::atomic<void (*)(int32_t controlId, int32_t value)> s_ShowImageSetting;

    // ---- state ------------------------------------------------------------------
private:
    CLivePipeline m_Pipeline;                   // the rings, their locks and the slot protocol
public:
    // The live pipeline's rings (view/LivePipeline.h says under which locks).
    CLivePipeline::RING& m_DisplayImage = m_Pipeline.DisplayRing();  // 8-bit grey or 24-bit colour
    CLivePipeline::RING& m_DataImage = m_Pipeline.DataRing();        // 16-bit and Bayer raw frames
    CLivePipeline::RING& m_RawImage = m_Pipeline.RawRing();          // frames that still need a conversion
    CStillStore m_Still;                        // the still picture and its lock
private:
    CFrameProcessor m_Processor{*this};         // per-frame work, the workers' stills, the band pool
public:
    // 1: processing may keep to what is visible (the frame processor's).
    std::atomic<int32_t>& m_PartialProcess = m_Processor.PartialProcess();
    // The live pipeline's worker count (6 or 1).
    int32_t& m_WorkerCount = m_Pipeline.WorkerCount();
    // The live pipeline's slot count (18 or 3), counters and slot indices.
    int32_t& m_SlotCount = m_Pipeline.SlotCount();
    std::atomic<int64_t>& m_CaptureCount = m_Pipeline.CaptureCount();
    std::atomic<int64_t>& m_ProcessedCount = m_Pipeline.ProcessedCount();
    std::atomic<int32_t>& m_CaptureSlot = m_Pipeline.CaptureSlot();
    // Passes begun by the live and triggered capture loops, and workers that
    // took their first look at m_CaptureCount (the live pipeline's).
    std::atomic<uint64_t>& m_CapturePasses = m_Pipeline.CapturePasses();
    std::atomic<int32_t>& m_WorkersStarted = m_Pipeline.WorkersStarted();
    std::atomic<int32_t>& m_DisplaySlot = m_Pipeline.DisplaySlot();  // newest processed slot
    // Stamped by the 100 ms timer, 0 until it ran; the threads' run flags
    // (the live pipeline's).
    std::atomic<uint32_t>& m_Heartbeat = m_Pipeline.Heartbeat();
    CLivePipeline::RUNFLAGS& m_RunFlags = m_Pipeline.RunFlags();
    // Readers of each slot (workers, display thread): the capture thread
    // never refills a slot while its count is above 0. CSlotReader holds one.
    CLivePipeline::COUNTS& m_SlotReaders = m_Pipeline.SlotReaders();
    // Held while a slot's images are processed (a worker, a save processing
    // the newest slot whole, the navigator's whole-frame copy), drawn by
    // the display thread or copied by the counter: two processings of one
    // slot, or a processing and a drawing or copy, never overlap.
    CLivePipeline::LOCKS& m_SlotImageLock = m_Pipeline.SlotImageLocks();
    int32_t m_CameraIndex = 0;                  // 0 or 1
    int32_t m_SnapshotArmed = 0;                // kinds 140, 141: triggered capture set up
    std::unique_ptr<int32_t[]> m_HistogramWork; // null until the first capture start
    int32_t m_TempTimerPeriod = 2000;
    int32_t m_SkipTriggerFrame = 0;             // 1: drop the next triggered frame
    int32_t m_TriggerFrames = 0;
    std::atomic<int32_t> m_DisplayFrames{0};
    std::atomic<uint32_t> m_DisplayFpsStart{0};
    std::atomic<double> m_DisplayFps{0.0};
    std::atomic<uint32_t> m_LastDrawnTick{0};   // when the last frame was drawn, by any path
    char16_t m_DisplayRateText[64] = {};        // as posted to the status bar
    char16_t m_CameraRateText[64] = {};
    std::atomic<int32_t> m_ProcessFrames{0};
    std::atomic<uint32_t> m_ProcessFpsStart{0};
    std::atomic<double> m_ProcessFps{0.0};
    int32_t m_Panning = 0;
    double m_PanAnchorX = 0.0;
    double m_PanAnchorY = 0.0;
    double m_ScrollX = 0.0;  // never positive; the shown area starts at minus these
    double m_ScrollY = 0.0;
    std::vector<POINT> m_DefectList;            // sensor pixels the list filter corrects
    CSlideShowCtrl* m_SlideShow = nullptr;      // slide-show bar, null when none
    int32_t m_MaskSet = 0;                      // 0 for 8-bit data, 1 for 16-bit
    // Set once this window opened a picture file: the depth of its samples
    // (the camera's m_PictureDataBits) goes with the window.
    bool m_OpenedPictureFile = false;
    DEFECTMASK m_Masks[2];
    std::mutex m_MaskLock;                      // guards m_Masks; inside m_CaptureLock only
    int32_t m_ReconnectWatch = 0;               // 1: look for an unplugged camera coming back
    // 1 once the camera was lost (its frames ended in an error, or a start
    // did not get it going): the next start opens its unit again, and a
    // start that fails leaves the window waiting for the camera. 0 again
    // after a start that got it going.
    std::atomic<int32_t> m_CameraLost{0};
    // Start-done event of a running capture start. Shared: the housekeeping
    // probe keeps its own reference while it waits on it.
    TLockedSharedPtr<CEvent> m_StartEvent;
    std::mutex& m_CaptureLock = m_Pipeline.CaptureLock();  // reading a frame into the rings; remaking them
    mutable std::mutex m_PaintLock;             // drawing into the window; the published view

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- layout helpers (ImageDlgLayout.cpp) ----
    int32_t ZoomPercent() const;
    // W x H of the display image, or while the camera is stopped its
    // configured frame size ("Size.EH" x "Size.EV").
    SIZE LayoutImageSize() const;
    SIZE DisplayImageSize() const;
    // Sizes the picture for the current client area; true when a bar was
    // shown or hidden.
    bool LayoutPass();
    // Steps 1 and 2 of UpdateScrollBars; true when a bar was shown or hidden.
    bool ApplyScrollBars();
    void PlaceScrollBars();
    int32_t ScrollBarExtent() const;
    void ClampOffsets();
    void FinishScrollBarUpdate();
    void PublishViewState();
    void ConnectScrollBar(QScrollBar* bar, bool horizontal);
    void OnScroll(QScrollBar* bar, double& offset, int32_t code, int32_t thumb);
    VIEWSTATE CurrentView(const RECT& picture) const;
    // Camera 1's window tells the main window when its display size changed,
    // so that the calibration page takes it on the user-interface thread.
    void ReportDisplaySize();
    void PaintPicture();

    bool m_Created = false;
    bool m_Destroyed = false;
    bool m_LayingOut = false;
    // Where the pointer rests on the window (client coordinates), while it
    // does: a scroll shows the pixel that comes under it.
    POINT m_Pointer = {};
    bool m_PointerIn = false;
    QWidget* m_Picture = nullptr;  // control 1000
    QScrollBar* m_HBar = nullptr;
    QScrollBar* m_VBar = nullptr;
    VIEWSTATE m_ViewState = {};    // under m_PaintLock
    SIZE m_ReportedSize = {-1, -1};
    std::map<int32_t, QTimer*> m_Timers;

    // ==== recording (view/ImageDlgRecording.cpp) ==============================
public:
    // Starts recording to path (the extension chosen by "Save.FilterIndexRec"):
    // creates its folder, takes the first free name (path, then "-2", "-3"
    // ... before the extension) and opens the writer of the option for the
    // size of display slot 0. 1 when recording started; 0 when the option is
    // unknown, a recording runs, or no name or writer could be had.
    int StartRecording(const char16_t* path);
    // Stops a running recording and finishes the writer it opened; a finish
    // that failed is reported (string 3190). Returns 1.
    int StopRecording();
    // Display thread: writes m_DisplayImage[slot] to the running recording.
    // The AVI writer's result; 0 without a recording and for MP4. A frame
    // that cannot be written sets the camera's failure flag and error code.
    int WriteRecordingFrame(int32_t slot);
    // The two halves of it: under the slot's lock the frame goes to the MP4
    // writer, or is copied for the AVI writer (true: a copy waits); the
    // copy is then written outside the lock.
    bool TakeRecordingFrame(int32_t slot);
    int WriteTakenRecordingFrame();
    // Timer 1324: a failed write is reported and the recording stopped.
    void OnRecordCheckTimer();
    // The path of a recording started at time: the save folder of the
    // window's camera, the time stamp (with "_1"/"_2" when two cameras share
    // the folder) and the extension of the option.
    std::u16string BuildRecordingPath(const std::tm& time) const;
    bool IsRecordCheckRunning() const { return TimerPeriod(TIMER_RECORD_CHECK) != 0; }

private:
    void FinishRecording(bool report);
    void ReportRecordingFailure(int32_t error);

    CImageRecorder m_Recorder;
    // Last member: the window's destruction stops a running recording first.
    struct CRecordingStop {
        CImageDlg* Window;
        ~CRecordingStop() { Window->FinishRecording(false); }
    } m_RecordingStop{this};
    // ==== end of recording ======================================================

    // ==== opening and saving files (view/ImageDlgFiles.cpp) =====================
public:
    // Who asks for a save: the user (user-interface thread: may show the
    // save dialog, remembers the file type, flushes the files to disk and
    // reports a failure in a box) or an interval or trigger save (no dialog,
    // no setting written, a failure reported in the status bar).
    enum class SaveSource { User, Automatic };
    // Names the file and writes the still (through the save dialog for a
    // user's save unless Save.Auto is set). 1 when written, 0 when the write
    // failed or was cancelled.
    int SaveImage(SaveSource source);
    // Writes image to path as Save.SaveArea, Save.Measure and
    // Save.MeasureMode ask. 1 on success; 0 when anything failed (an
    // appended image is then cut back to what it was).
    int WriteImageFile(const char16_t* path, const CDibImage* image, bool durable);
    // Reads the measurement objects stored with an image: from the ".mes"
    // beside it when that opens, else from the image itself. A damaged block
    // is reported in the status bar.
    void ReadMeasureData(const char16_t* imagePath);
    // Dropped files: ".mes" files give their objects, then the first path
    // that opens as an image is shown. When none does, the pictures among
    // them (the paths that name no ".mes") are reported.
    void OnDropFiles(const std::vector<std::u16string>& paths);
    // OpenImageFile, and a picture that does not open reported
    // (ReportOpenFailures). 1 when it opened.
    int OpenImageFileOrReport(const char16_t* path);
    // One box names each file that did not open as a picture and why (empty
    // file, not of its extension's type, too large, damaged, ...).
    void ReportOpenFailures(const std::vector<std::u16string>& paths);
    // The save dialog: given the proposed path and file type, answers
    // whether to write and may change both. Set by the dialogs (or a test);
    // without it a user's save that needs the dialog writes nothing.
    std::function<bool(std::u16string& path, int32_t& fileType)> m_AskSavePath;
    // Raised while a save runs; the capture loop pauses while it is above 0.
    std::atomic<int32_t> m_SavePause{0};

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A picture file now in display slot `slot` (with its data image when
    // keepData): what the rings and the still's spare held for the picture
    // before goes. Call holding m_CaptureLock and the still's lock.
    void ReleaseUnusedPictures(int32_t slot, bool keepData);
    // The workers' still buffers go while no capture runs.
    void ReleaseWorkerStills();
    std::u16string ProposeSavePath(int32_t fileType);
    // image in the format of the path's extension; with durable the file
    // and its folder are flushed to disk before it counts as written.
    int WriteStillFile(const char16_t* path, const CDibImage* image, bool durable);
    // The picture as the window shows it, overlays included, at 24 bits.
    int WriteSnapshotFile(const char16_t* path, const CDibImage* image, bool durable);
    // The raw flag of saved samples: set for a still file or a camera that
    // is not a USB3-J5 kind.
    int32_t SaveRawFlag() const;
    void ReportSaveFailure(SaveSource source, const std::u16string& path);
    // ==== end of opening and saving files =======================================
    // ==== overlays (view/ImageDlgOverlays.cpp) ================================
public:
    // Paints samples with every overlay into backBuffer, made 24-bit and the
    // size of the picture in the screen's device pixels: the frame scaled by
    // the zoom (16-bit samples shown as ShownPicture makes them), binarised,
    // the grid, the target, the object being edited and every object of the
    // chain, the reference cross and the scale bar, each in its place in
    // window units and drawn at the device's pixels (DevicePictureSize).
    // Holds the chain lock shared for the whole pass. 1, or 0 without a
    // frame or buffer. Any thread. The first form paints the published view.
    int32_t DrawOverlays(CDibImage& backBuffer, const CDibImage& samples);
    int32_t DrawOverlays(CDibImage& backBuffer, const CDibImage& samples, const VIEWSTATE& state);
    // The picture the window shows of frame: frame itself, or for 16-bit
    // samples their 8-bit picture made into reduced as the live frames are
    // made (CFrameProcessor::ReduceToDisplay, no flip: a still stands as its
    // frame was shown); an empty image when that could not be made.
    const CDibImage& ShownPicture(const CDibImage& frame, CDibImage& reduced) const;
    // picture (8- or 24-bit, of samples' size) becomes the picture of the
    // 16-bit samples as ShownPicture makes it.
    IMGRESULT ReduceToShown(CDibImage& picture, const CDibImage& samples) const;
    // dst becomes a copy of src with the overlays whose save flag is set
    // burnt in at scale 1: in colour on 8-, 24- and 32-bit pictures, as the
    // grey of their colour at the camera's data bits on 16-bit samples.
    // 1, or 0 when the copy could not be made.
    int32_t RenderOverlayImage(CDibImage& dst, const CDibImage& src);
    // A stopped or still window renders its picture into its paint buffer
    // and draws it; false (nothing drawn) in the other capture modes or
    // without an image. User-interface thread.
    bool OnPaint(QPainter& painter);
    // Where the object being placed or edited shows in the window: the
    // rectangles its lines, points and labels take, one per band of rows of
    // bandHeight pixels of the picture, in the window's coordinates; none
    // while no object is. User-interface thread.
    std::vector<QRect> PlacingBands(int32_t bandHeight) const;

private:
    // The settings the overlays read, for a frame of that size.
    OVERLAYSETTINGS ReadOverlaySettings(SIZE frame) const;
    MEASUREVIEW OverlayView(const OVERLAYSETTINGS& settings, double ox, double oy, RECT picture, double fx,
                            double fy) const;
    // The view of the picture of state for the frame of settings: screen
    // pixels from the picture's top-left corner, the frame stretched to the
    // picture in Fit.
    MEASUREVIEW PictureView(const OVERLAYSETTINGS& settings, const VIEWSTATE& state) const;
    void DrawTargetOverlay(QPainter& painter, const OVERLAYSETTINGS& settings, const MEASUREVIEW& view,
                           QPoint intervalTextAt);

    CDibImage m_PaintBuffer;  // user-interface thread: the picture of a stopped or still window
    // ==== end of overlays =====================================================

    // ==== automatic counter (view/ImageDlgCounter.cpp) ========================
public:
    // Makes the counter of a run; tests put one in whose buffers fail. Null:
    // the plain counter.
    std::function<std::unique_ptr<CAutoCounter>()> m_CounterFactory;

private:
    // One run with method type (0 colour, else level): counts a copy of the
    // display image, fills theApp.m_Blobs and m_BlobCount, writes the open
    // counter dialog and, with addPoints, adds a count-points object.
    void RunAutoCount(int32_t type, int32_t addPoints);
    // The current display image copied under the capture lock; false when
    // there is none or it cannot be copied.
    bool CopyDisplayImage(CDibImage& copy);
    // A kind-14 object with one point per blob, appended under the chain's
    // lock with its row in the counter list.
    void AddCountPoints(const std::vector<BLOBINFO>& blobs);
    // ==== end of automatic counter ============================================

    // ==== slide show and all-in-focus composition (view/ImageDlgSlideShow.cpp, view/ImageDlgAllInFocus.cpp) ====
public:
    int32_t m_SlideTimer = 0;  // TIMER_SLIDESHOW while the step timer is set, else 0
    // The wait dialog and its event while a composition runs.
    CLoadingDlg* m_FocusWaitDlg = nullptr;
    std::unique_ptr<CEvent> m_FocusEvent;

private:
    // Moves the slide index by delta (either sign) and opens that file,
    // asking at either end whether to wrap around.
    void SlideStep(int64_t delta);
    // Opens the file at the slide index and has the strip mark it; false
    // (and the show stopped) when the list is empty.
    bool OpenSlide();
    // Makes, places and shows the control bar.
    void ShowSlideBar();
    void SetSlideTimer();
    // Makes image (24-bit, or empty) the window's display and still image,
    // then lays out and repaints the picture.
    void ShowComposedImage(const CDibImage& image);
    // The bar goes with the window.
    struct CSlideBarClose {
        CImageDlg* Window;
        ~CSlideBarClose();
    } m_SlideBarClose{this};
    // ==== end of slide show and all-in-focus composition =======================
    // ==== timers (view/ImageDlgTimers.cpp, view/ImageDlgTimerTicks.cpp) ========
public:
    // Windows' shortest and longest timer periods: SetTimer keeps within them.
    static constexpr uint32_t USER_TIMER_MINIMUM = 10;
    static constexpr uint32_t USER_TIMER_MAXIMUM = 0x7FFFFFFF;
    static constexpr uint32_t RECORD_CHECK_PERIOD = 500;
    static constexpr uint32_t OVERHEAT_REPEAT_PERIOD = 600000;
    // The over-temperature warning's threshold in degrees Celsius.
    static constexpr int32_t OVERHEAT_CELSIUS = 20;

    // Reads the camera's sensor temperature (USB3-J5 heads and kind 22) into
    // its record, through the shared history for kinds 19 and 21 with the
    // cooler on, and a USB3-J5 head's FPGA temperature. A value that is not
    // read, or not a finite number, leaves the stored one.
    void ReadSensorTemperature(CCameraContext& camera);

    // The number of present devices carrying a friendly name; tests replace
    // it.
    std::function<int32_t(const char16_t* name)> m_CountPresentDevices = [](const char16_t* name) {
        return CountPresentDevicesByName(name);
    };

private:
    void OnHousekeepingTimer();
    // Asks the main window to restart a lost camera that is present again.
    void ProbeReconnect();
    bool CameraPresentAgain(CCameraContext& camera);
    // Destroys the profile windows that the user closed and drops their lines.
    void RemoveClosedProfiles();
    void OnTemperatureTimer();
    // The frame-rate tick: the active camera's window posts its display and
    // camera rates to the status bar ("%.1f fps" while live, 0.0 once
    // nothing is drawn or captured; empty when not live). Also run at once
    // when the display rate is reset, so that no rate outlives its frames.
    void OnFpsTimer();
    // The display rate the status bar shows at now: the measured one while
    // frames are drawn, by the display thread or a video device's streaming
    // thread; 0 once they stopped (ShownDisplayRate).
    double DisplayRateNow(uint32_t now) const;
    void OnOverheatTimer();
    void OnSlideShowTimer();
    // Saves (request 3) or loads (request 4) the mask file a settings dialog
    // asked for.
    void ServeMaskRequests();
    // The status-bar text of the camera's temperature, and the main window's
    // caption of the cooled heads.
    std::u16string TemperatureText(CCameraContext& camera);
    // Posts text to status pane `pane` of the main window as a copy that the
    // message owns.
    static void PostStatusText(int32_t pane, const QString& text);
    // ==== end of timers ==========================================================
    // ==== mouse input and editing (view/ImageDlgMouse*.cpp) ===================
public:
    // The mouse handlers, with the point in the window's client coordinates
    // (the picture lies at the client origin). The Qt mouse events of the
    // window and its picture come here.
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnLButtonDblClk(POINT point);
    void OnRButtonDown(POINT point);
    void OnRButtonUp(POINT point);
    void OnRButtonDblClk(POINT point);
    // leftDown: the left button is held during the move.
    void OnMouseMove(POINT point, bool leftDown);
    // Before every move: the divider's sizing arrow while the main window
    // drags it (true), else the arrow (false).
    bool OnSetCursor();
    // A left click while placing: fixes the floating point, finishes the
    // object when it has all its points.
    void AddMeasurePoint(POINT point);
    // The right button released while placing: finishes the kinds it ends.
    void FinishMeasure();
    // The floating point of the object being placed follows the cursor.
    void TrackNewObjectPoint(POINT point);
    // The handle held with the right button follows the cursor.
    void DragObjectPoint(POINT point);
    // The cursor over a handle of an object of the chain.
    void UpdateHoverCursor(POINT point);
    // The cursor for handle m_GrabbedPoint of object at image point p.
    void SetHandleCursor(const CMeasureBase* object, DPOINT p);
    // The sizing arrow along from -> to; none along an axis.
    void SetDirectionCursor(DPOINT from, DPOINT to);
    // Cursor position, pixel value and usage hint into the status bar.
    void ShowPixelInfo(POINT point);
    // The position and value of the pixel under point into the status bar;
    // all three panes empty off the picture.
    void ShowPixelReadout(POINT point);
    void ClearPixelReadout();
    // The pointer left the picture for a bar or left the window: the
    // readout goes with it.
    void PointerLeft();
    // The cursor the window shows now.
    Qt::CursorShape CursorShape() const { return m_CursorShape; }

    // The text dialog of a text object: shows text (capacity units, always
    // terminated) and answers 1 with the edited text for OK, 0 for cancel.
    // The window's own (a test's) when set, else the program's.
    using AskTextFunction = std::function<int32_t(QWidget* owner, char16_t* text, int32_t capacity)>;
    AskTextFunction m_AskText;
    static AskTextFunction s_AskText;
    // Makes, shows and binds the profile window of profile entry index, owned
    // by owner; null when none could be made. The window's own when set, else
    // the program's.
    using ProfileWindowFactory = std::function<QWidget*(QWidget* owner, int32_t index)>;
    ProfileWindowFactory m_CreateProfileWindow;
    static ProfileWindowFactory s_CreateProfileWindow;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool InPicture(POINT point) const;
    DPOINT ImagePoint(POINT point);
    POINT ImagePointInt(POINT point);
    void SetCursorShape(Qt::CursorShape shape);
    // The camera HitTest looks at: -1 with the Measure link, else ours.
    int32_t HitTestCamera() const;
    void SendStatusText(int32_t pane, const QString& text);
    void SendRedrawMain();
    // Run under the chain lock: ending the placing or editing.
    void EndEditingLocked();
    void AddPointLocked(CMeasureBase& object, DPOINT p, bool& redraw, bool& askText);
    void AskTextAndFinish(CMeasureBase* object);
    void PlaceProfilePoint(POINT point);
    bool GrabProfileLine(POINT q);
    void MoveProfileLine(POINT q);
    void GrabCalibrationOrTarget(POINT q, bool takeCalibration);
    void DragCalibration(POINT q);
    void PanTo(POINT point);
    void PickCounterColor(POINT q);
    void ShowHoverCursors(POINT q);
    bool ProfileLineNear(POINT q);
    int32_t PixelValue(int32_t column, int32_t row, bool* known);

    Qt::CursorShape m_CursorShape = Qt::ArrowCursor;
    // ==== end of mouse input and editing ======================================
    // ==== processing and display (view/ImageDlgProcess*.cpp, view/ImageDlgDisplay*.cpp) ====
public:
    // The defect threshold of the camera (m_DotFilterLevel); 0 for the kinds
    // whose frames are never corrected this way.
    int32_t GetDefectThreshold() const;
    // The tone stretch of Histogram.Min..Max for InGaAs cameras with
    // Histogram.Flg: src into dst (8-bit) and still (src's depth), rows
    // turned over with flip. 0 when it does not apply.
    int32_t StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                             int32_t rightAligned);
    int32_t StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                             int32_t rightAligned, const FRAMESETTINGS& settings);
    // The focus value of image for the focus meter, and the display
    // histogram for the histogram tool: 0 when the tool is not shown, this is
    // not the active camera's window or there is no image.
    int32_t UpdateFocusValue(const CDibImage* image);
    int32_t ComputeDisplayHistogram(const CDibImage* image);
    // The demosaic variant (the frame processor's).
    static int32_t DemosaicVariant(int32_t features, int32_t kind, int32_t current, int32_t gainR, int32_t gainG,
                                   int32_t gainB)
    {
        return CFrameProcessor::DemosaicVariant(features, kind, current, gainR, gainG, gainB);
    }
    // The newest processed slot and the capture count it belongs to, read
    // together; they only move forward (the live pipeline's).
    using PROCESSEDFRAME = CLivePipeline::PROCESSEDFRAME;
    PROCESSEDFRAME GetProcessedFrame() const { return m_Pipeline.GetProcessedFrame(); }
    // Publishes slot as processed for count unless a newer frame was; true
    // when published.
    bool PublishProcessed(int64_t count, int32_t slot) { return m_Pipeline.PublishProcessed(count, slot); }
    // Forgets the processed frame and the still's frame: the capture start
    // calls it before the counts restart. (A pair left from an earlier run
    // also gives way by itself once it is above the capture count.)
    void ResetProcessedFrame();
    // The composed picture as last drawn (upright), and the capture count
    // of the frame in it (-1 for a picture not from the rings). A copy of
    // its own, which any thread may read while capture goes on.
    QImage GetBackBuffer() const;
    // Draws the back buffer into the picture control in live and triggered
    // modes; false when there is none. User-interface thread.
    bool PaintBackBuffer(QPainter& painter);
    // Whether Shift is held down, as the user-interface thread last saw it
    // (the frame processor's).
    static inline std::atomic<int32_t>& s_ShiftDown = CFrameProcessor::s_ShiftDown;
    // The display thread's steps after drawing a frame taken at clock t:
    // the interval save (one per "AutoSave.Timer" period across both
    // windows), and the display rate with the navigator's copy once a
    // second (the caller holds the slot): true when the navigator's copy
    // was made.
    void IntervalSave(uint32_t t);
    bool FinishDrawnFrame(int32_t slot);
    // Lets go of the newest processed slot a worker handed to the display
    // thread, if the display thread has not taken it.
    void ReleaseHandedOver() { m_Pipeline.ReleaseHandedOver(); }

private:
    // Processes slot n for the frame of capture count `count` with still as
    // the worker's own still image; the still is published when no newer one
    // was.
    using SlotPass = CFrameProcessor::SlotPass;
    int32_t ProcessSlot(int32_t n, int64_t count, CDibImage& still, SlotPass pass = SlotPass::Frame);
    // What the frame processor works with for this window.
    CFrameProcessor::FRAMEJOB FrameJob() const;
    // The window's part of the frame processor's work (IFrameTools).
    void ToolsTakeFrame(const CDibImage& image) override;
    void ToolsTakeFinishedFrame(const CDibImage& tones, const CDibImage& still) override;
    VIEWSTATE PublishedView() const override { return GetViewState(); }
    // Shows values in controls ids of the open image-settings dialog, on the
    // user-interface thread.
    void ShowImageSettings(const int32_t* ids, const int32_t* values, int32_t count) override;
    void RepublishFrameSettings(CCameraContext& camera) override;
    void InvalidateTool(QPointer<QWidget>* tool);
    // The rate count of one drawn frame; true once a second, when the
    // navigator's copy is due.
    bool CountDisplayFrame();
    // Copies slot into the navigator's copy; the caller holds the slot.
    void CopyToNavigator(int32_t slot);
    void WaitForHeartbeat(int32_t runFlag) const;
    void SleepWhileRunning(int32_t runFlag, uint32_t ms) const;
    // The rate of the frames counted since start, once more than a second
    // has passed by now: into fps, the count restarted; true then.
    static bool RateDue(std::atomic<int32_t>& frames, std::atomic<uint32_t>& start, std::atomic<double>& fps,
                        uint32_t now);
    // Nothing draws any more (a stop, a display thread that ended, a video
    // device's stream that ended): the display rate is 0 and its count
    // starts again at now; the rate panes are posted at once, not at the next
    // tick. Any thread.
    void ResetDisplayRate(uint32_t now);
    bool NeedsOverlays() const;
    // The frame alone into buffer (the picture of view in device pixels),
    // its rows in bands on pool when there is one.
    void ComposeBare(CDibImage& buffer, const CDibImage& image, const VIEWSTATE& view, CBandPool* pool) const;
    void RequestRepaint();

    // ---- the picture shown, composed again (ImageDlgRecompose.cpp) ----
public:
    // The view or the overlays changed. Any thread; the picture shown is
    // composed again at once: by the display thread when it runs and has no
    // new frame, else on the user-interface thread (a live or triggered
    // window whose threads ended; a stopped or still window paints its
    // still itself).
    void RequestRecompose();
    // When asked: composes the picture shown again with the view and the
    // overlays as they are now; true when it did. The display thread while
    // no new frame came, or the user-interface thread.
    bool RecomposeIfWanted();
    // Hands the display image of slot, whose frame is of capture count
    // `count` (0: a triggered frame), to the picture shown and draws it.
    // The caller holds the slot's image lock.
    int32_t DrawComposedFrame(int32_t slot, int64_t count);
    // The still is the picture shown now (a stop, an opened or composed
    // picture): 16-bit samples as the window paints them.
    void TakeStillAsShown();
    // The navigator's copy shows the picture shown; in a stopped or still
    // window that is its still. Any thread.
    void ShowPictureInNavigator();
    // The capture count of the live frame last composed (0 for none, or a
    // triggered frame).
    int64_t ComposedFrameCount() const { return m_ComposedCount.load(); }

    // The display thread says when it starts and ends: meanwhile it
    // composes what RequestRecompose asks for.
    void SetDisplayThreadDraws(bool draws);

private:
    int32_t DrawShownPicture();

    CShownPicture m_Shown;                     // the picture the window shows
    std::atomic<int32_t> m_RecomposeWanted{0};
    std::atomic<int32_t> m_RecomposePosted{0};  // a recompose is queued to the user-interface thread
    std::atomic<int32_t> m_DisplayThreadDraws{0};
    std::atomic<int64_t> m_ComposedCount{0};
    std::mutex m_ComposeLock;                  // m_ComposeBuffer, m_Upright; taken before m_PaintLock
    CDibImage m_ComposeBuffer;
    QImage m_Upright;                          // the next back buffer, made upright
    QImage m_BackBuffer;                       // under m_PaintLock
    std::atomic<int32_t> m_RepaintPending{0};
    std::atomic<int32_t> m_ProfilesPending{0};
public:
    // The band pool of a frame's operations (the frame processor's):
    // windows with few workers run the operations of large frames in row
    // bands on it, made on first use, stopped with the window. Null for
    // other windows, small frames and machines of three cores or fewer.
    CBandPool* BandPoolFor(const CDibImage& image);

private:
    // ==== end of processing and display ========================================

    // ==== video devices (view/ImageDlgVideoDevice.cpp) ========================
    // Kind 1 runs no window thread: the capture object hands each frame to
    // BufferCB on the media framework's streaming thread, which copies it
    // into the display image, processes, draws, saves and measures it there.
    // BufferCB only posts to the user-interface thread, never waits for it;
    // its "Timer" pause waits on the pipeline's stop event. The stop (under
    // m_StartStopLock) sets that event and then stops the device, which
    // waits for the streaming thread to leave BufferCB: it must not run
    // while the calling thread holds m_PaintLock, m_NavigatorLock,
    // m_CaptureLock or m_StillLock, which BufferCB takes.
public:
    // Stops the device, makes the display image of "Size.EH" x "Size.EV" at
    // 24 bits, sets the device's format and this window as its frame sink,
    // makes the window the navigator's source and starts the device. 1 when
    // the device runs; 0 (capture mode 0) when the image could not be made
    // or the device did not start.
    int32_t StartDirectShowCapture();
    // Stops the device (and a "Timer" pause of the frame being handled) and
    // returns when no frame is in the window any more. Returns 1.
    int32_t StopDirectShowCapture();
    // One frame of the device: top-down BGR rows of the capture object's
    // sample stride. Returns 0.
    int32_t BufferCB(double sampleTime, const uint8_t* buffer, int32_t length) override;
    // The device stopped sending (or failed): nothing is drawn any more, and
    // the display rate reads 0.0 at once. The camera mode stays live.
    void StreamEnded() override;

private:
    int32_t StopDirectShowCaptureLocked(CCameraContext& camera);
    bool MakeVideoImages(CCameraContext& camera);
    // The steps after drawing: interval save, display rate with the
    // navigator's copy, and the "Timer" pause.
    void FinishVideoFrame(CCameraContext& camera, int32_t slot);
    // Copies frame into the navigator's copy when this window is its source
    // and both hold the same number of bytes: the one copy of every path
    // (display thread, triggered loop, video device, a stop, a new source).
    // The caller holds the frame's slot, or the shown picture's lock.
    void CopyFrameToNavigator(const CDibImage& frame);
    // Under the navigator's lock, when this window is its source and its
    // copy is made: write fills the copy and answers whether it did, which
    // marks it changed.
    void WriteNavigator(const std::function<bool(CDibImage&)>& write);

    // The capture object delivering to this window; set before it starts.
    CCapture* m_VideoCapture = nullptr;
    // ==== end of video devices ==================================================

    // ==== capture (view/ImageDlgCapture*.cpp) =================================
public:
    // The capture thread: the triggered loop in capture mode 2, else the live
    // loop; then sets the capture thread's done event. Returns 0.
    static int32_t CaptureThreadProc(CImageDlg* window);
    // The two loops; 1 when they end.
    int32_t CaptureLoop();
    int32_t TriggerCaptureLoop();
    // Reads the camera's newest frame into image (long exposure, mask
    // registration, list filter, masks and border of InGaAs cameras); 0 when
    // no frame was taken.
    int32_t ReceiveFrame(CDibImage* image);
    // Layout steps of a received frame. The first two answer 0 when an image
    // is missing or both are the same.
    int32_t DecodeSensorFrame(const CDibImage* src, CDibImage* dst);
    int32_t ExtractFrameRegion(const CDibImage* src, CDibImage* dst);
    void ExpandFrameRows(CDibImage* image);
    // Kinds 3, 4 and 14 at the sensor's full size: the two outer rows and
    // columns take the values of the third.
    void ReplicateBorder(CDibImage* image);
    // The list filter: each pixel of m_DefectList inside the image takes the
    // mean of its nearest unlisted neighbours; 0 when it does not apply.
    int32_t ApplyDefectList(CDibImage* image);
    int32_t IsDefectListEnabled() const;
    // Counts the samples of the camera's histogram area into m_HistogramWork
    // and copies it into the camera's histogram buffer; 0 without pixels or
    // work table.
    int32_t ComputeHistogram(const uint8_t* pixels, int32_t bits, int32_t width, int32_t height, int32_t stride,
                             int32_t rightAligned);
    // The mask sets' flat field and defect fill on an 8- or 16-bit frame,
    // then the histogram of the whole frame; 0 for other depths.
    int32_t ApplyDefectMask(CDibImage* frame);
    // The registration of mask request 1 (dark) or 2 (bright) from a frame in
    // sensor orientation: the set's reference becomes a copy, its map and
    // mean are rebuilt. Call with m_MaskLock held.
    void RegisterMaskReference(int32_t request, const CDibImage& frame);
    // Starters of the disk-drive kinds 131-139 and the snapshot kinds 140 and
    // 141: no window thread.
    int32_t StartDiskKindCapture();
    int32_t StartSnapshotKindCapture();
    void StopSnapshotKindCapture();
    // Called, when set, as the start launches each pipeline thread (started
    // 1) and as the stop has joined it (started 0); thread is its RUNFLAG_
    // index. Runs on the thread that starts or stops capture.
    using PipelineThreadTrace = void (*)(const CImageDlg* window, int32_t thread, int32_t started);
    static std::atomic<PipelineThreadTrace> s_PipelineThreadTrace;

    // One live frame into slot n by the routing table of "Color" and kind
    // (call with m_CaptureLock held); 0 when none was taken.
    int32_t RouteLiveFrame(CCameraContext& camera, int32_t n);
    // Reads and lays out one triggered frame into slot d (target: its data
    // or display image); false when the read failed.
    bool ReadTriggeredFrame(CCameraContext& camera, int32_t d, CDibImage* target);
    // Long exposure of kinds 3 and 4: start time and pending mark.
    std::atomic<uint32_t> m_LongExpStart{0};
    std::atomic<int32_t> m_LongExpPending{0};
    int32_t m_HistogramSize = 0;  // entries of m_HistogramWork

private:
    // Steps of StartCapture; each failing one has already set the start
    // event and the capture mode as the start's answer needs.
    int32_t StartCaptureLocked(CCameraContext& camera, std::unique_lock<std::mutex>& lock);
    // The rings for the camera's frame size and settled colour.
    bool PrepareRings(CCameraContext& camera, int32_t& color);
    // The configuration file may ask the user: the start/stop lock is let go
    // meanwhile, and the start gives up when another start or stop came.
    // A lost camera's unit is opened again, keeping its configuration.
    bool OpenCaptureUnit(CCameraContext& camera, std::unique_lock<std::mutex>& lock);
    // A start that did not get the camera going: a lost camera stays lost
    // (the capture mode stands and the run flags are stopped, so that the
    // reconnection probe looks for it), any other one is stopped.
    void FailStart(CCameraContext& camera);
    // The capture loops saw the camera fail: the pipeline ends and the
    // window waits for the camera (the run flags stay stopped until a stop).
    void LoseCamera();
    void PrepareModel(CCameraContext& camera, int32_t color);
    bool ApplyCaptureFormat(CCameraContext& camera);
    void ApplyPictureSettings(CCameraContext& camera, int32_t color);
    void PrepareDefectData(CCameraContext& camera);
    // Trigger on, or the camera started: false (the camera lost) when a
    // live start did not get it going.
    bool ArmCamera(CCameraContext& camera);
    // The pipeline's threads with the window's work; their stop with the
    // camera's trigger off before the capture thread is joined, then the
    // camera stopped and the rates restarted.
    void StartPipelineThreads();
    void StopPipelineThreads(CCameraContext& camera);
    // StopCapture's stop of the camera and of the window's threads.
    void StopCameraCapture();
    void FinishStart(int32_t result);
    // The work of one pipeline thread (RUNFLAG_ index).
    void RunPipelineThread(int32_t index);
    // Tells s_PipelineThreadTrace, when set, of a thread's start or join.
    void TracePipelineThread(int32_t index, int32_t started) const;
    // Waits until the housekeeping timer has stamped the heartbeat; false
    // when the capture thread was stopped first.
    bool WaitForHeartbeat();
    bool HeartbeatStale() const;
    // The live and triggered frame waits (camera answers).
    int32_t WaitLiveFrame(CCameraContext& camera);
    int32_t WaitTriggeredFrame(CCameraContext& camera);
    // An error answer of the triggered wait means the camera is lost.
    bool TriggeredCameraLost(CCameraContext& camera);
    void CountTriggeredFrame(int32_t d);
    bool LongExposureKind(const CCameraContext& camera) const;
    void RestartLongExposure(CCameraContext& camera);

    std::mutex m_StartStopLock;                 // one StartCapture or StopCapture at a time
    uint32_t m_StartStopTurns = 0;              // starts and stops so far; under m_StartStopLock
    CDibImage m_LongExpScratch;                 // capture thread: frames dropped by a long exposure
    CDibImage m_RegisterWork;                   // capture thread: the frame of a registration
    CDibImage m_DefectListFlags;                // capture thread: the listed pixels of a frame
    std::vector<uint32_t> m_DefectListWork;
    // Last member: a window destroyed while capturing stops its threads first.
    struct CCaptureStop {
        CImageDlg* Window;
        ~CCaptureStop() { Window->StopCapture(); }
    } m_CaptureStop{this};
    // ==== end of capture ========================================================
};
