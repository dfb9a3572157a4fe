// The simulated cameras behave as cameras do when driven through the camera
// context: frames at their rate with one rising sequence number in every
// row, levels that follow exposure and gain, triggered frames, forced wait
// answers, and unplugging and plugging in again.
#include "tests/support/Await.h"
#include "tests/support/SimCameras.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

uint32_t RowSequence(const uint8_t* row)
{
    uint32_t sequence = 0;
    std::memcpy(&sequence, row, 4);
    return sequence;
}

}  // namespace

TEST(SimCameras, EveryRowCarriesItsFramesRisingSequence)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext context;
    CSimJ5Camera* camera = InstallSimJ5(context, 20);
    camera->source.SetSize(32, 24);
    camera->source.SetFrameRate(500);
    ASSERT_EQ(context.StartCapture(), 1);
    std::vector<uint8_t> frame(32 * 24);
    uint32_t last = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(camera->WaitForFrame(uint32_t(AwaitLimit().count())), SIMWAIT_FRAME);
        ASSERT_EQ(context.GetFrame(frame.data(), 0, 0, 1), 0);
        const uint32_t sequence = RowSequence(frame.data());
        EXPECT_GT(sequence, last);
        for (int y = 0; y < 24; ++y)
            ASSERT_EQ(RowSequence(frame.data() + y * 32), sequence) << "row " << y;
        last = sequence;
    }
    context.StopCapture();
}

TEST(SimCameras, LevelFollowsExposureTimesGain)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext context;
    CSimUsb2Camera* camera = InstallSimUsb2(context, 96);
    camera->source.SetDepth(16);
    camera->source.SetSize(8, 2);
    context.SetExposureTime(300);
    context.SetGlobalGain(20);
    ASSERT_EQ(context.StartCapture(), 0);
    EXPECT_EQ(context.StartCapture(), 21);  // already capturing
    // The driver's wait gives up after 100 ms: waited for again until the
    // first frame comes, however late its producer starts.
    ASSERT_TRUE(Await([&] { return camera->WaitForFrame() == SIMWAIT_FRAME; }, "the first frame"));
    uint16_t frame[16];
    ASSERT_EQ(context.GetFrame(frame, 0, 0, 1), 0);
    EXPECT_EQ(frame[2], 6000);
    context.SetGlobalGain(1000);  // beyond 16 bits: saturates
    // Frames made before the setting keep their level: the level is read
    // from the first frame numbered past them.
    const uint32_t before = camera->source.Sequence();
    ASSERT_TRUE(Await(
        [&] {
            return camera->WaitForFrame() == SIMWAIT_FRAME && context.GetFrame(frame, 0, 0, 1) == 0 &&
                   RowSequence(reinterpret_cast<const uint8_t*>(frame)) > before;
        },
        "a frame made after the gain was set"));
    EXPECT_EQ(frame[7], 65535);
    context.StopCapture();
}

// A camera plugged in again has been without power: it streams at its
// power-on exposure and gain (100 x 1) until the program sets them again. A
// USB3-J5 head reads back the exposure and gain it holds, as its driver does.
TEST(SimCameras, AReplugBringsTheSensorBackAtItsPowerOnExposureAndGain)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    struct CASE {
        const char* Family;
        SIMCAMERA* (*Install)(CCameraContext& context);
        bool ReadsBack;
    } cases[] = {
        {"USB2", [](CCameraContext& c) -> SIMCAMERA* { return InstallSimUsb2(c, 96); }, false},
        {"USB3 disk", [](CCameraContext& c) -> SIMCAMERA* { return InstallSimUsb3Disk(c, 40); }, false},
        {"USB3-J5", [](CCameraContext& c) -> SIMCAMERA* { return InstallSimJ5(c, 20); }, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Family);
        CCameraContext context;
        SIMCAMERA* camera = c.Install(context);
        camera->source.SetSize(8, 2);
        camera->source.SetFrameRate(500);
        // The level of a frame made after now.
        const auto streamedLevel = [&] {
            context.StartCapture();
            uint32_t seen = camera->source.Sequence();
            uint8_t frame[16] = {};
            const bool made = camera->source.WaitNewer(seen, uint32_t(AwaitLimit().count())) == SIMWAIT_FRAME &&
                              context.GetFrame(frame, 0, 0, 1) == 0;
            context.StopCapture();
            return made ? int32_t(frame[6]) : -1;
        };
        context.SetExposureTime(30);
        context.SetGlobalGain(4);
        EXPECT_EQ(streamedLevel(), 120);
        if (c.ReadsBack) {
            EXPECT_EQ(context.GetExposureTime(), 30u);
            EXPECT_EQ(context.GetGlobalGain(), 4u);
        }
        camera->Unplug();
        camera->Replug();
        EXPECT_EQ(streamedLevel(), 100);
        if (c.ReadsBack) {
            EXPECT_EQ(context.GetExposureTime(), 100u);
            EXPECT_EQ(context.GetGlobalGain(), 1u);
        }
    }
}

TEST(SimCameras, TriggerOffReleasesAPendingTriggeredWait)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext context;
    CSimJ5Camera* camera = InstallSimJ5(context, 20);
    context.SetExtTrigger(1, 0);
    ASSERT_EQ(context.StartCapture(), 1);
    int32_t answer = 0;
    std::thread waiter([&] { answer = camera->WaitForFrame(60000); });
    // Switched off only once the wait is pending: a wait begun after it
    // would see the free-running frames.
    EXPECT_TRUE(Await([&] { return camera->source.Waiting() > 0; }, "the triggered wait"));
    context.SetExtTrigger(0, 0);
    waiter.join();
    EXPECT_EQ(answer, SIMWAIT_NONE);
    // A triggered frame comes one per snapshot.
    context.SetExtTrigger(1, 0);
    while (camera->WaitForFrame(30) == SIMWAIT_FRAME) {
    }
    EXPECT_EQ(context.TriggerSnapshot(), 0);
    EXPECT_EQ(camera->WaitForFrame(5000), SIMWAIT_FRAME);
    EXPECT_EQ(camera->WaitForFrame(50), SIMWAIT_NONE);
    context.StopCapture();
}

TEST(SimCameras, ForcedAnswersAndUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext context;
    CSimUsb3DiskCamera* camera = InstallSimUsb3Disk(context, 40);
    for (int32_t answer : {SIMWAIT_ERROR, SIMWAIT_NONE, SIMWAIT_FRAME}) {
        camera->source.SetForcedWaitAnswer(answer);
        EXPECT_EQ(camera->WaitForFrame(), answer);
    }
    camera->source.SetForcedWaitAnswer(0);
    for (int32_t answer : {0, 21}) {
        camera->SetAnswer("EndSnapshot", answer);
        EXPECT_EQ(camera->EndSnapshot(), answer);
    }
    camera->SetOutput("GetTemperature", 1);
    ASSERT_EQ(context.StartCapture(), 0);
    EXPECT_EQ(context.IsDevicePresent(0), 1);
    camera->Unplug();
    EXPECT_EQ(camera->WaitForFrame(), SIMWAIT_ERROR);
    EXPECT_EQ(context.IsDevicePresent(0), 0);
    context.StopCapture();
}

// The call log takes calls from several threads at once.
TEST(SimCamerasConcurrency, CallLogIsThreadSafe)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext context;
    CSimUsb2Camera* camera = InstallSimUsb2(context, 7);
    ASSERT_EQ(context.StartCapture(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            uint8_t frame[64 * 48];
            for (int i = 0; i < 50; ++i) {
                if (camera->WaitForFrame() == SIMWAIT_FRAME)
                    context.GetFrame(frame, 0, 0, 1);
                context.SetExposureTime(100 + uint32_t(i));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    context.StopCapture();
    EXPECT_GE(camera->Calls().size(), 400u);
}
