// A window whose still holds a camera's 16-bit samples: it paints them, at
// every zoom, as the camera's frames are shown live (the upper 8 of the
// sensor's data bits, in the samples' alignment, the still standing as its
// frame was shown), and a stop shows that picture in the navigator without
// a copy of the still.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "imaging/ImageFile.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int32_t kSixteenWidth = 200;
constexpr int32_t kSixteenHeight = 150;

// A still's upper half holds one sample, its lower half another; each shows
// as its own grey.
struct SIXTEENBITCASE {
    const char* Name;
    int32_t Kind;
    int32_t CaptureMode;
    int32_t MirrorV;
    uint16_t Upper, Lower;     // samples
    int UpperGrey, LowerGrey;  // as the live picture shows them
};

// QH32 and the PK74: data bits in the low bits (12 and 14); an IMX174 head:
// 12 bits at the top of the word, or in the low bits once a file is opened
// with the head attached;
// the PK74 turns its frames over in software (not the still again).
const SIXTEENBITCASE kSixteenBitCases[] = {
    {"Qh32", CAMKIND_QH32, CAPTURE_STOPPED, 1, 0x643, 0xC85, 100, 200},
    {"Imx174Head", CAMKIND_QK86_J5, CAPTURE_STOPPED, 0, 0x6430, 0xC850, 100, 200},
    {"Imx174File", CAMKIND_QK86_J5, CAPTURE_STILL, 0, 0x643, 0xC85, 100, 200},
    {"Pk74Flipped", CAMKIND_PK74ZELT, CAPTURE_STOPPED, 0, 0x1900, 0x3200, 100, 200},
};

void PrintTo(const SIXTEENBITCASE& c, std::ostream* out)
{
    *out << c.Name;
}

CDibImage SixteenBitStill(const SIXTEENBITCASE& c)
{
    CDibImage still;
    EXPECT_TRUE(still.Create(kSixteenWidth, kSixteenHeight, 16));
    for (int32_t y = 0; y < kSixteenHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(still.PictureRow(y));
        for (int32_t x = 0; x < kSixteenWidth; ++x)
            row[x] = y < kSixteenHeight / 2 ? c.Upper : c.Lower;
    }
    return still;
}

class SixteenBitStillTest : public ::testing::TestWithParam<SIXTEENBITCASE> {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        m_Kind = camera.m_Kind;
        m_MirrorV = camera.m_MirrorV;
        m_Color = camera.m_Color;
        camera.m_Kind = GetParam().Kind;
        camera.m_MirrorV = GetParam().MirrorV;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_SizeEH = kSixteenWidth;
        camera.m_SizeEV = kSixteenHeight;
        theApp.m_MeasureChain.RemoveAll();
        m_Window.Create(&m_Host);
        m_Host.resize(800, 800);
        m_Host.show();
        m_Window.setGeometry(0, 0, 600, 500);
        const CDibImage still = SixteenBitStill(GetParam());
        if (GetParam().CaptureMode != CAPTURE_STILL) {
            ASSERT_TRUE(m_Window.m_Still.Replace(still));
            return;
        }
        // A file of the samples, opened in the window with the head attached.
        m_Device = camera.m_Device;
        camera.m_Device = 0;
        m_Head = zmtest::InstallSimJ5(camera, GetParam().Kind);
        const std::u16string path = WidePath(m_Folder, "still.tif");
        ASSERT_TRUE(SaveImageFile(path.c_str(), &still, 90, camera.GetSensorBitDepth(), 1));
        ASSERT_EQ(m_Window.OpenImageFile(path.c_str()), 1);
        ASSERT_EQ(camera.m_CaptureMode.load(), CAPTURE_STILL);
    }
    void TearDown() override
    {
        theApp.ClearNavigatorSource(&m_Window);
        CCameraContext& camera = theApp.m_Camera[0];
        if (m_Head) {
            camera.DestroySdkObject();
            camera.m_Device = m_Device;
        }
        camera.m_Kind = m_Kind;
        camera.m_MirrorV = m_MirrorV;
        camera.m_Color = m_Color;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_SizeEH = camera.m_SizeEV = 0;
        theApp.m_Zoom[0] = 100;
    }
    void Zoom(int32_t zoom)
    {
        theApp.m_Zoom[0] = zoom;
        m_Window.LayoutPicture();
    }
    // The grey the window paints at image pixel (x, y); -1 where the paint
    // is not grey.
    int PaintedGrey(const QImage& paint, double x, double y) const
    {
        const VIEWSTATE view = m_Window.GetViewState();
        const RECT picture = view.Picture;
        const double fx = view.ZoomPercent == 0 ? double(picture.right - picture.left) / kSixteenWidth : view.Zoom;
        const double fy = view.ZoomPercent == 0 ? double(picture.bottom - picture.top) / kSixteenHeight : view.Zoom;
        const QColor colour = paint.pixelColor(int((x + view.ScrollX) * fx), int((y + view.ScrollY) * fy));
        return colour.red() == colour.green() && colour.green() == colour.blue() ? colour.red() : -1;
    }

    CTempFolder m_Folder;
    QWidget m_Host;
    CImageDlg m_Window;  // destroyed before its parent
    int32_t m_Kind = 0;
    int32_t m_MirrorV = 0;
    int32_t m_Color = 0;
    int32_t m_Device = 0;
    zmtest::CSimJ5Camera* m_Head = nullptr;  // the camera's, when installed
};

// A stop ends a live camera's run: the still-file case stops nothing.
class SixteenBitStopTest : public SixteenBitStillTest {};

}  // namespace

TEST_P(SixteenBitStillTest, PaintedAsTheCameraShowsItsFramesAtEveryZoom)
{
    const SIXTEENBITCASE& c = GetParam();
    for (const int32_t zoom : {100, 0, 200}) {
        Zoom(zoom);
        QImage paint(800, 800, QImage::Format_RGB32);
        paint.fill(Qt::black);
        {
            QPainter painter(&paint);
            ASSERT_TRUE(m_Window.OnPaint(painter)) << zoom;
        }
        EXPECT_EQ(PaintedGrey(paint, 20, 10), c.UpperGrey) << "upper half at zoom " << zoom;
        EXPECT_EQ(PaintedGrey(paint, 60, 140), c.LowerGrey) << "lower half at zoom " << zoom;
    }
    // The still keeps its samples.
    const CDibImage still = m_Window.m_Still.Copy();
    ASSERT_EQ(still.m_BitCount, 16);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(still.PictureRow(0))[0], c.Upper);
}

TEST_P(SixteenBitStopTest, ShowsThePaintedStillInTheNavigator)
{
    const SIXTEENBITCASE& c = GetParam();
    // The window's picture of the still's size, as a first stop makes it.
    m_Window.StopCapture();
    theApp.SetNavigatorSource(&m_Window, kSixteenWidth, kSixteenHeight, 8, RECT{0, 0, kSixteenWidth, kSixteenHeight}, 1);
    const uint64_t made = CDibImage::PixelBytesMadeOnThisThread();
    m_Window.StopCapture();
    // The samples are reduced into the picture the window shows, and that
    // into the navigator's copy: neither a copy of the still nor another
    // picture of its size is made on the way.
    EXPECT_EQ(CDibImage::PixelBytesMadeOnThisThread() - made, 0u);
    {
        std::lock_guard lock(theApp.m_NavigatorLock);
        ASSERT_NE(theApp.m_NavigatorImage, nullptr);
        EXPECT_EQ(int(theApp.m_NavigatorImage->PictureRow(10)[20]), c.UpperGrey);
        EXPECT_EQ(int(theApp.m_NavigatorImage->PictureRow(140)[60]), c.LowerGrey);
    }
    theApp.ClearNavigatorSource(&m_Window);
}

INSTANTIATE_TEST_SUITE_P(Cameras, SixteenBitStillTest, ::testing::ValuesIn(kSixteenBitCases),
                         [](const ::testing::TestParamInfo<SIXTEENBITCASE>& info) { return std::string(info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Cameras, SixteenBitStopTest,
                         ::testing::Values(kSixteenBitCases[0], kSixteenBitCases[1], kSixteenBitCases[3]),
                         [](const ::testing::TestParamInfo<SIXTEENBITCASE>& info) { return std::string(info.param.Name); });

namespace {

// A stop draws the still into the navigator while the control panel reads
// the navigator's copy on a thread of its own and a worker swaps a new
// still in: the panel sees the still's picture, and no thread reads a
// picture another writes.
TEST(SixteenBitStopConcurrency, TheNavigatorIsDrawnWhileThePanelReadsItAndAWorkerReplacesTheStill)
{
    const SIXTEENBITCASE& c = kSixteenBitCases[0];
    CCameraContext& camera = theApp.m_Camera[0];
    const int32_t kind = camera.m_Kind;
    camera.m_Kind = c.Kind;
    camera.m_CaptureMode = CAPTURE_STOPPED;
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    const CDibImage still = SixteenBitStill(c);
    ASSERT_TRUE(window.m_Still.Replace(still));
    theApp.SetNavigatorSource(&window, kSixteenWidth, kSixteenHeight, 8, RECT{0, 0, kSixteenWidth, kSixteenHeight}, 1);

    std::atomic<bool> seen{false};
    std::thread panel([&seen, &c] {
        // As the panel paints: the copy read under the navigator's lock.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen.load() && std::chrono::steady_clock::now() < giveUp) {
            {
                std::lock_guard lock(theApp.m_NavigatorLock);
                const CDibImage* copy = theApp.m_NavigatorImage.get();
                seen = copy && int(copy->PictureRow(10)[20]) == c.UpperGrey &&
                       int(copy->PictureRow(140)[60]) == c.LowerGrey;
            }
            std::this_thread::yield();
        }
    });
    std::thread worker([&window, &still] {
        for (int turn = 0; turn < 50; ++turn)
            window.m_Still.Replace(still);
    });
    for (int turn = 0; turn < 20; ++turn)
        window.StopCapture();
    worker.join();
    panel.join();
    EXPECT_TRUE(seen.load());
    theApp.ClearNavigatorSource(&window);
    camera.m_Kind = kind;
}

}  // namespace
