/*
 * Gives window tests a simulated video source whose upper and lower halves differ in colour.
 * TwoColourSource and BgrCaps build GStreamer text, which SetUpDevice installs before it sets up
 * camera 0 and starts the watchdog. WaitForFrames and Still then read m_Window, which must exist
 * by that time.
 */
#include "tests/view/VideoDeviceFixtures.h"

#include "media/Capture.h"
#include "tests/support/TestVideoDevices.h"

namespace zmtest {

std::string TwoColourSource(int32_t width, int32_t height)
{
    const int32_t half = height / 2;
    // A negative videobox border adds rows. Height 5 gives 2 red rows and a border of 3 blue ones,
    // so odd heights still add up.
    return "videotestsrc is-live=true pattern=red ! video/x-raw,width=" + std::to_string(width) +
           ",height=" + std::to_string(half) + " ! videobox fill=blue bottom=-" + std::to_string(height - half) +
           " ! videoconvert";
}

std::string BgrCaps(int32_t width, int32_t height)
{
    return "video/x-raw,format=BGR,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
           ",framerate=60/1";
}

char ColourAt(const CDibImage& image, int32_t x, int32_t pictureRow)
{
    const uint8_t* p = image.PictureRow(pictureRow) + x * 3;
    // Allows 24 levels of drift either way; the int32_t sum keeps 255 + 24 from wrapping. Black
    // below gets no such margin.
    auto near = [](uint8_t value, int32_t wanted) { return value >= wanted - 24 && value <= wanted + 24; };
    if (near(p[0], 0) && near(p[1], 0) && near(p[2], 255))
        return 'r';
    if (near(p[0], 255) && near(p[1], 0) && near(p[2], 0))
        return 'b';
    if (p[0] == 0 && p[1] == 0 && p[2] == 0)
        return 'k';
    return '?';
}

void SetUpVideoCamera(int32_t width, int32_t height)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    camera.m_pCapture = std::make_unique<CCapture>();
    camera.m_Kind = CAMKIND_DIRECTSHOW;
    camera.m_Type = CAMKIND_DIRECTSHOW;
    camera.m_Device = 0;
    camera.m_Color = 2;
    SetFrameSettings(width, height);
}

void VideoWindowTest::SetUpDevice(int32_t sampleWidth, int32_t sampleHeight, int32_t width, int32_t height)
{
    InstallTestVideoDevices({{"Two colours", BgrCaps(sampleWidth, sampleHeight), TwoColourSource(sampleWidth, sampleHeight)}});
    SetUpVideoCamera(width, height);
    Watch(nullptr, false, std::chrono::seconds(60));
}

bool VideoWindowTest::WaitForFrames(int64_t count)
{
    // Polls the window's atomic frame counter, and gives false if count isn't reached within 20
    // seconds.
    return WaitUntil([&] { return m_Window->m_CaptureCount.load() >= count; }, 20000);
}

CDibImage VideoWindowTest::Still()
{
    CDibImage copy;
    m_Window->m_Still.CopyTo(copy);
    return copy;
}

}  // namespace zmtest
