// The main window's status bar as the user reads it, in Japanese and in
// English at the program's font: in a window 1,200 pixels wide the rate panes
// show the fastest rate whole (at 96 to 288 dots per inch); at the window's
// first-start size and at 1,200 pixels every hint of pane 0 is whole or ends
// in "…" with the whole hint just above pane 0, clear of the pointer, for as
// long as the pointer rests on its item and after a click; the whole hint
// follows the bar when the window changes size and stays on top when the
// window lays its children out again, goes when the pointer leaves the
// window, and never covers the pointer's surroundings, a rubber band being
// drawn or a scroll bar as the pointer moves over the picture; the hint
// follows the control panel's item under a pointer that rests while the
// panel scrolls or folds; a calibration name too long for its pane shows
// whole as the pane's tooltip. With ZM_DIALOG_SHOTS set, pictures of the
// window go there.
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "shell/StatusPane.h"
#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "platform/ResourceModule.h"
#include "view/MouseRules.h"
#include "view/ThumbnailDlg.h"
#include "tests/support/Await.h"
#include "tests/support/ShownTexts.h"
#include "tests/support/TestPaths.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFont>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr int kWindowWidth = 1200;
// The width the main window opens at on a first start.
constexpr int kFirstStartWidth = 1024;
// The off-screen platform's resolution.
constexpr int32_t kScreenDpi = 96;
const QString kEllipsis = QStringLiteral("\u2026");
// The widest rate the rate panes show ("%.1f fps" below 100,000 a second).
const QString kFastestRate = QStringLiteral("99999.9 fps");

// Every text pane 0 shows as a hint: the panes' own, the control panel
// items', the thumbnail strip's and the image window's (its left- and
// right-button hints of every editing state).
std::vector<QString> EveryHint()
{
    std::set<uint32_t> ids;
    for (const STATUSPANE& pane : g_StatusPanes)
        ids.insert(pane.HintId);
    for (int32_t item = 0; item < CONTROL_ITEM_COUNT; ++item)
        if (const uint32_t id = ItemHintId(item))
            ids.insert(id);
    for (uint32_t id : CThumbnailDlg::HintIds())
        ids.insert(id);
    std::vector<QString> hints;
    for (uint32_t id : ids)
        hints.push_back(theApp.LoadText(id));
    std::set<QString> imageHints;
    for (int32_t state = 0; state <= 3; ++state)
        for (bool scrollBar : {false, true})
            for (int32_t zoom : {0, 100})
                for (bool objects : {false, true})
                    for (MEASUREKIND kind : {MK_LINE, MK_AREALINE}) {
                        const HINTIDS pair = HintIds(state, scrollBar, zoom, objects, kind);
                        QString hint;
                        for (uint32_t id : {pair.Left, pair.Right})
                            if (id)
                                hint += theApp.LoadText(id);
                        imageHints.insert(hint);
                    }
    hints.insert(hints.end(), imageHints.begin(), imageHints.end());
    return hints;
}

class MainStatusBarTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        ASSERT_NE(m_English, nullptr);
        theApp.m_EnglishResource = m_English.get();
        theApp.m_Language = GetParam();
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        theApp.m_ShowMenu = theApp.m_ShowThumbnail = 1;
        theApp.m_Design = {};
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        theApp.m_Monitors = {{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}};
        theApp.m_MonitorCount = 1;
        CMainDlg::s_FirstShow = false;
        m_Zoom = theApp.m_Zoom[0];
        m_CaptureMode = theApp.m_Camera[0].m_CaptureMode;
        Open(kScreenDpi);
    }

    // The main window on a screen of dpi dots per inch, width pixels wide
    // there (0: as large as it opens on a first start): its panes scaled,
    // and its font of 9 points as large in pixels as there.
    void Open(int32_t dpi, int width = kWindowWidth)
    {
        m_Dialog.reset();
        theApp.m_DpiKnown = true;
        theApp.m_DpiX = theApp.m_DpiY = dpi;
        m_Dialog = std::make_unique<CMainDlg>();
        m_Dialog->OnInitDialog();
        QFont font = m_Dialog->font();
        font.setPointSizeF(font.pointSizeF() * dpi / kScreenDpi);
        m_Dialog->setFont(font);
        if (width)
            m_Dialog->resize(width * dpi / kScreenDpi, 800);
        m_Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        // The pointer stays where an earlier window left it: it starts
        // outside, so that the first move into the window is a move.
        QCursor::setPos(m_Dialog->mapToGlobal(QPoint(m_Dialog->width() + 30, m_Dialog->height() / 2)));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        QToolTip::hideText();
        m_Dialog.reset();
        EndPlacing();
        theApp.m_Zoom[0] = m_Zoom;
        theApp.m_Camera[0].m_CaptureMode = m_CaptureMode;
        theApp.m_EnglishResource = nullptr;
        theApp.m_Language = 0;
        theApp.m_DpiX = theApp.m_DpiY = kScreenDpi;
    }

    CMainStatusBar& Bar() { return *m_Dialog->m_StatusBar; }
    CStatusPane& Pane(int pane) { return *Bar().findChild<CStatusPane*>(QStringLiteral("pane%1").arg(pane)); }
    // As the other windows write their texts.
    void SendPaneText(int pane, const QString& text)
    {
        SendMessageW(m_Dialog.get(), WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16()));
    }
    const char* Language() const { return GetParam() ? "en" : "ja"; }
    // The label, other than pane 0, that shows hint whole: in the window or
    // a window of its own (a tooltip); null when none does.
    const QLabel* WholeHintLabel(const QString& hint)
    {
        QList<QLabel*> labels = m_Dialog->findChildren<QLabel*>();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* label = qobject_cast<QLabel*>(window))
                labels.push_back(label);
        for (const QLabel* label : labels)
            if (label != &Pane(PANE_HINT) && label->isVisible() && label->text() == hint)
                return label;
        return nullptr;
    }
    // Where widget is in the main window.
    QRect InMainWindow(const QWidget& widget) const
    {
        return {m_Dialog->mapFromGlobal(widget.mapToGlobal(QPoint(0, 0))), widget.size()};
    }
    // The pointer moves to at in under, as the user moves it; the window
    // takes the move and whatever the move set going.
    static void PointAt(QWidget& under, QPoint at)
    {
        QCursor::setPos(under.mapToGlobal(at));
        QTest::mouseMove(&under, at);
        QCoreApplication::sendPostedEvents();
    }
    // Camera 1 shows a light grey still of width x height at zoom percent.
    void ShowStill(int32_t width, int32_t height, int32_t zoom)
    {
        CImageDlg& window = m_Dialog->m_ImageDlg[0];
        theApp.m_Zoom[0] = zoom;
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
        window.m_DisplaySlot = 0;
        CDibImage& display = window.m_DisplayImage[0];
        ASSERT_TRUE(display.Create(width, height, 8));
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(display.PictureRow(y), width, uint8_t(200));
        window.m_Still.Replace(display);
        window.LayoutPicture();
        QCoreApplication::processEvents();
    }
    // Forgets what was placed.
    static void EndPlacing()
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_MeasureChain.RemoveAll();
        delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
        theApp.m_MeasureState = 0;
    }
    // The longest hint, cut in pane 0 at the first-start size.
    static QString LongestHint()
    {
        const std::vector<QString> hints = EveryHint();
        return *std::max_element(hints.begin(), hints.end(),
                                 [](const QString& a, const QString& b) { return a.size() < b.size(); });
    }
    // What the window shows where the tip is: the tip, or what lies over it.
    bool ShowsOnTop(QWidget& tip) const
    {
        const QImage shown = m_Dialog->grab(InMainWindow(tip)).toImage().convertToFormat(QImage::Format_RGB32);
        return shown == tip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The label that shows a cut hint whole above pane 0.
    QLabel& Tip() { return *m_Dialog->findChild<QLabel*>(QStringLiteral("hintTip")); }
    // A visible widget's rectangle in the main window; empty when hidden.
    QRect ShownRect(const QWidget& widget) const { return widget.isVisible() ? InMainWindow(widget) : QRect(); }

    std::unique_ptr<CResourceModule> m_English;
    std::unique_ptr<CMainDlg> m_Dialog;
    int32_t m_Zoom = 0;
    int32_t m_CaptureMode = 0;
};

// The fastest rate the rate panes show is whole in both, on screens of 96
// to 288 dots per inch (the font's pixels do not grow evenly with them).
TEST_P(MainStatusBarTest, TheFastestRateIsWholeInBothRatePanes)
{
    for (const int32_t dpi : kTextFitDpis) {
        Open(dpi);
        for (int pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS})
            SendPaneText(pane, kFastestRate);
        int checked = 0;
        for (const SHOWNTEXT& shown : ShownTexts(Bar())) {
            if (shown.widget != &Pane(PANE_DISPLAY_FPS) && shown.widget != &Pane(PANE_CAMERA_FPS))
                continue;
            ++checked;
            EXPECT_EQ(shown.text, kFastestRate);
            EXPECT_GE(shown.has, shown.needs) << Language() << " at " << dpi << " dpi "
                                              << DescribeShownText("status bar", shown);
        }
        EXPECT_EQ(checked, 2);
        if (dpi == kScreenDpi)
            ShootIfAsked("statusbar_fastest_rate", *m_Dialog, GetParam());
    }
}

// Every hint is whole in pane 0, or ends in "…" there and shows whole just
// above pane 0, inside the window and whole in its tip, at the first-start
// size and at 1,200 pixels; a hint that fits takes the tip away.
TEST_P(MainStatusBarTest, EveryHintIsWholeOrCutWithTheWholeHintAbovePaneZero)
{
    for (const int width : {kFirstStartWidth, kWindowWidth}) {
        Open(kScreenDpi, width);
        const std::string size = " at " + std::to_string(m_Dialog->width()) + " px";
        // The pointer in the middle of the window, away from the tips.
        QCursor::setPos(m_Dialog->mapToGlobal(m_Dialog->rect().center()));
        QCoreApplication::processEvents();
        for (int pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS})
            SendPaneText(pane, kFastestRate);
        int cut = 0;
        for (const QString& hint : EveryHint()) {
            const std::string where = std::string(Language()) + size + " \"" + hint.toStdString() + "\"";
            SendPaneText(PANE_HINT, hint);
            CStatusPane& pane = Pane(PANE_HINT);
            EXPECT_GE(pane.width(), pane.sizeHint().width())
                << where << " shown as \"" << pane.text().toStdString() << "\"";
            EXPECT_EQ(Bar().PaneText(PANE_HINT).toStdString(), hint.toStdString()) << where;
            if (pane.text() == hint) {
                EXPECT_EQ(WholeHintLabel(hint), nullptr) << where << ": a tip of a hint that fits";
                continue;
            }
            ++cut;
            EXPECT_TRUE(pane.text().endsWith(kEllipsis) && hint.startsWith(pane.text().chopped(1))) << where;
            const QLabel* tip = WholeHintLabel(hint);
            ASSERT_NE(tip, nullptr) << where;
            const QRect at = InMainWindow(*tip);
            const RECT r = Bar().PaneRect(PANE_HINT);
            EXPECT_EQ(at.bottom(), Bar().y() - 1) << where;
            EXPECT_EQ(at.left(), Bar().x() + r.left) << where;
            EXPECT_TRUE(m_Dialog->rect().contains(at)) << where;
            for (const auto& check : {ShownTexts, ShownTextHeights}) {
                for (const SHOWNTEXT& shown : check(*m_Dialog)) {
                    if (shown.widget == tip) {
                        EXPECT_GE(shown.has, shown.needs) << "the tip of " << where;
                    }
                }
            }
            if (cut == 1 && width == kFirstStartWidth)
                ShootIfAsked("statusbar_cut_hint", *m_Dialog, GetParam());
        }
        EXPECT_GT(cut, 0) << Language() << size;
        const QString last = Bar().PaneText(PANE_HINT);
        SendPaneText(PANE_HINT, theApp.LoadText(3062));
        EXPECT_EQ(WholeHintLabel(last), nullptr) << "the tip of a cut hint after one that fits" << size;
    }
}

// Runs the event loop for ms milliseconds, asking wrong() after each pass;
// returns its first answer that is not empty, with the time it came.
std::string RestAndWatch(int ms, const std::function<std::string()>& wrong)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTest::qWait(20);
        const std::string answer = wrong();
        if (!answer.empty())
            return answer + " after " + std::to_string(ms - deadline.remainingTime()) + " ms of rest";
    }
    return {};
}

// Where the pointer rests at the first-start size: the full-screen pane of
// the status bar, the control panel's zoom item (clicked: it zooms in), and,
// with the distance tool armed and the thumbnail strip hidden, the picture
// just above pane 0 (clicked: the line's first point). While it rests (3 s,
// past the moment Qt asks the window under the pointer for its tooltip) and
// after the click, the whole hint shows above pane 0, off the pane, the item
// or the point the user works at.
TEST_P(MainStatusBarTest, ACutHintStaysWholeWhileThePointerRestsAndAfterAClick)
{
    struct PLACE {
        const char* name;
        bool strip;
        // The widget under the pointer, where in it, and the item's rectangle
        // in the main window.
        std::function<QWidget*(CMainDlg&, QPoint&, QRect&)> find;
        bool click;
    };
    const PLACE places[] = {
        {"full-screen pane", true,
         [](CMainDlg& main, QPoint& at, QRect& item) -> QWidget* {
             const RECT r = main.m_StatusBar->PaneRect(PANE_FULLSCREEN);
             at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
             item = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(main.m_StatusBar->pos());
             return main.m_StatusBar;
         },
         false},
        {"zoom item", true,
         [](CMainDlg& main, QPoint& at, QRect& item) -> QWidget* {
             CControlDlg& panel = main.m_ControlDlg;
             int32_t index = 0;
             while (g_ControlItems[index].Id != 3017)
                 ++index;
             const QRect hit = panel.ItemHitRect(index);
             at = QPoint(hit.right() - 2, hit.center().y());
             item = hit.translated(panel.pos());
             return &panel;
         },
         true},
        {"picture above pane 0", false,
         [](CMainDlg& main, QPoint& at, QRect& item) -> QWidget* {
             main.m_ControlDlg.OnItemAction(ITEM_LENGTH, 0);
             QWidget& window = main.m_ImageDlg[0];
             const QPoint point(main.m_StatusBar->x() + 60, main.m_StatusBar->y() - 12);
             at = window.mapFrom(&main, point);
             // The point being placed and the picture around it.
             item = QRect(point - QPoint(40, 40), QSize(81, 81));
             return &window;
         },
         true},
    };
    const CATEGORYOPTIONS category = theApp.m_Category;
    for (int s = 0; s < 7; ++s) {
        theApp.m_Category.Number[s] = s;
        theApp.m_Category.Show[s] = 1;
    }
    for (const PLACE& place : places) {
        theApp.m_ShowThumbnail = place.strip ? 1 : 0;
        Open(kScreenDpi, 0);
        ASSERT_EQ(m_Dialog->width(), kFirstStartWidth);
        // Qt shows tooltips in the active window only.
        m_Dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_Dialog.get()));
        QPoint at;
        QRect item;
        QWidget* under = place.find(*m_Dialog, at, item);
        PointAt(*under, at);
        const std::string where = std::string(Language()) + " " + place.name;
        const QString hint = Bar().PaneText(PANE_HINT);
        ASSERT_FALSE(hint.isEmpty()) << where;
        ASSERT_NE(Pane(PANE_HINT).text().toStdString(), hint.toStdString()) << where << ": the hint is not cut";
        const auto wrong = [this, &hint, &item]() -> std::string {
            const QLabel* tip = WholeHintLabel(hint);
            if (!tip)
                return "no whole hint";
            if (InMainWindow(*tip).intersects(item))
                return "the whole hint covers the item";
            return {};
        };
        EXPECT_EQ(RestAndWatch(3000, wrong), "") << where << " while the pointer rests";
        if (place.click) {
            QTest::mouseClick(under, Qt::LeftButton, {}, at);
            EXPECT_EQ(RestAndWatch(1000, wrong), "") << where << " after a click";
        }
        EndPlacing();
    }
    theApp.m_ShowThumbnail = 1;
    theApp.m_Category = category;
}

// A cut hint's whole text follows the status bar when the window changes
// size, and stays on top, just above the controls below it, when the window
// lays its children out again: here the thumbnail strip goes (a click on
// pane 3) and a zoomed picture's scroll bar comes down to the status bar.
TEST_P(MainStatusBarTest, TheWholeHintFollowsAResizeAndALayoutChange)
{
    Open(kScreenDpi, 0);
    ShowStill(1024, 768, 200);
    PointAt(*m_Dialog, m_Dialog->rect().center());
    const QString hint = LongestHint();
    SendPaneText(PANE_HINT, hint);
    const QScrollBar& scrollBar = *m_Dialog->m_ImageDlg[0].HorizontalBar();
    const auto check = [&](const std::string& after) {
        const std::string where = std::string(Language()) + " after " + after;
        ASSERT_EQ(WholeHintLabel(hint), &Tip()) << where;
        const QRect at = InMainWindow(Tip());
        const QRect bar = ShownRect(scrollBar);
        EXPECT_EQ(at.left(), Bar().x() + Bar().PaneRect(PANE_HINT).left) << where;
        // Just above the status bar, or above the scroll bar lying on it.
        const int floor = bar.bottom() == Bar().y() - 1 ? bar.top() : Bar().y();
        EXPECT_EQ(at.bottom(), floor - 1) << where << ": the scroll bar at " << bar.top() << ", the status bar at "
                                          << Bar().y();
        EXPECT_FALSE(at.intersects(bar)) << where;
        EXPECT_TRUE(ShowsOnTop(Tip())) << where << ": the whole hint is under another window";
    };
    check("opening");
    m_Dialog->resize(m_Dialog->width(), m_Dialog->height() - 90);
    ASSERT_TRUE(Await([this] { return Bar().y() + Bar().height() == m_Dialog->height(); }, "the new size",
                      [] { QTest::qWait(5); }));
    check("a resize");
    m_Dialog->OnStatusPress(PANE_THUMBNAIL, Qt::LeftButton, QPoint());
    ASSERT_FALSE(m_Dialog->m_ThumbnailDlg.isVisible());
    ASSERT_EQ(ShownRect(scrollBar).bottom(), Bar().y() - 1) << "the scroll bar is not above the status bar";
    check("the strip went");
}

// The pointer leaving the window takes the whole hint away; coming back
// brings it back while the hint is still cut: the full-screen pane's hint,
// cut at the first-start size.
TEST_P(MainStatusBarTest, TheWholeHintGoesWhenThePointerLeavesTheWindow)
{
    Open(kScreenDpi, 0);
    const QPoint outside = QCursor::pos();
    const RECT r = Bar().PaneRect(PANE_FULLSCREEN);
    const QPoint pane((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PointAt(Bar(), pane);
    const QString hint = Bar().PaneText(PANE_HINT);
    ASSERT_EQ(hint, theApp.LoadText(3077));
    ASSERT_NE(WholeHintLabel(hint), nullptr) << Language();
    const auto step = [] { QTest::qWait(5); };
    QCursor::setPos(outside);
    EXPECT_TRUE(Await([&] { return WholeHintLabel(hint) == nullptr; }, "the whole hint to go", step)) << Language();
    PointAt(Bar(), pane);
    EXPECT_TRUE(Await([&] { return WholeHintLabel(hint) != nullptr; }, "the whole hint back", step)) << Language();
}

// The rectangle around the pixels of picture, as it paints itself now,
// that differ from before, within r (in the picture's coordinates); null
// when none does.
QRect ChangedPixels(QWidget& picture, const QImage& before, const QRect& r)
{
    const QImage now = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect changed;
    const QRect within = r & now.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// With the distance tool armed and its first point placed, the pointer moves
// across the bottom left of the picture, step by step, and rests while the
// wheel scrolls the picture down and back up: the whole hint of the image
// window's cut hint never covers the pointer or the 40 pixels around it, the
// rubber band and its length label, or the picture's scroll bars; it shows
// somewhere on the way. At the first-start size and at
// 1,200 pixels (where the image window's hint fits and no whole hint
// shows), with the strip shown and hidden, the picture zoomed and (without
// the strip) fitted.
TEST_P(MainStatusBarTest, TheWholeHintLeavesThePointerTheRubberBandAndTheScrollBarsFree)
{
    struct CASE {
        int width;
        bool strip;
        int32_t zoom;
    };
    // A fitted picture ends far above pane 0 while the strip shows.
    std::vector<CASE> cases;
    for (const int width : {0, kWindowWidth})
        for (const CASE& c : {CASE{width, true, 200}, CASE{width, false, 0}, CASE{width, false, 200}})
            cases.push_back(c);
    for (const CASE& c : cases) {
        theApp.m_ShowThumbnail = c.strip ? 1 : 0;
        Open(kScreenDpi, c.width);
        ShowStill(1024, 768, c.zoom);
        CImageDlg& window = m_Dialog->m_ImageDlg[0];
        QWidget& picture = *window.PictureControl();
        const std::string where = std::string(Language()) + " at " + std::to_string(m_Dialog->width()) + " px" +
                                  (c.strip ? ", strip shown" : ", strip hidden") + ", zoom " +
                                  std::to_string(c.zoom) + " %";
        const QImage before = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect shown = InMainWindow(picture);
        const QPoint pictureAt = picture.mapTo(&window, QPoint(0, 0));
        m_Dialog->m_ControlDlg.OnItemAction(ITEM_LENGTH, 0);
        // The first point up and to the right of where the pointer goes.
        const QPoint first = pictureAt + QPoint(360, picture.height() - 230);
        PointAt(window, first);
        QTest::mouseClick(&window, Qt::LeftButton, {}, first);
        int tips = 0, moves = 0;
        // Where the whole hint is after the window took what the user did.
        const auto check = [&] {
            ++moves;
            const QLabel* tip = &Tip();
            if (!tip->isVisible())
                return;
            ++tips;
            const QRect r = InMainWindow(*tip);
            const QPoint pointer = m_Dialog->mapFromGlobal(QCursor::pos());
            const std::string move = where + ", pointer at " + std::to_string(pointer.x()) + "," +
                                     std::to_string(pointer.y()) + ", scrolled " + std::to_string(window.m_ScrollY) +
                                     ", tip at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                                     std::to_string(r.width()) + "x" + std::to_string(r.height());
            EXPECT_EQ(tip->text(), Bar().PaneText(PANE_HINT)) << move;
            EXPECT_TRUE(r.bottom() < Bar().y() && m_Dialog->rect().contains(r)) << move;
            EXPECT_FALSE(r.intersects(QRect(pointer - QPoint(40, 40), QSize(81, 81))))
                << move << ": the pointer's surroundings";
            for (const QScrollBar* bar : {window.HorizontalBar(), window.VerticalBar()})
                EXPECT_FALSE(r.intersects(ShownRect(*bar))) << move << ": a scroll bar";
            const QRect band = ChangedPixels(picture, before, r.translated(-shown.topLeft()));
            EXPECT_TRUE(band.isNull()) << move << ": the rubber band's pixels from " << band.x() + shown.x() << ","
                                       << band.y() + shown.y() << " to " << band.right() + shown.x() << ","
                                       << band.bottom() + shown.y();
        };
        for (const int dy : {110, 60, 30, 12, 3})
            for (const int dx : {2, 50, 100, 150, 200, 260, 320}) {
                PointAt(window, pictureAt + QPoint(dx, picture.height() - dy));
                check();
            }
        // The wheel scrolls a zoomed picture, the band with it, under a
        // pointer that stays.
        PointAt(window, pictureAt + QPoint(200, picture.height() - 10));
        for (const int delta : {-120, -120, -120, 120, 120, 120}) {
            const QPoint at = picture.mapFromGlobal(QCursor::pos());
            QWheelEvent wheel(at, QCursor::pos(), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&picture, &wheel);
            QCoreApplication::sendPostedEvents();
            check();
        }
        if (Pane(PANE_HINT).IsElided())
            EXPECT_GT(tips, 0) << where << ": no whole hint in " << moves << " moves";
        else
            EXPECT_EQ(tips, 0) << where << ": a whole hint of a hint that fits";
        EndPlacing();
    }
    theApp.m_ShowThumbnail = 1;
}

// The pointer rests over the control panel while the panel moves its items:
// wheel turns, a scroll by the scroll bar, the fold of a section above.
// After each, pane 0 shows the hint of the item now under the pointer (none
// between items), and a cut one shows whole above pane 0, as after a move.
TEST_P(MainStatusBarTest, ThePanelsHintFollowsTheItemUnderAPointerThatRests)
{
    const CATEGORYOPTIONS category = theApp.m_Category;
    for (int s = 0; s < 7; ++s) {
        theApp.m_Category.Number[s] = s;
        theApp.m_Category.Show[s] = 1;
    }
    Open(kScreenDpi, 0);
    CControlDlg& panel = m_Dialog->m_ControlDlg;
    ASSERT_TRUE(panel.ScrollBar()->isVisible()) << "the panel does not scroll";
    // The hint of the item under the pointer, as a move there shows it.
    const auto hintUnderPointer = [&panel]() -> QString {
        const QPoint p = panel.mapFromGlobal(QCursor::pos());
        for (int32_t i = 0; i < CONTROL_ITEM_COUNT; ++i)
            if (panel.ItemLabel(i)->isVisible() && panel.ItemHitRect(i).contains(p))
                return ItemHintId(i) ? theApp.LoadText(ItemHintId(i)) : QString();
        return {};
    };
    // Moves the items by move() until another item lies under the pointer
    // (or, with gap, a gap between items will do); after every move the
    // hint is that of what lies under the pointer.
    const auto follow = [&](const std::string& what, const std::function<void()>& move, int times, bool gap) {
        const std::string where = std::string(Language()) + " after " + what;
        const QString first = Bar().PaneText(PANE_HINT);
        QString last = first;
        for (int k = 0; k < times; ++k) {
            move();
            QCoreApplication::sendPostedEvents();
            const QString hint = hintUnderPointer();
            EXPECT_EQ(Bar().PaneText(PANE_HINT).toStdString(), hint.toStdString()) << where;
            if (Pane(PANE_HINT).IsElided()) {
                EXPECT_NE(WholeHintLabel(hint), nullptr) << where;
            }
            if (!last.isEmpty() && last != hint) {
                EXPECT_EQ(WholeHintLabel(last), nullptr) << where << ": the whole hint of the item before";
            }
            last = hint;
            if ((gap || !hint.isEmpty()) && hint != first)
                return;
        }
        ADD_FAILURE() << where << ": nothing else came under the pointer";
    };
    // The pointer on the save item (its hint is cut at this size).
    int32_t save = 0;
    while (g_ControlItems[save].Id != 3019)
        ++save;
    const QRect item = panel.ItemHitRect(save);
    PointAt(panel, QPoint(item.left() + 30, item.center().y()));
    ASSERT_EQ(Bar().PaneText(PANE_HINT), theApp.LoadText(3019)) << Language();
    follow("wheel turns", [&panel] {
        const QPoint at = panel.mapFromGlobal(QCursor::pos());
        QWheelEvent wheel(at, QCursor::pos(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &wheel);
    }, 20, false);
    QScrollBar& scrollBar = *panel.ScrollBar();
    follow("a scroll", [&scrollBar] { scrollBar.setValue(scrollBar.value() + 4); }, 50, false);
    follow("the first section folded", [&panel] { panel.Header(0)->click(); }, 1, true);
    follow("the first section unfolded", [&panel] { panel.Header(0)->click(); }, 1, true);
    theApp.m_Category = category;
}

// A pane too narrow for its text (a long calibration name) ends it in "…",
// shows it whole as its tooltip, and shows it whole again when the window
// makes room.
TEST_P(MainStatusBarTest, ACutPaneShowsItsWholeTextAsItsTooltip)
{
    const QString name = QStringLiteral("Objective 20x with the 0.5x adapter, 2025-03");
    SendPaneText(PANE_CALIBRATION, name);
    CStatusPane& pane = Pane(PANE_CALIBRATION);
    ASSERT_TRUE(pane.text().endsWith(kEllipsis)) << pane.text().toStdString();
    const RECT r = Bar().PaneRect(PANE_CALIBRATION);
    const QPoint inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, inside, Bar().mapToGlobal(inside));
    QApplication::sendEvent(&Bar(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), name);
    // Wide enough for the whole name.
    pane.resize(pane.fontMetrics().horizontalAdvance(name) + 40, pane.height());
    EXPECT_EQ(pane.text(), name);
    EXPECT_GE(pane.width(), pane.sizeHint().width());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainStatusBarTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "English" : "Japanese");
                         });

}  // namespace
