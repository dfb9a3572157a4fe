// The depth a 16-bit picture file is opened at. Without a camera it keeps
// its own 16 bits: saved again it writes every sample back, and the status
// bar's value, the line profile and the display histogram read the file's
// samples. With a camera attached it is opened at the camera's data bits,
// and the camera's frames bring those bits back once capture streams.
#include "camera/CameraKind.h"
#include "imaging/ImageFile.h"
#include "imaging/PngFile.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"
#include "tests/view/CaptureFixtures.h"
#include "tests/view/MouseTestSupport.h"
#include "view/ToolWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <shared_mutex>
#include <string>

using namespace zmtest;

namespace {

constexpr int32_t kDepthWidth = 64;
constexpr int32_t kDepthHeight = 48;
constexpr int32_t kTwelveBitJ5Kind = 50;  // a USB3-J5 head whose sensor gives 12 bits

// The file's samples, one per quarter of the picture (top left, top right,
// bottom left, bottom right): odd values whose low bits a 10- or 12-bit
// reading loses.
constexpr uint16_t kQuarterSamples[4] = {30743, 65535, 1, 40001};

uint16_t QuarterSample(int32_t x, int32_t y)
{
    return kQuarterSamples[(y < kDepthHeight / 2 ? 0 : 2) + (x < kDepthWidth / 2 ? 0 : 1)];
}

CDibImage QuarterPicture()
{
    CDibImage picture;
    EXPECT_TRUE(picture.Create(kDepthWidth, kDepthHeight, 16));
    for (int32_t y = 0; y < kDepthHeight; ++y)
        for (int32_t x = 0; x < kDepthWidth; ++x)
            reinterpret_cast<uint16_t*>(picture.PictureRow(y))[x] = QuarterSample(x, y);
    return picture;
}

// The first sample of image (16 bits, y from the top) that is not
// expected(x, y), as text; empty when every one is.
template <class Expected>
std::string FirstOtherSample(const CDibImage& image, Expected expected)
{
    if (image.m_BitCount != 16 || image.m_Width != kDepthWidth || image.m_Height != kDepthHeight)
        return "a picture of " + std::to_string(image.m_Width) + " x " + std::to_string(image.m_Height) + " x " +
               std::to_string(image.m_BitCount);
    for (int32_t y = 0; y < kDepthHeight; ++y)
        for (int32_t x = 0; x < kDepthWidth; ++x) {
            const int sample = reinterpret_cast<const uint16_t*>(image.PictureRow(y))[x];
            if (sample != int(expected(x, y)))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + std::to_string(sample) +
                       ", not " + std::to_string(int(expected(x, y)));
        }
    return "";
}

struct DEPTHCASE {
    const char* Name;
    int32_t Kind;  // 0: no camera; else a simulated head of this kind, unit 0 attached
    int32_t Bits;  // the bits the opened picture holds
};

const DEPTHCASE kDepthCases[] = {
    {"NoCamera", 0, 16},
    {"TwelveBitHead", kTwelveBitJ5Kind, 12},
};

void PrintTo(const DEPTHCASE& c, std::ostream* out)
{
    *out << c.Name;
}

class PictureDepthTest : public ::testing::TestWithParam<DEPTHCASE>, public CMouseWindowFixture {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        m_Device = camera.m_Device;
        m_Color = camera.m_Color;
        camera.m_Device = 0;
        if (GetParam().Kind) {
            ASSERT_EQ(CamKind::GetSensorBitDepth(GetParam().Kind), GetParam().Bits);
            InstallSimJ5(camera, GetParam().Kind);
        }
        m_SaveSettings.emplace(m_Folder.Path());
        const CDibImage picture = QuarterPicture();
        // A TIFF holds the samples as they are: written at 16 bits.
        ASSERT_TRUE(SaveImageFile(Path("deep.tif").c_str(), &picture, 90, 16, 1));
        theApp.m_Zoom[0] = 100;
        ASSERT_EQ(m_Window.OpenImageFile(Path("deep.tif").c_str()), 1);
        m_Window.LayoutPicture();
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        if (GetParam().Kind)
            camera.DestroySdkObject();
        camera.m_Device = m_Device;
        camera.m_Color = m_Color;
        g_HistogramTool.Shown = 0;
        m_SaveSettings.reset();
    }
    std::u16string Path(const std::string& name) const { return WidePath(m_Folder, name); }
    // A file sample as the opened picture holds it.
    int32_t Held(uint16_t sample) const { return sample >> (16 - GetParam().Bits); }

    CTempFolder m_Folder;
    std::optional<CAutoSaveSettings> m_SaveSettings;
    int32_t m_Device = 0;
    int32_t m_Color = 0;
};

}  // namespace

TEST_P(PictureDepthTest, SavedAgainItWritesBackEverySampleItHolds)
{
    const DEPTHCASE& c = GetParam();
    EXPECT_EQ(FirstOtherSample(m_Window.m_Still.Copy(), [&](int32_t x, int32_t y) { return Held(QuarterSample(x, y)); }),
              "");
    // The 16-bit file types that keep 16 bits; the file holds each sample as
    // the opened picture holds it, at the full range.
    const auto written = [&](int32_t x, int32_t y) { return uint16_t(Held(QuarterSample(x, y)) << (16 - c.Bits)); };
    theApp.m_Save.FileType[1] = 3;
    ASSERT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    CDibImage tiff;
    ASSERT_TRUE(LoadImageFile(Path("img0001.tif").c_str(), &tiff, 16, 0));
    EXPECT_EQ(FirstOtherSample(tiff, written), "") << "TIFF";
    theApp.m_Save.FileType[1] = 4;
    ASSERT_EQ(m_Window.SaveImage(CImageDlg::SaveSource::Automatic), 1);
    const std::string png = ReadFileBytes(m_Folder / "img0002.png");
    CDibImage samples;
    ASSERT_TRUE(LoadPngMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &samples, 16));
    EXPECT_EQ(FirstOtherSample(samples, written), "") << "PNG";
}

TEST_P(PictureDepthTest, ShownPictureStatusValueProfileAndHistogramReadTheHeldSamples)
{
    const DEPTHCASE& c = GetParam();
    // Each quarter shows the upper 8 bits of its samples, and the status
    // bar's value is the sample the picture holds.
    const QImage shown = m_Window.PictureControl()->grab().toImage();
    for (const DPOINT at : {DPOINT{5, 5}, DPOINT{50, 5}, DPOINT{5, 40}, DPOINT{50, 40}}) {
        const uint16_t sample = QuarterSample(int32_t(at.x), int32_t(at.y));
        EXPECT_EQ(qGray(shown.pixel(At(at))), sample >> 8) << at.x << ", " << at.y;
        m_Main.Clear();
        Move(at);
        EXPECT_EQ(LastPane(9), QString::number(Held(sample)).toStdU16String()) << at.x << ", " << at.y;
    }

    // A profile across the top half: its scale is the picture's depth, also
    // once the camera it was opened with is unplugged.
    if (c.Kind)
        static_cast<CSimJ5Camera*>(theApp.m_Camera[0].m_pJ5.get())->Unplug();
    const int32_t line = theApp.m_ProfileList.Append();
    {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        PROFILEENTRY* entry = theApp.m_ProfileList.At(line);
        std::lock_guard lock(entry->Lock);
        entry->x0 = 0, entry->y0 = 10, entry->x1 = kDepthWidth - 1, entry->y1 = 10;
    }
    const CDibImage still = m_Window.m_Still.Copy();
    ASSERT_EQ(m_Window.UpdateProfiles(&still, 0), 1);
    {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        const PROFILEENTRY* entry = theApp.m_ProfileList.At(line);
        EXPECT_EQ(entry->DataBits, c.Bits);
        ASSERT_EQ(entry->Samples.size(), size_t(kDepthWidth - 1));
        EXPECT_EQ(entry->Samples[5].Value, Held(kQuarterSamples[0]));
        EXPECT_EQ(entry->Samples[50].Value, Held(kQuarterSamples[1]));
    }

    // The display histogram: each quarter (768 samples, shown per 100) in
    // the bin of its upper 8 bits, whatever the depth.
    g_HistogramTool.Shown = 1;
    ASSERT_EQ(m_Window.ComputeDisplayHistogram(&still), 1);
    std::lock_guard lock(g_HistogramTool.Lock);
    int32_t total = 0;
    for (const int32_t count : g_HistogramTool.Grey)
        total += count;
    EXPECT_EQ(total, 4 * 7);
    for (const uint16_t sample : kQuarterSamples)
        EXPECT_EQ(g_HistogramTool.Grey[sample >> 8], 7) << sample;
}

INSTANTIATE_TEST_SUITE_P(Cameras, PictureDepthTest, ::testing::ValuesIn(kDepthCases),
                         [](const ::testing::TestParamInfo<DEPTHCASE>& info) { return std::string(info.param.Name); });

namespace {

class PictureDepthCapture : public CaptureWindowTest {};

// A picture opened without a camera keeps its 16 bits while no camera
// streams, a start that fails included; once a camera streams its frames
// hold the sensor's bits again.
TEST_F(PictureDepthCapture, TheCamerasFramesBringBackTheSensorsBits)
{
    CTempFolder folder;
    const std::u16string path = WidePath(folder, "deep.tif");
    const CDibImage picture = QuarterPicture();
    ASSERT_TRUE(SaveImageFile(path.c_str(), &picture, 90, 16, 1));
    ASSERT_EQ(Camera().m_Kind, 0);
    ASSERT_EQ(m_Window->OpenImageFile(path.c_str()), 1);
    EXPECT_EQ(Camera().GetDataBitDepth(), 16);
    Camera().m_CaptureMode = CAPTURE_LIVE;
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().GetDataBitDepth(), 16);

    CSimJ5Camera* sim = SetUpJ5Camera(kTwelveBitJ5Kind, 64, 48);
    Watch(sim);
    Camera().m_Color = 1;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    EXPECT_EQ(Camera().GetDataBitDepth(), 12);
    m_Window->StopCapture();
    EXPECT_EQ(Camera().GetDataBitDepth(), 12);
}


// The picture's depth goes with the window that opened it.
TEST(PictureDepthWindow, AClosedWindowTakesItsPicturesDepthAlong)
{
    CTempFolder folder;
    const std::u16string path = WidePath(folder, "deep.tif");
    const CDibImage picture = QuarterPicture();
    ASSERT_TRUE(SaveImageFile(path.c_str(), &picture, 90, 16, 1));
    CCameraContext& camera = theApp.m_Camera[0];
    ASSERT_EQ(camera.m_Kind, 0);
    const int32_t mode = camera.m_CaptureMode, color = camera.m_Color;
    {
        CImageDlg window;
        ASSERT_EQ(window.OpenImageFile(path.c_str()), 1);
        EXPECT_EQ(camera.GetDataBitDepth(), 16);
    }
    EXPECT_EQ(camera.GetDataBitDepth(), camera.GetSensorBitDepth());
    camera.m_CaptureMode = mode;
    camera.m_Color = color;
}

}  // namespace
