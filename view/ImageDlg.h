#pragma once
// The image window of one camera: the live picture while capture runs, or a
// still image file. The main window owns two (the second only in two-camera
// mode), sets the camera index and creates them as its children.
#include "platform/WinTypes.h"

#include <QWidget>
#include <cstdint>

// ---- recording (view/ImageDlgRecording.cpp) ------------------------------
#include "imaging/DibImage.h"

#include <QTimer>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>
// ---- end of recording ------------------------------------------------------

class CSlideShowCtrl;

class CImageDlg : public QWidget {
    Q_OBJECT
public:
    explicit CImageDlg(QWidget* parent = nullptr);
    ~CImageDlg() override;

    // Creates the window as a child of parent (template 102). Returns 1.
    int Create(QWidget* parent);
    // True once the window exists.
    bool IsCreated() const { return m_Created; }

    // ---- operations the other windows call ------------------------------
    // Starts live capture of the window's camera, stopping a running one
    // first; 0 when it could not start. Thread-safe and touches no widget:
    // the live-start worker calls it behind the wait dialog.
    int StartCapture();
    // Stops live capture; the camera's capture mode becomes 0.
    void StopCapture();
    // Sizes the picture for the camera's zoom, updates the scroll bars and
    // repaints.
    void LayoutPicture();
    void UpdateScrollBars();
    // The visible part of the image in image pixels.
    RECT* GetVisibleRect(RECT* rect);
    // Repaints the picture without erasing.
    void InvalidatePicture();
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

    // ---- members the main window reads or writes ------------------------
    int32_t m_CameraIndex = 0;  // 0 or 1
    double m_ScrollX = 0.0;     // never positive; the shown part starts at minus these
    double m_ScrollY = 0.0;
    CSlideShowCtrl* m_SlideShow = nullptr;  // slide-show bar, null when none
    int32_t m_ReconnectWatch = 0;  // 1: look for an unplugged camera coming back
    int32_t m_WorkerCount = 6;
    int32_t m_SlotCount = 18;
    int32_t m_CaptureSlot = 0;
    int32_t m_DisplaySlot = 0;

protected:
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;
    // Enter and Escape never close an image window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_Created = false;

    // ==== recording (view/ImageDlgRecording.cpp) ==============================
public:
    static constexpr int TIMER_RECORD_CHECK = 1324;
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
    // Timer 1324: a failed write is reported and the recording stopped.
    void OnRecordCheckTimer();
    // The path of a recording started at time: the save folder of the
    // window's camera, the time stamp (with "_1"/"_2" when two cameras share
    // the folder) and the extension of the option.
    std::u16string BuildRecordingPath(const std::tm& time) const;
    bool IsRecordCheckRunning() const { return m_RecordCheckTimer.isActive(); }

    // Owned by the window structure; the recording reads them. Declared here
    // until that structure is in place (keep one declaration when merging).
    CDibImage m_DisplayImage[18];
    std::atomic<double> m_DisplayFps{0.0};

private:
    void FinishRecording(bool report);
    void ReportRecordingFailure(int32_t error);

    QTimer m_RecordCheckTimer;           // 1324, 500 ms while recording
    std::atomic<int32_t> m_RecordWidth{0};  // frame size the writer was opened with
    std::atomic<int32_t> m_RecordHeight{0};
    std::vector<uint8_t> m_RecordScratch;  // display thread: frames widened to 24 bits
    bool m_RecordFailureShown = false;   // the check timer already reported it
    // Last member: the window's destruction stops a running recording first.
    struct CRecordingStop {
        CImageDlg* Window;
        ~CRecordingStop() { Window->FinishRecording(false); }
    } m_RecordingStop{this};
    // ==== end of recording ======================================================
};
