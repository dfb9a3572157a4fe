// Starting and stopping AVI and MP4 recordings on the user-interface thread
// while the display thread feeds frames: no frame is written into a closed
// file or a finished pipeline, no data race in our code, and nothing hangs.
#include "app/ZurazuzApp.h"
#include "platform/MediaRuntime.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/view/RecordingFinish.h"
#include "view/ImageDlg.h"
#include "view/ImageRecorder.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// The recording option ("Save.FilterIndexRec": 2 AVI, 1 MP4), the number
// of start/stop rounds and the display thread's pause between two frames
// (none: a frame taken before a stop mostly reaches the writer just after
// the closing).
struct RECORDINGCASE {
    int32_t Option;
    int Rounds;
    int PauseMicroseconds;
    const char* Name;
};

// A window of camera 0 whose display ring holds grey 64x48 frames; null
// when a frame could not be made.
std::unique_ptr<CImageDlg> RecordingWindow()
{
    auto window = std::make_unique<CImageDlg>();
    window->m_CameraIndex = 0;
    window->m_DisplayFps = 30.0;
    for (CDibImage& image : window->m_DisplayImage) {
        if (!image.Create(64, 48, 24))
            return nullptr;
        std::memset(image.m_pBits, 120, image.ImageSize());
    }
    return window;
}

// A case of a writer: skipped where the writer is not run; the window's
// camera records with the case's writer into a folder of its own, message
// boxes are recorded, and the options are restored after it.
class CRecordingCase : public testing::TestWithParam<RECORDINGCASE> {
protected:
    void SetUp() override
    {
        if (GetParam().Option == 1 && !MediaStartup())
            ZM_SKIP(MachineLacks) << "the media framework";
#if defined(__SANITIZE_THREAD__)
        // The MP4 pipeline recycles its buffers between its own threads
        // through GLib's queues, which ThreadSanitizer cannot see: every
        // filled buffer would be reported. The plain and AddressSanitizer
        // runs keep the case.
        if (GetParam().Option == 1)
            ZM_SKIP(SanitizerBuild) << "media buffers are handed over where ThreadSanitizer cannot see";
#endif
        theApp.m_Save.UseGPU = 0;
        theApp.m_Save.FilterIndexRec = GetParam().Option;
    }
    void TearDown() override { theApp.m_Save = m_Saved; }

    zmtest::CWatchdog m_Watchdog{std::chrono::seconds(240)};
    CTempFolder m_Folder;
    CMessageBoxRecorder m_Boxes;
    const SAVEOPTIONS m_Saved = theApp.m_Save;
};

class ImageDlgRecordingConcurrency : public CRecordingCase {};

TEST_P(ImageDlgRecordingConcurrency, StartAndStopWhileTheDisplayThreadWrites)
{
    const RECORDINGCASE param = GetParam();
    char16_t savedDir[260];
    std::memcpy(savedDir, theApp.m_CurDir[0], sizeof savedDir);
    CopyText(theApp.m_CurDir[0], FromUtf8(m_Folder.Path() + "/"));

    auto window = RecordingWindow();
    ASSERT_TRUE(window);
    std::atomic<bool> run{true};
    std::atomic<int> written{0};
    std::atomic<int> passes{0};
    std::thread display([&] {
        int32_t slot = 0;
        while (run.load()) {
            written += window->WriteRecordingFrame(slot);
            slot = (slot + 1) % 18;
            if (param.PauseMicroseconds > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(param.PauseMicroseconds));
            ++passes;
        }
    });
    for (int round = 0; round < param.Rounds; ++round) {
        theApp.m_Save.FilterIndexRec = param.Option;
        const std::u16string path = FromUtf8(m_Folder / ("r" + std::to_string(round) + ".rec"));
        EXPECT_EQ(window->StartRecording(path.c_str()), 1) << round;
        // The display thread offers a frame to the open recording: the pass
        // after the one under way began once the recording had started.
        const int from = passes.load();
        EXPECT_TRUE(zmtest::Await([&] { return passes.load() >= from + 2; }, "the display thread's next frames"))
            << round;
        EXPECT_EQ(window->StopRecording(), 1);
        // A frame refused after the closing is no failure: neither of this
        // recording (a box at the stop) nor of the next one.
        EXPECT_EQ(m_Boxes.Count(), 0u) << round;
        EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 0) << round;
        if (HasFailure())
            break;  // the display thread is still to be ended
    }
    run = false;
    display.join();
    // The last file's finish, and a failure it may report.
    EXPECT_TRUE(zmtest::AwaitRecordingFinished(*window));
    window.reset();

    if (param.Option == 2) {
        EXPECT_GT(written.load(), 0);  // the MP4 writer answers 0 and counts by itself
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);  // no write into a closed file counted as a failure
    EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 0);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
        ++files;
    EXPECT_EQ(files, size_t(param.Rounds));
    std::memcpy(theApp.m_CurDir[0], savedDir, sizeof savedDir);
}

INSTANTIATE_TEST_SUITE_P(Writers, ImageDlgRecordingConcurrency,
                         testing::Values(RECORDINGCASE{2, 20, 300, "Avi"}, RECORDINGCASE{2, 1500, 0, "AviBackToBack"},
                                         RECORDINGCASE{1, 6, 300, "Mp4"}),
                         [](const testing::TestParamInfo<RECORDINGCASE>& info) { return std::string(info.param.Name); });

// A finish held as a slow disk holds it: FinishWriter waits in the hook
// until the test releases it (or the wait's own deadline ends it).
struct SHELDFINISH {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false;
    bool Released = false;
    bool OnWindowThread = false;
    bool DeadlineEnded = false;
    QThread* WindowThread = nullptr;
};

SHELDFINISH g_Held;

void HoldFinish()
{
    std::unique_lock lock(g_Held.Lock);
    g_Held.Entered = true;
    g_Held.OnWindowThread = QThread::currentThread() == g_Held.WindowThread;
    g_Held.Changed.notify_all();
    g_Held.DeadlineEnded = !g_Held.Changed.wait_for(lock, zmtest::AwaitLimit(), [] { return g_Held.Released; });
}

void ReleaseFinish()
{
    std::lock_guard lock(g_Held.Lock);
    g_Held.Released = true;
    g_Held.Changed.notify_all();
}

bool FinishEntered()
{
    std::lock_guard lock(g_Held.Lock);
    return g_Held.Entered;
}

class ImageDlgRecordingFinishConcurrency : public CRecordingCase {};

// The window's thread never waits for a file's end: while a stopped
// recording's finish is held, the stop has returned and the window's event
// loop goes on (a call queued to the window runs); the file finishes once
// released.
TEST_P(ImageDlgRecordingFinishConcurrency, WindowAnswersWhileTheFinishIsHeld)
{
    auto window = RecordingWindow();
    ASSERT_TRUE(window);
    {
        std::lock_guard lock(g_Held.Lock);
        g_Held.Entered = g_Held.Released = g_Held.OnWindowThread = g_Held.DeadlineEnded = false;
        g_Held.WindowThread = window->thread();
    }
    CImageRecorder::SetFinishHook(HoldFinish);
    const std::u16string path = FromUtf8(m_Folder / "held.rec");
    EXPECT_EQ(window->StartRecording(path.c_str()), 1);
    window->WriteRecordingFrame(0);
    bool queuedRan = false;
    QMetaObject::invokeMethod(window.get(), [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    EXPECT_EQ(window->StopRecording(), 1);

    const auto events = [] { QCoreApplication::processEvents(); };
    EXPECT_TRUE(zmtest::Await(FinishEntered, "the stopped recording's finish"));
    EXPECT_TRUE(zmtest::Await([&] { return queuedRan; }, "a call queued to the window", events));
    {
        std::lock_guard lock(g_Held.Lock);
        EXPECT_FALSE(g_Held.OnWindowThread) << "the file was finished on the window's thread";
        EXPECT_FALSE(g_Held.DeadlineEnded) << "the window's thread waited for the held finish";
    }
    EXPECT_TRUE(window->IsRecordingFinishing()) << "the finish ended before it was released";
    ReleaseFinish();
    EXPECT_TRUE(zmtest::AwaitRecordingFinished(*window));
    CImageRecorder::SetFinishHook(nullptr);
    window.reset();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 0);
    EXPECT_FALSE(std::filesystem::is_empty(m_Folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Writers, ImageDlgRecordingFinishConcurrency,
                         testing::Values(RECORDINGCASE{2, 1, 0, "Avi"}, RECORDINGCASE{1, 1, 0, "Mp4"}),
                         [](const testing::TestParamInfo<RECORDINGCASE>& info) { return std::string(info.param.Name); });

}  // namespace
