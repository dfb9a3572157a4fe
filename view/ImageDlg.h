#pragma once
// The image window of one camera: the live picture while capture runs, or a
// still image file. The main window owns two (the second only in two-camera
// mode), sets the camera index and creates them as its children.
#include "platform/WinTypes.h"
#include "view/DefectMask.h"

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>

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

    // ---- auto exposure and defect masks (ImageDlgExposure.cpp, ImageDlgMasks.cpp)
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
    // Called on the user-interface thread with each value the auto exposure
    // applies (control 4032 global gain, 4047 exposure), so that the open
    // image-settings dialogs show it; null while none listens.
    static std::atomic<void (*)(int32_t controlId, int32_t value)> s_ShowImageSetting;

    int32_t m_MaskSet = 0;                 // 0 for 8-bit data, 1 for 16-bit
    DEFECTMASK m_Masks[2];
    std::mutex m_MaskLock;                 // guards m_Masks
    std::atomic<double> m_DisplayFps{0.0}; // last measured display rate

protected:
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;
    // Enter and Escape never close an image window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_Created = false;
};
