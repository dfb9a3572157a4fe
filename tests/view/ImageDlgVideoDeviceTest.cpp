// An image window live on a simulated video device: the device's top rows
// at the top of the picture, samples of another size than the window's
// image, the navigator's copy, the "Timer" pause and the device's stop.
#include "media/Capture.h"
#include "platform/WideText.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/view/VideoDeviceFixtures.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

class ImageDlgVideoDevice : public VideoWindowTest {};

}  // namespace

TEST_F(ImageDlgVideoDevice, TheDevicesTopRowsEndAtTheTopOfThePicture)
{
    SetUpDevice(64, 48, 64, 48);
    theApp.m_Zoom[0] = 100;
    m_Window->resize(200, 150);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    m_Window->LayoutPicture();
    EXPECT_EQ(Camera().m_pCapture->m_pCallback, static_cast<ICaptureFrameSink*>(m_Window.get()));
    ASSERT_TRUE(WaitForFrames(3));
    const CDibImage still = Still();
    ASSERT_EQ(still.m_Width, 64);
    ASSERT_EQ(still.m_Height, 48);
    ASSERT_EQ(still.m_BitCount, 24);
    for (int32_t x : {0, 31, 63}) {
        EXPECT_EQ(ColourAt(still, x, 0), 'r') << x;
        EXPECT_EQ(ColourAt(still, x, 23), 'r') << x;
        EXPECT_EQ(ColourAt(still, x, 24), 'b') << x;
        EXPECT_EQ(ColourAt(still, x, 47), 'b') << x;
    }
    // The drawn picture (one to one) shows it upright too.
    ASSERT_TRUE(WaitUntil([&] { return m_Window->GetBackBuffer().height() >= 48; }));
    const QImage back = m_Window->GetBackBuffer();
    const QColor top = back.pixelColor(0, 0);
    const QColor bottom = back.pixelColor(0, 47);
    EXPECT_TRUE(top.red() > 200 && top.blue() < 60) << top.name().toStdString();
    EXPECT_TRUE(bottom.blue() > 200 && bottom.red() < 60) << bottom.name().toStdString();
}

TEST_F(ImageDlgVideoDevice, SamplesOfAnotherSizeFillOnlyWhatBothHold)
{
    struct CASE {
        int32_t sampleWidth, sampleHeight;
        // Expected colours at (x, picture row).
        struct {
            int32_t x, row;
            char colour;
        } at[6];
    };
    const CASE cases[] = {
        // Longer: the sample's first 48 rows (all red), each cut to 64 pixels.
        {128, 96, {{0, 0, 'r'}, {63, 0, 'r'}, {0, 47, 'r'}, {63, 47, 'r'}, {40, 20, 'r'}, {10, 40, 'r'}}},
        // Shorter: its 24 rows of 32 pixels at the top left, the rest untouched.
        {32, 24, {{0, 0, 'r'}, {31, 11, 'r'}, {0, 12, 'b'}, {31, 23, 'b'}, {32, 0, 'k'}, {0, 24, 'k'}}},
    };
    for (const CASE& c : cases) {
        SetUpDevice(c.sampleWidth, c.sampleHeight, 64, 48);
        ASSERT_EQ(m_Window->StartCapture(), 1) << c.sampleWidth;
        ASSERT_TRUE(WaitForFrames(3)) << c.sampleWidth;
        const CDibImage still = Still();
        for (const auto& at : c.at)
            EXPECT_EQ(ColourAt(still, at.x, at.row), at.colour) << c.sampleWidth << " at " << at.x << "," << at.row;
        m_Window->StopCapture();
        m_Watchdog.reset();
    }
}

TEST_F(ImageDlgVideoDevice, TheNavigatorCopyFollowsTheLivePicture)
{
    SetUpDevice(64, 48, 64, 48);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // Made the navigator's source with a copy of the frame's size; the copy
    // is refreshed once a second from the frames.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(theApp.m_NavigatorLock);
        const CDibImage* copy = theApp.m_NavigatorImage.get();
        return theApp.m_NavigatorSource == m_Window.get() && copy && !copy->IsEmpty() &&
               ColourAt(*copy, 0, 0) == 'r' && ColourAt(*copy, 0, 47) == 'b';
    }));
    std::lock_guard lock(theApp.m_NavigatorLock);
    EXPECT_EQ(theApp.m_NavigatorImage->m_Width, 64);
    EXPECT_EQ(theApp.m_NavigatorImage->m_BitCount, 24);
}

// The display-rate pane of a video device, whose frames the streaming
// thread draws without the window's threads: the rate of the frames drawn,
// then 0.0 once the device stops sending (the program is not told).
TEST_F(ImageDlgVideoDevice, TheDisplayRateIsThatOfTheDrawnFramesUntilTheDeviceStops)
{
    SetUpDevice(64, 48, 64, 48);
    theApp.m_ActiveCamera = 0;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    const auto shown = [&] {
        m_Window->OnTimer(TIMER_FPS);
        return QString::fromStdU16String(std::u16string(TextView(m_Window->m_DisplayRateText)));
    };
    const auto moving = [&] {
        const QString rate = shown();
        return rate.endsWith(QStringLiteral(" fps")) && rate.chopped(4).toDouble() > 0.0;
    };
    EXPECT_TRUE(WaitUntil(moving, 10000)) << "a display rate above 0; shown: " << shown().toStdString();
    StopTestVideoDevices();
    EXPECT_TRUE(WaitUntil([&] { return shown() == QStringLiteral("0.0 fps"); }, 10000))
        << "0.0 fps after the device stopped; shown: " << shown().toStdString();
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);
}

TEST_F(ImageDlgVideoDevice, AStopEndsALongTimerPause)
{
    SetUpDevice(64, 48, 64, 48);
    Camera().m_Timer = 60000;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // The first frame pauses the streaming thread for a minute; the stop
    // ends the pause (the watchdog fails a stop that waits it out).
    ASSERT_TRUE(WaitForFrames(1));
    m_Window->StopCapture();
    EXPECT_EQ(m_Window->m_CaptureCount.load(), 1);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    EXPECT_EQ(Camera().m_pCapture->m_pCallback, nullptr);
    EXPECT_EQ(Camera().m_pCapture->m_Running.load(), 0);
}

TEST_F(ImageDlgVideoDevice, AStartStopsTheRunningDeviceFirst)
{
    SetUpDevice(64, 48, 64, 48);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    ASSERT_TRUE(WaitForFrames(2));
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // The counts restart with the new start, and frames flow again.
    ASSERT_TRUE(WaitForFrames(2));
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);
}

TEST_F(ImageDlgVideoDevice, ADeviceThatIsNotThereDoesNotStart)
{
    SetUpDevice(64, 48, 64, 48);
    Camera().m_Device = 3;
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    EXPECT_EQ(Camera().m_pCapture->m_pCallback, nullptr);
    EXPECT_EQ(Camera().m_pCapture->m_ErrorHistory[0], CAPERR_DEVICE);
}
