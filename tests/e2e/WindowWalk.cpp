#include "tests/e2e/WindowWalk.h"

#include "app/LoadingDlg.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/OptionSetDlg.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/WindowTexts.h"
#include "view/ImageDlg.h"
#include "view/ThumbnailDlg.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zmtest {

namespace {

constexpr int kWalkPollMs = 5;
constexpr int kWalkGiveUpMs = 10000;

// Lets the events that the last step queued (layouts, posted calls) run.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A window a user looks at: not a tooltip, and no wait dialog, which ends by
// itself.
bool IsUsersWindow(const QWidget* widget)
{
    return widget && widget->isWindow() && widget->windowType() != Qt::ToolTip && !qobject_cast<const CLoadingDlg*>(widget);
}

// The windows shown at one moment. One that has gone since is none of them,
// though a window shown later may take its place in memory (the next box
// of the same call).
using SHOWNWINDOWS = std::vector<QPointer<const QWidget>>;

SHOWNWINDOWS ShownWindows()
{
    SHOWNWINDOWS shown;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.emplace_back(window);
    return shown;
}

bool Among(const SHOWNWINDOWS& windows, const QWidget* window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// A window shown now that was not among before and is not in hand: the
// modal or popup one first.
QWidget* NewWindow(const SHOWNWINDOWS& before, const std::set<const QWidget*>& inHand)
{
    const auto fresh = [&](const QWidget* window) {
        return IsUsersWindow(window) && window->isVisible() && !Among(before, window) && !inHand.count(window);
    };
    for (QWidget* window : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
        if (fresh(window))
            return window;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (fresh(window))
            return window;
    return nullptr;
}

void CloseWindow(QWidget& window)
{
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
}

// The mouse over a point of widget, no button held.
void MoveMouse(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &move);
}

}  // namespace

// Reads each window of the program as it shows; a message box that no step
// waits for is closed once read, as its Escape key closes it.
class CWindowWalk::CWatcher : public QObject {
public:
    explicit CWatcher(CWindowWalk& walk) : m_Walk(walk) { qApp->installEventFilter(this); }
    ~CWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->windowType() != Qt::ToolTip) {
            QPointer<QWidget> shown(widget);
            QTimer::singleShot(0, this, [this, shown] {
                if (!shown || !shown->isVisible())
                    return;
                if (IsUsersWindow(shown) && m_Walk.Offer(*shown))
                    return;  // a step awaited it
                m_Walk.Read(*shown);
                if (qobject_cast<QMessageBox*>(shown.data()))
                    CloseWindow(*shown);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CWindowWalk& m_Walk;
};

CWindowWalk::CWindowWalk() : m_Watcher(std::make_unique<CWatcher>(*this)) {}

CWindowWalk::~CWindowWalk() = default;

void CWindowWalk::SetStation(const QString& station)
{
    m_Station = station;
}

void CWindowWalk::Read(QWidget& window)
{
    const QString prefix = m_Station + QStringLiteral(" | ") + WindowName(window) + QStringLiteral(" | ");
    for (const WINDOWTEXT& text : WindowTexts(window)) {
        m_Texts[prefix + text.place] = text.text;
        if (!text.whole)
            m_Cut[prefix + text.place] = text.text;
    }
}

// Reads the window with each page of the tabs within `within` that no other
// tab page holds, and of the tabs on each of those pages. A page shows and
// the others hide at once: no event runs meanwhile, and the window stays.
void CWindowWalk::ReadPagesWithin(QWidget& window, QWidget& within)
{
    Read(window);
    for (QTabWidget* tabs : within.findChildren<QTabWidget*>()) {
        bool outermost = tabs->isVisible();
        for (const QWidget* up = tabs->parentWidget(); up && up != &within && outermost; up = up->parentWidget())
            outermost = !qobject_cast<const QTabWidget*>(up);
        if (!outermost)
            continue;
        const int first = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            ReadPagesWithin(window, *tabs->widget(page));
        }
        tabs->setCurrentIndex(first);
    }
}

void CWindowWalk::ReadEveryPage(QWidget& window)
{
    // What the window queued as it showed runs first; it may close the
    // window for good.
    const QPointer<QWidget> alive(&window);
    Settle();
    if (!alive)
        return;
    ReadPagesWithin(window, window);
    // The options dialog shows one page at a time, chosen in its list.
    if (auto* options = qobject_cast<COptionSetDlg*>(&window)) {
        QTreeWidget& list = *options->m_Tree;
        QTreeWidgetItem* first = list.currentItem();
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            list.setCurrentItem(list.topLevelItem(i));
            ReadPagesWithin(window, window);
        }
        list.setCurrentItem(first);
    }
}

// A window awaited: the windows shown before it, what to do with it, and
// whether it showed or the wait ended.
struct CWindowWalk::CATCH {
    QString station;
    std::function<void(QWidget&)> explore;
    SHOWNWINDOWS before;
    QTimer poll;
    QElapsedTimer waited;
    bool seen = false;
    bool over = false;
};

bool CWindowWalk::Waiting() const
{
    for (const auto& awaited : m_Awaited)
        if (!awaited->over)
            return true;
    return false;
}

void CWindowWalk::Handle(CATCH& awaited, QWidget& window)
{
    awaited.poll.stop();
    awaited.seen = awaited.over = true;
    m_InHand.insert(&window);
    const QPointer<QWidget> alive(&window);

    const QString outer = m_Station;
    m_Station = awaited.station;
    // The pointer rests on the window, as the user's does who reads it: a
    // popup that closes once the pointer leaves it stays.
    QCursor::setPos(window.mapToGlobal(window.rect().center()));
    ReadEveryPage(window);
    if (awaited.explore && alive)
        awaited.explore(window);
    if (alive && window.isVisible())
        CloseWindow(window);
    m_InHand.erase(&window);
    m_Station = outer;
}

bool CWindowWalk::Offer(QWidget& window)
{
    for (const std::shared_ptr<CATCH>& awaited : m_Awaited) {
        if (!awaited->over && !Among(awaited->before, &window) && !m_InHand.count(&window)) {
            const std::shared_ptr<CATCH> taken = awaited;  // the list may grow meanwhile
            Handle(*taken, window);
            return true;
        }
    }
    return false;
}

void CWindowWalk::Then(const QString& station, const std::function<void(QWidget&)>& explore)
{
    auto awaited = std::make_shared<CATCH>();
    awaited->station = station;
    awaited->explore = explore;
    awaited->before = ShownWindows();
    CATCH* const raw = awaited.get();
    // A modal window shows inside the step that opens it: the poll finds it
    // there.
    QObject::connect(&raw->poll, &QTimer::timeout, [this, raw] {
        if (raw->over) {
            raw->poll.stop();
        } else if (QWidget* window = NewWindow(raw->before, m_InHand)) {
            Handle(*raw, *window);
        } else if (raw->waited.hasExpired(kWalkGiveUpMs)) {
            raw->poll.stop();
            raw->over = true;
        }
    });
    raw->waited.start();
    raw->poll.start(kWalkPollMs);
    m_Awaited.push_back(std::move(awaited));
}

void CWindowWalk::Open(const QString& station, const std::function<void()>& open,
                       const std::function<void(QWidget&)>& explore)
{
    const size_t first = m_Awaited.size();
    Then(station, explore);
    open();
    // A window that does not hold the step up shows once the step has run;
    // the windows its own steps open may show later still.
    const auto pending = [&] {
        for (size_t i = first; i < m_Awaited.size(); ++i)
            if (!m_Awaited[i]->over)
                return true;
        return false;
    };
    (void)QTest::qWaitFor([&] { return !pending(); }, kWalkGiveUpMs + 1000);
    for (size_t i = first; i < m_Awaited.size(); ++i) {
        EXPECT_TRUE(m_Awaited[i]->seen) << "no window opened at " << m_Awaited[i]->station.toStdString();
        m_Awaited[i]->poll.stop();
        m_Awaited[i]->over = true;
    }
    // Only the outermost step lets its windows go: an inner one may still
    // be on the stack of a handler.
    if (first == 0 && !Waiting())
        m_Awaited.clear();
    Settle();
}

bool CWindowWalk::OpenIfShown(const QString& station, const std::function<void()>& open,
                              const std::function<void(QWidget&)>& explore)
{
    const size_t first = m_Awaited.size();
    Then(station, explore);
    const std::shared_ptr<CATCH> awaited = m_Awaited.back();
    open();
    Settle();
    awaited->poll.stop();
    awaited->over = true;
    // Unseen, it awaited nothing (and led to no further wait): no step
    // expects it.
    if (!awaited->seen)
        m_Awaited.pop_back();
    if (first == 0 && !Waiting())
        m_Awaited.clear();
    return awaited->seen;
}

void CWindowWalk::Hints(CMainDlg& main)
{
    CControlDlg& panel = main.m_ControlDlg;
    CMainStatusBar& bar = *main.m_StatusBar;
    const auto hint = [&](const QString& over) {
        Settle();
        m_Texts[m_Station + QStringLiteral(" | hints | ") + over] = bar.PaneText(PANE_HINT);
    };
    for (int32_t item = 0; item < CONTROL_ITEM_COUNT; ++item) {
        if (!panel.ItemLabel(item) || panel.ItemLabel(item)->isHidden())
            continue;
        ScrollPanelTo(panel, [&] { return panel.ItemHitRect(item); });
        MoveMouse(panel, panel.ItemHitRect(item).center());
        hint(QStringLiteral("control panel item %1").arg(item));
        MoveMouse(panel, QPoint(-1000, -1000));
    }
    for (int pane = 0; pane < STATUS_PANE_COUNT; ++pane) {
        const RECT r = bar.PaneRect(pane);
        MoveMouse(bar, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        hint(QStringLiteral("status pane %1").arg(pane));
    }
    // The strip's buttons, its first cell and its free end; the picture.
    CThumbnailDlg& strip = main.m_ThumbnailDlg;
    for (const char* button : {"1001", "1002", "1003", "1004"}) {
        if (auto* widget = strip.findChild<QWidget*>(QLatin1String(button))) {
            MoveMouse(*widget, widget->rect().center());
            hint(QStringLiteral("strip button %1").arg(QLatin1String(button)));
        }
    }
    MoveMouse(strip, QPoint(strip.width() / 8, strip.height() / 2));
    hint(QStringLiteral("strip's first cell"));
    MoveMouse(strip, QPoint(strip.width() - 30, strip.height() / 2));
    hint(QStringLiteral("strip's end"));
    QWidget& picture = *main.m_ImageDlg[0].PictureControl();
    MoveMouse(picture, picture.rect().center());
    hint(QStringLiteral("picture"));
}

}  // namespace zmtest
