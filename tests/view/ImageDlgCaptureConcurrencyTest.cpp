// Starting and stopping capture many times over, live and triggered, on
// small frames; stops that meet a pending triggered wait, a save, or a
// camera error; and what a reader under the capture lock sees of the ring.
// Run under ThreadSanitizer by ./test.sh --tsan.
#include "platform/WideText.h"
#include "tests/support/TempFolder.h"
#include "tests/view/CaptureFixtures.h"
#include "tests/view/PipelineFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kImageDlgCaptureConcurrencyJ5Kind = 50;
constexpr int32_t kImageDlgCaptureConcurrencyWidth = 32;
constexpr int32_t kImageDlgCaptureConcurrencyHeight = 16;

bool AllRowsCarry(const CDibImage& image, uint32_t* stamp)
{
    std::memcpy(stamp, image.Row(0), 4);
    for (int32_t y = 1; y < image.m_Height; ++y)
        if (std::memcmp(image.Row(y), stamp, 4) != 0)
            return false;
    return true;
}

class ImageDlgCaptureConcurrency : public CaptureWindowTest {};

TEST_F(ImageDlgCaptureConcurrency, HundredsOfLiveStartsAndStops)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    Watch(sim, true, std::chrono::seconds(240));
    int32_t withFrames = 0;
    for (int32_t i = 0; i < 300; ++i) {
        Camera().m_CaptureMode = CAPTURE_LIVE;
        ASSERT_EQ(m_Window->StartCapture(), 1) << i;
        if (i % 3 == 0 && WaitUntil([&] { return m_Window->m_CaptureCount.load() > 0; }, 5000))
            ++withFrames;
        m_Window->StopCapture();
        ASSERT_EQ(m_Window->m_RunFlags[RUNFLAG_CAPTURE].load(), RUN_STOPPED);
        ASSERT_FALSE(g_CaptureEvents[0].Events[CAPTURE_EVENT_CAPTURE]);
    }
    EXPECT_EQ(withFrames, 100);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
}

TEST_F(ImageDlgCaptureConcurrency, HundredsOfTriggeredStartsAndStops)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    Watch(sim, true, std::chrono::seconds(240));
    int32_t withFrames = 0;
    for (int32_t i = 0; i < 200; ++i) {
        Camera().m_CaptureMode = CAPTURE_TRIGGER;
        const int32_t before = m_Window->m_TriggerFrames;
        const uint64_t passes = m_Window->m_CapturePasses.load();
        ASSERT_EQ(m_Window->StartCapture(), 1) << i;
        if (i % 4 == 0) {
            // The triggered loop goes round before this stop. The frame
            // count is the capture thread's: read it after the stop.
            ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CapturePasses.load() >= passes + 2; })) << i;
        }
        m_Window->StopCapture();
        withFrames += m_Window->m_TriggerFrames > before ? 1 : 0;
    }
    EXPECT_GT(withFrames, 0);
}

TEST_F(ImageDlgCaptureConcurrency, StopEndsAPendingTriggeredWait)
{
    CQuietTriggerJ5* sim = SetUpJ5CameraOf<CQuietTriggerJ5>(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    Watch(sim, true, std::chrono::seconds(30));  // far below the 60 s wait
    for (int32_t i = 0; i < 20; ++i) {
        sim->ClearCalls();
        Camera().m_CaptureMode = CAPTURE_TRIGGER;
        ASSERT_EQ(m_Window->StartCapture(), 1);
        // The capture thread sits in its 60 s wait for the trigger.
        ASSERT_TRUE(WaitUntil([&] { return sim->LastCall() == "WaitForFrame(60000)"; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(sim->LastCall(), "WaitForFrame(60000)");
        // The stop ends the wait: it does not run out its time.
        const uint32_t timedOut = sim->source.TimedOutWaits();
        m_Window->StopCapture();
        EXPECT_EQ(sim->source.TimedOutWaits(), timedOut);
    }
}

TEST_F(ImageDlgCaptureConcurrency, StopsAndStartsRacingSaves)
{
    CTempFolder folder;
    CopyText(theApp.m_CurDir[0], QString::fromStdString(folder.Path()).toStdU16String());
    theApp.m_Save.AutoMode = 1;
    theApp.m_Save.FileType[0] = 1;
    CopyText(theApp.m_Save.Base, u"save");
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    Watch(sim, true, std::chrono::seconds(240));
    ASSERT_EQ(m_Window->StartCapture(), 1);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> saved{0};
    std::thread saver([&] {
        while (!stop.load()) {
            saved += m_Window->SaveImage(CImageDlg::SaveSource::Automatic);
            std::this_thread::yield();
        }
    });
    for (int32_t i = 0; i < 60; ++i) {
        m_Window->StopCapture();
        Camera().m_CaptureMode = CAPTURE_LIVE;
        ASSERT_EQ(m_Window->StartCapture(), 1) << i;
        WaitUntil([&] { return m_Window->m_CaptureCount.load() > 0; }, 2000);
    }
    stop = true;
    saver.join();
    // The loop runs on after the saves.
    const int64_t before = m_Window->m_CaptureCount.load();
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > before + 2; }));
    EXPECT_EQ(m_Window->m_SavePause.load(), 0);
    EXPECT_GT(saved.load(), 0);
    m_Window->StopCapture();
    theApp.m_CurDir[0][0] = 0;
    theApp.m_Save.AutoMode = 0;
    theApp.m_Save.FileType[0] = 0;
}

TEST_F(ImageDlgCaptureConcurrency, StopsRightAfterACameraError)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    Watch(sim, true, std::chrono::seconds(120));
    for (int32_t i = 0; i < 50; ++i) {
        sim->source.SetForcedWaitAnswer(0);
        Camera().m_CaptureMode = CAPTURE_LIVE;
        ASSERT_EQ(m_Window->StartCapture(), 1) << i;
        sim->source.SetForcedWaitAnswer(SIMWAIT_ERROR);
        if (i % 2)
            WaitUntil([&] { return m_Window->m_RunFlags[RUNFLAG_CAPTURE].load() == RUN_STOPPED; }, 5000);
        m_Window->StopCapture();
        ASSERT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
        for (const auto& event : g_CaptureEvents[0].Events)
            ASSERT_FALSE(event);
    }
}

TEST_F(ImageDlgCaptureConcurrency, SlowProcessingIsDrawnAndStopsLetGoOfEverySlot)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    sim->source.SetFrameRate(200);
    Watch(sim, true, std::chrono::seconds(120));
    CRecordingTool slow;  // every frame takes longer than the ring lasts
    slow.m_Delay = 120;
    int32_t drawn = 0;
    for (int32_t i = 0; i < 10; ++i) {
        Camera().m_CaptureMode = CAPTURE_LIVE;
        ASSERT_EQ(m_Window->StartCapture(), 1) << i;
        if (WaitUntil([&] { return m_Window->m_DisplayFrames.load() > 0 || m_Window->m_DisplayFps.load() > 0; }, 5000))
            ++drawn;
        // Stops meet a slot handed to the display thread.
        m_Window->StopCapture();
        for (const auto& readers : m_Window->m_SlotReaders)
            ASSERT_EQ(readers.load(), 0) << i << '\n' << PipelineReport(*m_Window, sim);
    }
    EXPECT_EQ(drawn, 10);
}

TEST_F(ImageDlgCaptureConcurrency, ReaderUnderTheCaptureLockSeesOneFrame)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureConcurrencyJ5Kind, kImageDlgCaptureConcurrencyWidth, kImageDlgCaptureConcurrencyHeight);
    sim->source.SetFrameRate(1000);
    Watch(sim);
    Camera().m_Gamma = 100;  // neutral tones: the workers leave the stamps as they are
    ASSERT_EQ(m_Window->StartCapture(), 1);
    int32_t checked = 0;
    for (int32_t i = 0; i < 300; ++i) {
        WaitUntil([&] { return m_Window->GetProcessedFrame().Count > 0; }, 2000);
        // The newest processed slot, held as the display thread holds it:
        // the workers write a slot while they process it, outside the
        // capture lock.
        std::lock_guard lock(m_Window->m_CaptureLock);
        const CImageDlg::PROCESSEDFRAME frame = m_Window->GetProcessedFrame();
        if (frame.Count == 0)
            continue;
        CSlotReader reader(m_Window->m_SlotReaders, frame.Slot);
        if (m_Window->m_CaptureCount.load() >= frame.Count + m_Window->m_SlotCount - 1)
            continue;  // refilled meanwhile
        const CDibImage& image = m_Window->m_DisplayImage[frame.Slot];
        uint32_t stamp = 0;
        ASSERT_TRUE(AllRowsCarry(image, &stamp)) << i;
        EXPECT_GT(stamp, 0u);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
