// The navigator: the image fitted into its area, the frame of the visible
// part, and dragging that frame to scroll the source window.
#include "dialogs/ControlDlg.h"
#include "dialogs/Navigator.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Navigator, FitKeepsTheImageAspectCentred)
{
    struct {
        RECT area;
        int32_t w, h;
        RECT expected;
    } cases[] = {
        // A 4:3 image in a square: equal bands above and below.
        {{0, 0, 120, 120}, 640, 480, {0, 15, 120, 105}},
        // 4:3 in 4:3 fills it.
        {{10, 10, 170, 130}, 640, 480, {10, 10, 170, 130}},
        // A tall image: bands left and right.
        {{0, 0, 100, 100}, 50, 100, {25, 0, 75, 100}},
        // No pixels: the area itself.
        {{0, 0, 100, 60}, 0, 0, {0, 0, 100, 60}},
        // No width: a one-pixel column in the middle.
        {{0, 0, 100, 60}, 0, 40, {49, 0, 51, 60}},
    };
    for (const auto& c : cases) {
        const RECT r = FitRectToImage(c.area, c.w, c.h);
        EXPECT_TRUE(Same(r, c.expected)) << c.w << "x" << c.h << " -> " << r.left << "," << r.top << ","
                                         << r.right << "," << r.bottom;
    }
}

TEST(Navigator, FrameScalesTheViewIntoTheDisplay)
{
    const RECT inner = {0, 0, 120, 120};
    const RECT display = {0, 15, 120, 105};
    const RECT view = {160, 120, 480, 360};
    EXPECT_TRUE(Same(NavigatorFrameRect(view, display, inner, 640, 480, false), RECT{30, 22, 90, 67}));
    EXPECT_TRUE(Same(NavigatorFrameRect(view, display, inner, 640, 480, true), RECT{30, 37, 90, 82}));
    EXPECT_TRUE(Same(NavigatorFrameRect(view, display, inner, 0, 480, true), RECT{}));
}

TEST(Navigator, DragStopsAtTheImageEdgesKeepingTheViewSize)
{
    const RECT view = {100, 100, 300, 250};
    // 640 pixels over 160: one cursor pixel is four image pixels.
    EXPECT_TRUE(Same(DragNavigatorView(view, 10, 5, 160, 120, 640, 480), RECT{140, 120, 340, 270}));
    EXPECT_TRUE(Same(DragNavigatorView(view, -100, 0, 160, 120, 640, 480), RECT{0, 100, 200, 250}));
    EXPECT_TRUE(Same(DragNavigatorView(view, 1000, 1000, 160, 120, 640, 480), RECT{440, 330, 640, 480}));
    // Images smaller than the area still move, in whole image pixels.
    EXPECT_TRUE(Same(DragNavigatorView({0, 0, 10, 10}, 30, 0, 160, 120, 40, 30), RECT{7, 0, 17, 10}));
    for (const auto& sizes : {std::array<int32_t, 4>{0, 120, 640, 480}, {160, 0, 640, 480}, {160, 120, 0, 480},
                              {160, 120, 640, 0}})
        EXPECT_TRUE(Same(DragNavigatorView(view, 10, 10, sizes[0], sizes[1], sizes[2], sizes[3]), view));
}

class NavigatorPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 7; ++i) {
            theApp.m_Category.Number[i] = i;
            theApp.m_Category.Show[i] = 1;
        }
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        theApp.m_NavigatorImage = std::make_unique<CDibImage>();
        theApp.m_NavigatorImage->Create(640, 480, 24);
        theApp.m_NavigatorView = {0, 0, 320, 240};
    }
    void TearDown() override
    {
        m_Panel.reset();
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        theApp.m_NavigatorImage.reset();
        theApp.m_NavigatorView = {};
    }
    CControlDlg& Open()
    {
        m_Panel = std::make_unique<CControlDlg>();
        m_Panel->Create(&m_Env.m_Main);
        m_Panel->resize(200, 2000);
        m_Panel->Layout();
        return *m_Panel;
    }
    CDialogTestEnvironment m_Env;
    std::unique_ptr<CControlDlg> m_Panel;
};

TEST_F(NavigatorPanelTest, DraggingTheFrameScrollsTheSourceAndStopsAtTheEdge)
{
    CControlDlg& panel = Open();
    const RECT inner = panel.NavigatorInner();
    const RECT frame = panel.GetNavigatorRect(true);
    ASSERT_GT(frame.right, frame.left);
    const QPoint start(inner.left + (frame.left + frame.right) / 2, inner.top + (frame.top + frame.bottom) / 2);
    ASSERT_TRUE(panel.BeginNavigatorDrag(start));
    panel.DragNavigator(start + QPoint(-50, 0));
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_EQ(theApp.m_NavigatorView.left, 0);
        EXPECT_EQ(theApp.m_NavigatorView.right, 320);
    }
    panel.DragNavigator(start + QPoint(-30, 0));
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_GT(theApp.m_NavigatorView.left, 0);
    }
    EXPECT_EQ(m_Env.m_Main.Of(WM_NAVIGATOR_SCROLL).size(), 2u);
}

// The navigator shows the whole picture upright in its own colours, whether
// it reduces a picture larger than its area (in grey or in colour) or
// enlarges a smaller one.
TEST_F(NavigatorPanelTest, ThePictureShowsUprightInItsColoursAtAnySize)
{
    struct CASE {
        int32_t width, height, bits;
    };
    const QRgb top = qRgb(200, 40, 10), bottom = qRgb(20, 60, 220);
    for (const CASE c : {CASE{640, 480, 24}, CASE{4000, 3000, 24}, CASE{2000, 1500, 8}, CASE{40, 30, 24}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        {
            std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
            auto image = std::make_unique<CDibImage>();
            ASSERT_TRUE(image->CreateMemory(c.width, c.height, c.bits));
            for (int32_t y = 0; y < c.height; ++y) {
                const QRgb colour = y < c.height / 2 ? top : bottom;
                uint8_t* row = image->PictureRow(y);
                for (int32_t x = 0; x < c.width; ++x) {
                    if (c.bits == 8) {
                        row[x] = uint8_t(qRed(colour));
                    } else {
                        row[3 * x] = uint8_t(qBlue(colour));
                        row[3 * x + 1] = uint8_t(qGreen(colour));
                        row[3 * x + 2] = uint8_t(qRed(colour));
                    }
                }
            }
            theApp.m_NavigatorImage = std::move(image);
            theApp.m_NavigatorView = {0, 0, c.width / 8, c.height / 8};
        }
        CControlDlg& panel = Open();
        const RECT shown = FitRectToImage(panel.NavigatorInner(), c.width, c.height);
        const QImage grabbed = panel.grab().toImage();
        const int x = shown.left + (shown.right - shown.left) * 3 / 4;
        const int h = shown.bottom - shown.top;
        for (const auto& [y, colour] : {std::pair{shown.top + h / 4, top}, std::pair{shown.top + h * 3 / 4, bottom}}) {
            const QRgb expected = c.bits == 8 ? qRgb(qRed(colour), qRed(colour), qRed(colour)) : colour;
            EXPECT_EQ(grabbed.pixel(x, y), expected | 0xFF000000u) << x << "," << y;
        }
    }
}

// A frame around the whole picture shows whole: the side that lies on the
// navigator area's edge (a wide picture's left and right, a tall one's top
// and bottom) is not covered by the area's own border.
TEST_F(NavigatorPanelTest, TheFrameOfTheWholePictureShowsAllFourSides)
{
    for (const QSize size : {QSize(4000, 1000), QSize(1000, 4000), QSize(640, 480)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        {
            std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
            theApp.m_NavigatorImage = std::make_unique<CDibImage>();
            ASSERT_TRUE(theApp.m_NavigatorImage->CreateMemory(size.width(), size.height(), 8));
            theApp.m_NavigatorView = {0, 0, size.width(), size.height()};
        }
        CControlDlg& panel = Open();
        const RECT shown = FitRectToImage(panel.NavigatorInner(), size.width(), size.height());
        const QImage grabbed = panel.grab().toImage();
        const int midX = (shown.left + shown.right) / 2, midY = (shown.top + shown.bottom) / 2;
        const struct {
            const char* side;
            QPoint at;
        } sides[] = {{"left", {shown.left, midY}},
                     {"right", {shown.right - 1, midY}},
                     {"top", {midX, shown.top}},
                     {"bottom", {midX, shown.bottom - 1}}};
        for (const auto& side : sides)
            EXPECT_EQ(QColor(grabbed.pixel(side.at)).name().toStdString(), "#ff0000") << "its " << side.side << " side";
    }
}

// The panel repaints every 100 ms while the copy is marked changed: it makes
// its picture again from a copy whose revision moved (new pixels, a new
// source) and reuses the last one otherwise.
TEST_F(NavigatorPanelTest, APictureIsMadeAgainOnlyFromACopyThatChanged)
{
    QWidget source;
    const auto fill = [](uint8_t grey, bool revise) {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        CDibImage& copy = *theApp.m_NavigatorImage;
        std::memset(copy.m_pBits, grey, copy.ImageSize());
        theApp.m_NavigatorRevision += revise ? 1 : 0;
    };
    theApp.SetNavigatorSource(&source, 800, 600, 8, RECT{0, 0, 100, 100}, 1);
    fill(90, true);
    CControlDlg& panel = Open();
    const RECT inner = panel.NavigatorInner();
    const QPoint middle((inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2);
    const auto shown = [&panel, middle] { return qRed(panel.grab().toImage().pixel(middle)); };
    EXPECT_EQ(shown(), 90);
    fill(150, false);
    EXPECT_EQ(shown(), 90) << "an unchanged revision keeps the picture";
    fill(150, true);
    EXPECT_EQ(shown(), 150);
    theApp.SetNavigatorSource(&source, 800, 600, 8, RECT{0, 0, 100, 100}, 1);
    EXPECT_EQ(shown(), 0) << "a new copy of the same size starts empty";
    theApp.ClearNavigatorSource(&source);
}

TEST_F(NavigatorPanelTest, ClosedSectionStartsNoDrag)
{
    CControlDlg& panel = Open();
    const RECT inner = panel.NavigatorInner();
    const RECT frame = panel.GetNavigatorRect(true);
    const QPoint inFrame(inner.left + frame.left + 2, inner.top + frame.top + 2);
    panel.ToggleSection(g_ControlSections[SECTION_NAVIGATOR].HeaderId);
    EXPECT_TRUE(Same(panel.GetNavigatorRect(true), RECT{}));
    EXPECT_FALSE(panel.BeginNavigatorDrag(inFrame));
    // Outside the frame: no drag either.
    panel.ToggleSection(g_ControlSections[SECTION_NAVIGATOR].HeaderId);
    EXPECT_FALSE(panel.BeginNavigatorDrag(QPoint(inner.right - 2, inner.bottom - 2)));
}

}  // namespace
