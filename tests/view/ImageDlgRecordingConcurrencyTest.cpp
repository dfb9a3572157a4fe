// Starting and stopping AVI recordings on the user-interface thread while
// the display thread feeds frames: no frame is written into a closed file, no
// data race, and nothing hangs. (The MP4 writer's pipeline threads live in
// the media framework, which ThreadSanitizer cannot follow; its hand-over
// is covered by the recording tests.)
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "view/ImageDlg.h"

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

// Ends the process when a test does not finish in time, so that a hang fails
// that test instead of stalling the run.
class CWatchdog {
public:
    explicit CWatchdog(std::chrono::seconds limit)
        : m_Thread([this, limit] {
              std::unique_lock lock(m_Lock);
              if (!m_Done.wait_for(lock, limit, [this] { return m_Finished; })) {
                  std::fprintf(stderr, "watchdog: the test hangs\n");
                  std::abort();
              }
          })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard lock(m_Lock);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};

TEST(ImageDlgRecordingConcurrency, StartAndStopWhileTheDisplayThreadWrites)
{
    CWatchdog watchdog(std::chrono::seconds(240));
    CTempFolder folder;
    CMessageBoxRecorder boxes;
    const SAVEOPTIONS saved = theApp.m_Save;
    char16_t savedDir[260];
    std::memcpy(savedDir, theApp.m_CurDir[0], sizeof savedDir);
    CopyText(theApp.m_CurDir[0], FromUtf8(folder.Path() + "/"));
    theApp.m_Save.UseGPU = 0;

    auto window = std::make_unique<CImageDlg>();
    window->m_CameraIndex = 0;
    window->m_DisplayFps = 30.0;
    for (CDibImage& image : window->m_DisplayImage) {
        ASSERT_TRUE(image.Create(64, 48, 24));
        std::memset(image.m_pBits, 120, image.ImageSize());
    }
    std::atomic<bool> run{true};
    std::atomic<int> written{0};
    std::thread display([&] {
        int32_t slot = 0;
        while (run.load()) {
            written += window->WriteRecordingFrame(slot);
            slot = (slot + 1) % 18;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int round = 0; round < 20; ++round) {
        theApp.m_Save.FilterIndexRec = 2;
        const std::u16string path = FromUtf8(folder / ("r" + std::to_string(round) + ".rec"));
        ASSERT_EQ(window->StartRecording(path.c_str()), 1) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(window->StopRecording(), 1);
    }
    run = false;
    display.join();
    window.reset();

    EXPECT_GT(written.load(), 0);
    EXPECT_EQ(boxes.Count(), 0u);  // no write into a closed file counted as a failure
    EXPECT_EQ(theApp.m_Camera[0].m_RecordFailed.load(), 0);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 20u);
    theApp.m_Save = saved;
    std::memcpy(theApp.m_CurDir[0], savedDir, sizeof savedDir);
}

}  // namespace
