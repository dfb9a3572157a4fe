// Frame drawing into the back buffer by zoom and scroll, the overlay path,
// the interval save shared by both windows and the navigator's copy, with
// the clock in the test's hand.
#include "app/ZurazuzApp.h"
#include "imaging/Resize.h"
#include "platform/WideText.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempFolder.h"
#include "tests/view/PipelineFixtures.h"
#include "view/ImageDlg.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <utility>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kImageWidth = 400;
constexpr int32_t kImageHeight = 300;

uint8_t PatternAt(int32_t x, int32_t y)
{
    return uint8_t((x * 3 + y * 7) & 0xFF);
}

// The grey level of a back-buffer pixel; -1 when the pixel is not grey.
int GreyAt(const QImage& back, int32_t x, int32_t y)
{
    const QRgb pixel = back.pixel(x, y);
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) ? qRed(pixel) : -1;
}

class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HideOverlays();
        CCameraContext& camera = theApp.m_Camera[0];
        camera.DestroySdkObject();
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_BinaryFlg = 0;
        camera.m_CaptureMode = CAPTURE_LIVE;
        m_Window.Create(&m_Host);
        PrepareRings(m_Window, 0, kImageWidth, kImageHeight, 6);
        CDibImage& image = m_Window.m_DisplayImage[0];
        for (int32_t y = 0; y < kImageHeight; ++y)
            for (int32_t x = 0; x < kImageWidth; ++x)
                image.PictureRow(y)[x] = PatternAt(x, y);
        m_Window.setGeometry(0, 0, 200, 150);
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_BinaryFlg = 0;
        camera.m_Kind = 0;
        theApp.m_Zoom[0] = 100;
    }
    void Zoom(int32_t percent)
    {
        theApp.m_Zoom[0] = percent;
        m_Window.LayoutPicture();
    }
    QImage Draw()
    {
        EXPECT_EQ(m_Window.DrawFrame(&m_Window.m_DisplayImage[0]), 1);
        return m_Window.GetBackBuffer();
    }

    QWidget m_Host;
    CImageDlg m_Window;
};

}  // namespace

TEST_F(DrawFixture, AtHundredPercentPixelsComeOneToOneFromTheScrollOrigin)
{
    Zoom(100);
    m_Window.OnHScroll(SB_THUMBTRACK, 37);
    m_Window.OnVScroll(SB_THUMBTRACK, 21);
    const RECT picture = m_Window.GetPictureRect();
    const QImage back = Draw();
    ASSERT_EQ(back.width(), picture.right - picture.left);
    ASSERT_EQ(back.height(), picture.bottom - picture.top);
    for (int32_t y = 0; y < back.height(); ++y)
        for (int32_t x = 0; x < back.width(); ++x)
            ASSERT_EQ(GreyAt(back, x, y), PatternAt(x + 37, y + 21)) << x << "," << y;
}

TEST_F(DrawFixture, AtTwoHundredPercentEachPixelIsATwoByTwoBlock)
{
    Zoom(200);
    m_Window.OnHScroll(SB_THUMBTRACK, 30);
    m_Window.OnVScroll(SB_THUMBTRACK, 10);
    const QImage back = Draw();
    ASSERT_GT(back.width(), 0);
    for (int32_t y = 0; y < back.height(); ++y)
        for (int32_t x = 0; x < back.width(); ++x)
            ASSERT_EQ(GreyAt(back, x, y), PatternAt(15 + x / 2, 5 + y / 2)) << x << "," << y;
}

TEST_F(DrawFixture, HalfToneCamerasAreSmoothedWhenMagnified)
{
    theApp.m_Camera[0].m_Kind = CAMKIND_PK74ZELT;
    Zoom(200);
    const QImage back = Draw();
    int32_t unevenBlocks = 0;
    for (int32_t y = 0; y + 1 < back.height(); y += 2)
        for (int32_t x = 0; x + 1 < back.width(); x += 2)
            if (GreyAt(back, x, y) != GreyAt(back, x + 1, y + 1))
                ++unevenBlocks;
    EXPECT_GT(unevenBlocks, 0);
}

TEST_F(DrawFixture, FitResizesTheWholeImage)
{
    Zoom(0);
    const RECT picture = m_Window.GetPictureRect();
    const int32_t pw = picture.right - picture.left, ph = picture.bottom - picture.top;
    CDibImage expected;
    expected.Create(pw, ph, 8);
    IMGRESIZEPARAM param;
    InitResizeParam(&param);
    expected.ApplyOperation(ImgResize, &m_Window.m_DisplayImage[0], reinterpret_cast<IMGPARAM*>(&param));
    const QImage back = Draw();
    ASSERT_EQ(back.width(), pw);
    ASSERT_EQ(back.height(), ph);
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw; ++x)
            ASSERT_EQ(GreyAt(back, x, y), expected.PictureRow(y)[x]) << x << "," << y;
}

TEST_F(DrawFixture, BinarisationAloneGoesThroughTheOverlayPath)
{
    Zoom(100);
    theApp.m_Camera[0].m_BinaryFlg = 1;
    theApp.m_Camera[0].m_Binary = 128;
    const QImage back = Draw();
    ASSERT_FALSE(back.isNull());
    // Both paths hand the window a picture in the layout it draws without
    // converting it at every repaint.
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    for (int32_t y = 0; y < back.height(); ++y)
        for (int32_t x = 0; x < back.width(); ++x) {
            const int grey = qGray(back.pixel(x, y));
            ASSERT_TRUE(grey == 0 || grey == 255) << x << "," << y << " " << grey;
        }
    // Without it the bare picture keeps its grey levels.
    theApp.m_Camera[0].m_BinaryFlg = 0;
    const QImage bare = Draw();
    EXPECT_EQ(bare.format(), QImage::Format_RGB32);
    EXPECT_EQ(GreyAt(bare, 5, 2), PatternAt(5, 2));
}

TEST(ImageDlgDisplay, DrawingWithoutAnImageDrawsNothing)
{
    CImageDlg window;
    EXPECT_EQ(window.DrawFrame(nullptr), 0);
    CDibImage empty;
    EXPECT_EQ(window.DrawFrame(&empty), 0);
    EXPECT_TRUE(window.GetBackBuffer().isNull());
}

// ---- interval save and navigator ---------------------------------------------------

namespace {

int32_t CountFiles(const std::string& folder)
{
    int32_t files = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            files += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return files;
}

void SetFolder(char16_t (&target)[260], const std::string& folder)
{
    const std::u16string wide = FromUtf8(folder + "/");
    std::memset(target, 0, sizeof target);
    std::memcpy(target, wide.data(), std::min(wide.size(), size_t(259)) * sizeof(char16_t));
}

}  // namespace

TEST(ImageDlgDisplay, IntervalSavesOncePerPeriodAcrossBothWindows)
{
    CTempFolder folder;
    CFakeClock clock(50000);
    SAVEOPTIONS saved = theApp.m_Save;
    theApp.m_Save.IntervalRunning = 1;
    theApp.m_Save.AutoSaveTimer = 1000;
    theApp.m_Save.AutoMode = 1;
    theApp.m_Save.FileType[0] = 1;  // bmp
    theApp.m_Save.Measure = 0;
    theApp.m_Save.SaveArea = 0;
    SetFolder(theApp.m_CurDir[0], folder.Path());
    SetFolder(theApp.m_CurDir[1], folder.Path());
    theApp.m_Camera[0].m_Color = theApp.m_Camera[1].m_Color = 0;
    CImageDlg first, second;
    second.m_CameraIndex = 1;
    for (CImageDlg* window : {&first, &second}) {
        CDibImage still;
        still.Create(8, 4, 8);
        FillImage(still, 9);
        window->m_Still.Replace(still);
    }
    // The first check starts the period (and may close one left from before).
    first.IntervalSave(clock.Now());
    const int32_t before = CountFiles(folder.Path());
    std::vector<uint32_t> saveTimes;
    for (uint32_t t = 400; t <= 2800; t += 400) {
        clock.Advance(400);
        for (CImageDlg* window : {&first, &second}) {
            const int32_t files = CountFiles(folder.Path());
            window->IntervalSave(clock.Now());
            if (CountFiles(folder.Path()) != files)
                saveTimes.push_back(t);
        }
    }
    EXPECT_EQ(saveTimes, (std::vector<uint32_t>{1200, 2400}));
    EXPECT_EQ(CountFiles(folder.Path()) - before, 2);
    // Switched off: no save.
    theApp.m_Save.IntervalRunning = 0;
    clock.Advance(5000);
    first.IntervalSave(clock.Now());
    EXPECT_EQ(CountFiles(folder.Path()) - before, 2);
    theApp.m_Save = saved;
}

// A stop draws the still of 8 or 24 bits into the navigator's copy of its
// size, through the picture the window shows: once the window has a picture
// of the still's layout (its first stop makes it), no picture is made on the
// way. A copy of another size, and a window that is not the navigator's
// source, are left alone.
TEST(ImageDlgDisplay, AStopShowsTheStillInTheNavigatorWithoutMakingAPicture)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = 0;
    camera.m_CaptureMode = CAPTURE_STOPPED;
    for (const int32_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        CImageDlg window;
        CDibImage still;
        ASSERT_TRUE(still.Create(16, 8, bits));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16 * bits / 8; ++x)
                still.PictureRow(y)[x] = PatternAt(x, y);
        ASSERT_TRUE(window.m_Still.Replace(still));
        window.StopCapture();
        const auto navigatorRow = [bits](int32_t y) {
            std::lock_guard lock(theApp.m_NavigatorLock);
            const CDibImage& copy = *theApp.m_NavigatorImage;
            return std::vector<uint8_t>(copy.PictureRow(y), copy.PictureRow(y) + copy.m_Width * bits / 8);
        };
        const auto takeChanged = [] {
            std::lock_guard lock(theApp.m_NavigatorLock);
            return std::exchange(theApp.m_NavigatorChanged, 0);
        };
        const std::vector<uint8_t> stillRow(still.PictureRow(5), still.PictureRow(5) + 16 * bits / 8);

        theApp.SetNavigatorSource(&window, 16, 8, bits, RECT{0, 0, 16, 8}, 1);
        takeChanged();
        const uint64_t made = CDibImage::PixelBytesMadeOnThisThread();
        window.StopCapture();
        EXPECT_EQ(CDibImage::PixelBytesMadeOnThisThread() - made, 0u);
        EXPECT_EQ(navigatorRow(5), stillRow);
        EXPECT_EQ(takeChanged(), 1);

        theApp.SetNavigatorSource(&window, 8, 8, bits, RECT{0, 0, 8, 8}, 1);
        takeChanged();
        window.StopCapture();
        EXPECT_EQ(takeChanged(), 0);
        EXPECT_EQ(navigatorRow(5), std::vector<uint8_t>(8 * bits / 8, 0));

        CImageDlg other;
        theApp.SetNavigatorSource(&other, 16, 8, bits, RECT{0, 0, 16, 8}, 1);
        takeChanged();
        const uint64_t before = CDibImage::PixelBytesMadeOnThisThread();
        window.StopCapture();
        EXPECT_EQ(CDibImage::PixelBytesMadeOnThisThread() - before, 0u);
        EXPECT_EQ(takeChanged(), 0);
        theApp.ClearNavigatorSource(&other);
    }
}

TEST(ImageDlgDisplay, NavigatorCopyOncePerSecondAndOnlyOfTheSameSize)
{
    CFakeClock clock(90000);
    CImageDlg window;
    PrepareRings(window, 0, 16, 8, 6);
    FillImage(window.m_DisplayImage[2], 44);
    window.m_CaptureCount = 3;
    theApp.SetNavigatorSource(&window, 16, 8, 8, RECT{0, 0, 16, 8}, 1);
    const auto navigatorValue = [] {
        std::lock_guard lock(theApp.m_NavigatorLock);
        return int32_t(theApp.m_NavigatorImage->Row(3)[5]);
    };
    // The changed flag, cleared for the next look, and whether the copy's
    // revision moved since the last look.
    uint64_t seenRevision = 0;
    const auto changed = [&seenRevision] {
        std::lock_guard lock(theApp.m_NavigatorLock);
        const int32_t value = theApp.m_NavigatorChanged;
        theApp.m_NavigatorChanged = 0;
        const bool revised = theApp.m_NavigatorRevision != seenRevision;
        seenRevision = theApp.m_NavigatorRevision;
        return std::pair{value, revised};
    };
    changed();
    clock.Advance(500);
    window.FinishDrawnFrame(2);
    EXPECT_EQ(changed(), std::pair(0, false));
    EXPECT_EQ(navigatorValue(), 0);
    clock.Advance(501);
    window.FinishDrawnFrame(2);
    EXPECT_EQ(changed(), std::pair(1, true));
    EXPECT_EQ(navigatorValue(), 44);
    EXPECT_GT(window.m_DisplayFps.load(), 0.0);
    // A copy of another size is left alone.
    theApp.SetNavigatorSource(&window, 8, 8, 8, RECT{0, 0, 8, 8}, 1);
    EXPECT_EQ(changed(), std::pair(1, true));
    clock.Advance(1001);
    window.FinishDrawnFrame(2);
    EXPECT_EQ(changed(), std::pair(0, false));
    EXPECT_EQ(navigatorValue(), 0);
    theApp.ClearNavigatorSource(&window);
}
