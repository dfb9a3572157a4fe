// What moving the mouse over the picture shows: the pixel readout and the
// usage hint in the status bar, panning a zoomed image, and picking the
// counter colour.
#include "tests/view/MouseTestSupport.h"

#include "camera/CameraKind.h"
#include "platform/ResourceModule.h"
#include "view/MouseRules.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "tests/support/TestPaths.h"

using namespace zmtest;

namespace {

// Sets up no picture of its own: each test calls ShowStill with the depth and zoom it needs.
class ImageDlgMouseStatusTest : public ::testing::Test, public CMouseWindowFixture {};

// A USB3-J5 kind whose sensor delivers 12 bits.
int32_t Find12BitJ5Kind()
{
    // Returns the first match in kinds 1 to 141, or 0 if there is none, which the caller has to
    // rule out before using it.
    for (int32_t kind = 1; kind <= 141; ++kind)
        if (CamKind::IsJ5Kind(kind) && CamKind::GetSensorBitDepth(kind) == 12)
            return kind;
    return 0;
}

}  // namespace

TEST_F(ImageDlgMouseStatusTest, ReadoutCountsRowsFromTheBitmapsBottom)
{
    for (int32_t bits : {8, 24}) {
        ShowStill(bits, 200);
        // Picture row 30 from the top holds x + 30 in every depth.
        CDibImage& display = m_Window.m_DisplayImage[0];
        // Bitmap rows are stored from the bottom up, so picture row 30 is the stored row 30 below
        // the last one. Reading a row with the wrong count would give another value, since the
        // pixels change from row to row.
        ASSERT_EQ(display.Row(kMouseImageHeight - 1 - 30), display.PictureRow(30));
        m_Main.Clear();
        // At 200 % half pixels can be pointed at. The coordinates show the halves, while the value
        // comes from pixel (12, 30).
        Move({12.5, 30.5});
        EXPECT_EQ(LastPane(10), u"12.5");
        EXPECT_EQ(LastPane(11), u"30.5");
        const int v = 42;
        // The test picture's pixel is v = 12 + 30 = 42 in 8 bits; in 24 bits it has red 255 - v,
        // green v / 2 and blue v. The readout is their weighted brightness in whole numbers: (59 *
        // 21 + 30 * 213 + 11 * 42) / 100 = 80.
        const int expected = bits == 8 ? v : (59 * (v / 2) + 30 * (255 - v) + 11 * v) / 100;
        EXPECT_EQ(LastPane(9), QString::number(expected).toStdU16String()) << bits;
    }
}

TEST_F(ImageDlgMouseStatusTest, TwelveBitJ5CameraShowsTheShiftedSampleLiveAndTheStoredOneStill)
{
    const int32_t kind = Find12BitJ5Kind();
    ASSERT_NE(kind, 0);
    ShowStill(16, 100);
    theApp.m_Camera[0].m_Kind = kind;
    // Sample (64 * 40) at picture point (10, 30).
    Move({10, 30});
    EXPECT_EQ(LastPane(9), u"2560");
    // Kind and live capture together cause the shift: 2560 moved down by 4 bits is 160. The same
    // kind showed the stored value on the still, and live capture with kind 0 shows it again
    // below.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    Move({10, 30});
    EXPECT_EQ(LastPane(9), u"160");
    theApp.m_Camera[0].m_Kind = 0;
    Move({10, 30});
    EXPECT_EQ(LastPane(9), u"2560");
}

// The readout shows a pixel of the picture or nothing: a point beside or
// below the picture, or one that the pointer leaves for a bar or another
// window, empties the value and both coordinates.
TEST_F(ImageDlgMouseStatusTest, ReadoutOnThePictureOnlyAndEmptyOffIt)
{
    // In the scrolled rows the picture point is the window point divided by the zoom, minus the
    // offset: 299 / 2 + 50 = 199.5, which is still inside the last column. The row on the bar has
    // x = 20 / 2 + 50 = 60, so its column alone would not rule it out.
    const struct {
        int32_t zoom;
        double scrollX;
        POINT point;
        const char16_t* x;  // null: no readout
        const char16_t* y;
    } cases[] = {
        {100, 0, {kMouseImageWidth - 1, 5}, u"199.0", u"5.0"},  // the last column
        {100, 0, {kMouseImageWidth, 5}, nullptr, nullptr},      // beside the picture
        {100, 0, {5, kMouseImageHeight}, nullptr, nullptr},     // below it
        {100, 0, {-1, 5}, nullptr, nullptr},
        {200, -50, {299, 5}, u"199.5", u"2.5"},  // at 200 %, still on the image
        {200, -50, {20, 255}, nullptr, nullptr},  // on the bar under the picture
    };
    for (const auto& c : cases) {
        ShowStill(8, c.zoom);
        m_Window.m_ScrollX = c.scrollX;
        // Fills the panes from a point on the picture first. Otherwise an empty pane afterwards
        // would not prove that the second call cleared it.
        m_Window.ShowPixelInfo({10, 10});
        ASSERT_FALSE(LastPane(9).empty());
        m_Window.ShowPixelInfo(c.point);
        // A string must not be built from a null pointer, so a case without a readout is compared
        // with the empty text.
        EXPECT_EQ(LastPane(10), std::u16string(c.x ? c.x : u"")) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(LastPane(11), std::u16string(c.y ? c.y : u"")) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(LastPane(9).empty(), c.x == nullptr) << c.point.x << ", " << c.point.y;
    }
    m_Window.ShowPixelInfo({10, 10});
    ASSERT_FALSE(LastPane(9).empty());
    QEvent leave(QEvent::Leave);
    // sendEvent delivers the event before it returns, so the panes can be checked right away.
    QApplication::sendEvent(&m_Window, &leave);
    for (int32_t pane : {9, 10, 11})
        EXPECT_TRUE(LastPane(pane).empty()) << pane;
}

TEST(MouseRulesTest, HintIdsByStateScrollBarZoomChainAndKind)
{
    // While placing (state 1) the kind alone picks the right-hand text here, and bar, zoom and
    // chain do not matter. In state 0 the left text is 3052 if there is a bar and a zoom other
    // than 0, else 3051, and the right one is 3056 with objects in the chain, 3057 without. State
    // 3 follows the same rule as 0.
    const struct {
        int32_t state;
        bool bar;
        int32_t zoom;
        bool chain;
        MEASUREKIND kind;
        uint32_t left;
        uint32_t right;
    } cases[] = {
        {1, true, 200, true, MK_LINE, 3050, 3054},   {1, false, 0, false, MK_AREALINE, 3050, 3053},
        {2, true, 200, true, MK_LINE, 0, 3055},      {0, true, 200, true, -1, 3052, 3056},
        {0, true, 0, false, -1, 3051, 3057},         {0, false, 200, true, -1, 3051, 3056},
        {3, true, 400, false, -1, 3052, 3057},
    };
    for (const auto& c : cases) {
        const HINTIDS ids = HintIds(c.state, c.bar, c.zoom, c.chain, c.kind);
        EXPECT_EQ(ids.Left, c.left) << c.state << c.bar << c.zoom;
        EXPECT_EQ(ids.Right, c.right) << c.state << c.bar << c.zoom;
    }
}

TEST_F(ImageDlgMouseStatusTest, HintPaneInBothLanguages)
{
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    // theApp gets a plain pointer while the local variable keeps the module, so the pointer is set
    // back to null before the test ends.
    theApp.m_EnglishResource = english.get();
    ShowStill(8, 400);
    // The idle text speaks of moving the view, which depends on a visible scroll bar; 400 % is
    // there to bring one up.
    ASSERT_FALSE(m_Window.HorizontalBar()->isHidden());
    const struct {
        int32_t language;
        const char16_t* idle;
        const char16_t* placingArea;
    } cases[] = {
        {0, u"左クリック : 画面移動　右クリック : 無効", u"左クリック : 測長データ設定　右クリック : 設定完了"},
        {1, u"Left click: move the view  Right click: none", u"Left click: set a measuring point  Right click: finish"},
    };
    for (const auto& c : cases) {
        theApp.m_Language = c.language;
        Move({5, 5});
        EXPECT_EQ(LastPane(0), c.idle);
        Arm(MK_AREALINE);
        Move({5, 5});
        EXPECT_EQ(LastPane(0), c.placingArea);
        Click(Qt::RightButton, {5, 5});
        // The next pass starts by reading the idle hint, so no object may still be in placing. A
        // line is armed last because the right button discards it.
        Arm(MK_LINE);
        Click(Qt::RightButton, {5, 5});
    }
    theApp.m_EnglishResource = nullptr;
}

TEST_F(ImageDlgMouseStatusTest, PanningAt200PercentClampsTheOffsets)
{
    ShowStill(8, 200);
    const RECT picture = m_Window.GetPictureRect();
    // The view has to be smaller than the doubled image, or there would be nothing to pan.
    ASSERT_LT(picture.right, 2 * kMouseImageWidth);
    Move({50, 50});
    Press(Qt::LeftButton, {50, 50});
    EXPECT_EQ(m_Window.m_Panning, 1);
    EXPECT_EQ(m_Window.CursorShape(), Qt::ClosedHandCursor);
    // The cursor travels 10 left and 5 up in picture pixels, and the offsets follow by the same
    // amounts. The bar counts in zoomed pixels, so it stands at 10 * 2 = 20.
    Move({40, 45});
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, -10.0);
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollY, -5.0);
    EXPECT_EQ(m_Window.CursorShape(), Qt::ClosedHandCursor);
    EXPECT_EQ(m_Window.HorizontalBar()->value(), 20);
    // Far past the image's far corner, and back past its origin.
    Send(QEvent::MouseMove, Qt::NoButton, QPoint(0, 0));
    // The press was at window point (100, 100), so moving to (0, 0) asks for -50 in picture
    // pixels. The other bound is where the image's far edge meets the view's edge, and the one
    // closer to zero wins.
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, std::max(-50.0, picture.right / 2.0 - kMouseImageWidth));
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollY, std::max(-50.0, picture.bottom / 2.0 - kMouseImageHeight));
    // Towards the far corner the travel would make the offsets positive and open a gap before the
    // image's origin, so they stop at 0.
    Send(QEvent::MouseMove, Qt::NoButton, QPoint(picture.right - 1, picture.bottom - 1));
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, 0.0);
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollY, 0.0);
    Release(Qt::LeftButton, {10, 10});
    EXPECT_EQ(m_Window.m_Panning, 0);
    // The same move that panned before has no effect once the button is up.
    Send(QEvent::MouseMove, Qt::NoButton, QPoint(0, 0));
    EXPECT_DOUBLE_EQ(m_Window.m_ScrollX, 0.0);
}

TEST_F(ImageDlgMouseStatusTest, ColourPickReadsEachDepthAndTheNextClickEndsIt)
{
    // At (10, 20) the test picture's value is 10 + 20 = 30: grey in 8 bits, and in 24 bits red 255
    // - 30 = 225, green 15 and blue 30. The last case points beside the image and reads black.
    const struct {
        int32_t bits;
        DPOINT at;
        COLORREF color;
    } cases[] = {
        {8, {10, 20}, RGB(30, 30, 30)},
        {24, {10, 20}, RGB(225, 15, 30)},
        {16, {10, 20}, RGB(200, 200, 200)},
        {8, {250, 20}, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        ShowStill(c.bits == 16 ? 8 : c.bits, 100);
        if (c.bits == 16) {
            // A 16-bit display image: the sample shifted right by 2.
            CDibImage& display = m_Window.m_DisplayImage[0];
            display.Create(kMouseImageWidth, kMouseImageHeight, 16);
            // The two low bits are set on purpose: 200 << 2 | 3 is 803, and the shift by 2 has to
            // drop them to give 200.
            reinterpret_cast<uint16_t*>(display.PictureRow(20))[10] = uint16_t(200 << 2 | 3);
        }
        if (c.at.x >= kMouseImageWidth) {
            // A stopped camera lays the picture out for its configured
            // size: wider than the image shown.
            theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
            theApp.m_Camera[0].m_SizeEH = 300;
            theApp.m_Camera[0].m_SizeEV = kMouseImageHeight;
            // The layout has to be run again for the new camera size to widen the picture area
            // past x = 250.
            m_Window.LayoutPicture();
            ASSERT_GT(m_Window.GetPictureRect().right, 250);
        }
        // A start value that matches none of the expected colours, so a pick that writes nothing
        // is noticed, also in the black case.
        theApp.m_Counter.Color = 0x123456;
        theApp.m_MeasureState = 3;
        Move(c.at);
        EXPECT_EQ(COLORREF(theApp.m_Counter.Color), c.color) << c.bits << " " << c.at.x;
        EXPECT_EQ(m_Window.CursorShape(), Qt::CrossCursor);
        // The click ends the picking wherever it lands. The move after it shows the arrow again
        // instead of the cross.
        Click(Qt::LeftButton, {50, 50});
        EXPECT_EQ(theApp.m_MeasureState, 0);
        Move(c.at);
        EXPECT_EQ(m_Window.CursorShape(), Qt::ArrowCursor);
    }
    theApp.m_Camera[0].m_SizeEH = theApp.m_Camera[0].m_SizeEV = 0;
}
