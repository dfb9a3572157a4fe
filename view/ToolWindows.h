#pragma once
// What the image windows share with the image-tool windows of the dialogs
// folder, which sits above this one: the open tools as guarded pointers,
// the values their paint handlers read, and the multi-focus tool's frame
// feed. The tools set and clear these on the user-interface thread; the
// pipeline threads read the atomics and tables and reach the widgets only
// through queued calls that check the pointers on the user-interface thread.
#include "imaging/DibImage.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>

// The open image-settings dialog and its quick popup; null while closed.
extern QPointer<QWidget> g_pImageSetDlg;
extern QPointer<QWidget> g_pImageSetDlgS;

// Focus meter: while g_FocusMeterOn is non-zero the active camera's window
// computes g_FocusValue from each processed frame and repaints g_pFocusDlg.
extern std::atomic<int32_t> g_FocusMeterOn;
extern std::atomic<int32_t> g_FocusValue;
extern QPointer<QWidget> g_pFocusDlg;

// Histogram tool: the shown flag, and the tables its paint handler reads
// under Lock (a grey table of 1024 counts, of which 256 are shown, and a
// colour table of blue, green and red, 256 counts each).
struct HISTOGRAMTOOL {
    std::atomic<int32_t> Shown{0};
    std::mutex Lock;
    int32_t Grey[1024] = {};
    int32_t Colour[3][256] = {};
    QPointer<QWidget> Window;  // user-interface thread only
};
extern HISTOGRAMTOOL g_HistogramTool;

// The multi-focus tool takes processed frames from the workers while it is
// open.
class IMultiFocusTool {
public:
    virtual ~IMultiFocusTool() = default;
    virtual void ProcessFrame(const CDibImage* frame) = 0;
};
// The open multi-focus tool, null when none. The tool sets it when it
// opens and calls ReleaseMultiFocusDlg before it goes.
extern std::atomic<IMultiFocusTool*> g_pMultiFocusDlg;
// Hands frame to the open multi-focus tool; false when none is open.
bool FeedMultiFocus(const CDibImage* frame);
// Clears g_pMultiFocusDlg and returns once no worker is inside the tool's
// ProcessFrame any more.
void ReleaseMultiFocusDlg();

// Shows a value the automatic exposure applied (4032 global gain, 4047
// exposure) in the open quick image-settings popup. User-interface thread.
void ShowInQuickImageSettings(int32_t id, int32_t value);

// Writes value as a signed integer into control id of dialog (an edit box,
// spin box or slider whose object name is the id); nothing when the dialog
// or control is missing. User-interface thread.
void SetDlgItemInt(QWidget* dialog, int32_t id, int32_t value);
