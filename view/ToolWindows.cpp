#include "view/ToolWindows.h"

#include "platform/Sleep.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSpinBox>

QPointer<QWidget> g_pImageSetDlg;
QPointer<QWidget> g_pImageSetDlgS;
std::atomic<int32_t> g_FocusMeterOn{0};
std::atomic<int32_t> g_FocusValue{0};
QPointer<QWidget> g_pFocusDlg;
HISTOGRAMTOOL g_HistogramTool;
std::atomic<IMultiFocusTool*> g_pMultiFocusDlg{nullptr};

namespace {

// Workers inside the multi-focus tool's ProcessFrame (or about to enter).
std::atomic<int32_t> g_MultiFocusCallers{0};

}  // namespace

bool FeedMultiFocus(const CDibImage* frame)
{
    // Without a tool the worker passes by uncounted, so that workers
    // arriving once ReleaseMultiFocusDlg has cleared the pointer never hold
    // its wait for the count to reach 0.
    if (!g_pMultiFocusDlg.load())
        return false;
    // Counted before the pointer is read again: once ReleaseMultiFocusDlg
    // has cleared the pointer and seen the count at 0, no worker can reach
    // the tool any more.
    g_MultiFocusCallers.fetch_add(1);
    IMultiFocusTool* tool = g_pMultiFocusDlg.load();
    if (tool && frame)
        tool->ProcessFrame(frame);
    g_MultiFocusCallers.fetch_sub(1);
    return tool != nullptr;
}

void ReleaseMultiFocusDlg()
{
    g_pMultiFocusDlg.store(nullptr);
    while (g_MultiFocusCallers.load() != 0)
        Sleep(1);
}

void SetDlgItemInt(QWidget* dialog, int32_t id, int32_t value)
{
    if (!dialog)
        return;
    QWidget* control = dialog->findChild<QWidget*>(QString::number(id));
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(QString::number(value));
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        slider->setValue(value);
}

void ShowInQuickImageSettings(int32_t id, int32_t value)
{
    SetDlgItemInt(g_pImageSetDlgS.data(), id, value);
}
