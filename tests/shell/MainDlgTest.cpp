// The main window on the off-screen platform: status-bar hints and clicks,
// the zoom cycle, the divider drag, full screen, the Delete key and the
// placement.
#include "shell/FullScreen.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "app/ZurazuzApp.h"
#include "imaging/ImageFile.h"
#include "measure/ScaleParam.h"
#include "platform/PrivateProfile.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"
#include "tests/support/RectTestUtil.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

// The widget's place as a RECT with exclusive right and bottom. QRect::right() and bottom() name
// the last pixel inside, so the edges are computed from the size: x 10 and width 5 give 15, not
// 14.
RECT GeometryOf(const QWidget& w)
{
    const QRect r = w.geometry();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The middle of a pane in the status bar's own coordinates, where the mouse helpers expect it. A
// pane from 100 to 180 gives x 140.
QPoint PaneCentre(const CMainStatusBar& bar, int pane)
{
    const RECT r = bar.PaneRect(pane);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Opens the real main window with known settings in theApp. The settings a window reads while
// starting have to be set before Open; later changes reach it through clicks, messages or its own
// methods.
class MainDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_Language = 0;
        theApp.m_DpiKnown = true;
        theApp.m_DpiX = theApp.m_DpiY = 96;
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        for (int32_t& flag : theApp.m_LinkFlags)
            flag = 0;
        theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100;
        theApp.m_ShowMenu = theApp.m_ShowThumbnail = 1;
        theApp.m_Design = {};
        // 1 means a vertical divider, with the two image windows side by side; 0 puts one above
        // the other.
        theApp.m_Design.Flg = 1;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_Screen = {screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()};
        theApp.m_Monitors = {m_Screen};
        theApp.m_MonitorCount = 1;
        // Keeps the show in Open from restoring a placement. The placement tests call
        // RestorePlacement themselves or set the flag again.
        CMainDlg::s_FirstShow = false;
    }

    void TearDown() override
    {
        // The window goes first, while theApp still has the values it was opened with.
        m_Dialog.reset();
        theApp.m_TwoCameraMode = 0;
        // The English module belongs to the test that loaded it and is freed when that test ends,
        // so the pointer to it must not stay behind.
        theApp.m_EnglishResource = nullptr;
    }

    // A new window at the given size, initialised before it is shown. It returns once the window
    // is exposed, so geometry and visibility can be read at once.
    CMainDlg& Open(QSize size = {1000, 700})
    {
        m_Dialog = std::make_unique<CMainDlg>();
        m_Dialog->OnInitDialog();
        m_Dialog->resize(size);
        m_Dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        return *m_Dialog;
    }

    // Sends a real press and release to the status bar, so the test also covers the way from a
    // click to the pane under it.
    void ClickPane(int pane, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_Dialog->m_StatusBar, button, {}, PaneCentre(*m_Dialog->m_StatusBar, pane));
    }

    QString Pane(int pane) const { return m_Dialog->m_StatusBar->PaneText(pane); }

    // Switches and waits until the window has its new size.
    void ToggleFullScreen()
    {
        // Read before the switch, because the switch changes it.
        const bool entering = m_Dialog->m_Windowed != 0;
        m_Dialog->ToggleFullScreen();
        // Entering is finished when the window both reports full screen and covers the monitor;
        // leaving waits for the state alone. The window system may apply either change later than
        // the call.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return entering == m_Dialog->isFullScreen() && (!entering || GeometryOf(*m_Dialog) == m_Screen);
        }));
        // Lets resize events still in the queue place the children.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CMainDlg> m_Dialog;
    RECT m_Screen = {};
};

// Every value differs from its default, so each pane shows what was read.
TEST_F(MainDlgTest, InitialPaneTexts)
{
    theApp.m_TwoCameraMode = 1;
    theApp.m_ActiveCamera = 1;
    theApp.m_Zoom[0] = 200;
    // Zoom 0 means "fit to the window" and is shown as a word instead of a percentage.
    theApp.m_Zoom[1] = 0;
    theApp.m_ShowMenu = 0;
    theApp.m_ShowThumbnail = 0;
    Open();
    EXPECT_EQ(Pane(PANE_MENU), QString::fromUtf8("ﾒﾆｭｰ OFF"));
    EXPECT_EQ(Pane(PANE_THUMBNAIL), QString::fromUtf8("ｻﾑﾈｲﾙ OFF"));
    // Cameras are counted from 0 inside and from 1 on the screen.
    EXPECT_EQ(Pane(PANE_CAMERA), "Cam2");
    EXPECT_EQ(Pane(PANE_ZOOM), "Fit");
    EXPECT_EQ(Pane(PANE_FULLSCREEN), QString::fromUtf8("ﾌﾙｽｸﾘｰﾝ"));
    EXPECT_EQ(g_MainDlg, m_Dialog.get());
    EXPECT_TRUE(m_Dialog->m_ImageDlg[1].IsCreated());
    EXPECT_EQ(m_Dialog->m_ImageDlg[1].m_CameraIndex, 1);
    // The reconnect watch of the active window only, without the "Camera" link.
    EXPECT_EQ(m_Dialog->m_ImageDlg[0].m_ReconnectWatch, 0);
    EXPECT_EQ(m_Dialog->m_ImageDlg[1].m_ReconnectWatch, 1);

    // The other camera active: its zoom.
    theApp.m_ActiveCamera = 0;
    // Open alone would construct the new window while the old one still exists, so the old one is
    // removed first.
    m_Dialog.reset();
    Open();
    EXPECT_EQ(Pane(PANE_CAMERA), "Cam1");
    // The zoom of camera 1, set to 200 at the start; the "Fit" before belonged to camera 2.
    EXPECT_EQ(Pane(PANE_ZOOM), "200%");
}

TEST_F(MainDlgTest, HoveringEachPaneShowsItsHintInPaneZero)
{
    Open();
    for (int pane = 0; pane < STATUS_PANE_COUNT; ++pane) {
        QTest::mouseMove(m_Dialog->m_StatusBar, PaneCentre(*m_Dialog->m_StatusBar, pane));
        // The expected text comes from the same pane table and resource that the window uses, so
        // this checks that each pane leads to its own hint.
        EXPECT_EQ(Pane(PANE_HINT), theApp.LoadText(g_StatusPanes[pane].HintId)) << pane;
        EXPECT_FALSE(Pane(PANE_HINT).isEmpty()) << pane;
    }
    // The loop ended on the last pane, whose hint is still showing. It is compared with a literal,
    // so an error in the resource lookup cannot cancel itself out.
    EXPECT_EQ(Pane(PANE_HINT), QString::fromUtf8("ウィンドウ⇔フルスクリーンを切り替えます"));
    // Off every pane: the hint pane empties.
    m_Dialog->OnStatusMouseMove(-1);
    EXPECT_TRUE(Pane(PANE_HINT).isEmpty());
}

TEST_F(MainDlgTest, HintsInEnglish)
{
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    theApp.m_EnglishResource = english.get();
    theApp.m_Language = 1;
    Open();
    QTest::mouseMove(m_Dialog->m_StatusBar, PaneCentre(*m_Dialog->m_StatusBar, PANE_ZOOM));
    EXPECT_EQ(Pane(PANE_HINT), "Current zoom");
    EXPECT_EQ(Pane(PANE_MENU), "Menu ON");
    // The window has to go before the local English module is freed at the end of this function;
    // TearDown would be too late.
    m_Dialog.reset();
    theApp.m_Language = 0;
}

TEST_F(MainDlgTest, PanesTwoAndThreeHideAndShowPanelAndStrip)
{
    CMainDlg& dialog = Open();
    // Kept to show at the end that hiding and showing both leads back to the very same rectangle.
    const RECT withBoth = GeometryOf(dialog.m_ImageDlg[0]);
    EXPECT_TRUE(dialog.m_ControlDlg.isVisible());
    EXPECT_TRUE(dialog.m_ThumbnailDlg.isVisible());

    ClickPane(PANE_MENU);
    EXPECT_EQ(theApp.m_ShowMenu, 0);
    EXPECT_FALSE(dialog.m_ControlDlg.isVisible());
    EXPECT_EQ(Pane(PANE_MENU), QString::fromUtf8("ﾒﾆｭｰ OFF"));
    // With the panel gone, the image window takes the full width.
    EXPECT_EQ(dialog.m_ImageDlg[0].width(), dialog.width());

    ClickPane(PANE_THUMBNAIL);
    EXPECT_EQ(theApp.m_ShowThumbnail, 0);
    EXPECT_FALSE(dialog.m_ThumbnailDlg.isVisible());
    EXPECT_EQ(Pane(PANE_THUMBNAIL), QString::fromUtf8("ｻﾑﾈｲﾙ OFF"));
    // With the strip gone as well, just the status bar takes height from the image.
    EXPECT_EQ(dialog.m_ImageDlg[0].height(), dialog.height() - dialog.m_StatusBar->height());

    ClickPane(PANE_MENU);
    ClickPane(PANE_THUMBNAIL);
    EXPECT_EQ(theApp.m_ShowMenu, 1);
    EXPECT_EQ(theApp.m_ShowThumbnail, 1);
    EXPECT_TRUE(dialog.m_ControlDlg.isVisible());
    EXPECT_TRUE(dialog.m_ThumbnailDlg.isVisible());
    EXPECT_EQ(Pane(PANE_MENU), QString::fromUtf8("ﾒﾆｭｰ ON"));
    EXPECT_EQ(GeometryOf(dialog.m_ImageDlg[0]), withBoth);
}

TEST_F(MainDlgTest, ChildrenArePlacedByTheLayout)
{
    theApp.m_TwoCameraMode = 1;
    // The panel's side and the strip's edge are switched from the defaults and the divider moved
    // off centre, so a child placed without regard to the design would be found.
    theApp.m_Design.MenuLR = 1;
    theApp.m_Design.TNTB = 1;
    theApp.m_Design.SplitPos = 30;
    CMainDlg& dialog = Open();
    // The layout function gives the expected rectangles from the window's own input. This checks
    // that the children follow it; the last two lines check the sides themselves, panel at the
    // left and strip at the top.
    const MAINLAYOUT expected = ComputeLayout(dialog.CurrentLayoutInput());
    EXPECT_EQ(dialog.CurrentLayoutInput().ClientWidth, 1000);
    EXPECT_EQ(GeometryOf(*dialog.m_StatusBar), expected.StatusBar);
    EXPECT_EQ(GeometryOf(dialog.m_ControlDlg), expected.Panel);
    EXPECT_EQ(GeometryOf(dialog.m_ThumbnailDlg), expected.Strip);
    EXPECT_EQ(GeometryOf(dialog.m_ImageDlg[0]), expected.Image[0]);
    EXPECT_EQ(GeometryOf(dialog.m_ImageDlg[1]), expected.Image[1]);
    EXPECT_EQ(expected.Panel.left, 0);
    EXPECT_EQ(expected.Strip.top, 0);
}

TEST_F(MainDlgTest, ZoomPaneCyclesForwardAndBackward)
{
    Open();
    const int32_t cycle[] = {0, 50, 100, 200, 400, 800, 1600};
    for (int i = 0; i < 7; ++i) {
        theApp.m_Zoom[0] = cycle[i];
        ClickPane(PANE_ZOOM);
        // One step forward with wrap-around: 100 goes to 200, and 1600 at index 6 goes to index 0,
        // which is "Fit".
        EXPECT_EQ(theApp.m_Zoom[0], cycle[(i + 1) % 7]) << cycle[i];
        EXPECT_EQ(Pane(PANE_ZOOM), theApp.m_Zoom[0] ? QString("%1%").arg(theApp.m_Zoom[0]) : QString("Fit"));
        // The left click has moved the zoom on, so the starting value is set again before the step
        // back.
        theApp.m_Zoom[0] = cycle[i];
        ClickPane(PANE_ZOOM, Qt::RightButton);
        // Adding 6 modulo 7 is one step back without a negative index: from index 0 it gives 6, so
        // "Fit" goes to 1600.
        EXPECT_EQ(theApp.m_Zoom[0], cycle[(i + 6) % 7]) << cycle[i];
    }
    // A zoom set elsewhere goes to the next step up or down.
    theApp.m_Zoom[0] = 75;
    // 75 is not in the cycle. It lies between 50 and 100, so a left click gives 100 and a right
    // click 50.
    ClickPane(PANE_ZOOM);
    EXPECT_EQ(theApp.m_Zoom[0], 100);
    theApp.m_Zoom[0] = 75;
    ClickPane(PANE_ZOOM, Qt::RightButton);
    EXPECT_EQ(theApp.m_Zoom[0], 50);
    EXPECT_EQ(Pane(PANE_ZOOM), "50%");
    // One camera: the other zoom is left alone.
    EXPECT_EQ(theApp.m_Zoom[1], 100);
}

TEST_F(MainDlgTest, ScaleLinkCopiesTheZoomInTwoCameraMode)
{
    theApp.m_TwoCameraMode = 1;
    theApp.m_ActiveCamera = 1;
    theApp.m_Zoom[0] = 400;
    theApp.m_Zoom[1] = 200;
    Open();
    // Steps the active second camera from 200 to 400. The first has stood at 400 from the start.
    ClickPane(PANE_ZOOM);
    EXPECT_EQ(theApp.m_Zoom[1], 400);
    EXPECT_EQ(theApp.m_Zoom[0], 400);  // unlinked: untouched

    // From here a step sets both zooms: 400 goes to 800, and the two right clicks below lead
    // through 400 back to 200.
    theApp.m_LinkFlags[LINK_SCALE] = 1;
    ClickPane(PANE_ZOOM);
    EXPECT_EQ(theApp.m_Zoom[1], 800);
    EXPECT_EQ(theApp.m_Zoom[0], 800);
    ClickPane(PANE_ZOOM, Qt::RightButton);
    ClickPane(PANE_ZOOM, Qt::RightButton);
    EXPECT_EQ(theApp.m_Zoom[1], 200);
    EXPECT_EQ(theApp.m_Zoom[0], 200);
}

// Sends one mouse event straight to the widget. button is the one that changed and buttons are
// those held afterwards: a move has no changed button but a held one, and a release is the
// reverse.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(MainDlgTest, MostlySidewaysDragTurnsAHorizontalDividerVertical)
{
    theApp.m_TwoCameraMode = 1;
    // Panel and strip are hidden, so the image windows span the window and its centre, x 500 of
    // 1000, is also the centre of the image area.
    theApp.m_ShowMenu = theApp.m_ShowThumbnail = 0;
    // Starts with a horizontal divider, the state the drag has to turn.
    theApp.m_Design.Flg = 0;
    CMainDlg& dialog = Open();
    // Windows one above the other; press in the gap between them.
    const QRect top = dialog.m_ImageDlg[0].geometry();
    const QRect bottom = dialog.m_ImageDlg[1].geometry();
    // Makes sure there is a gap to press in; its middle is taken as the press point.
    ASSERT_LT(top.bottom(), bottom.top());
    const QPoint press(500, (top.bottom() + bottom.top()) / 2);
    SendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Move is 1 for as long as the divider is being dragged.
    EXPECT_EQ(theApp.m_Design.Move, 1);
    EXPECT_EQ(dialog.cursor().shape(), Qt::SizeVerCursor);

    // Sideways over an image window: the divider turns vertical, its gap
    // centred on the cursor.
    const QPoint sideways = press + QPoint(-120, 30);
    SendMouse(&dialog, QEvent::MouseMove, sideways, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(theApp.m_Design.Flg, 1);
    // The cursor is now at x 380. The gap is 10 pixels wide around it, so the left window ends at
    // 375 and the right one starts at 385. The 1 is added because QRect::right() is the last pixel
    // inside.
    EXPECT_EQ(dialog.m_ImageDlg[0].geometry().right() + 1, sideways.x() - 5);
    EXPECT_EQ(dialog.m_ImageDlg[1].geometry().left(), sideways.x() + 5);
    EXPECT_EQ(dialog.m_ImageDlg[0].height(), dialog.m_ImageDlg[1].height());
    EXPECT_EQ(dialog.cursor().shape(), Qt::SizeHorCursor);

    SendMouse(&dialog, QEvent::MouseButtonRelease, sideways, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(theApp.m_Design.Move, 0);
    // The offset is what a later start lays out again.
    EXPECT_EQ(theApp.m_Design.SplitPos, 500 - sideways.x());
}

// A right click as the window system reports it: the context event goes to
// the deepest widget at the point and up through those that pass it on.
// Whether the main window's menu opened (it is closed again at once).
bool RightClickOpensMenu(CMainDlg& dialog, QPoint point)
{
    // childAt gives the deepest visible child, or null over the window's bare surface, in which
    // case the window itself is the target.
    QWidget* target = dialog.childAt(point);
    if (!target)
        target = &dialog;
    bool opened = false;
    // An open menu may run an event loop of its own and hold up sendEvent below, so the timer is
    // set beforehand to fire inside that loop and close it.
    QTimer::singleShot(0, &dialog, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = true;
            menu->close();
        }
    });
    const QPoint local = target->mapFrom(&dialog, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &event);
    // Without a menu the timer has not fired yet. It runs here, while the local flag it refers to
    // still exists.
    QCoreApplication::processEvents();
    return opened;
}

TEST_F(MainDlgTest, RightClickOpensTheWindowMenuWhereNothingElseTakesIt)
{
    theApp.m_Zoom[0] = 50;  // the picture leaves a surround in its window
    CMainDlg& dialog = Open();
    CImageDlg& window = dialog.m_ImageDlg[0];
    const CTempFolder folder;
    CDibImage still;
    // At 50% this shows as 160 by 120, much smaller than the image window.
    still.Create(320, 240, 8);
    const std::u16string path = FromUtf8(folder / "still.bmp");
    ASSERT_TRUE(SaveImageFile(path.c_str(), &still, 90, 8, 1));
    ASSERT_EQ(window.OpenImageFile(path.c_str()), 1);
    const QRect picture = window.PictureControl()->geometry();
    // Guarantees that the point 5 pixels from the window's right edge, used next, lies beside the
    // picture and not on it.
    ASSERT_LT(picture.right() + 10, window.width());
    const QPoint surround = window.mapTo(&dialog, QPoint(window.width() - 5, picture.center().y()));
    ASSERT_EQ(dialog.childAt(surround), &window) << "the point lies on the image window's own surface";
    // The name in each row tells in a failure message which place behaved differently.
    const struct {
        const char* where;
        QPoint point;
        bool menu;
    } cases[] = {
        {"image window's surround", surround, true},
        {"picture", window.mapTo(&dialog, picture.center()), false},
        {"thumbnail strip", dialog.m_ThumbnailDlg.mapTo(&dialog, QPoint(3, 3)), true},
        {"between the image area and the panel", QPoint(dialog.m_ControlDlg.geometry().left() - 3, 100), true},
        {"zoom pane", dialog.m_StatusBar->mapTo(&dialog, PaneCentre(*dialog.m_StatusBar, PANE_ZOOM)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightClickOpensMenu(dialog, c.point), c.menu) << c.where;
}

TEST_F(MainDlgTest, PressOutsideTheImageWindowsStartsNoDrag)
{
    theApp.m_TwoCameraMode = 1;
    CMainDlg& dialog = Open();
    // Between the image area and the control panel.
    const QPoint press(dialog.m_ControlDlg.geometry().left() - 3, 100);
    SendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The press was 3 pixels to the left of the panel, which is a gap too but not the one between
    // the image windows.
    EXPECT_EQ(theApp.m_Design.Move, 0);
}

TEST_F(MainDlgTest, FullScreenAndBackRestoresRectangleAndPanels)
{
    // One panel shown and one hidden, so that coming back has to restore each flag and cannot
    // simply switch both on.
    theApp.m_ShowThumbnail = 0;
    CMainDlg& dialog = Open({700, 500});
    dialog.move(40, 30);
    const QRect before = dialog.geometry();

    ToggleFullScreen();
    EXPECT_EQ(dialog.m_Windowed, 0);
    EXPECT_EQ(dialog.m_Slid, 0);
    EXPECT_TRUE(dialog.isFullScreen());
    EXPECT_EQ(GeometryOf(dialog), m_Screen);
    // The screen's height, which in full screen is also the bottom edge in the window's own
    // coordinates.
    const int bottom = m_Screen.bottom - m_Screen.top;
    EXPECT_FALSE(dialog.m_ControlDlg.isVisible());
    // Full screen hides the panel through the same flag that the user's setting lives in, so the
    // old value has to be kept for the way back.
    EXPECT_EQ(theApp.m_ShowMenu, 0);
    EXPECT_EQ(Pane(PANE_FULLSCREEN), QString::fromUtf8("ｳｨﾝﾄﾞｳ"));
    // The status bar lies just below the screen, the image fills the screen.
    EXPECT_EQ(dialog.m_StatusBar->geometry().top(), bottom);
    EXPECT_EQ(dialog.m_ImageDlg[0].geometry(), QRect(0, 0, m_Screen.right - m_Screen.left, bottom));

    ToggleFullScreen();
    EXPECT_EQ(dialog.m_Windowed, 1);
    EXPECT_EQ(dialog.geometry(), before);
    EXPECT_FALSE(dialog.isFullScreen());
    EXPECT_EQ(theApp.m_ShowMenu, 1);
    // Was hidden before and stays hidden.
    EXPECT_EQ(theApp.m_ShowThumbnail, 0);
    EXPECT_TRUE(dialog.m_ControlDlg.isVisible());
    EXPECT_FALSE(dialog.m_ThumbnailDlg.isVisible());
    EXPECT_EQ(Pane(PANE_FULLSCREEN), QString::fromUtf8("ﾌﾙｽｸﾘｰﾝ"));
}

// At its least size, at either screen resolution, the window keeps the
// panes a click works on whole, inside the bar, and working.
TEST_F(MainDlgTest, SmallestWindowKeepsThePanesAClickWorksOn)
{
    for (const int32_t dpi : {96, 144}) {
        theApp.m_DpiX = theApp.m_DpiY = dpi;
        // The round before left zoom 200 and the panel hidden; both are set again for the second
        // DPI value.
        theApp.m_Zoom[0] = 100;
        theApp.m_ShowMenu = 1;
        CMainDlg& dialog = Open();
        // The window's minimum size stops this request, which is how the test reaches that minimum
        // without knowing it.
        dialog.resize(1, 1);
        // As small as the window lets itself be made.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.size() == QSize(1, 1).expandedTo(dialog.minimumSize()); }))
            << dpi;
        const CMainStatusBar& bar = *dialog.m_StatusBar;
        EXPECT_EQ(bar.geometry(), QRect(0, dialog.height() - bar.BarHeight(), dialog.width(), bar.BarHeight()));
        for (int pane : {PANE_MENU, PANE_THUMBNAIL, PANE_ZOOM, PANE_FULLSCREEN}) {
            const RECT r = bar.PaneRect(pane);
            // The pane keeps its full width for this DPI, border included, so the bar has not
            // squeezed it.
            EXPECT_EQ(r.right - r.left, StatusPaneWidth(pane, dpi) + STATUS_PANE_BORDER) << dpi << " " << pane;
            EXPECT_LE(r.right, bar.width()) << dpi << " " << pane;
        }
        ClickPane(PANE_ZOOM);
        EXPECT_EQ(theApp.m_Zoom[0], 200) << dpi;
        ClickPane(PANE_MENU);
        EXPECT_FALSE(dialog.m_ControlDlg.isVisible()) << dpi;
        // Full screen, and back to the least size.
        const QSize least = dialog.size();
        ClickPane(PANE_FULLSCREEN);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isFullScreen() && GeometryOf(dialog) == m_Screen; })) << dpi;
        ClickPane(PANE_FULLSCREEN);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isFullScreen() && dialog.size() == least; })) << dpi;
    }
}

// Full screen on a monitor smaller than the window's least size (another
// monitor than the one that set it) covers that monitor exactly; the least
// size comes back with the window.
TEST_F(MainDlgTest, FullScreenCoversAMonitorSmallerThanTheLeastSize)
{
    CMainDlg& dialog = Open();
    // Taken before the next line enlarges it: this is the minimum that has to be back after full
    // screen.
    const QSize least = dialog.minimumSize();
    // A minimum 100 pixels beyond the screen both ways has the same effect as a monitor smaller
    // than the window allows.
    dialog.setMinimumSize(m_Screen.right - m_Screen.left + 100, m_Screen.bottom - m_Screen.top + 100);
    dialog.ToggleFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isFullScreen(); }));
    QCoreApplication::processEvents();
    // What the window manager is told: no least size beyond the monitor.
    EXPECT_LE(dialog.minimumWidth(), m_Screen.right - m_Screen.left);
    EXPECT_LE(dialog.minimumHeight(), m_Screen.bottom - m_Screen.top);
    EXPECT_EQ(GeometryOf(dialog), m_Screen);
    dialog.ToggleFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isFullScreen(); }));
    EXPECT_EQ(dialog.minimumSize(), least);
}

TEST_F(MainDlgTest, MaximisedWindowComesBackMaximised)
{
    CMainDlg& dialog = Open({600, 400});
    dialog.move(20, 20);
    // The rectangle before maximising, which has to survive the maximised state and both switches.
    const QRect normal = dialog.geometry();
    dialog.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized(); }));
    ToggleFullScreen();
    EXPECT_FALSE(dialog.isMaximized());
    ToggleFullScreen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized(); }));
    // Asks for the rectangle from before maximising; had the switches overwritten it, the window
    // would come back at another size.
    dialog.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.geometry() == normal; })) << dialog.geometry().x();
}

TEST_F(MainDlgTest, PanelToggledInFullScreenStaysAsToggled)
{
    CMainDlg& dialog = Open();
    ToggleFullScreen();
    // Entering full screen had hidden the strip, so this click switches it on.
    ClickPane(PANE_THUMBNAIL);  // shown in full screen
    EXPECT_EQ(theApp.m_ShowThumbnail, 1);
    // The click also ends the note that full screen had hidden the strip. If it stayed, leaving
    // would apply the old value over the user's choice.
    EXPECT_EQ(dialog.m_ThumbOverride, 0);
    EXPECT_TRUE(dialog.m_ThumbnailDlg.isVisible());
    ToggleFullScreen();
    EXPECT_EQ(theApp.m_ShowThumbnail, 1);
    EXPECT_EQ(theApp.m_ShowMenu, 1);
}

TEST_F(MainDlgTest, StatusBarSlidesInAtTheBottomEdge)
{
    CMainDlg& dialog = Open();
    ToggleFullScreen();
    const int imageHeight = dialog.m_ImageDlg[0].height();
    // The bottom of the full-screen pane in the bar's coordinates, which is the height the image
    // has to give up when the bar slides in.
    const int zone = dialog.m_StatusBar->PaneRect(PANE_FULLSCREEN).bottom;
    // Two pixels above the exclusive bottom edge, so still on the screen.
    const QPoint edge(m_Screen.left + 300, m_Screen.bottom - 2);
    const int bottom = m_Screen.bottom - m_Screen.top;
    // Not every platform lets a program move the cursor, so the position is read back and the test
    // skipped where it did not change.
    QCursor::setPos(edge);
    if (QCursor::pos() != edge)
        ZM_SKIP(MachineLacks) << "a platform that moves the cursor";
    // The timer handler is called directly, so the slide does not depend on when a tick arrives.
    dialog.OnTimer100();
    EXPECT_EQ(dialog.m_Slid, 1);
    EXPECT_EQ(dialog.m_StatusBar->geometry().bottom() + 1, bottom);
    EXPECT_EQ(dialog.m_ImageDlg[0].height(), imageHeight - zone);
    // A second tick with the cursor at the same place leaves the bar out; it must not switch back
    // and forth.
    dialog.OnTimer100();
    EXPECT_EQ(dialog.m_Slid, 1);
    // Away from the edge, the next tick puts the bar below the screen and gives the image its
    // height back.
    QCursor::setPos(m_Screen.left + 300, m_Screen.top + 300);
    dialog.OnTimer100();
    EXPECT_EQ(dialog.m_Slid, 0);
    EXPECT_EQ(dialog.m_StatusBar->geometry().top(), bottom);
    EXPECT_EQ(dialog.m_ImageDlg[0].height(), imageHeight);
}

TEST_F(MainDlgTest, DestroyInFullScreenPutsThePanelFlagsBack)
{
    theApp.m_ShowMenu = 1;
    theApp.m_ShowThumbnail = 0;
    CMainDlg& dialog = Open();
    ToggleFullScreen();
    EXPECT_EQ(theApp.m_ShowMenu, 0);
    // theApp outlives the window, so closing in full screen has to undo the hiding. Otherwise the
    // panel would be gone at the next start although the user had it on.
    dialog.OnDestroy();
    EXPECT_EQ(theApp.m_ShowMenu, 1);
    EXPECT_EQ(theApp.m_ShowThumbnail, 0);
}

TEST_F(MainDlgTest, DeleteKeyActsWhereverTheFocusIsButInTextFields)
{
    theApp.m_TwoCameraMode = 1;
    CMainDlg& dialog = Open();
    // A widget inside the image window, to show that the focus may sit deeper than the window
    // itself. Parents own all four widgets made here.
    auto* inImage = new QWidget(&dialog.m_ImageDlg[1]);
    auto* field = new QLineEdit(&dialog.m_ThumbnailDlg);
    auto* button = new QPushButton(&dialog.m_ControlDlg);
    auto* panelField = new QLineEdit(&dialog.m_ControlDlg);
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(&dialog.m_ImageDlg[0]));
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(&dialog.m_ImageDlg[1]));
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(inImage));
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(&dialog.m_ThumbnailDlg));
    // A text field is refused inside the strip, where its parent alone would be accepted.
    EXPECT_FALSE(dialog.IsDeleteKeyTarget(field));
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(&dialog.m_ControlDlg));
    EXPECT_TRUE(dialog.IsDeleteKeyTarget(button));
    EXPECT_FALSE(dialog.IsDeleteKeyTarget(panelField));
    // The main window itself is no target, and neither is a missing focus, which arrives as null.
    EXPECT_FALSE(dialog.IsDeleteKeyTarget(&dialog));
    EXPECT_FALSE(dialog.IsDeleteKeyTarget(nullptr));

    // A text field keeps its Delete key.
    field->setText("abc");
    field->show();
    field->setFocus();
    // setText leaves the cursor behind the last letter, where Delete would remove nothing. At
    // position 0 it takes the "a".
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "bc");
}

TEST_F(MainDlgTest, StatusTextMessages)
{
    CMainDlg& dialog = Open();
    const char16_t text[] = u"校正 A";
    EXPECT_EQ(SendMessageW(&dialog, WM_SET_STATUS_TEXT, PANE_CALIBRATION, LPARAM(text)), 1);
    EXPECT_EQ(Pane(PANE_CALIBRATION), QString::fromUtf8("校正 A"));
    // Posted, the text shows once the message is delivered. (Not a rate
    // pane: the window's rate tick empties those while no camera runs, and
    // on a busy machine it may be due just then.)
    static const char16_t posted[] = u"校正 B";
    // The message carries only the pointer, which is read when it is delivered. The text is static
    // so that it exists until then.
    EXPECT_TRUE(PostMessageW(&dialog, WM_SET_STATUS_TEXT, PANE_CALIBRATION, LPARAM(posted)));
    // Posting returns before delivery, so the first text is still there.
    EXPECT_EQ(Pane(PANE_CALIBRATION), QString::fromUtf8("校正 A"));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pane(PANE_CALIBRATION), QString::fromUtf8("校正 B"));
}

TEST_F(MainDlgTest, FirstShowWithoutWindowSectionMakesTheWindowOnePixelWider)
{
    // An empty path leaves no settings file to read a placement from.
    theApp.m_IniPath[0] = 0;
    CMainDlg& dialog = Open({640, 480});
    dialog.move(50, 60);
    const QRect before = dialog.geometry();
    dialog.RestorePlacement();
    // Position and height stay; the width goes from 640 to 641.
    EXPECT_EQ(dialog.geometry(), QRect(before.x(), before.y(), before.width() + 1, before.height()));
    EXPECT_FALSE(CMainDlg::s_FirstShow);
}

}  // namespace

namespace {

TEST_F(MainDlgTest, WhereTheCompositorPlacesWindowsOnlyTheSizeIsRestored)
{
    CMainDlg& dialog = Open({640, 480});
    dialog.move(50, 60);
    const QPoint position = dialog.pos();
    // With false the position is left to the window system and the size alone is used: 1100 - 300
    // = 800 wide, 800 - 200 = 600 high.
    dialog.PlaceWindow({300, 200, 1100, 800}, false);
    EXPECT_EQ(dialog.pos(), position);
    EXPECT_EQ(dialog.size(), QSize(800, 600));
    // With true the position is applied as well, so the whole rectangle can be compared: 860 by
    // 500 at 300, 200.
    dialog.PlaceWindow({300, 200, 1160, 700}, true);
    EXPECT_EQ(dialog.geometry(), QRect(300, 200, 860, 500));
}

}  // namespace

namespace {

// The settings file of a test, in a folder of its own.
class MainDlgPlacementTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        m_Path = m_Folder / "ZorMeasure.ini";
        // Set before the window opens, so its reading and writing go to the test's own file.
        CopyText(theApp.m_IniPath, FromUtf8(m_Path));
    }
    void TearDown() override
    {
        // The window is destroyed while the path is still set; the path is emptied after that for
        // the tests without a settings file.
        MainDlgTest::TearDown();
        theApp.m_IniPath[0] = 0;
    }

    // Loads the file again on each call, so it sees what has reached the disk and not a value held
    // in memory. A missing key fails the test with its name.
    int32_t Stored(const char16_t* key)
    {
        CProfileFile profile;
        EXPECT_TRUE(profile.Load(m_Path));
        std::u16string value;
        EXPECT_TRUE(profile.Find(u"Window", key, value)) << ToUtf8(key);
        return int32_t(ProfileTextToInt(value));
    }

    // Replaces the whole file with the text. The file is closed when the function returns, so the
    // window can read it right after.
    void Store(const std::string& text)
    {
        QFile file(QString::fromStdString(m_Path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }

    CTempFolder m_Folder;
    std::string m_Path;
};

TEST_F(MainDlgPlacementTest, ClosingWritesTheWindowSection)
{
    // A section from elsewhere, to show that writing the placement leaves it as it was.
    Store("[Option]\nScale0=50\n");
    CMainDlg& dialog = Open({860, 480});
    dialog.move(30, 40);
    const QRect r = dialog.geometry();
    dialog.OnDestroy();
    EXPECT_EQ(Stored(u"Window_Max"), 0);
    EXPECT_EQ(Stored(u"Window_Left"), r.x());
    EXPECT_EQ(Stored(u"Window_Top"), r.y());
    // Right and bottom are stored as exclusive edges: left plus the width of 860.
    EXPECT_EQ(Stored(u"Window_Right"), r.x() + 860);
    EXPECT_EQ(Stored(u"Window_Bottom"), r.y() + 480);
    // The other sections stay; the keys come in the writer's order.
    QFile file(QString::fromStdString(m_Path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Option]\nScale0=50\n"));
    EXPECT_NE(text.indexOf("[Window]\nWindow_Max=0\nWindow_Left="), -1);
    // The keys are not written as left, top, right, bottom: Right comes before Top.
    EXPECT_LT(text.indexOf("Window_Right"), text.indexOf("Window_Top"));
}

TEST_F(MainDlgPlacementTest, ClosingInFullScreenStoresThePlacementFromBefore)
{
    theApp.m_ShowMenu = 0;
    theApp.m_ShowThumbnail = 1;
    CMainDlg& dialog = Open({860, 480});
    dialog.move(30, 40);
    const QRect r = dialog.geometry();
    ToggleFullScreen();
    ClickPane(PANE_MENU);  // the panel shown in full screen: kept so
    // The window is still in full screen here, so the rectangle to store is the remembered one and
    // not its present geometry.
    dialog.OnDestroy();
    EXPECT_EQ(Stored(u"Window_Left"), r.x());
    EXPECT_EQ(Stored(u"Window_Right"), r.x() + 860);
    EXPECT_EQ(Stored(u"Window_Bottom"), r.y() + 480);
    EXPECT_EQ(Stored(u"Window_Max"), 0);
    // The panel was hidden before full screen but switched on by the click, and that choice
    // outlasts the closing.
    EXPECT_EQ(theApp.m_ShowMenu, 1);
    EXPECT_EQ(theApp.m_ShowThumbnail, 1);
}

TEST_F(MainDlgPlacementTest, StoredPlacementIsRestoredAtTheFirstShow)
{
    // The section name is in lower case here, while closing writes "[Window]"; both have to be
    // found.
    Store("[window]\nWindow_Left=120\nWindow_Top=90\nWindow_Right=1000\nWindow_Bottom=490\n");
    // SetUp cleared the flag; set again, it makes the show inside Open restore the stored
    // rectangle.
    CMainDlg::s_FirstShow = true;
    CMainDlg& dialog = Open({640, 480});
    EXPECT_FALSE(CMainDlg::s_FirstShow);
    // The stored edges win over the size given to Open: 1000 - 120 = 880 and 490 - 90 = 400.
    EXPECT_EQ(dialog.geometry(), QRect(120, 90, 880, 400));
    EXPECT_FALSE(dialog.isMaximized());
}

TEST_F(MainDlgPlacementTest, RectangleOffEveryScreenComesOntoThePrimaryOne)
{
    // The rectangle is 800 by 400, from -4200 + 5000 and -3600 + 4000, and lies outside the single
    // monitor.
    Store("[Window]\nWindow_Max=1\nWindow_Left=-5000\nWindow_Top=-4000\nWindow_Right=-4200\nWindow_Bottom=-3600\n");
    CMainDlg& dialog = Open({640, 480});
    dialog.RestorePlacement();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized(); }));
    dialog.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isMaximized(); }));
    // The size is kept and the corner moved to the monitor's top left, although the window came up
    // maximised in between.
    EXPECT_EQ(dialog.normalGeometry(), QRect(m_Screen.left, m_Screen.top, 800, 400));
}

TEST_F(MainDlgTest, CalibrationPaneShowsTheSelectedCalibration)
{
    const char16_t* names[] = {u"Default", u"対物 10x", u"対物 50x"};
    for (const char16_t* name : names) {
        SCALEPARAM scale;
        InitScaleParam(scale);
        CopyText(scale.Name, name);
        theApp.m_ScaleChain.AddCopy(scale);
    }
    // Selects by position in the chain, counted from 0, so 1 is the second name.
    theApp.m_Scale.Select = 1;
    Open();
    EXPECT_EQ(Pane(PANE_CALIBRATION), QString::fromUtf8("対物 10x"));
    m_Dialog.reset();
    theApp.m_Scale.Select = 7;  // past the end: the last one
    Open();
    EXPECT_EQ(Pane(PANE_CALIBRATION), QString::fromUtf8("対物 50x"));
    m_Dialog.reset();
    // With an empty chain there is nothing to fall back on even though Select is still 7, and the
    // pane stays blank.
    theApp.m_ScaleChain.RemoveAll();
    Open();
    EXPECT_TRUE(Pane(PANE_CALIBRATION).isEmpty());
    // The selection lives in theApp, so it is put back for the tests that follow.
    theApp.m_Scale.Select = 0;
}

}  // namespace
