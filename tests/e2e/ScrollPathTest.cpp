// A still picture larger than its window, scrolled every way a user scrolls
// it, in full screen and in a window at its least size. What is checked is
// what the window system holds of the window (its backing store, or the
// screen under X), not a fresh paint of it: a picture that was not painted
// again after a scroll shows there as it was.
#include "tests/e2e/E2eApp.h"

#include "tests/e2e/E2eOptions.h"
#include "dialogs/ControlDlg.h"
#include "shell/HintTip.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zmtest;

constexpr int kScrollWaitMs = 5000;

// Pixel (x, y) of the test pictures: blue and green hold the low bytes of x
// and y, red their high bits, so that every pixel names its place.
QRgb PatternColour(int x, int y)
{
    return qRgb(((x >> 8) << 4) | (y >> 8), y & 0xFF, x & 0xFF);
}

QPoint PatternPlace(QRgb colour)
{
    return {qBlue(colour) | ((qRed(colour) >> 4) << 8), qGreen(colour) | ((qRed(colour) & 15) << 8)};
}

std::string PlaceText(QPoint p)
{
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

QString SavePattern(const CTempFolder& folder, const char* name, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, PatternColour(x, y));
    const QString path = QString::fromStdString(folder / name);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// What the window system shows of widget.
QImage Shown(const QWidget& widget)
{
    const QWidget* top = widget.window();
    const QPoint at = widget.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

RECT NavigatorView()
{
    std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
    return theApp.m_NavigatorView;
}

// A part of a scroll bar (arrow, handle) in its own coordinates.
QRect BarPart(const QScrollBar& bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Whether the whole hint of the status bar covers point p of window.
bool CoveredByHint(const QWidget& window, QPoint p)
{
    for (const CHintTip* tip : window.findChildren<CHintTip*>())
        if (tip->isVisible() && tip->geometry().contains(p))
            return true;
    return false;
}

void SendMove(QWidget* widget, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, held, {});
    QApplication::sendEvent(widget, &move);
}

// A left-button drag on widget from `from` by `by`, in a few steps.
void Drag(QWidget* widget, QPoint from, QPoint by)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        SendMove(widget, from + by * i / 4, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + by);
}

class ScrollPath : public ::testing::TestWithParam<E2eLanguage> {
public:
    ScrollPath() : m_App("scroll", GetParam()) {}

    CImageDlg& Window() const { return m_App.Main().m_ImageDlg[0]; }
    QWidget& Picture() const { return *Window().PictureControl(); }
    std::string Pane(int pane) const { return m_App.Main().m_StatusBar->PaneText(pane).toStdString(); }

    // Opens a test picture of size in image window 1.
    void Open(QSize size)
    {
        m_App.DropFiles(Window(), {SavePattern(m_App.Work(), "pattern.png", size)});
        const CDibImage still = Window().m_Still.Copy();
        ASSERT_EQ(still.m_Width, size.width());
        ASSERT_EQ(still.m_Height, size.height());
    }

    // The places the picture control shows at its corners and centre, as the
    // screen holds it, against those the window's view names: the image
    // window at 100 % shows pixel (left + x, top + y) at picture point (x, y).
    // A point that another window part covers (the whole hint of the status
    // bar) is left out.
    QString Mismatch(QPoint topLeft) const
    {
        const QImage shown = Shown(Picture());
        const QWidget* top = Picture().window();
        const int w = shown.width() - 1;
        const int h = shown.height() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, h / 2)}) {
            if (CoveredByHint(*top, Picture().mapTo(top, p)))
                continue;
            const QPoint place = PatternPlace(shown.pixel(p));
            if (place != topLeft + p)
                return QStringLiteral("picture point (%1, %2) shows pixel (%3, %4), not (%5, %6)")
                    .arg(p.x()).arg(p.y()).arg(place.x()).arg(place.y())
                    .arg(topLeft.x() + p.x()).arg(topLeft.y() + p.y());
        }
        return QString();
    }

    // The screen comes to show the part the navigator's frame names; the
    // frame starts where the window's offsets say.
    void ExpectScreenShowsNavigatorView(const char* way)
    {
        const RECT view = NavigatorView();
        EXPECT_EQ(view.left, -int(Window().m_ScrollX)) << way;
        EXPECT_EQ(view.top, -int(Window().m_ScrollY)) << way;
        const QPoint topLeft(view.left, view.top);
        if (!QTest::qWaitFor([&] { return Mismatch(topLeft).isEmpty(); }, kScrollWaitMs))
            ADD_FAILURE() << way << ": " << Mismatch(topLeft).toStdString();
    }

    // The readout names the pixel that the screen shows at picture point at
    // (on an X server the pointer's move arrives a moment later).
    void ExpectReadoutOfShownPixel(QPoint at, const char* way)
    {
        const QRgb colour = Shown(Picture()).pixel(at);
        const QPoint place = PatternPlace(colour);
        const int value = (59 * qGreen(colour) + 30 * qRed(colour) + 11 * qBlue(colour)) / 100;
        const std::vector<std::string> expected = {std::to_string(value),
                                                   QString::asprintf("%.1f", double(place.x())).toStdString(),
                                                   QString::asprintf("%.1f", double(place.y())).toStdString()};
        if (!QTest::qWaitFor([&] { return Readout() == expected; }, kScrollWaitMs)) {
            EXPECT_EQ(Readout(), expected) << way << " (value, x, y)";
        }
    }

    void ExpectNoReadout(const char* where)
    {
        const std::vector<std::string> none = {"", "", ""};
        if (!QTest::qWaitFor([&] { return Readout() == none; }, kScrollWaitMs)) {
            EXPECT_EQ(Readout(), none) << where << " (value, x, y)";
        }
    }

    std::vector<std::string> Readout() const { return {Pane(PANE_BRIGHTNESS), Pane(PANE_X), Pane(PANE_Y)}; }

    void Wheel(QPoint at, int delta)
    {
        QWheelEvent wheel(QPointF(at), Picture().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Picture(), &wheel);
    }

    mutable CE2eApp m_App;
};

struct SCROLLWAY {
    const char* name;
    std::function<void(ScrollPath&)> scroll;
};

}  // namespace

TEST_P(ScrollPath, StillFollowsEveryScrollWithTheNavigatorAndTheReadout)
{
    m_App.Run([&](CMainDlg& main) {
        Open({1600, 1200});
        CImageDlg& window = Window();
        QScrollBar& across = *window.HorizontalBar();
        QScrollBar& down = *window.VerticalBar();
        ASSERT_FALSE(across.isHidden());
        ASSERT_FALSE(down.isHidden());
        ASSERT_EQ(window.GetViewState().ZoomPercent, 100);
        ExpectScreenShowsNavigatorView("opened");
        const QPoint rest(Picture().width() / 3, Picture().height() / 3);
        SendMove(&Picture(), rest, Qt::NoButton);
        ExpectReadoutOfShownPixel(rest, "opened");

        const SCROLLWAY ways[] = {
            {"wheel", [rest](ScrollPath& t) { t.Wheel(rest, -120); }},
            {"arrow",
             [&down](ScrollPath&) {
                 QTest::mouseClick(&down, Qt::LeftButton, {}, BarPart(down, QStyle::SC_ScrollBarAddLine).center());
             }},
            {"bar drag",
             [&across](ScrollPath&) {
                 Drag(&across, BarPart(across, QStyle::SC_ScrollBarSlider).center(), QPoint(40, 0));
             }},
            // The bar's own keys (it takes no focus from a click; the image
            // window scrolls by no key of its own).
            {"key on the bar", [&across](ScrollPath&) { QTest::keyClick(&across, Qt::Key_PageDown); }},
            {"view drag", [](ScrollPath& t) { Drag(&t.Picture(), QPoint(300, 300), QPoint(-70, -30)); }},
            {"navigator drag",
             [&main](ScrollPath&) {
                 CControlDlg& panel = main.m_ControlDlg;
                 const RECT inner = panel.NavigatorInner();
                 const RECT frame = panel.GetNavigatorRect(true);
                 const QPoint centre(inner.left + (frame.left + frame.right) / 2,
                                     inner.top + (frame.top + frame.bottom) / 2);
                 Drag(&panel, centre, QPoint(12, 9));
             }},
        };
        for (const SCROLLWAY& way : ways) {
            const RECT before = NavigatorView();
            way.scroll(*this);
            const RECT after = NavigatorView();
            EXPECT_TRUE(after.left != before.left || after.top != before.top) << way.name << " did not scroll";
            ExpectScreenShowsNavigatorView(way.name);
            // The bars show where the view is, as a fresh paint of them would.
            for (QScrollBar* bar : {&across, &down})
                EXPECT_EQ(Shown(*bar), bar->grab().toImage().convertToFormat(QImage::Format_RGB32)) << way.name;
            // The wheel leaves the pointer on the picture: the readout follows
            // the pixel that came under it.
            if (&way == &ways[0])
                ExpectReadoutOfShownPixel(rest, way.name);
            SendMove(&Picture(), rest, Qt::NoButton);
            ExpectReadoutOfShownPixel(rest, way.name);
        }
        m_App.Shot("scrolled");
    });
}

TEST_P(ScrollPath, NoReadoutOffThePicture)
{
    m_App.Run([&](CMainDlg&) {
        // Narrower than the image window: grey beside it, a bar below.
        Open({300, 1200});
        CImageDlg& window = Window();
        ASSERT_TRUE(window.HorizontalBar()->isHidden());
        ASSERT_FALSE(window.VerticalBar()->isHidden());
        const QPoint on(100, 50);
        QTest::mouseMove(&Picture(), on);
        ExpectReadoutOfShownPixel(on, "on the picture");
        QTest::mouseMove(&window, QPoint(Picture().width() + 20, 50));
        ExpectNoReadout("beside the picture");
        QTest::mouseMove(&Picture(), on);
        QTest::mouseMove(window.VerticalBar(), QPoint(3, window.VerticalBar()->height() / 2));
        ExpectNoReadout("on the bar");
        QTest::mouseMove(&Picture(), on);
        QTest::mouseMove(&m_App.Main().m_ControlDlg, QPoint(20, 20));
        ExpectNoReadout("on the panel");
    });
}

TEST_P(ScrollPath, FullScreenReachesEveryRowOfAScrolledPicture)
{
    m_App.Run([&](CMainDlg& main) {
        const QRect screen = main.screen()->geometry();
        // A window smaller than the screen, so that a picture of the
        // screen's size scrolls in it.
        main.resize(main.minimumSize());
        CE2eApp::Pump(50);
        Open(screen.size());
        const QPoint rest(Picture().width() / 2, Picture().height() / 2);
        Wheel(rest, -120);
        ASSERT_LT(Window().m_ScrollY, 0.0);

        m_App.ClickPane(PANE_FULLSCREEN);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.isFullScreen() && main.geometry() == screen; }, kScrollWaitMs));
        CE2eApp::Pump(50);
        // The whole picture fills the screen, row 0 at its top.
        EXPECT_EQ(PlaceText(Window().geometry().topLeft()), PlaceText({0, 0}));
        ExpectScreenShowsNavigatorView("full screen");
        const QImage top = Shown(main);
        EXPECT_EQ(PlaceText(PatternPlace(top.pixel(0, 0))), PlaceText({0, 0}));
        const QPoint last(screen.width() - 1, screen.height() - 1);
        EXPECT_EQ(PlaceText(PatternPlace(top.pixel(last))), PlaceText(last));
        m_App.Shot("fullscreen");

        // With the status bar slid in, the bar reaches the last row and row 0.
        const QPoint edge(screen.left() + screen.width() / 3, screen.bottom() - 1);
        QCursor::setPos(edge);
        if (QCursor::pos() != edge)
            return;  // the platform does not move the pointer
        main.OnTimer100();
        ASSERT_EQ(main.m_Slid, 1);
        QScrollBar& down = *Window().VerticalBar();
        ASSERT_FALSE(down.isHidden());
        for (const int delta : {-120, 120}) {
            for (int i = 0; i < screen.height() / 50 + 1; ++i)
                Wheel(rest, delta);
            EXPECT_EQ(down.value(), delta < 0 ? down.maximum() : 0);
            ExpectScreenShowsNavigatorView(delta < 0 ? "slid, last row" : "slid, row 0");
            const QImage shown = Shown(Picture());
            EXPECT_EQ(PatternPlace(shown.pixel(0, delta < 0 ? shown.height() - 1 : 0)).y(),
                      delta < 0 ? screen.height() - 1 : 0);
        }
        m_App.Shot("fullscreen-slid");
        QCursor::setPos(screen.center());
        main.OnTimer100();
    });
}

TEST_P(ScrollPath, EscapeLeavesTheMainWindowOpenAndStillCancelsADialog)
{
    m_App.Run([&](CMainDlg& main) {
        const auto escape = [&main](const char* when) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &main, Qt::Key_Escape);
            CE2eApp::Pump(20);
            EXPECT_TRUE(main.isVisible()) << when;
        };
        escape("after the start");
        Open({1600, 1200});
        QTest::mouseClick(&Picture(), Qt::LeftButton, {}, QPoint(40, 40));
        escape("after a click on the picture");
        m_App.ClickPane(PANE_ZOOM);
        escape("after a click on the zoom pane");
        EXPECT_FALSE(Window().m_Still.Copy().IsEmpty());

        // A dialog over the main window still goes with Escape.
        bool answered = false;
        CE2eApp::AnswerNextModal([&answered](QWidget* shown) {
            answered = true;
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        m_App.ClickItem(kOptionsItem);
        EXPECT_TRUE(answered);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main.isVisible());
    });
}

// The window at its least size keeps every pane of the status bar whole,
// the readout's among them.
TEST_P(ScrollPath, SmallestWindowShowsEveryPaneWhole)
{
    m_App.Run([&](CMainDlg& main) {
        Open({1600, 1200});
        main.resize(1, 1);
        // As small as the window lets itself be made.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.size() == QSize(1, 1).expandedTo(main.minimumSize()); },
                                    kScrollWaitMs));
        CE2eApp::Pump(50);
        const QPoint on(Picture().width() / 2, Picture().height() / 2);
        SendMove(&Picture(), on, Qt::NoButton);
        ExpectReadoutOfShownPixel(on, "smallest window");
        const CMainStatusBar& bar = *main.m_StatusBar;
        EXPECT_TRUE(main.rect().contains(bar.geometry()));
        for (int pane = PANE_MENU; pane < STATUS_PANE_COUNT; ++pane) {
            const RECT r = bar.PaneRect(pane);
            EXPECT_EQ(r.right - r.left, StatusPaneWidth(pane, theApp.m_DpiX) + STATUS_PANE_BORDER) << pane;
            EXPECT_LE(r.right, bar.width()) << pane;
        }
        m_App.Shot("smallest");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScrollPath, ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const ::testing::TestParamInfo<E2eLanguage>& info) {
                             return info.param == E2eLanguage::English ? "English" : "Japanese";
                         });
