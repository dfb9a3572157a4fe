// MP4 recordings of a live camera through the whole pipeline: a simulated
// USB2 camera pulsed at the times of a test clock, the capture thread, a
// worker and the display thread, which measures the display rate and hands
// each frame to the recording. Whatever the display rate (a fraction, below
// one frame a second, or one that changes while recording), the file read
// back by the media framework lasts as long as the recording and holds
// every frame written.
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VideoReader.h"
#include "tests/view/CaptureFixtures.h"
#include "tests/view/RecordingFinish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kRecordingCaptureKind = CAMKIND_QP32;  // a USB2 camera with a settable frame
constexpr int32_t kRecordingCaptureWidth = 64;
constexpr int32_t kRecordingCaptureHeight = 48;
constexpr uint32_t kRecordingCaptureStart = 200000;  // the test clock's first reading

// The camera's frames at rate for a while, from the time of the frame
// before.
struct CAMERAPHASE {
    double Rate;  // frames a second
    double Seconds;
};

// A camera shown for a while before the recording starts, then recorded.
struct RECORDINGCAPTURECASE {
    const char* Name;
    std::vector<CAMERAPHASE> Before;
    std::vector<CAMERAPHASE> During;
};

void PrintTo(const RECORDINGCAPTURECASE& c, std::ostream* out)
{
    *out << c.Name;
}

class RecordingCapture : public CaptureWindowTest, public ::testing::WithParamInterface<RECORDINGCAPTURECASE> {
protected:
    void SetUp() override
    {
        // The window measures its display rate by this clock.
        m_Clock = std::make_unique<CFakeClock>(kRecordingCaptureStart);
        CaptureWindowTest::SetUp();
        m_Saved = theApp.m_Save;
        std::memcpy(m_SavedDir, theApp.m_CurDir[0], sizeof m_SavedDir);
        m_SavedTwo = theApp.m_TwoCameraMode;
        CopyText(theApp.m_CurDir[0], FromUtf8(m_Folder.Path() + "/"));
        theApp.m_TwoCameraMode = 0;
        theApp.m_Save.FilterIndexRec = 1;  // MP4
        theApp.m_Save.UseGPU = 0;
        CCameraContext& camera = Camera();
        camera.ReleaseCamera();
        m_Sim = InstallInto<CPulsedUsb2>(camera, camera.m_pUsb2, kRecordingCaptureKind);
        m_Sim->source.SetSize(kRecordingCaptureWidth, kRecordingCaptureHeight);
        m_Sim->source.SetDepth(8);
        SetFrameSettings(kRecordingCaptureWidth, kRecordingCaptureHeight);
    }
    void TearDown() override
    {
        if (m_Window)
            m_Window->StopRecording();
        CaptureWindowTest::TearDown();
        theApp.m_Save = m_Saved;
        std::memcpy(theApp.m_CurDir[0], m_SavedDir, sizeof m_SavedDir);
        theApp.m_TwoCameraMode = m_SavedTwo;
        m_Clock.reset();
    }
    CMp4Writer& Writer() { return Camera().m_Mp4Writer; }

    // The camera's frame at time `at` through the pipeline, until the
    // display thread has drawn it (and handed it to a running recording).
    bool ShowFrameAt(uint32_t at)
    {
        m_Clock->Set(at);
        m_Sim->source.Trigger();
        if (WaitUntil([&] { return m_Window->m_LastDrawnTick.load() == at; }))
            return true;
        ADD_FAILURE() << "the frame of " << at << " ms was not drawn\n" << PipelineReport(*m_Window, m_Sim);
        return false;
    }
    // Starts the capture at the clock's time and shows the camera's first
    // frame at that time: a frame that came before the display thread
    // began is not drawn, and the camera then gives another.
    bool StartAt(uint32_t at)
    {
        m_Clock->Set(at);
        const int32_t looked = m_Window->m_WorkersStarted.load();
        if (m_Window->StartCapture() != 1) {
            ADD_FAILURE() << "the capture did not start";
            return false;
        }
        if (!WaitUntil([&] { return m_Window->m_WorkersStarted.load() >= looked + m_Window->m_WorkerCount; })) {
            ADD_FAILURE() << "the workers did not start\n" << PipelineReport(*m_Window, m_Sim);
            return false;
        }
        for (int attempt = 0; attempt < 40; ++attempt) {
            m_Sim->source.Trigger();
            if (WaitUntil([&] { return m_Window->m_LastDrawnTick.load() == at; }, 250))
                return true;
        }
        ADD_FAILURE() << "no first frame was drawn\n" << PipelineReport(*m_Window, m_Sim);
        return false;
    }
    // The same while recording, until the writer took the frame: a writer
    // whose encoder is still behind (starting, or slowed by a sanitizer)
    // refuses it, and the camera's next frame comes a millisecond later,
    // `at` moving on with it.
    bool RecordFrameAt(uint32_t& at)
    {
        const uint64_t before = Writer().GetFrameCount();
        const uint32_t first = at;
        const auto limit = std::chrono::steady_clock::now() + AwaitLimit();
        for (;; ++at) {
            if (!ShowFrameAt(at))
                return false;
            if (Writer().GetFrameCount() > before)
                return true;
            if (std::chrono::steady_clock::now() > limit)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the writer took no frame from " << first << " ms to " << at << " ms";
        return false;
    }
    // Frames at the phases' rates after the one at `last`, which becomes
    // the time of the last of them; `frames` counts them.
    bool FramesFor(const std::vector<CAMERAPHASE>& phases, uint32_t& last, bool recording, int32_t& frames)
    {
        for (const CAMERAPHASE& phase : phases) {
            const double interval = 1000.0 / phase.Rate;
            const uint32_t begin = last;
            for (int32_t k = 1; k * interval <= phase.Seconds * 1000.0 + 0.5; ++k) {
                last = std::max(begin + uint32_t(std::lround(k * interval)), last + 1);
                if (!(recording ? RecordFrameAt(last) : ShowFrameAt(last)))
                    return false;
                ++frames;
            }
        }
        return true;
    }

    std::unique_ptr<CFakeClock> m_Clock;
    CTempFolder m_Folder;
    CPulsedUsb2* m_Sim = nullptr;
    SAVEOPTIONS m_Saved = {};
    char16_t m_SavedDir[260] = {};
    int32_t m_SavedTwo = 0;
};

TEST_P(RecordingCapture, Mp4LastsAsLongAsTheRecording)
{
    const RECORDINGCAPTURECASE& c = GetParam();
    Watch(m_Sim);
    uint32_t last = kRecordingCaptureStart;
    ASSERT_TRUE(StartAt(last));
    int32_t shown = 0;
    ASSERT_TRUE(FramesFor(c.Before, last, false, shown));
    // The status bar's rate (measured over the last second or more): the
    // one the recording starts with.
    EXPECT_NEAR(m_Window->m_DisplayFps.load(), c.Before.back().Rate, 0.1);

    // Started a third of a frame after the last one shown, stopped two
    // thirds of a frame after the last one recorded.
    const double lastInterval = 1000.0 / c.During.back().Rate;
    const uint32_t started = last + uint32_t(1000.0 / c.Before.back().Rate / 3);
    m_Clock->Set(started);
    ASSERT_EQ(m_Window->ToggleRecording(), 1);
    int32_t recorded = 0;
    ASSERT_TRUE(FramesFor(c.During, last, true, recorded));
    const uint32_t stopped = last + uint32_t(lastInterval * 2 / 3);
    m_Clock->Set(stopped);
    EXPECT_EQ(m_Window->ToggleRecording(), 1);
    ASSERT_TRUE(AwaitRecordingFinished(*m_Window));
    EXPECT_EQ(Camera().m_Recording.load(), 0);
    EXPECT_EQ(Writer().GetFrameCount(), uint64_t(recorded));

    const std::string path = m_Folder / (ToUtf8(TextView(Camera().m_RecordBaseName)) + ".mp4");
    const auto video = ReadVideoFile(path, "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    EXPECT_EQ(video.Frames.size(), size_t(recorded));
    // Within one frame of the time recorded, as the file says and as its
    // frames play.
    const double recordedNs = double(stopped - started) * 1e6;
    EXPECT_NEAR(double(video.Duration), recordedNs, lastInterval * 1e6);
    ASSERT_FALSE(video.Frames.empty());
    const auto& end = video.Frames.back();
    EXPECT_NEAR(double(end.Pts + end.Duration - video.Frames.front().Pts), recordedNs, lastInterval * 1e6);
}

INSTANTIATE_TEST_SUITE_P(DisplayRates, RecordingCapture,
                         ::testing::Values(RECORDINGCAPTURECASE{"Fraction", {{7.9, 2.5}}, {{7.9, 3.0}}},
                                           RECORDINGCAPTURECASE{"BelowOneFrameASecond", {{0.5, 4.0}}, {{0.5, 8.0}}},
                                           RECORDINGCAPTURECASE{"Slowing", {{20.0, 2.5}}, {{20.0, 2.0}, {2.0, 3.0}}}),
                         [](const ::testing::TestParamInfo<RECORDINGCAPTURECASE>& info) { return std::string(info.param.Name); });

}  // namespace
