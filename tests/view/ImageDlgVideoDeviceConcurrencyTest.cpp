// A window live on a simulated video device, started and stopped over and
// over while frames flow: starts from a worker thread (as the live start
// runs) and from the user-interface thread, stops from the user-interface
// thread, which meanwhile paints the picture, reads the navigator's copy and
// saves. Every start and stop returns. Run under ThreadSanitizer by
// ./test.sh --tsan.
#include "media/Capture.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/TempFolder.h"
#include "tests/view/VideoDeviceFixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace zmtest;

namespace {

class ImageDlgVideoDeviceConcurrency : public VideoWindowTest {
protected:
    // What the user-interface thread does while frames flow.
    void UseTheWindow()
    {
        // The picture's paint handler, into an image of the window's size
        // (Qt's own painting of a shown window spreads over its thread pool,
        // whose hand-overs the race checker cannot see).
        QImage picture(160, 120, QImage::Format_RGB32);
        QPainter painter(&picture);
        if (!m_Window->OnPaint(painter))
            m_Window->PaintBackBuffer(painter);
        {
            std::lock_guard lock(theApp.m_NavigatorLock);
            if (const CDibImage* copy = theApp.m_NavigatorImage.get(); copy && !copy->IsEmpty())
                m_NavigatorSum += copy->m_pBits[0];
        }
        m_Window->GetBackBuffer();
        QCoreApplication::processEvents();
    }

    int64_t m_NavigatorSum = 0;
};

}  // namespace

TEST_F(ImageDlgVideoDeviceConcurrency, StartAndStopWhileFramesFlowAndTheWindowPaints)
{
    SetUpDevice(64, 48, 64, 48);
    m_Window->resize(160, 120);
    for (int cycle = 0; cycle < 12; ++cycle) {
        // The stop left the mode stopped; live again, as the live command sets it.
        Camera().m_CaptureMode = CAPTURE_LIVE;
        int32_t started = 0;
        if (cycle % 2) {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                started = m_Window->StartCapture();
                done = true;
            });
            EXPECT_TRUE(zmtest::Await([&] { return done.load(); }, "the worker's start", [&] { UseTheWindow(); }));
            worker.join();
        } else {
            started = m_Window->StartCapture();
        }
        ASSERT_EQ(started, 1) << cycle;
        m_Window->LayoutPicture();
        ASSERT_TRUE(zmtest::Await([&] { return m_Window->m_CaptureCount.load() >= 3; }, "three captured frames",
                                  [&] { UseTheWindow(); }))
            << cycle;
        m_Window->StopCapture();
        UseTheWindow();
    }
    EXPECT_EQ(Camera().m_pCapture->m_pCallback, nullptr);
}

TEST_F(ImageDlgVideoDeviceConcurrency, IntervalSavesWhileTheUserSaves)
{
    SetUpDevice(64, 48, 64, 48);
    CTempFolder folder;
    const SAVEOPTIONS old = theApp.m_Save;
    // Counter-named bitmaps; every frame is due for an interval save.
    theApp.m_Save.Auto = 1;
    theApp.m_Save.AutoMode = 1;
    CopyText(theApp.m_Save.Base, u"video");
    theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
    theApp.m_Save.Measure = 0;
    theApp.m_Save.SaveArea = 0;
    theApp.m_Save.AutoSaveTimer = 0;
    theApp.m_Save.IntervalRunning = 1;
    CopyText(theApp.m_CurDir[0], FromUtf8(folder.Path() + "/"));
    g_SaveCounter = 1;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    int32_t userSaves = 0;
    EXPECT_TRUE(zmtest::Await([&] { return m_Window->m_CaptureCount.load() >= 6; }, "six captured frames", [&] {
        userSaves += m_Window->SaveImage(CImageDlg::SaveSource::User);
        QCoreApplication::processEvents();
    }));
    m_Window->StopCapture();
    theApp.m_Save = old;
    // The user's saves and at least five interval saves, each its own file.
    EXPECT_GE(g_SaveCounter.load() - 1, userSaves + 5);
    EXPECT_TRUE(std::filesystem::exists(folder / "video0001.bmp"));
}
