// The image tools on a still of 16-bit samples read it at its data bits, as
// the window shows it: a 16-bit PNG opened without a camera, a TIFF opened
// with a 12-bit head attached and a stopped 12-bit head's still (its data
// bits at the top of the word). The picture: on its left half stripes of
// two greys, on its right half one grey with a dark square; the focus value
// is that of the picture shown, the binarised display parts the greys at
// its level and the counter's brightness method finds the square.
#include "camera/CameraKind.h"
#include "imaging/ImageFile.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MouseTestSupport.h"
#include "view/FrameProcessor.h"
#include "view/ToolWindows.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

using namespace zmtest;

namespace {

constexpr int32_t kToolsWidth = kMouseImageWidth;
constexpr int32_t kToolsHeight = kMouseImageHeight;
constexpr int32_t kTwelveBitHead = 50;  // a USB3-J5 head whose sensor gives 12 bits
constexpr int32_t kStripeDark = 80, kLight = 120, kSquare = 40;
constexpr RECT kSquareRect = {146, 71, 154, 79};  // 8 x 8 pixels

struct DEEPTOOLSCASE {
    const char* Name;
    int32_t Kind;          // the camera's kind (0: none)
    int32_t Bits;          // data bits of the samples
    int32_t RightAligned;  // 1: in the low bits of the word; 0: at its top
    const char* File;      // the file opened; null: the camera's still
};

const DEEPTOOLSCASE kDeepToolsCases[] = {
    {"SixteenBitPngWithoutCamera", 0, 16, 1, "tools.png"},
    {"TwelveBitHeadFile", kTwelveBitHead, 12, 1, "tools.tif"},
    {"TwelveBitHeadStill", kTwelveBitHead, 12, 0, nullptr},
};

void PrintTo(const DEEPTOOLSCASE& c, std::ostream* out)
{
    *out << c.Name;
}

// The grey the window shows at (x, y).
int32_t ToolsGrey(int32_t x, int32_t y)
{
    if (x >= kSquareRect.left && x < kSquareRect.right && y >= kSquareRect.top && y < kSquareRect.bottom)
        return kSquare;
    return x < kToolsWidth / 2 && (x / 4) % 2 == 0 ? kStripeDark : kLight;
}

class DeepToolsTest : public ::testing::TestWithParam<DEEPTOOLSCASE>, public CMouseWindowFixture {
protected:
    void SetUp() override
    {
        const DEEPTOOLSCASE& c = GetParam();
        CCameraContext& camera = theApp.m_Camera[0];
        m_Device = camera.m_Device;
        m_Color = camera.m_Color;
        m_Counter = theApp.m_Counter;
        camera.m_Device = 0;
        camera.m_BinaryFlg = 0;
        if (c.Kind) {
            ASSERT_EQ(CamKind::GetSensorBitDepth(c.Kind), c.Bits);
            InstallSimJ5(camera, c.Kind);
        }
        // The samples: the grey in the upper 8 data bits, odd low bits that
        // vary across.
        CDibImage samples;
        ASSERT_TRUE(samples.Create(kToolsWidth, kToolsHeight, 16));
        const int32_t low = 1 << (c.Bits - 8);
        for (int32_t y = 0; y < kToolsHeight; ++y)
            for (int32_t x = 0; x < kToolsWidth; ++x) {
                const int32_t value = ToolsGrey(x, y) * low + ((x * 7 + y) % low | 1);
                reinterpret_cast<uint16_t*>(samples.PictureRow(y))[x] =
                    uint16_t(c.RightAligned ? value : value << (16 - c.Bits));
            }
        if (c.File) {
            const std::u16string path = WidePath(m_Folder, c.File);
            ASSERT_TRUE(SaveImageFile(path.c_str(), &samples, 90, c.Bits, 1));
            ASSERT_EQ(m_Window.OpenImageFile(path.c_str()), 1);
        } else {
            // A stopped head: its still and the picture it showed.
            camera.m_CaptureMode = CAPTURE_STOPPED;
            camera.m_Color = 1;
            camera.m_SizeEH = kToolsWidth;
            camera.m_SizeEV = kToolsHeight;
            ASSERT_TRUE(m_Window.m_Still.Replace(samples));
            m_Window.m_DisplaySlot = 0;
            ASSERT_TRUE(m_Window.m_DisplayImage[0].Create(kToolsWidth, kToolsHeight, 8));
            ASSERT_EQ(m_Window.ReduceToShown(m_Window.m_DisplayImage[0], samples), IMG_OK);
        }
        ASSERT_EQ(camera.GetDataBitDepth(), c.Bits);
        ASSERT_EQ(CFrameProcessor::RightAlignedSamples(camera), c.RightAligned);
        m_Window.LayoutPicture();
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_BinaryFlg = 0;
        if (GetParam().Kind)
            camera.DestroySdkObject();
        camera.m_Device = m_Device;
        camera.m_Color = m_Color;
        camera.m_SizeEH = camera.m_SizeEV = 0;
        theApp.m_Counter = m_Counter;
        theApp.m_Blobs.clear();
        theApp.m_BlobCount = 0;
        g_FocusMeterOn = 0;
        g_FocusValue = 0;
    }

    CTempFolder m_Folder;
    int32_t m_Device = 0;
    int32_t m_Color = 0;
    COUNTEROPTIONS m_Counter = {};
};

}  // namespace

TEST_P(DeepToolsTest, FocusValueIsThatOfThePictureShown)
{
    CDibImage shown;
    ASSERT_TRUE(shown.Create(kToolsWidth, kToolsHeight, 8));
    for (int32_t y = 0; y < kToolsHeight; ++y)
        for (int32_t x = 0; x < kToolsWidth; ++x)
            shown.PictureRow(y)[x] = uint8_t(ToolsGrey(x, y));
    g_FocusMeterOn = 1;
    ASSERT_EQ(m_Window.UpdateFocusValue(&shown), 1);
    const int32_t expected = g_FocusValue.load();
    ASSERT_GT(expected, 0);
    g_FocusValue = -1;
    const CDibImage still = m_Window.m_Still.Copy();
    ASSERT_EQ(still.m_BitCount, 16);
    ASSERT_EQ(m_Window.UpdateFocusValue(&still), 1);
    EXPECT_EQ(g_FocusValue.load(), expected);
}

TEST_P(DeepToolsTest, BinarisedDisplayPartsTheShownGreysAtItsLevel)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_BinaryFlg = 1;
    camera.m_BinaryType = 0;  // brightness
    camera.m_Binary = 100;
    QImage paint(400, 320, QImage::Format_RGB32);
    paint.fill(Qt::red);
    {
        QPainter painter(&paint);
        ASSERT_TRUE(m_Window.OnPaint(painter));
    }
    // A dark and a light stripe, the light half, and the square.
    for (const QPoint p : {QPoint(9, 50), QPoint(13, 50), QPoint(120, 30), QPoint(150, 75)}) {
        const QRgb expected = ToolsGrey(p.x(), p.y()) > 100 ? 0xFFFFFF : 0;
        EXPECT_EQ(paint.pixel(At({double(p.x()), double(p.y())})) & 0xFFFFFF, expected) << p.x() << ", " << p.y();
    }
}

TEST_P(DeepToolsTest, CountersBrightnessMethodFindsTheDarkSquare)
{
    theApp.m_Counter.Type = 1;
    theApp.m_Counter.Level = 50;  // the square is 80 darker, the stripes 40
    theApp.m_Counter.Min = 1;
    theApp.m_Counter.Max = 100000;
    m_Window.AutoCountByLevel(0);
    ASSERT_EQ(theApp.m_BlobCount, 1);
    ASSERT_EQ(theApp.m_Blobs.size(), 1u);
    EXPECT_EQ(theApp.m_Blobs[0].area, 64);
    EXPECT_EQ(theApp.m_Blobs[0].centerX, 149);
    EXPECT_EQ(theApp.m_Blobs[0].centerY, 74);
}

INSTANTIATE_TEST_SUITE_P(Stills, DeepToolsTest, ::testing::ValuesIn(kDeepToolsCases),
                         [](const ::testing::TestParamInfo<DEEPTOOLSCASE>& info) { return std::string(info.param.Name); });
