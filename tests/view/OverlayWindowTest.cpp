// The overlay pass of an image window into its back buffer: the frame at
// the window's zoom with the objects and profile lines over it, the target
// widths written back on the user-interface thread, and the painting of a
// still window.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureFactory.h"
#include "tests/support/ImageFixtures.h"
#include "tests/view/MouseTestSupport.h"
#include "tests/view/OverlayTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using OverlayWindowBgr = std::array<uint8_t, 3>;
// Compared exactly, so the tests count on profile lines drawn without blending; the red objects
// and the grey grid do not match it.
constexpr OverlayWindowBgr kProfileGreen = {0, 0xFF, 0};

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_SizeEH = 200;
        camera.m_SizeEV = 150;
        m_Target = theApp.m_Target;
        m_Grid = theApp.m_Grid;
        theApp.m_Target = {};
        theApp.m_Grid = {};
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_ScaleChain.RemoveAll();
        ASSERT_TRUE(m_Frame.Create(200, 150, 24));
        for (int32_t y = 0; y < 150; ++y)
            std::memset(m_Frame.PictureRow(y), 0xFF, 600);
        // Zeroing byte 1 of the pixel's blue, green and red leaves magenta: one known pixel that
        // shows where and how large the frame is drawn.
        m_Frame.PictureRow(10)[3 * 20 + 1] = 0;  // a magenta pixel at (20, 10)
    }
    void TearDown() override
    {
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_Zoom[0] = 100;
        theApp.m_Target = m_Target;
        theApp.m_Grid = m_Grid;
        for (CCameraContext& camera : theApp.m_Camera)
            camera.m_SizeEH = camera.m_SizeEV = 0;
        theApp.m_Zoom[1] = 100;
        zmtest::RemoveProfileLines();
    }
    void Show(int32_t zoom)
    {
        // The zoom and the window's size are set before LayoutPicture, so that the layout can take
        // them in. At 200 % the picture takes 400 x 300 and fits the window; at 400 % it would
        // take 800 x 600 and does not.
        theApp.m_Zoom[0] = zoom;
        m_Window.Create(&m_Host);
        m_Host.resize(800, 800);
        m_Host.show();
        m_Window.setGeometry(0, 0, 600, 500);
        m_Window.LayoutPicture();
    }
    // Declared before m_Window and so destroyed after it: a Qt parent deletes the children it
    // still has, which must not happen to a member object.
    QWidget m_Host;
    CImageDlg m_Window;
    CDibImage m_Frame;
    TARGETOPTIONS m_Target = {};
    GRIDOPTIONS m_Grid = {};
};

}  // namespace

TEST_F(OverlayWindowTest, FrameAtTheZoomWithObjectsOver)
{
    Show(200);
    CMeasureBase* line = CreateMeasureObject(MK_LINE);
    line->SetPoint(0, {10, 50});
    line->SetPoint(1, {190, 50});
    line->SetPoint(2, {-100, -100});
    line->m_PointCount = 3;
    line->m_PenWidth = 1;
    line->m_PenColor = 0x0000FF;
    theApp.m_MeasureChain.Add(line);

    CDibImage buffer;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    const RECT picture = m_Window.GetViewState().Picture;
    EXPECT_EQ(buffer.m_Width, picture.right - picture.left);
    EXPECT_EQ(buffer.m_BitCount, 24);
    // The frame's pixel (20, 10) fills columns 40 and 41 of rows 20 and 21; the probe takes the
    // far corner of that block.
    EXPECT_EQ(PixelAt(buffer, 41, 21), (OverlayWindowBgr{0xFF, 0, 0xFF}));  // the frame pixel, twice as large
    EXPECT_EQ(PixelAt(buffer, 200, 100), (OverlayWindowBgr{0, 0, 0xFF}));   // the line at image y 50
    EXPECT_EQ(PixelAt(buffer, 200, 60), (OverlayWindowBgr{0xFF, 0xFF, 0xFF}));
}

namespace {

// The columns of row y (or, with rows true, the rows of column y) in a
// colour.
std::vector<int32_t> IndicesInColour(const CDibImage& image, int32_t y, OverlayWindowBgr colour, bool rows = false)
{
    std::vector<int32_t> found;
    // With rows true the roles swap: y names a fixed column and i runs down the height.
    const int32_t extent = rows ? image.m_Height : image.m_Width;
    for (int32_t i = 0; i < extent; ++i)
        if (PixelAt(image, rows ? y : i, rows ? i : y) == colour)
            found.push_back(i);
    return found;
}

}  // namespace

// On a screen of scale 2 the pass paints the picture in device pixels: the
// frame's pixel a block of 2 x 2, the grid and a profile line of width 1
// one device pixel wide at twice their places of scale 1.
TEST_F(OverlayWindowTest, AtScaleTwoLinesAreOneDevicePixelAtTwiceTheirPlaces)
{
    Show(100);
    theApp.m_Grid = {1, 0x808080, 0, 0, 1, 0, 50};
    zmtest::AddProfileLine(10, 130, 190, 130);
    VIEWSTATE state = m_Window.GetViewState();
    CDibImage unit, device;
    ASSERT_EQ(m_Window.DrawOverlays(unit, m_Frame, state), 1);
    // Only Ratio changes between the two passes, so a difference between the buffers comes from
    // the scale alone.
    state.Ratio = 2.0;
    ASSERT_EQ(m_Window.DrawOverlays(device, m_Frame, state), 1);
    ASSERT_EQ(device.m_Width, 2 * unit.m_Width);
    ASSERT_EQ(device.m_Height, 2 * unit.m_Height);
    for (int32_t dy : {0, 1})
        for (int32_t dx : {0, 1})
            EXPECT_EQ(PixelAt(device, 40 + dx, 20 + dy), (OverlayWindowBgr{0xFF, 0, 0xFF})) << dx << "," << dy;
    const OverlayWindowBgr grey = {0x80, 0x80, 0x80};
    // A line at index i may sit on either of the device pixels 2i and 2i + 1, but on one of them
    // only: a line two pixels wide would double the count and fail. Empty lists fail as well, or a
    // missing line would pass.
    const auto twice = [](const std::vector<int32_t>& unitIndices, const std::vector<int32_t>& deviceIndices) {
        if (unitIndices.empty() || unitIndices.size() != deviceIndices.size())
            return false;
        for (size_t i = 0; i < unitIndices.size(); ++i)
            if (deviceIndices[i] != 2 * unitIndices[i] && deviceIndices[i] != 2 * unitIndices[i] + 1)
                return false;
        return true;
    };
    // The scanned row must miss the grid's own horizontal lines, 50 apart, or all of it would be
    // grey; 70 does, and 141 is 2 * 70 + 1, the same place at scale 2. Columns 75 and 30 miss the
    // vertical lines likewise.
    EXPECT_TRUE(twice(IndicesInColour(unit, 70, grey), IndicesInColour(device, 141, grey))) << "the grid's columns";
    EXPECT_TRUE(twice(IndicesInColour(unit, 75, grey, true), IndicesInColour(device, 151, grey, true)))
        << "the grid's rows";
    EXPECT_TRUE(twice(IndicesInColour(unit, 30, kProfileGreen, true), IndicesInColour(device, 61, kProfileGreen, true)))
        << "the profile line";
}

TEST_F(OverlayWindowTest, TargetWidthsWrittenBackOnTheUserInterfaceThread)
{
    Show(100);
    SCALEPARAM scale = {};
    InitScaleParam(scale);
    theApp.m_ScaleChain.AddCopy(scale);
    theApp.m_Target.ShowCrossLine = 1;
    theApp.m_Target.Unit = 4;
    theApp.m_Target.Interval = 10;
    theApp.m_Target.Pos = {50, 50};
    theApp.m_Target.CircleWidth = 9;
    theApp.m_Target.LineWidth = 5;
    CDibImage buffer;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    EXPECT_EQ(theApp.m_Target.LineWidth, 5);  // not by the drawing itself
    // The new widths wait in the event queue, so they arrive only once this thread processes its
    // events.
    QApplication::processEvents();
    EXPECT_EQ(theApp.m_Target.CircleWidth, 1);
    EXPECT_EQ(theApp.m_Target.LineWidth, 1);
}

TEST_F(OverlayWindowTest, StillWindowPaintsItsPictureLiveWindowDoesNot)
{
    Show(100);
    CDibImage still;
    ASSERT_TRUE(still.Create(200, 150, 24));
    std::memcpy(still.Row(0), m_Frame.Row(0), m_Frame.ImageSize());
    ASSERT_TRUE(m_Window.m_Still.Replace(still));
    QImage target(400, 400, QImage::Format_RGB32);
    // Black beforehand, so the white found at (100, 100) must have been painted.
    target.fill(Qt::black);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&target);
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
        EXPECT_TRUE(m_Window.OnPaint(painter));
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
        EXPECT_FALSE(m_Window.OnPaint(painter));
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    }
    EXPECT_EQ(target.pixelColor(20, 10), QColor(0xFF, 0, 0xFF));
    EXPECT_EQ(target.pixelColor(100, 100), QColor(Qt::white));
}

TEST_F(OverlayWindowTest, BinarisationOnScreenWithEveryOverlayOff)
{
    Show(100);
    for (int32_t y = 0; y < 150; ++y)
        std::memset(m_Frame.PictureRow(y), 100, 600);
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_BinaryFlg = 1;
    camera.m_BinaryType = 3;  // the blue channel
    // The grey is 100 in all three channels, so the two thresholds lie one step either side of it:
    // 99 gives white and 101 gives black.
    camera.m_Binary = 99;
    CDibImage buffer;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    EXPECT_EQ(PixelAt(buffer, 30, 30), (OverlayWindowBgr{0xFF, 0xFF, 0xFF}));
    camera.m_Binary = 101;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    EXPECT_EQ(PixelAt(buffer, 30, 30), (OverlayWindowBgr{0, 0, 0}));
    // TearDown leaves this flag alone, so it is cleared here; otherwise later windows on camera 0
    // would be binarised.
    camera.m_BinaryFlg = 0;
}

namespace {

struct ProfileViewCase {
    int32_t Camera;
    int32_t Zoom;         // percent
    int32_t ScrollThumb;  // horizontal and vertical thumb position, 0 for none
};

class OverlayProfileTest : public OverlayWindowTest, public ::testing::WithParamInterface<ProfileViewCase> {};

}  // namespace

// Profile entries carry no camera: both windows draw every complete line,
// one pixel wide at every zoom, where the view's transform puts it.
TEST_P(OverlayProfileTest, CompleteLinesOnlyOnePixelWideWhereTheTransformPutsThem)
{
    const ProfileViewCase c = GetParam();
    zmtest::AddProfileLine(10, 50, 190, 50);
    zmtest::AddProfileLine(150, 20, 150, 140);
    // Four ways to be incomplete: the end missing, one coordinate of the end missing, the start
    // missing, and both missing.
    zmtest::AddProfileLine(120, 100, -1, -1);  // start placed, end not yet
    zmtest::AddProfileLine(20, 140, 90, -1);
    zmtest::AddProfileLine(-1, -1, 180, 10);
    zmtest::AddProfileLine(-1, -1, -1, -1);
    theApp.m_Camera[c.Camera].m_SizeEH = 200;
    theApp.m_Camera[c.Camera].m_SizeEV = 150;
    theApp.m_Zoom[c.Camera] = c.Zoom;
    CImageDlg window;
    window.m_CameraIndex = c.Camera;
    window.Create(&m_Host);
    m_Host.resize(800, 800);
    m_Host.show();
    window.setGeometry(0, 0, 600, 500);
    window.LayoutPicture();
    if (c.ScrollThumb) {
        window.OnHScroll(SB_THUMBTRACK, c.ScrollThumb);
        window.OnVScroll(SB_THUMBTRACK, c.ScrollThumb);
    }
    const VIEWSTATE view = window.GetViewState();
    // Scrolling takes the offsets below zero, and only the scrolled case may have them there; its
    // 800 x 600 picture exceeds the window. If the thumb had no effect, that case would say
    // nothing about scrolling.
    ASSERT_EQ(c.ScrollThumb != 0, view.ScrollX < 0 && view.ScrollY < 0);

    CDibImage buffer;
    ASSERT_EQ(window.DrawOverlays(buffer, m_Frame), 1);
    const double z = c.Zoom / 100.0;
    // The scroll offset is in image pixels and is added before the zoom. Unscrolled at 200 %, y 50
    // gives row 100 and x 150 gives column 300; an offset of -10 at 400 % would turn y 50 into (50
    // - 10) * 4 = 160.
    const int32_t row = int32_t((50 + view.ScrollY) * z), column = int32_t((150 + view.ScrollX) * z);
    EXPECT_EQ(PixelAt(buffer, int32_t((100 + view.ScrollX) * z), row), kProfileGreen);
    EXPECT_EQ(PixelAt(buffer, column, int32_t((100 + view.ScrollY) * z)), kProfileGreen);
    // Nothing green off those two lines: no unplaced end is taken for a point.
    int32_t stray = 0;
    // Since row and column are single pixels, a line drawn wider than one pixel is counted as
    // stray too.
    for (int32_t y = 0; y < buffer.m_Height; ++y)
        for (int32_t x = 0; x < buffer.m_Width; ++x)
            stray += y != row && x != column && PixelAt(buffer, x, y) == kProfileGreen;
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, OverlayProfileTest,
                         ::testing::Values(ProfileViewCase{0, 100, 0}, ProfileViewCase{0, 200, 0},
                                           ProfileViewCase{1, 100, 0}, ProfileViewCase{1, 200, 0},
                                           ProfileViewCase{0, 400, 40}),
                         [](const ::testing::TestParamInfo<ProfileViewCase>& info) {
                             // Test names have to be unique and made of letters, digits and
                             // underscores; the last case becomes Camera1Zoom400Scrolled.
                             const ProfileViewCase& c = info.param;
                             return "Camera" + std::to_string(c.Camera + 1) + "Zoom" + std::to_string(c.Zoom) +
                                    (c.ScrollThumb ? "Scrolled" : "");
                         });

// The line being placed: nothing while only its start is set, then the
// line to wherever the cursor takes its end.
TEST(OverlayProfilePlacing, LineFollowsTheCursorOnceItsStartIsPlaced)
{
    zmtest::CMouseWindowFixture fixture;
    fixture.ShowStill(24, 200);
    // An entry with both ends unplaced, selected and waiting for its first point, which the click
    // below supplies.
    theApp.m_ProfileIndex = zmtest::AddProfileLine(-1, -1, -1, -1);
    theApp.m_ProfileState = 1;
    theApp.m_ProfilePoint = 0;
    const CDibImage& still = fixture.m_Window.m_DisplayImage[0];
    const auto greenPixels = [&] {
        CDibImage buffer;
        EXPECT_EQ(fixture.m_Window.DrawOverlays(buffer, still), 1);
        std::vector<QPoint> green;
        for (int32_t y = 0; y < buffer.m_Height; ++y)
            for (int32_t x = 0; x < buffer.m_Width; ++x)
                if (PixelAt(buffer, x, y) == kProfileGreen)
                    green.emplace_back(x, y);
        return green;
    };
    fixture.Move({30, 40});
    fixture.Click(Qt::LeftButton, {30, 40});
    // The end is still unplaced here, so the line is incomplete and is not drawn, as with the
    // half-placed entries of the test above.
    EXPECT_TRUE(greenPixels().empty());
    fixture.Move({100, 40});
    const std::vector<QPoint> placing = greenPixels();
    ASSERT_FALSE(placing.empty());
    // At 200 % the start (30, 40) lies at (60, 80) and the cursor's (100, 40) at (200, 80), so the
    // green must keep to row 80 between those columns.
    for (const QPoint& p : placing) {
        EXPECT_EQ(p.y(), 80);
        EXPECT_TRUE(p.x() >= 60 && p.x() <= 200) << p.x();
    }
    // The scan meets each pixel once, so this count is 0 or 1; it proves that there is ink between
    // the ends and not just at them.
    EXPECT_EQ(std::count(placing.begin(), placing.end(), QPoint(130, 80)), 1);
}
