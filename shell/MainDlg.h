#pragma once
// The main window: it holds the image windows, the control panel, the
// thumbnail strip and the status bar, lays them out by the design options,
// switches to full screen and back, and every command that crosses windows
// passes through it.
#include "app/AppMessages.h"
#include "shell/MainLayout.h"
#include "dialogs/ControlDlg.h"
#include "platform/Event.h"
#include "platform/WinTypes.h"
#include "view/ImageDlg.h"
#include "view/ThumbnailDlg.h"

#include <QDialog>
#include <QIcon>
#include <functional>
#include <memory>
#include <vector>

class CLoadingDlg;
class CMainStatusBar;
class QProgressBar;

class CMainDlg;
extern CMainDlg* g_MainDlg;

// The About item of the window menu.
constexpr int IDM_ABOUTBOX = 16;
constexpr int MAIN_TIMER_ID = 100;
constexpr int MAIN_TIMER_PERIOD = 100;  // ms

class CMainDlg : public QDialog, public CMessageTarget {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Initialises the window and runs it modally.
    int DoModal();
    void OnInitDialog();

    // Places the children; nothing while image window 1 has no window.
    void Layout();
    // Switches between the window and full screen.
    void ToggleFullScreen();
    // Reads section "Window" and places the window by it (first show).
    void RestorePlacement();
    // Moves and sizes the window to r (screen coordinates of the client
    // area); where the compositor places windows (Wayland), only sizes it.
    void PlaceWindow(const RECT& r, bool canPlace);
    // Writes section "Window" and closes the modeless settings dialogs; runs
    // when the window is destroyed.
    void OnDestroy();

    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The program's messages that act on image windows or dialogs; returns
    // false for a message this window does not take.
    bool OnCommandMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Runs action on each window the message reaches, in order.
    void ForRoutedWindows(uint32_t message, const std::function<void(CImageDlg&)>& action);
    // WM_STOP_CAPTURE and WM_RESET_CAPTURE without the panel repaint; also
    // run by the gain-mode worker.
    void StopLinkedCapture();
    void ResetLinkedCapture();
    LRESULT OnToggleRecording();
    void OnChangeGainMode();
    static void ChangeGainModeThread(CMainDlg* dialog);
    // Destroys an open modeless dialog (its own closing handler is still on
    // the stack, so it goes once that returns) and forgets it.
    static void CloseModeless(QWidget*& dialog);
    static void CloseTargetSetDlg();
    // The target, measurement, counter and calibration dialogs, in this
    // order.
    void CloseModelessDialogs();
    // WM_NAVIGATOR_SCROLL: the navigator's source window scrolls to the
    // navigator's rectangle.
    void OnNavigatorScroll();

    // ---- status bar ---------------------------------------------------------
    void OnStatusMouseMove(int pane);
    void OnStatusPress(int pane, Qt::MouseButton button, QPoint globalPos);
    // Pane 12: the active window's zoom one step up (forward) or down.
    void StepZoom(bool forward);
    // Pane texts go through WM_SET_STATUS_TEXT.
    void SetStatusText(int pane, const QString& text);
    // What the whole hint above pane 0 leaves free, in this window's
    // coordinates: the controls shown (buttons, scroll bars, lists, fields
    // and the control panel's items) and, in each image window, the object
    // being placed or edited.
    std::vector<QRect> HintTipKeepClear() const;

    // ---- divider --------------------------------------------------------------
    // Moves the divider to cursor (client coordinates) and lays out.
    void MoveSplitter(POINT cursor);
    // A client point in the coordinates of the layout.
    POINT ToLayoutPoint(POINT client) const;

    // ---- Delete key -----------------------------------------------------------
    // Whether a Delete key pressed with the focus on this widget acts: in any
    // child of this window but a text field.
    bool IsDeleteKeyTarget(const QWidget* focus) const;
    // Delete with the focus in the thumbnail strip (or a child of it)
    // deletes its selected files; anywhere else the object under the cursor
    // in the active image window.
    void OnDeleteKey(const QWidget* focus);

    // The area the children are laid out in, in client coordinates: the
    // client area, or in full screen the frame that reaches above and below
    // it.
    RECT LayoutFrame() const;
    // The layout inputs of the current state.
    LAYOUTINPUT CurrentLayoutInput() const;
    // The monitor of full screen, in screen coordinates.
    RECT FullScreenMonitorRect() const;
    // The smallest size of the window: every fixed pane of the status bar
    // whole (the hint pane shrinks to nothing: its whole text shows above
    // it), and under the thumbnail strip an image area as high as the strip;
    // no larger than the screen leaves for a window.
    QSize MinimumWindowSize() const;
    // The 100 ms timer's work.
    void OnTimer100();

    static void LiveStartThread(CMainDlg* dialog);

    CImageDlg m_ImageDlg[2];
    CControlDlg m_ControlDlg;
    CThumbnailDlg m_ThumbnailDlg;
    CMainStatusBar* m_StatusBar = nullptr;
    QProgressBar* m_Progress = nullptr;  // positioned by WM_SET_PROGRESS; never shown

    int32_t m_Windowed = 1;          // 0 in full screen
    int32_t m_SavedStyle = 0;        // window state before full screen
    int32_t m_SavedMaximized = 0;    // the window was maximised before full screen
    RECT m_SavedRect = {};           // window rectangle before full screen
    RECT m_SavedNormalRect = {};     // normal rectangle before full screen
    int32_t m_Slid = 0;              // full screen: shrunk so that the status bar shows
    int32_t m_FullScreenMonitor = 0; // index in theApp.m_Monitors
    RECT m_FullScreenRect = {};      // that monitor's rectangle when full screen began
    int32_t m_MenuOverride = 0;      // 1 shown, -1 hidden before full screen, 0 toggled since
    int32_t m_ThumbOverride = 0;
    CLoadingDlg* m_LiveWaitDlg = nullptr;
    std::unique_ptr<CEvent> m_LiveEvent;
    CLoadingDlg* m_GainWaitDlg = nullptr;
    std::unique_ptr<CEvent> m_GainEvent;
    QIcon m_hIcon;

    // Set until the first window of the process has been shown.
    static bool s_FirstShow;

protected:
    void done(int result) override;
    // Escape does not end the program: only the close button, the window
    // menu or the end of the session close the main window.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSysCommand(int command);
    void ShowWindowMenu(QPoint globalPos);
    void UpdatePanelPanes();
    // Panes 2 and 3: the panel or the strip on or off.
    void TogglePanel(int32_t& shown, int32_t& override);
    void UpdateDividerCursor(POINT p);
    bool PointOverImageWindow(POINT p) const;
    void EnterFullScreen();
    void LeaveFullScreen();
    // The placement to store: the window's, or the one kept when full screen
    // began (then the panel flags are put back as they were).
    void TakePlacementToStore(int32_t& maximized, RECT& rect);

    bool m_Initialised = false;
    bool m_Destroyed = false;
    int m_TimerId = 0;
};
