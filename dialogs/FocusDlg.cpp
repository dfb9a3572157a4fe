/*
 * Shows a popup meter with one bar for the current focus value and one for the highest value
 * painted so far. Opening resets g_FocusValue and publishes the dialog in g_pFocusDlg; each paint
 * loads the value, raises m_Peak and draws both bars. EndMeter undoes this from done() or the
 * destructor.
 */
#include "dialogs/FocusDlg.h"

#include "dialogs/PopupPlacement.h"
#include "view/ToolWindows.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int32_t kFullScale = 300;
constexpr QRgb kPeakColour = 0xFF00FF;
constexpr QRgb kValueColour = 0x00FF00;

int32_t BarEnd(const RECT& frame, int32_t value)
{
    const double width = double(frame.right - frame.left);
    // With left 10, right 235 and value 100, the bar ends at 10 + 75 = 85.
    return frame.left + int32_t(double(value) * width / kFullScale);
}

}  // namespace

CFocusDlg::CFocusDlg(QWidget* parent) : CPopupDlg(121, POPUP_GRACE_PICKER, true, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DpiScaleX(15), DpiScaleY(8), DpiScaleX(15), DpiScaleY(8));
    m_Frame = new QFrame(this);
    m_Frame->setObjectName(QString::number(IDC_FOCUS_FRAME));
    m_Frame->setFrameShape(QFrame::Box);
    m_Frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid black; }"));
    m_Frame->setFixedSize(DpiScaleX(225), DpiScaleY(24));
    layout->addWidget(m_Frame);
    adjustSize();
    OnInitDialog();
}

CFocusDlg::~CFocusDlg()
{
    // After done() the pointer is already null or may belong to a newer meter, which this
    // destructor must not switch off.
    if (g_pFocusDlg.data() == this)
        EndMeter();
}

FOCUSBARS CFocusDlg::FocusBars(const RECT& frame, int32_t value, int32_t peak)
{
    return {{frame.left, frame.top, BarEnd(frame, peak), frame.bottom},
            {frame.left, frame.top, BarEnd(frame, value), frame.bottom}};
}

void CFocusDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    m_Peak = 0;
    // A value left from an earlier meter would otherwise become the new peak at the first paint.
    g_FocusValue.store(0);
    g_pFocusDlg = this;
}

void CFocusDlg::EndMeter()
{
    g_pFocusDlg = nullptr;
    g_FocusMeterOn.store(0);
}

void CFocusDlg::done(int result)
{
    EndMeter();
    CPopupDlg::done(result);
}

void CFocusDlg::paintEvent(QPaintEvent* event)
{
    CPopupDlg::paintEvent(event);
    const int32_t value = g_FocusValue.load();
    m_Peak = std::max(m_Peak, value);
    const QRect r = m_Frame->geometry();
    // QRect's right and bottom lie inside the rectangle, while the bars use exclusive ends, hence
    // the added 1.
    const FOCUSBARS bars = FocusBars({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, value, m_Peak);
    QPainter painter(this);
    const auto fill = [&painter](const RECT& bar, QRgb colour) {
        painter.fillRect(QRect(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top), QColor(colour));
    };
    // The peak is never below the value, so drawing it second would hide the current bar.
    fill(bars.Peak, kPeakColour);
    fill(bars.Current, kValueColour);
}

void CFocusDlg::keyPressEvent(QKeyEvent* event)
{
    if (!EndPopupOnEnter(this, event))
        CPopupDlg::keyPressEvent(event);
}
