// Ending the program while a video device runs: the cameras' objects go
// before the media framework shuts down.
#include "app/ZurazuzApp.h"
#include "media/Capture.h"
#include "platform/MediaRuntime.h"
#include "tests/support/FrameCounterSink.h"
#include "tests/support/TestVideoDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs in a process of its own: the media framework cannot start again
// after its shut-down.
void RunCaptureThenEnd()
{
    zmtest::InstallTestVideoDevices({{"Live", "video/x-raw,format=BGR,width=64,height=48,framerate=30/1"}});
    theApp.m_MediaStarted = MediaAvailable();
    for (CCameraContext& camera : theApp.m_Camera) {
        camera.m_pCapture = std::make_unique<CCapture>();
        camera.m_pCapture->m_Width = 64;
        camera.m_pCapture->m_Height = 48;
    }
    zmtest::CFrameCounterSink sink(theApp.m_Camera[1].m_pCapture.get());
    theApp.m_Camera[1].m_pCapture->m_pCallback = &sink;
    if (theApp.m_Camera[0].m_pCapture->StartPreview() != 1 || theApp.m_Camera[1].m_pCapture->StartPreview() != 1 ||
        !sink.WaitForFrames(2))
        std::exit(2);
    theApp.ReleaseCamerasAndMedia();
    const bool released = !theApp.m_Camera[0].m_pCapture && !theApp.m_Camera[1].m_pCapture;
    std::exit(released && !MediaAvailable() ? 0 : 1);
}

}  // namespace

TEST(MediaShutdown, RunningCapturesAreReleasedBeforeTheFrameworkEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunCaptureThenEnd(), ::testing::ExitedWithCode(0), "");
}
