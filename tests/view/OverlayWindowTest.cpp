// The overlay pass of an image window into its back buffer: the frame at
// the window's zoom with the objects over it, the target widths written
// back on the user-interface thread, and the painting of a still window.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureFactory.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Bgr = std::array<uint8_t, 3>;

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
        m_Frame.PictureRow(10)[3 * 20 + 1] = 0;  // a magenta pixel at (20, 10)
    }
    void TearDown() override
    {
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_Zoom[0] = 100;
        theApp.m_Target = m_Target;
        theApp.m_Grid = m_Grid;
        theApp.m_Camera[0].m_SizeEH = theApp.m_Camera[0].m_SizeEV = 0;
    }
    void Show(int32_t zoom)
    {
        theApp.m_Zoom[0] = zoom;
        m_Window.Create(&m_Host);
        m_Host.resize(800, 800);
        m_Host.show();
        m_Window.setGeometry(0, 0, 600, 500);
        m_Window.LayoutPicture();
    }
    static Bgr PixelAt(const CDibImage& image, int32_t x, int32_t y)
    {
        const uint8_t* p = image.PictureRow(y) + x * 3;
        return {p[0], p[1], p[2]};
    }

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
    EXPECT_EQ(PixelAt(buffer, 41, 21), (Bgr{0xFF, 0, 0xFF}));  // the frame pixel, twice as large
    EXPECT_EQ(PixelAt(buffer, 200, 100), (Bgr{0, 0, 0xFF}));   // the line at image y 50
    EXPECT_EQ(PixelAt(buffer, 200, 60), (Bgr{0xFF, 0xFF, 0xFF}));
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
    QApplication::processEvents();
    EXPECT_EQ(theApp.m_Target.CircleWidth, 1);
    EXPECT_EQ(theApp.m_Target.LineWidth, 1);
}

TEST_F(OverlayWindowTest, StillWindowPaintsItsPictureLiveWindowDoesNot)
{
    Show(100);
    ASSERT_TRUE(m_Window.m_StillImage.Create(200, 150, 24));
    std::memcpy(m_Window.m_StillImage.Row(0), m_Frame.Row(0), m_Frame.ImageSize());
    QImage target(400, 400, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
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
    camera.m_Binary = 99;
    CDibImage buffer;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    EXPECT_EQ(PixelAt(buffer, 30, 30), (Bgr{0xFF, 0xFF, 0xFF}));
    camera.m_Binary = 101;
    ASSERT_EQ(m_Window.DrawOverlays(buffer, m_Frame), 1);
    EXPECT_EQ(PixelAt(buffer, 30, 30), (Bgr{0, 0, 0}));
    camera.m_BinaryFlg = 0;
}
