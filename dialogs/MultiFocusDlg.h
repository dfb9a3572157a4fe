#pragma once
// The multi-focus capture window: each press of "Start" (1088) takes the
// next processed frame of the active camera and fuses it with the running
// result into one all-in-focus picture; "Save" (1089) saves the result
// through the picture save dialog. The window shows the result scaled to
// 640 x 480 below its buttons.
//
// Threads: the image window's workers hand every processed frame to
// ProcessFrame while the window is open; m_Lock serialises them and
// m_Request lets one frame through per press. A fusion worker rebuilds the
// engine from the running result off the frame path; the engine is used by
// ProcessFrame only while the worker is idle (state 0 or 3). Widgets are
// touched on the user-interface thread only: the frame side hands the
// scaled picture, the Save button's state and the picture to save over by
// queued calls.
#include "dialogs/PopupDlg.h"
#include "imaging/DibImage.h"
#include "imaging/fusion/FusionImage.h"
#include "platform/Event.h"
#include "view/ToolWindows.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class QPushButton;

constexpr int IDC_MULTIFOCUS_START = 1088;
constexpr int IDC_MULTIFOCUS_SAVE = 1089;
constexpr int MULTIFOCUS_WIDTH = 640;
constexpr int MULTIFOCUS_HEIGHT = 512;
constexpr int MULTIFOCUS_PICTURE_WIDTH = 640;
constexpr int MULTIFOCUS_PICTURE_HEIGHT = 480;
constexpr int MULTIFOCUS_PICTURE_TOP = 32;

// m_Request
enum : int32_t { MFREQUEST_NONE = 0, MFREQUEST_TAKE = 1, MFREQUEST_SAVE = 2 };
// m_WorkerState
enum : int32_t {
    MFWORKER_NONE = 0,     // no worker, or stopped
    MFWORKER_FIRST = 1,    // first frame taken: size the engine and give it the result
    MFWORKER_FUSED = 2,    // a frame was fused: rebuild the engine from the result
    MFWORKER_READY = 3,    // the engine holds the running result
    MFWORKER_ENDED = 4,    // the worker ended with state 1 or 2 pending
    MFWORKER_STOP = 5,     // stop requested
};

// Numbers the results saved under counter names; from 1 at start-up,
// separate from the image window's counter. User-interface thread.
extern int32_t g_MultiFocusSaveCounter;

class CMultiFocusDlg : public CPopupDlg, public IMultiFocusTool {
    Q_OBJECT
public:
    explicit CMultiFocusDlg(QWidget* parent = nullptr);
    // Clears g_pMultiFocusDlg and waits until no worker is inside
    // ProcessFrame, then stops the fusion worker.
    ~CMultiFocusDlg() override;

    // Any thread: takes the frame on a pending press, or saves the result on
    // a pending save request.
    void ProcessFrame(const CDibImage* frame) override;

    void OnStart();
    void OnSave();
    // Timer 1224: Start comes back once the worker is idle and no press is
    // pending.
    void OnTimer();

    // A copy of the running result (empty before the first frame).
    void CopyResult(CDibImage* copy);
    const QImage& Picture() const { return m_Picture; }

    std::atomic<int32_t> m_Request{MFREQUEST_NONE};
    std::atomic<int32_t> m_WorkerState{MFWORKER_NONE};
    QPushButton* m_Start = nullptr;
    QPushButton* m_SaveButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Under m_Lock: the first frame becomes the result, a later one is fused
    // with it. False when the frame was not taken (engine busy, another
    // size, no conversion): the press stays pending.
    bool TakeFrame(const CDibImage& frame);
    // Under m_Lock: the result scaled to 640 x 480, handed to the window.
    void ShowResult();
    void StartWorker();
    void WorkerLoop();
    void StopWorker();
    // User-interface thread: the save dialog for a copy of the result.
    void SaveResult(const QImage& picture);

    std::mutex m_Lock;         // around everything ProcessFrame does
    CDibImage m_Result;        // the running result, 24-bit; under m_Lock
    CFusionImage m_Fusion;     // used by the worker in states 1, 2 and by ProcessFrame otherwise
    CEvent m_WorkerDone{true}; // set when the worker ends
    std::thread m_Worker;
    int32_t m_DataBits = 10;   // of 16-bit frames, from the camera at opening
    int32_t m_RightAligned = 1;
    QImage m_Picture;          // user-interface thread only
    int m_Timer = 0;
};
