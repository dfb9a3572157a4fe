/*
 * Builds a row of buttons whose clicks become messages to the owner, and lets the right mouse
 * button drag the whole row. The constructor settles, from the Qt platform name, whether the bar
 * is a window of its own or a child of its owner, and the placing methods convert screen points to
 * suit. OnInitDialog has to run before CentreAt, which needs the size fixed there; it also makes
 * the bar the event filter of its buttons, and the filter moves the bar through CentreAt.
 */
#include "view/SlideShowCtrl.h"

#include "app/AppMessages.h"
#include "app/DialogUnits.h"
#include "platform/UiFont.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The template in dialog units.
constexpr int32_t kBarWidth = 140;
constexpr int32_t kBarHeight = 18;
constexpr int32_t kButtonWidth = 20;

// A program cannot place its own top-level windows on Wayland.
bool CanPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// The ids do not run in step with the places (2406 stands before 2405 and 2404), so Button
// searches for an id instead of computing an index from it.
const SLIDEBUTTON CSlideShowCtrl::s_Buttons[BUTTON_COUNT] = {
    {2400, u"←", WM_SLIDESHOW_AUTO_BACK},  {2401, u"<<", WM_SLIDESHOW_STEP_BACK},
    {2402, u"<", WM_SLIDESHOW_PREV},        {2403, u"□", WM_SLIDESHOW_PAUSE},
    {2406, u">", WM_SLIDESHOW_NEXT},        {2405, u">>", WM_SLIDESHOW_STEP_FORWARD},
    {2404, u"→", WM_SLIDESHOW_AUTO_FORWARD},
};

CSlideShowCtrl::CSlideShowCtrl(QWidget* owner)
    : QWidget(owner, CanPlaceWindows() ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget),
      m_Owner(owner),
      m_Overlay(!CanPlaceWindows())
{
    setObjectName(QString::number(IDD));
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 8));
}

CSlideShowCtrl::~CSlideShowCtrl() = default;

int32_t CSlideShowCtrl::OnInitDialog()
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    setFixedSize(DluToPixelsX(units, kBarWidth), DluToPixelsY(units, kBarHeight));
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        auto* button = new QPushButton(QString::fromUtf16(s_Buttons[i].Text), this);
        button->setObjectName(QString::number(s_Buttons[i].Id));
        button->setFont(font());
        button->setAutoDefault(false);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // Button 3, for example, covers 60 to 80 units, and the last ends at 7 * 20 = 140, the
        // width of the bar.
        button->setGeometry(DluRect(units, i * kButtonWidth, 0, kButtonWidth, kBarHeight));
        // Moves without a button held reach the filter too: they end a drag.
        button->setMouseTracking(true);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
        m_Table[i] = button;
    }
    return 1;
}

QPushButton* CSlideShowCtrl::Button(int32_t id) const
{
    for (int32_t i = 0; i < BUTTON_COUNT; ++i)
        if (s_Buttons[i].Id == id)
            return m_Table[i];
    // Before OnInitDialog the table is empty, so a known id gives null as well.
    return nullptr;
}

void CSlideShowCtrl::OnButton(int32_t index)
{
    SendMessageW(m_Owner.data(), s_Buttons[index].Message, 0, 0);
}

void CSlideShowCtrl::PlaceAt(QPoint screen)
{
    // A child's position counts from its parent's corner, a window's from the screen's.
    if (m_Overlay && parentWidget())
        move(parentWidget()->mapFromGlobal(screen));
    else
        move(screen);
}

void CSlideShowCtrl::CentreAt(QPoint screen)
{
    PlaceAt(screen - QPoint(width() / 2, height() / 2));
}

QPoint CSlideShowCtrl::ScreenPos() const
{
    if (m_Overlay && parentWidget())
        return parentWidget()->mapToGlobal(pos());
    return pos();
}

bool CSlideShowCtrl::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || button->parent() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_Drag = 1;
            button->setCursor(Qt::SizeAllCursor);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_Drag = 0;
            button->unsetCursor();
        }
        break;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // buttons() holds all the buttons down, so a second one pressed beside the right one ends
        // the drag too, and only a new right press starts it again.
        if (move->buttons() != Qt::RightButton) {
            m_Drag = 0;
            button->unsetCursor();
        } else if (m_Drag) {
            // The global position is used because a position within the button would shift as the
            // bar moves under the cursor.
            CentreAt(move->globalPosition().toPoint());
            button->setCursor(Qt::SizeAllCursor);
        }
        break;
    }
    case QEvent::ContextMenu:
        // The right button drags the bar: it opens no menu.
        event->accept();
        return true;
    default:
        break;
    }
    // The button goes on with every message.
    return QWidget::eventFilter(watched, event);
}
