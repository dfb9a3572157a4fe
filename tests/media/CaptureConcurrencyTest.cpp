// Starting and stopping a video device while its frames flow and the
// user-interface thread handles what the frame sink posts.
#include "media/Capture.h"
#include "platform/ThreadCall.h"
#include "tests/support/Await.h"
#include "tests/support/FrameCounterSink.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/Watchdog.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Like a window: every frame posts a repaint to the user-interface thread,
// which reads the frame's size there.
class CPostingSink : public zmtest::CFrameCounterSink {
public:
    CPostingSink(const CCapture* capture, QObject* window) : CFrameCounterSink(capture), m_Window(window) {}

    int32_t BufferCB(double time, const uint8_t* buffer, int32_t length) override
    {
        CFrameCounterSink::BufferCB(time, buffer, length);
        PostToObjectThread(m_Window, [this] { m_Painted.fetch_add(1); });
        return 0;
    }

    std::atomic<int> m_Painted{0};

private:
    QObject* m_Window;
};

}  // namespace

TEST(CaptureConcurrency, StartAndStopWhileFramesFlowEndEveryTime)
{
    zmtest::CWatchdog watchdog;
    zmtest::InstallTestVideoDevices({{"Live", "video/x-raw,format=BGR,width=64,height=48,framerate=60/1"}});
    QObject window;
    CCapture capture;
    CPostingSink sink(&capture, &window);
    capture.m_pCallback = &sink;
    capture.m_Width = 64;
    capture.m_Height = 48;
    for (int cycle = 0; cycle < 15; ++cycle) {
        ASSERT_EQ(capture.StartPreview(), 1);
        const int before = sink.Frames();
        ASSERT_TRUE(zmtest::Await([&] { return sink.WaitForFrames(before + 2, std::chrono::milliseconds(10)); },
                                  "two frames of the preview", [] { QCoreApplication::processEvents(); }))
            << cycle;
        ASSERT_EQ(cycle % 2 ? capture.Stop() : capture.DestroyGraph(), 1);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_GT(sink.m_Painted.load(), 0);
    capture.DestroyGraph();
}
