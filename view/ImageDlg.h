#pragma once
// The image window of one camera: the live picture while capture runs, or a
// still image file. The main window owns two (the second only in two-camera
// mode), sets the camera index and creates them as its children.
#include "platform/WinTypes.h"

#include <QWidget>
#include <cstdint>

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
};
