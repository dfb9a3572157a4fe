// The program's messages that act on the image windows, the control panel,
// the thumbnail strip and the modeless dialogs.
#include "shell/MainDlg.h"

#include "app/MessageRouting.h"
#include "app/WaitProtocol.h"
#include "app/ZurazuzApp.h"
#include "dialogs/CalibSetDlg.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "dialogs/TargetSetDlg.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/MessageBox.h"
#include "platform/ThreadCall.h"

#include <QProgressBar>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace {

// Lays the picture out on the window's own thread.
void LayoutOnWindowThread(CImageDlg& window)
{
    // The gain-mode worker reaches this through ResetLinkedCapture, and Qt widgets may be touched
    // only on the thread they belong to. A call already on that thread lays out at once; from
    // another thread the work is posted to the window instead.
    if (QThread::currentThread() == window.thread()) {
        window.LayoutPicture();
        return;
    }
    CImageDlg* target = &window;
    PostToObjectThread(target, [target] { target->LayoutPicture(); });
}

// Repaints a widget, from whichever thread asks.
void RepaintOnWidgetThread(QWidget& widget)
{
    // QWidget::update() is no more allowed from a foreign thread than painting is, so the worker's
    // request is posted to the widget's thread.
    if (QThread::currentThread() == widget.thread()) {
        widget.update();
        return;
    }
    QWidget* target = &widget;
    PostToObjectThread(target, [target] { target->update(); });
}

// Untitled: the box takes the program's word for an error, as every box
// without a title of its own does.
void ShowRecordingError(QWidget* owner, uint32_t textId)
{
    MessageBoxW(owner, theApp.LoadText(textId), QString(), MB_OK | MB_ICONERROR);
}

}  // namespace

void CMainDlg::CloseTargetSetDlg()
{
    // The global is cleared before the dialog is hidden, so code that runs during hide() already
    // finds no target dialog. CloseModeless then only nulls the local copy.
    QWidget* target = theApp.m_TargetSetDlg;
    theApp.m_TargetSetDlg = nullptr;
    CloseModeless(target);
}

void CMainDlg::ForRoutedWindows(uint32_t message, const std::function<void(CImageDlg&)>& action)
{
    // The route is worked out once, before the first action runs, so an action that changes the
    // active camera or the link flags does not alter which windows are visited. With a count of 0
    // nothing runs.
    const MESSAGEROUTE route =
        RouteMessage(message, theApp.m_TwoCameraMode, theApp.m_LinkFlags, theApp.m_ActiveCamera);
    for (int32_t i = 0; i < route.Count; ++i)
        action(m_ImageDlg[route.Window[i]]);
}

void CMainDlg::StopLinkedCapture()
{
    // No widget of the control panel is touched here, because the gain-mode worker calls this too;
    // each caller asks for the repaint in the way its thread allows.
    ForRoutedWindows(WM_STOP_CAPTURE, [](CImageDlg& window) { window.StopCapture(); });
}

void CMainDlg::ResetLinkedCapture()
{
    ForRoutedWindows(WM_RESET_CAPTURE, [](CImageDlg& window) {
        // The capture mode decides whether a window starts again, so it must hold the wanted mode
        // before this runs. The mask keeps the index at 0 or 1.
        const int32_t mode = theApp.m_Camera[window.m_CameraIndex & 1].m_CaptureMode;
        // This leaves only the lambda: the window is skipped and the next routed one is still
        // looked at.
        if (mode == CAPTURE_STOPPED || mode == CAPTURE_STILL)
            return;
        window.StartCapture();
        LayoutOnWindowThread(window);
    });
}

bool CMainDlg::OnCommandMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Taken messages answer 1 unless their case sets something else. The default case leaves the 1
    // in place too, so the caller has to go by the return value and not by result.
    result = 1;
    switch (message) {
    case WM_RELAYOUT_IMAGE:
        ForRoutedWindows(message, [](CImageDlg& window) { window.LayoutPicture(); });
        update();
        return true;
    case WM_RESTART_CAMERA:
        RunBehindWaitDialog(m_LiveWaitDlg, m_LiveEvent, [this] { LiveStartThread(this); });
        update();
        return true;
    case WM_STOP_CAPTURE:
        StopLinkedCapture();
        m_ControlDlg.update();
        return true;
    case WM_RESET_CAPTURE:
        ResetLinkedCapture();
        m_ControlDlg.update();
        return true;
    case WM_IMAGE_PARAM_CHANGED: {
        const int32_t camera = CheckedIndex(wParam, 2);
        if (camera >= 0 && m_ImageDlg[camera].IsCreated())
            m_ImageDlg[camera].InvalidatePicture();
        return true;
    }
    // The exchange reads and clears the switch in one step. With interval saving on, the first
    // request only ends it and stores no picture; the next request finds 0 and saves.
    case WM_SAVE_IMAGE:
        // A save request while interval saving runs ends the interval saving
        // (the display threads read the switch as they draw).
        if (std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).exchange(0) != 0)
            return true;
        ForRoutedWindows(message, [](CImageDlg& window) { window.SaveImage(); });
        return true;
    // This goes to the active window alone, without routing. lParam carries a pointer to UTF-16
    // text, which the sender must keep alive while the message is handled.
    case WM_OPEN_IMAGE_FILE:
        // 1 when the picture opened; one that did not is reported.
        result = m_ImageDlg[theApp.m_ActiveCamera & 1].OpenImageFileOrReport(reinterpret_cast<const char16_t*>(lParam));
        m_ControlDlg.update();
        return true;
    case WM_SLIDESHOW_START:
        ForRoutedWindows(message, [](CImageDlg& window) { window.StartSlideShow(); });
        m_ControlDlg.update();
        return true;
    case WM_SLIDESHOW_STOP:
        ForRoutedWindows(message, [](CImageDlg& window) {
            // A linked window may be on the route without running a show of its own, so each is
            // tested before it is stopped.
            if (window.m_SlideShow)
                window.StopSlideShow();
        });
        m_ControlDlg.update();
        return true;
    case WM_SLIDESHOW_AUTO_FORWARD:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlideAutoForward(); });
        return true;
    case WM_SLIDESHOW_AUTO_BACK:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlideAutoBackward(); });
        return true;
    case WM_SLIDESHOW_NEXT:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlideNext(1); });
        return true;
    case WM_SLIDESHOW_PREV:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlidePrevious(1); });
        return true;
    case WM_SLIDESHOW_STEP_FORWARD:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlideNext(theApp.m_Show.Skip); });
        return true;
    case WM_SLIDESHOW_STEP_BACK:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlidePrevious(theApp.m_Show.Skip); });
        return true;
    case WM_SLIDESHOW_PAUSE:
        ForRoutedWindows(message, [](CImageDlg& window) { window.SlidePause(); });
        return true;
    case WM_THUMBNAIL_SELECT:
        // The comparison is made on the unsigned value before narrowing: 2147483648 would become a
        // negative index as int32_t, so it is ignored, as is a -1 passed as WPARAM.
        if (wParam <= uint64_t(INT32_MAX))
            m_ThumbnailDlg.SelectItem(int32_t(wParam));
        return true;
    case WM_THUMBNAIL_RELAYOUT:
        m_ThumbnailDlg.UpdateScrollRange();
        m_ThumbnailDlg.update();
        return true;
    case WM_THUMBNAIL_UPDATE:
        m_ThumbnailDlg.ApplyOptions();
        m_ThumbnailDlg.update();
        return true;
    case WM_MEASURESET_CLOSED:
        // The pointer doubles as the open flag. The settings are applied while it is still set,
        // then CloseModeless clears it, so a second closing message applies nothing.
        if (theApp.m_MeasureSetDlg) {
            m_ControlDlg.ApplySettings(int32_t(wParam != 0));
            CloseModeless(theApp.m_MeasureSetDlg);
        }
        return true;
    case WM_CALIBSET_CLOSED:
        if (theApp.m_CalibSetDlg) {
            m_ControlDlg.ApplySettings(int32_t(wParam != 0));
            CloseModeless(theApp.m_CalibSetDlg);
        }
        return true;
    case WM_CALIB_SET_VALUES:
        // The calibration dialog's scale-bar page takes the size of window
        // 1's image (its first frame buffer).
        if (auto* calib = qobject_cast<CCalibSetDlg*>(theApp.m_CalibSetDlg); calib && calib->m_ScalePage) {
            const CDibImage& image = m_ImageDlg[0].m_DisplayImage[0];
            calib->m_ScalePage->m_ImageWidth = image.m_Width;
            calib->m_ScalePage->m_ImageHeight = image.m_Height;
        }
        return true;
    case WM_TARGETSET_CLOSED:
        CloseTargetSetDlg();
        return true;
    case WM_COUNTERSET_CLOSED:
        CloseModeless(theApp.m_CounterSetDlg);
        return true;
    case WM_RUN_COUNTER:
        ForRoutedWindows(message, [wParam](CImageDlg& window) {
            const int32_t addPoints = int32_t(wParam != 0);
            if (theApp.m_Counter.Type != 0)
                window.AutoCountByLevel(addPoints);
            else
                window.AutoCountByColor(addPoints);
        });
        return true;
    case WM_ENABLE_PANEL_ITEM: {
        // An index the check rejects comes back negative and changes no item; the message still
        // counts as taken.
        const int32_t item = CheckedIndex(wParam, CONTROL_ITEM_COUNT);
        if (item >= 0) {
            m_ControlDlg.m_Items[item].EnabledNotLive = int32_t(lParam);
            m_ControlDlg.update();
        }
        return true;
    }
    case WM_ALL_IN_FOCUS:
        result = m_ImageDlg[theApp.m_ActiveCamera & 1].ComposeAllInFocus();
        return true;
    case WM_SET_PROGRESS:
        // The limit is applied in 64 bits before the cast to int, so a huge wParam cannot wrap.
        // With a maximum of 100, 250 becomes 100; QProgressBar would ignore a value outside its
        // range.
        m_Progress->setValue(int(std::min<uint64_t>(wParam, uint64_t(m_Progress->maximum()))));
        result = 0;
        return true;
    case WM_TOGGLE_RECORDING:
        result = OnToggleRecording();
        return true;
    case WM_STOP_RECORDING: {
        const int32_t camera = CheckedIndex(wParam, 2);
        if (camera >= 0)
            m_ImageDlg[camera].StopRecording();
        m_ControlDlg.UpdateRecordLabel();
        m_ControlDlg.update();
        result = 0;
        return true;
    }
    case WM_CHANGE_GAIN_MODE:
        OnChangeGainMode();
        return true;
    default:
        return false;
    }
}

LRESULT CMainDlg::OnToggleRecording()
{
    // Two-camera mode alone decides here, not the link flags. Both windows are toggled even if the
    // first fails, and each failure has its own text.
    if (theApp.m_TwoCameraMode) {
        if (!m_ImageDlg[0].ToggleRecording())
            ShowRecordingError(this, 3262);
        if (!m_ImageDlg[1].ToggleRecording())
            ShowRecordingError(this, 3263);
    } else if (!m_ImageDlg[theApp.m_ActiveCamera & 1].ToggleRecording()) {
        ShowRecordingError(this, 3261);
    }
    // The label is refreshed after failures as well, so it follows the state the toggles really
    // left.
    m_ControlDlg.UpdateRecordLabel();
    m_ControlDlg.update();
    return 0;
}

void CMainDlg::OnChangeGainMode()
{
    const QString text = theApp.m_Language != 0 ? QStringLiteral("Setting gain mode...")
                                                : QStringLiteral(u"モード切替中です");
    // The gain change has its own dialog and event, apart from the pair WM_RESTART_CAMERA uses.
    RunBehindWaitDialog(m_GainWaitDlg, m_GainEvent, [this] { ChangeGainModeThread(this); }, text);
}

void CMainDlg::ChangeGainModeThread(CMainDlg* dialog)
{
    if (!dialog)
        return;
    CCameraContext& camera = theApp.m_Camera[theApp.m_ActiveCamera & 1];
    // Both modes are read before the stop, since the route may reach both windows although only
    // the active camera's gain changes.
    const int32_t kept[2] = {theApp.m_Camera[0].m_CaptureMode.load(), theApp.m_Camera[1].m_CaptureMode.load()};
    // This sensor must not run while its gain mode changes.
    const bool restart = camera.m_Kind == 24;
    if (restart) {
        dialog->StopLinkedCapture();
        RepaintOnWidgetThread(dialog->m_ControlDlg);
    }
    // Without a J5 object the mode is not sent, but a capture stopped above is still restarted
    // below.
    if (camera.IsJ5Kind() && camera.m_pJ5)
        camera.m_pJ5->SetHdrMode(camera.m_HdrMode);
    if (restart) {
        // The modes go back before the reset, which skips stopped and still cameras. If camera 0
        // was running and camera 1 still, only window 0 starts again, provided the route includes
        // it.
        theApp.m_Camera[0].m_CaptureMode = kept[0];
        theApp.m_Camera[1].m_CaptureMode = kept[1];
        dialog->ResetLinkedCapture();
        RepaintOnWidgetThread(dialog->m_ControlDlg);
    }
}

void CMainDlg::CloseModeless(QWidget*& dialog)
{
    // The pointer is taken by reference so that the caller's own variable becomes null, which
    // makes a repeated call do nothing. Hiding removes the dialog from the screen at once, ahead
    // of the deferred deletion.
    if (!dialog)
        return;
    dialog->hide();
    dialog->deleteLater();
    dialog = nullptr;
}

void CMainDlg::CloseModelessDialogs()
{
    // Dialogs that are not open are passed over. Unlike the closing messages, this does not call
    // ApplySettings on the control panel.
    CloseTargetSetDlg();
    CloseModeless(theApp.m_MeasureSetDlg);
    CloseModeless(theApp.m_CounterSetDlg);
    CloseModeless(theApp.m_CalibSetDlg);
}
