// The all-in-focus composition: the files checked in the shared list are
// fused behind the wait dialog into the window's display image, with the
// progress positions posted to the main window; the files are made 24-bit
// first and files of another size are left out.
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "imaging/ImageFile.h"
#include "imaging/fusion/FusionImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/Watchdog.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/FocusComposer.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QProgressBar>
#include <cstring>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr int kAllInFocusWidth = 16;
constexpr int kAllInFocusHeight = 12;

// A 24-bit picture whose detail depends on seed: sharp stripes in one band of
// rows, smooth elsewhere, as a focus series has them.
CDibImage FocusPicture(int width, int height, int seed)
{
    CDibImage image;
    image.CreateMemory(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image.PictureRow(y);
        const bool sharp = y / 4 == seed % 3;
        for (int x = 0; x < width; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(sharp ? ((x + c) % 2) * 200 + 20 : 100 + 10 * seed + x + c);
    }
    return image;
}

// A main window that also notes, at each progress message, what the wait
// dialog's bar shows: its position, -1 while it is a busy bar, -2 when no
// wait dialog is shown.
class CProgressWatcher : public CMessageRecorder {
public:
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SET_PROGRESS)
            m_Bar.push_back(BarPosition());
        return CMessageRecorder::OnAppMessage(message, wParam, lParam);
    }
    static int BarPosition()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "170" && window->isVisible())
                if (const auto* bar = window->findChild<QProgressBar*>("1192"))
                    return bar->maximum() == 100 ? bar->value() : -1;
        return -2;
    }
    std::vector<int> m_Bar;
};

class AllInFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareStripApp(m_Folder, &m_Main, {10, 100, 0, 1});
        for (CCameraContext& camera : theApp.m_Camera)
            camera.m_CaptureMode = CAPTURE_STOPPED;
    }
    void TearDown() override { ReleaseStripApp(); }

    // Writes image as name and lists it, checked or not.
    void AddFile(const std::string& name, const CDibImage& image, bool checked, int dataBits = 8)
    {
        const std::u16string path = WidePath(m_Folder, name);
        ASSERT_TRUE(SaveImageFile(path.c_str(), &image, 90, dataBits, 1));
        theApp.m_FileList.AddFile(path)->m_Selected = checked ? 1 : 0;
        m_Paths.push_back(path);
    }
    // The positions the main window got, once the posted messages are in.
    std::vector<int> Progress()
    {
        QCoreApplication::sendPostedEvents();
        std::vector<int> positions;
        for (const auto& m : m_Main.Of(WM_SET_PROGRESS))
            positions.push_back(int(m.wParam));
        return positions;
    }
    const CDibImage& Display() const { return m_Window.m_DisplayImage[m_Window.m_DisplaySlot]; }
    // The engine fed the given 24-bit images directly.
    static std::vector<uint8_t> FuseDirectly(const std::vector<const CDibImage*>& images)
    {
        const CDibImage& first = *images[0];
        CFusionImage fusion;
        EXPECT_TRUE(fusion.SetSize(first.m_Width, first.m_Height));
        for (const CDibImage* image : images)
            fusion.AddImage(24, image->m_pBits);
        std::vector<uint8_t> result(first.ImageSize());
        fusion.GetResult(24, result.data());
        return result;
    }
    static bool SamePixels(const CDibImage& image, const std::vector<uint8_t>& pixels)
    {
        return image.ImageSize() == pixels.size() && std::memcmp(image.m_pBits, pixels.data(), pixels.size()) == 0;
    }

    CWatchdog m_Watchdog;
    CTempFolder m_Folder;
    CMessageRecorder m_Main;
    CImageDlg m_Window;
    std::vector<std::u16string> m_Paths;
};

TEST_F(AllInFocusTest, ThreeCheckedFilesAreFused)
{
    const CDibImage a = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 0), b = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 1),
                    c = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 2);
    AddFile("a.png", a, true);
    AddFile("b.png", b, true);
    AddFile("c.png", c, true);
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;

    EXPECT_EQ(m_Window.ComposeAllInFocus(), 1);
    // Capture stopped; the result is shown as a still image, laid out at its
    // own size as an opened file is.
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_STILL);
    EXPECT_EQ(Progress(), (std::vector<int>{0, 33, 33, 66, 66, 99, 100, 0}));
    ASSERT_EQ(Display().m_BitCount, 24);
    EXPECT_EQ(Display().m_Width, kAllInFocusWidth);
    EXPECT_TRUE(SamePixels(Display(), FuseDirectly({&a, &b, &c})));
    // The window shows and saves the composed image.
    EXPECT_TRUE(SamePixels(m_Window.m_Still.Copy(), FuseDirectly({&a, &b, &c})));
}

// Each position reaches the wait dialog's bar right after the main window.
TEST_F(AllInFocusTest, WaitDialogShowsTheProgress)
{
    CProgressWatcher main;
    theApp.m_pMainWnd = &main;
    for (int k = 0; k < 3; ++k)
        AddFile("f" + std::to_string(k) + ".png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, k), true);
    m_Window.ComposeAllInFocus();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(main.m_Bar, (std::vector<int>{-1, 0, 33, 33, 66, 66, 99, -2}));
}

TEST_F(AllInFocusTest, OneCheckedFileComposesNothingButStopsCapture)
{
    AddFile("a.png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 0), true);
    AddFile("b.png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 1), false);
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_TRIGGER;
    EXPECT_EQ(m_Window.ComposeAllInFocus(), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_STOPPED);
    EXPECT_TRUE(Display().IsEmpty());
    EXPECT_EQ(Progress(), std::vector<int>{0});

    // A still window stays still.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
    m_Window.ComposeAllInFocus();
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_STILL);
}

// Unchecked files and files of another size only move the progress on.
TEST_F(AllInFocusTest, OtherSizesAndUncheckedFilesAreLeftOut)
{
    const CDibImage a = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 0), c = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 2);
    AddFile("a.png", a, true);
    AddFile("b.png", FocusPicture(kAllInFocusWidth + 4, kAllInFocusHeight, 1), true);
    AddFile("u.png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 1), false);
    AddFile("c.png", c, true);
    m_Window.ComposeAllInFocus();
    EXPECT_EQ(Progress(), (std::vector<int>{0, 33, 33, 66, 66, 66, 99, 100, 0}));
    EXPECT_TRUE(SamePixels(Display(), FuseDirectly({&a, &c})));
}

TEST_F(AllInFocusTest, FirstFileOfEightBitGreyGivesTwentyFourBits)
{
    const CDibImage grey = MakePattern(kAllInFocusWidth, kAllInFocusHeight, 8, 8);
    const CDibImage colour = FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 1);
    AddFile("a.png", grey, true);
    AddFile("b.png", colour, true);
    m_Window.ComposeAllInFocus();
    ASSERT_EQ(Display().m_BitCount, 24);
    CDibImage expanded;
    expanded.CreateMemory(kAllInFocusWidth, kAllInFocusHeight, 24);
    for (int y = 0; y < kAllInFocusHeight; ++y)
        for (int x = 0; x < kAllInFocusWidth; ++x)
            for (int c = 0; c < 3; ++c)
                SetPictureSample(expanded, x, y, c, PictureSample(grey, x, y, 0));
    EXPECT_TRUE(SamePixels(Display(), FuseDirectly({&expanded, &colour})));
}

// A first file that does not load fixes an empty size: nothing is fused and
// the window is left without a picture.
TEST_F(AllInFocusTest, FirstFileThatDoesNotLoad)
{
    AddFile("b.png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 1), true);
    AddFile("c.png", FocusPicture(kAllInFocusWidth, kAllInFocusHeight, 2), true);
    WriteFileBytes(m_Folder / "b.png", "not a picture");
    m_Window.ComposeAllInFocus();
    EXPECT_EQ(Progress(), (std::vector<int>{0, 50, 50, 100, 100, 0}));
    EXPECT_TRUE(Display().IsEmpty());
}

// Every depth the file readers give becomes 24 bits before it is fused.
TEST_F(AllInFocusTest, LoadedImagesBecomeTwentyFourBits)
{
    struct CASE {
        const char* name;
        int bitCount;
        int bits;
    } const cases[] = {{"grey.png", 8, 8}, {"grey.bmp", 8, 8}, {"data.tif", 16, 10}, {"colour.png", 24, 8},
                       {"alpha.png", 32, 8}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const CDibImage source = MakePattern(kAllInFocusWidth, kAllInFocusHeight, c.bitCount, c.bits);
        const std::u16string path = WidePath(m_Folder, c.name);
        ASSERT_TRUE(SaveImageFile(path.c_str(), &source, 90, c.bits, 1));
        CDibImage raw;
        ASSERT_TRUE(LoadImageFile(path.c_str(), &raw, 10, 0));
        ASSERT_EQ(raw.m_BitCount, c.bitCount);
        CDibImage loaded;
        LoadFocusImage(path, &loaded);
        ASSERT_EQ(loaded.m_BitCount, 24);
        ASSERT_EQ(loaded.m_Width, kAllInFocusWidth);
        for (int y = 0; y < kAllInFocusHeight; ++y)
            for (int x = 0; x < kAllInFocusWidth; ++x)
                for (int s = 0; s < 3; ++s) {
                    const int sample = PictureSample(raw, x, y, c.bitCount <= 16 ? 0 : s);
                    const int expected = c.bitCount == 16 ? (sample >> 2) & 255 : sample;
                    ASSERT_EQ(PictureSample(loaded, x, y, s), expected) << x << "," << y << "," << s;
                }
    }
    CDibImage missing;
    LoadFocusImage(WidePath(m_Folder, "none.png"), &missing);
    EXPECT_TRUE(missing.IsEmpty());
}

}  // namespace
