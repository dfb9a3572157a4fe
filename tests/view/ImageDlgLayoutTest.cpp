// The image window's picture layout and scroll bars on the off-screen
// platform: a stopped 1000 x 800 camera at 400 % in a 600 x 500 window, its
// bars, thumb, page and wheel requests, resizing, the main window's
// WM_RELAYOUT_IMAGE and Fit.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "shell/MainDlg.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// At 400 % this size becomes 4000 x 3200 screen pixels, the totals behind the literal 4000 and
// 3200 in the checks below.
constexpr int32_t kLayoutImageWidth = 1000;
constexpr int32_t kLayoutImageHeight = 800;

// Fixture holding camera 0 stopped at a known size and 400 % zoom, with its window laid out inside
// a shown host. Offsets are in image pixels and zero or negative, while bar positions are in
// screen pixels and zero or positive, so at this zoom position = -4 * offset.
class ImageDlgLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.ReleaseCamera();
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_SizeEH = kLayoutImageWidth;
        camera.m_SizeEV = kLayoutImageHeight;
        theApp.m_Zoom[0] = 400;
        theApp.m_Design.Move = 0;
        m_Window.Create(&m_Host);
        m_Host.resize(800, 800);
        m_Host.show();
        m_Window.setGeometry(0, 0, 600, 500);
        // The zoom and image size are plain fields of theApp, so the tests lay out explicitly
        // after changing them.
        m_Window.LayoutPicture();
    }

    void TearDown() override
    {
        // theApp outlives the fixture, so the zoom and size set here would otherwise carry over
        // into the next test.
        theApp.m_Zoom[0] = 100;
        theApp.m_Camera[0].m_SizeEH = theApp.m_Camera[0].m_SizeEV = 0;
    }

    // Expected sizes are built from the style's own bar width, so the checks hold whatever style
    // the platform picks.
    int32_t Extent() const { return m_Window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_Window); }
    QScrollBar& H() { return *m_Window.HorizontalBar(); }
    QScrollBar& V() { return *m_Window.VerticalBar(); }

    // The picture and bars that a window of w x h shows at 400 % with both
    // bars: the client less both bars, in whole zoomed pixels.
    void ExpectBothBars(int32_t w, int32_t h)
    {
        // Integer division drops a partly shown image pixel, which is 4 screen pixels wide. With
        // bars of 17, a 600 x 500 window leaves a client of 583 x 483 but a picture of 580 x 480,
        // and the bar maxima become 3420 and 2720.
        const int32_t pw = (w - Extent()) / 4 * 4;
        const int32_t ph = (h - Extent()) / 4 * 4;
        const RECT picture = m_Window.GetPictureRect();
        EXPECT_EQ(picture.left, 0);
        EXPECT_EQ(picture.top, 0);
        EXPECT_EQ(picture.right, pw);
        EXPECT_EQ(picture.bottom, ph);
        EXPECT_FALSE(H().isHidden());
        EXPECT_FALSE(V().isHidden());
        EXPECT_EQ(H().maximum(), 4000 - pw);
        EXPECT_EQ(H().pageStep(), pw);
        EXPECT_EQ(V().maximum(), 3200 - ph);
        EXPECT_EQ(V().pageStep(), ph);
        const RECT client = m_Window.GetClientRect();
        EXPECT_EQ(client.right, w - Extent());
        EXPECT_EQ(client.bottom, h - Extent());
    }

    void ExpectOffsetsInBounds()
    {
        const RECT p = m_Window.GetPictureRect();
        EXPECT_LE(m_Window.m_ScrollX, 0.0);
        EXPECT_LE(m_Window.m_ScrollY, 0.0);
        // The lowest offset puts the image's last pixel at the picture's edge: a picture 580 wide
        // shows 145 image pixels, so the limit is 145 - 1000 = -855. The divisor 4.0 ties this
        // helper to 400 %.
        EXPECT_GE(m_Window.m_ScrollX, p.right / 4.0 - kLayoutImageWidth);
        EXPECT_GE(m_Window.m_ScrollY, p.bottom / 4.0 - kLayoutImageHeight);
        EXPECT_GE(H().value(), 0);
        EXPECT_LE(H().value(), H().maximum());
        EXPECT_GE(V().value(), 0);
        EXPECT_LE(V().value(), V().maximum());
    }

    void SendWheel(QPoint angle)
    {
        // Only the angle delta is filled in and the pixel delta stays null; 120 is one notch of an
        // ordinary wheel. sendEvent delivers the event before it returns, so callers can check the
        // result at once.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_Window.PictureControl(), &event);
    }

    // Declared before m_Window because members are destroyed in reverse order: the window created
    // on this host must go first.
    QWidget m_Host;
    CImageDlg m_Window;
};

}  // namespace

TEST_F(ImageDlgLayoutTest, StoppedCameraAt400PercentShowsBothBars)
{
    ExpectBothBars(600, 500);
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);
    const VIEWSTATE view = m_Window.GetViewState();
    EXPECT_EQ(view.ZoomPercent, 400);
    EXPECT_DOUBLE_EQ(view.Zoom, 4.0);
    EXPECT_EQ(view.Picture.right, m_Window.GetPictureRect().right);
}

TEST_F(ImageDlgLayoutTest, ThumbPageAndLineRequestsStayInBounds)
{
    const int32_t pw = m_Window.GetPictureRect().right;
    // A thumb position far past the range has to stop at the maximum. For a picture 580 wide that
    // is position 3420 and offset -855.
    m_Window.OnHScroll(SB_THUMBTRACK, 100000);
    EXPECT_EQ(H().value(), H().maximum());
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, -double(int32_t((4000 - pw) / 4.0)));
    ExpectOffsetsInBounds();
    EXPECT_DOUBLE_EQ(m_Window.GetViewState().ScrollX, m_Window.m_ScrollX);

    m_Window.OnHScroll(SB_LINEUP, 0);
    EXPECT_EQ(H().value(), H().maximum() - 16);
    // Far more pages than needed, so the later ones press against the left end and show that the
    // position stays at 0.
    for (int i = 0; i < 200; ++i)
        m_Window.OnHScroll(SB_PAGEUP, 0);
    EXPECT_EQ(H().value(), 0);
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);

    m_Window.OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(V().value(), V().maximum());
    ExpectOffsetsInBounds();
    m_Window.OnVScroll(SB_TOP, 0);
    EXPECT_EQ(m_Window.m_ScrollY, 0.0);
}

TEST_F(ImageDlgLayoutTest, BarActionsReachTheScrollHandlers)
{
    // Goes through the Qt bar rather than calling OnHScroll directly, so the link from bar to
    // handler is tested too. A page moves 32 screen pixels, or 8 image pixels at 400 %, although
    // the bar's pageStep is the whole picture width.
    H().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(H().value(), 32);
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, -8.0);
    V().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(V().value(), 16);
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollY, -4.0);
    H().setSliderPosition(H().maximum() + 500);  // a thumb drag past the end
    EXPECT_EQ(H().value(), H().maximum());
    ExpectOffsetsInBounds();
}

TEST_F(ImageDlgLayoutTest, WheelScrollsVerticallyWithinTheImage)
{
    SendWheel(QPoint(0, -120));
    // Position 50 is offset -(int)(50 / 4), which the bar shows as 48.
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollY, -12.0);
    EXPECT_EQ(V().value(), 48);
    // The first notch up would pass the top from 48 and stops at 0; the second checks that a
    // window already at the top stays there.
    SendWheel(QPoint(0, 120));
    SendWheel(QPoint(0, 120));
    EXPECT_EQ(V().value(), 0);
    EXPECT_EQ(m_Window.m_ScrollY, 0.0);
    // A sideways swipe has no vertical delta: nothing moves.
    SendWheel(QPoint(-120, 0));
    EXPECT_EQ(V().value(), 0);
    EXPECT_EQ(H().value(), 0);
    // Each notch down gains 48 after rounding, so 200 of them run well past the end of the image.
    for (int i = 0; i < 200; ++i)
        SendWheel(QPoint(0, -120));
    EXPECT_EQ(V().value(), V().maximum());
    ExpectOffsetsInBounds();
}

TEST_F(ImageDlgLayoutTest, ResizeLaysOutAgainAndKeepsTheOffsetsInBounds)
{
    // Starting from the far corner makes the resize matter: a wider picture raises the lowest
    // allowed offset. With bars of 17, growing from 600 to 900 moves it from -855 to -780, so the
    // old offset must be pulled back. No LayoutPicture call follows, as the resize itself has to
    // lay out.
    m_Window.OnHScroll(SB_BOTTOM, 0);
    m_Window.OnVScroll(SB_BOTTOM, 0);
    m_Window.resize(900, 700);
    ExpectBothBars(900, 700);
    ExpectOffsetsInBounds();
    // Large enough for the whole image at 400 % across, not down.
    m_Window.resize(4000 + Extent(), 700);
    EXPECT_TRUE(H().isHidden());
    EXPECT_FALSE(V().isHidden());
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);
    EXPECT_EQ(m_Window.GetPictureRect().right, 4000);
    ExpectOffsetsInBounds();
}

TEST_F(ImageDlgLayoutTest, AWindowGrownToHoldTheWholePictureDropsBothBars)
{
    // Both bars are showing before the window grows. If the layout measured the room they leave,
    // the picture would seem not to fit and they would stay, so their need has to be judged from
    // the size without them.
    m_Window.OnHScroll(SB_BOTTOM, 0);
    m_Window.OnVScroll(SB_BOTTOM, 0);
    // Exactly the picture at 400 %: the bars would have taken room it needs.
    m_Host.resize(4000, 3200);
    m_Window.resize(4000, 3200);
    EXPECT_TRUE(H().isHidden());
    EXPECT_TRUE(V().isHidden());
    EXPECT_EQ(m_Window.GetPictureRect().right, 4000);
    EXPECT_EQ(m_Window.GetPictureRect().bottom, 3200);
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);
    EXPECT_EQ(m_Window.m_ScrollY, 0.0);
}

TEST_F(ImageDlgLayoutTest, FitHidesTheBarsAndKeepsTheAspect)
{
    // Scrolled away first, so that the zero offset checked below comes from switching to Fit.
    m_Window.OnHScroll(SB_BOTTOM, 0);
    theApp.m_Zoom[0] = 0;
    m_Window.LayoutPicture();
    EXPECT_TRUE(H().isHidden());
    EXPECT_TRUE(V().isHidden());
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);
    EXPECT_EQ(m_Window.m_ScrollY, 0.0);
    const RECT picture = m_Window.GetPictureRect();
    // Fit takes the smaller of 600 / 1000 = 0.6 and 500 / 800 = 0.625, so the width fills the
    // window and the height becomes 800 * 0.6 = 480.
    EXPECT_EQ(picture.right, 600);
    EXPECT_EQ(picture.bottom, 480);
    EXPECT_EQ(m_Window.GetViewState().ZoomPercent, 0);
    // Wheel and bar requests in Fit leave the offsets at 0.
    SendWheel(QPoint(0, -120));
    m_Window.OnHScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(m_Window.m_ScrollX, 0.0);
    EXPECT_EQ(m_Window.m_ScrollY, 0.0);
}

TEST_F(ImageDlgLayoutTest, HandEditedZoomAndEmptyImageLayOutSafely)
{
    theApp.m_Zoom[0] = -40;  // counts as 100 %
    m_Window.LayoutPicture();
    EXPECT_EQ(m_Window.GetViewState().ZoomPercent, 100);
    EXPECT_DOUBLE_EQ(m_Window.GetZoomFactor(), 1.0);
    // With no image, Fit has no size to divide by: the picture takes the whole client area and the
    // factor falls back to 1.
    theApp.m_Camera[0].m_SizeEH = 0;
    theApp.m_Camera[0].m_SizeEV = 0;
    theApp.m_Zoom[0] = 0;
    m_Window.LayoutPicture();
    const RECT client = m_Window.GetClientRect();
    const RECT picture = m_Window.GetPictureRect();
    EXPECT_EQ(picture.right, client.right);
    EXPECT_EQ(picture.bottom, client.bottom);
    EXPECT_DOUBLE_EQ(m_Window.GetZoomFactor(), 1.0);
    // Start values other than 0 show that PointToImageD writes zeros to both outputs even when it
    // returns 0.
    double x = 7, y = 7;
    EXPECT_EQ(m_Window.PointToImageD({10, 10}, &x, &y), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST_F(ImageDlgLayoutTest, VisibleRectFollowsTheScrollAndReachesTheNavigator)
{
    m_Window.m_DisplayImage[0].CreateMemory(kLayoutImageWidth, kLayoutImageHeight, 8);
    m_Window.SetNavigatorSource(1);
    // Thumb position 400 at 400 % is offset -100, so the visible part starts at image column 100.
    m_Window.OnHScroll(SB_THUMBTRACK, 400);
    RECT visible = {};
    m_Window.GetVisibleRect(&visible);
    EXPECT_EQ(visible.left, 100);
    EXPECT_EQ(visible.right, m_Window.GetClientRect().right / 4 + 100);
    {
        // The navigator fields are shared through theApp and guarded by this lock; the inner block
        // releases it before ClearNavigatorSource is called.
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_EQ(theApp.m_NavigatorView.left, 100);
        EXPECT_EQ(theApp.m_NavigatorChanged, 1);
    }
    theApp.ClearNavigatorSource(&m_Window);
}

namespace {

// A main window that counts the calibration-size messages it receives.
class CCalibCounter : public QWidget, public CMessageTarget {
public:
    // Accepts every message with 1 but counts just the one kind, so other traffic from the window
    // does not disturb the totals.
    LRESULT OnAppMessage(uint32_t message, WPARAM, LPARAM) override
    {
        if (message == WM_CALIB_SET_VALUES)
            ++m_Count;
        return 1;
    }
    int m_Count = 0;
};

}  // namespace

TEST_F(ImageDlgLayoutTest, DisplaySizeReachesTheCalibrationPageOnceOnTheWindowThread)
{
    CCalibCounter main;
    // Set after SetUp has done its layouts, so the count starts with the layout below.
    theApp.m_pMainWnd = &main;
    m_Window.m_DisplayImage[0].CreateMemory(320, 240, 8);
    m_Window.LayoutPicture();
    // Lets queued messages arrive before the count is read, which also brings out an unwanted
    // second one.
    QCoreApplication::processEvents();
    EXPECT_EQ(main.m_Count, 1);
    // The zoom factor has no side effect; an unchanged size is not sent again.
    for (int i = 0; i < 5; ++i)
        (void)m_Window.GetZoomFactor();
    m_Window.LayoutPicture();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.m_Count, 1);
    m_Window.m_DisplayImage[0].CreateMemory(640, 480, 8);
    m_Window.LayoutPicture();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.m_Count, 2);
    // Only camera 1's window feeds the calibration page.
    CImageDlg second;
    second.m_CameraIndex = 1;
    second.Create(&m_Host);
    // A size not used before, so an unchanged size cannot be the reason that nothing is sent.
    second.m_DisplayImage[0].CreateMemory(100, 100, 8);
    second.LayoutPicture();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.m_Count, 2);
    // main is a local object, so theApp must let go of its address before the test returns.
    theApp.m_pMainWnd = nullptr;
}

// Runs without the fixture, against a real main window, and so sets and restores theApp's fields
// itself.
TEST(ImageDlgMainWindow, RelayoutMessageLaysOutTheActiveWindow)
{
    theApp.m_TwoCameraMode = 0;
    theApp.m_ActiveCamera = 0;
    theApp.m_Camera[0].ReleaseCamera();
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_Camera[0].m_SizeEH = 2000;
    theApp.m_Camera[0].m_SizeEV = 1500;
    theApp.m_Zoom[0] = 0;
    CMainDlg main;
    main.OnInitDialog();
    main.resize(1000, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    CImageDlg& window = main.m_ImageDlg[0];
    EXPECT_TRUE(window.HorizontalBar()->isHidden());
    // At 200 % the 2000 x 1500 image needs 4000 x 3000, far more than the window holds. The
    // window's size is unchanged, so the bars can appear only through the message.
    theApp.m_Zoom[0] = 200;
    SendMessageW(&main, WM_RELAYOUT_IMAGE);
    EXPECT_FALSE(window.HorizontalBar()->isHidden());
    EXPECT_FALSE(window.VerticalBar()->isHidden());
    EXPECT_EQ(window.HorizontalBar()->maximum(), 4000 - window.GetPictureRect().right);
    EXPECT_EQ(window.GetViewState().ZoomPercent, 200);

    // The navigator's frame dragged to (300, 200), then past the image's end.
    window.SetNavigatorSource(1);
    for (const POINT& to : {POINT{300, 200}, POINT{5000, 5000}}) {
        {
            std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
            theApp.m_NavigatorView = {to.x, to.y, to.x + 100, to.y + 100};
        }
        SendMessageW(&main, WM_NAVIGATOR_SCROLL);
        const RECT picture = window.GetPictureRect();
        // The first target gives offset -300 and bar position 600. The second lies beyond the
        // image and stops at the limit: a picture 960 wide, for example, would give 480 - 2000 =
        // -1520 and position 3040.
        EXPECT_DOUBLE_EQ(window.m_ScrollX, std::max(-double(to.x), picture.right / 2.0 - 2000));
        EXPECT_DOUBLE_EQ(window.m_ScrollY, std::max(-double(to.y), picture.bottom / 2.0 - 1500));
        EXPECT_EQ(window.HorizontalBar()->value(), -int32_t(2 * window.m_ScrollX));
    }
    theApp.ClearNavigatorSource(&window);
    theApp.m_Zoom[0] = 100;
    theApp.m_Camera[0].m_SizeEH = theApp.m_Camera[0].m_SizeEV = 0;
}
