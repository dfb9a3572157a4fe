// The disk-interface camera's capture thread against a simulated camera:
// frames, time-outs, unplug, pause and the one-shot path.
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <tuple>

using namespace zmtest;

namespace {

constexpr size_t kFrameBytes = size_t(kSmallWidth) * kSmallHeight;

std::vector<uint8_t> Frame(const CSimDiskCamera& disk, uint32_t sequence)
{
    std::vector<uint8_t> bytes = disk.FrameBytes(sequence);
    bytes.resize(kFrameBytes);
    return bytes;
}

uint32_t RowStamp(const std::vector<uint8_t>& frame, int32_t row)
{
    uint32_t stamp = 0;
    std::memcpy(&stamp, frame.data() + size_t(row) * kSmallWidth, sizeof stamp);
    return stamp;
}

// Advances the clock until the answer comes.
template <typename T>
T AdvanceUntil(CFakeClock& clock, std::future<T>& answer)
{
    EXPECT_TRUE(Await([&] { return answer.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready; },
                      "the call's answer", [&] { clock.Advance(50); }));
    return answer.get();
}

// Copies a frame in two halves; between them the capture thread fills
// three more slots' worth of frames.
class CSlowCopyCamera : public CSmallDiskCamera {
public:
    explicit CSlowCopyCamera(CSimDiskCamera& disk) : m_Disk(disk) {}
    void CopyOut(void* destination, const uint8_t* slot) override
    {
        const size_t half = kFrameBytes / 2;
        std::memcpy(destination, slot, half);
        const int64_t reads = m_Disk.ImageReads();
        EXPECT_TRUE(Await([&] { return m_Disk.ImageReads() >= reads + 3 || State() != USB3DISK_RUNNING; }, "three more image reads or the end of the capture"));
        std::memcpy(static_cast<uint8_t*>(destination) + half, slot + half, kFrameBytes - half);
    }

private:
    CSimDiskCamera& m_Disk;
};

// A camera object on one simulated camera disk, under a watchdog.
struct CStream {
    explicit CStream(int32_t fps = 0) : disk(bench.disks.AddCamera("QP32", SmallModel(fps))) {}
    CWatchdog watchdog;
    CDiskBench bench;
    CSimDiskCamera& disk;
    CSmallDiskCamera camera;
};

}  // namespace

TEST(DiskCameraConcurrency, WaitForFrameAnswersNoneFrameNoneAroundACopy)
{
    CStream stream(30);
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    disk.HoldReads(0);
    ASSERT_EQ(camera.StartCapture(), 0);
    std::vector<uint8_t> start(512, 0);
    start[0] = 0x10;
    EXPECT_EQ(disk.LastCommand(), start);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    EXPECT_EQ(camera.WaitForFrame(), 2);
    disk.HoldReads(1);  // one frame, then the thread waits at its next poll
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    std::vector<uint8_t> copy(kFrameBytes, 0);
    EXPECT_EQ(camera.GetLatestFrame(copy.data(), 0, 0, 0), 0);
    EXPECT_EQ(copy, Frame(disk, 1));
    EXPECT_EQ(camera.WaitForFrame(), 2);
    disk.ReleaseReads();
    EXPECT_EQ(camera.StopCapture(), 0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}

TEST(DiskCameraConcurrency, AFlagNeverSetFailsOnceTheTimeOutHasPassed)
{
    CFakeClock clock;
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    disk.SetNeverReady(true);
    camera.SetTransferTimeout(5);
    const size_t before = disk.Log().size();
    ASSERT_EQ(camera.StartCapture(), 0);
    // Many more polls than the time-out's milliseconds while the clock stands.
    ASSERT_TRUE(Await([&] { return StatusPolls(disk, before) > 50 || camera.WaitForFrame() == 1; }, "many status polls while the clock stands"));
    EXPECT_EQ(camera.WaitForFrame(), 2);
    clock.Advance(5);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 1; }, "the camera to report the lost frame"));
    EXPECT_EQ(camera.StopCapture(), 0);
    EXPECT_EQ(camera.WaitForFrame(), 2);
}

namespace {

// A long exposure, or a trigger that does not come: the camera polls for a
// frame that never comes, with a time-out the standing clock never reaches.
struct CLongPolls {
    // The answer of call, made on a thread of its own once the camera
    // polls; -100 when the polls did not begin.
    int32_t Answer(const std::function<int32_t()>& call, const std::string& what)
    {
        stream.disk.SetNeverReady(true);
        stream.camera.SetTransferTimeout(10000);
        const size_t before = stream.disk.Log().size();
        if (stream.camera.StartCapture() != 0 ||
            !Await([&] { return StatusPolls(stream.disk, before) > 50 || stream.camera.WaitForFrame() == 1; },
                   "many status polls while the clock stands") ||
            stream.camera.WaitForFrame() != 2) {
            ADD_FAILURE() << "the camera did not poll for a frame";
            return -100;
        }
        std::future<int32_t> answer = std::async(std::launch::async, call);
        EXPECT_TRUE(AnsweredWhilePolling(answer, what, {&stream.disk}));
        return answer.get();
    }
    CFakeClock clock;
    CStream stream;
};

}  // namespace

// A setter's pause ends the polls at once and the capture goes on.
TEST(DiskCameraConcurrency, APauseEndsTheStatusPollsOfAFrameLongInComing)
{
    CLongPolls polls;
    auto [disk, camera] = std::tie(polls.stream.disk, polls.stream.camera);
    EXPECT_EQ(polls.Answer([&] { return camera.PauseCapture(); }, "the pause to end the status polls"), 1);
    EXPECT_EQ(camera.State(), USB3DISK_PAUSED);
    EXPECT_EQ(camera.WriteRegister(0x0202, 9), 1);
    camera.ResumeCapture(1);
    EXPECT_EQ(camera.State(), USB3DISK_RUNNING);
    disk.SetNeverReady(false);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() != 2; }, "the capture to answer again"));
    EXPECT_EQ(camera.WaitForFrame(), 3);
    EXPECT_EQ(camera.StopCapture(), 0);
}

// A stop ends the polls at once: the thread has ended when the stop
// answers, since its bound never passes on the standing clock.
TEST(DiskCameraConcurrency, AStopEndsTheStatusPollsOfAFrameLongInComing)
{
    CLongPolls polls;
    auto [disk, camera] = std::tie(polls.stream.disk, polls.stream.camera);
    EXPECT_EQ(polls.Answer([&] { return camera.StopCapture(); }, "the stop to end the status polls"), 0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
    EXPECT_EQ(camera.WaitForFrame(), 2);
    disk.SetNeverReady(false);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame after the start"));
    EXPECT_EQ(camera.StopCapture(), 0);
}

// The kernel holds a status read (a stalled device): the stop waits its
// bound on the tick clock and returns without the thread; the thread ends
// once the read returns, and the next start waits for that.
TEST(DiskCameraConcurrency, AStopReturnsWhileTheKernelHoldsARead)
{
    CWatchedClock clock;
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    disk.HoldReads(1);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the disk to hold a read"));
    std::future<int32_t> stop = std::async(std::launch::async, [&] {
        clock.WatchThisThread();
        return camera.StopCapture();
    });
    ExpectStopAnswersAtItsBound(clock, stop);
    EXPECT_TRUE(disk.IsHolding());
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
    EXPECT_EQ(camera.WaitForFrame(), 2);
    disk.ReleaseReads();
    EXPECT_EQ(stop.get(), 0);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.StopCapture(), 0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}

TEST(DiskCameraConcurrency, AnUnplugEndsTheStreamWithAnErrorAndACleanStop)
{
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    disk.Unplug();
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 1; }, "the camera to report the lost disk"));
    EXPECT_EQ(camera.State(), USB3DISK_FAILED);
    EXPECT_EQ(camera.StopCapture(), 0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
    // The disk is gone: no start command goes out.
    EXPECT_EQ(camera.StartCapture(), USB3DISK_NOT_STARTED);
}

TEST(DiskCameraConcurrency, ASlowedCopyNeverShowsTwoFrames)
{
    CWatchdog watchdog;
    CDiskBench bench;
    CSimDiskCamera& disk = bench.disks.AddCamera("QP32", SmallModel());
    CSlowCopyCamera camera(disk);
    ASSERT_EQ(camera.StartCapture(), 0);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
        std::vector<uint8_t> copy(kFrameBytes, 0);
        camera.GetLatestFrame(copy.data(), 0, 0, 0);
        const uint32_t stamp = RowStamp(copy, 0);
        EXPECT_GT(stamp, 0u);
        EXPECT_EQ(RowStamp(copy, kSmallHeight - 1), stamp) << "round " << round;
        EXPECT_EQ(copy, Frame(disk, stamp));
    }
    EXPECT_EQ(camera.StopCapture(), 0);
}

TEST(DiskCameraConcurrency, StartsRefuseWhileRunningAndAFailedStartCommandStartsNothing)
{
    CStream stream(30);
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    disk.FailTransfer(1);
    EXPECT_EQ(camera.StartCapture(), USB3DISK_NOT_STARTED);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
    std::vector<uint8_t> copy(kFrameBytes, 0xEE);
    camera.GetLatestFrame(copy.data(), 0, 0, 0);
    EXPECT_EQ(copy, std::vector<uint8_t>(kFrameBytes, 0xEE));
    ASSERT_EQ(camera.StartCapture(), 0);
    EXPECT_EQ(camera.StartCapture(), USB3DISK_REFUSED);
    EXPECT_EQ(camera.StartOneShot(), USB3DISK_REFUSED);
    // Opening again lets the disk go only after the thread has stopped.
    EXPECT_EQ(camera.Open(0), 0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
    EXPECT_EQ(camera.StartCapture(), 0);
    EXPECT_EQ(camera.StopCapture(), 0);
}

TEST(DiskCameraConcurrency, APauseWaitsForTheThreadAndAHeldReadGivesMinusOne)
{
    CFakeClock clock;
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.PauseCapture(), 1);
    EXPECT_EQ(camera.State(), USB3DISK_PAUSED);
    EXPECT_EQ(camera.WriteRegister(0x0202, 9), 1);
    camera.ResumeCapture(1);
    EXPECT_EQ(camera.State(), USB3DISK_RUNNING);

    disk.HoldReads(0);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    std::future<int32_t> pause = std::async(std::launch::async, [&] { return camera.PauseCapture(); });
    EXPECT_EQ(AdvanceUntil(clock, pause), -1);
    EXPECT_EQ(camera.State(), USB3DISK_RUNNING);
    disk.ReleaseReads();
    EXPECT_EQ(camera.StopCapture(), 0);
}

TEST(DiskCameraConcurrency, OneShotCopiesItsFrameOrStopsAThreadThatTimedOut)
{
    CFakeClock clock;
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    ASSERT_EQ(camera.StartOneShot(), 0);
    std::vector<uint8_t> copy(kFrameBytes, 0);
    std::future<int32_t> image = std::async(std::launch::async, [&] { return camera.GetImage(copy.data(), 0, 0, 0); });
    EXPECT_EQ(AdvanceUntil(clock, image), 0);
    EXPECT_EQ(copy, Frame(disk, 1));
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);

    // A frame that does not come: the wait ends, the thread is stopped and
    // joined, and nothing unfinished is copied.
    disk.SetNeverReady(true);
    camera.SetTransferTimeout(5);
    disk.HoldReads(0);
    ASSERT_EQ(camera.StartOneShot(), 0);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    std::vector<uint8_t> none(kFrameBytes, 0xEE);
    image = std::async(std::launch::async, [&] { return camera.GetImage(none.data(), 0, 0, 0); });
    ASSERT_TRUE(Await([&] { return camera.State() == USB3DISK_STOPPING; }, "the capture's stop", [&] { clock.Advance(1); }));
    disk.ReleaseReads();
    EXPECT_TRUE(Await([&] { return image.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                      "the image call's answer after the release"));
    EXPECT_EQ(image.get(), 0);
    EXPECT_EQ(none, std::vector<uint8_t>(kFrameBytes, 0xEE));
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}

// The caller's buffer holds the frame it asked for: a window the model kept
// larger (the base keeps none) is never copied into it, live or one-shot.
TEST(DiskCameraConcurrency, AFrameLargerThanTheFrameAskedForIsNeverCopied)
{
    CFakeClock clock;
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    EXPECT_EQ(camera.SetROI(0, 0, kSmallWidth / 2, kSmallHeight / 2, 0), USB3DISK_REFUSED);
    // The asked quarter, then guard bytes up to the window's frame.
    const std::vector<uint8_t> untouched(kFrameBytes, 0xEE);
    std::vector<uint8_t> buffer = untouched;
    disk.HoldReads(1);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.GetLatestFrame(buffer.data(), 0, 0, 0), USB3DISK_REFUSED);
    EXPECT_EQ(buffer, untouched);
    // The frame counts as taken: the caller waits for the next one.
    EXPECT_EQ(camera.WaitForFrame(), 2);
    disk.ReleaseReads();
    EXPECT_EQ(camera.StopCapture(), 0);

    ASSERT_EQ(camera.StartOneShot(), 0);
    std::future<int32_t> image =
        std::async(std::launch::async, [&] { return camera.GetImage(buffer.data(), 0, 0, 0); });
    EXPECT_EQ(AdvanceUntil(clock, image), USB3DISK_REFUSED);
    EXPECT_EQ(buffer, untouched);

    EXPECT_EQ(camera.SetROI(0, 0, kSmallWidth, kSmallHeight, 0), USB3DISK_REFUSED);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.GetLatestFrame(buffer.data(), 0, 0, 0), 0);
    EXPECT_EQ(buffer, Frame(disk, RowStamp(buffer, 0)));
    EXPECT_EQ(camera.StopCapture(), 0);
}

// A model that widens its window while frames stream: the thread reads no
// further than the ring's slots, and their short frames are not copied out.
TEST(DiskCameraConcurrency, AWindowThatGrowsWhileStreamingStaysInsideTheRing)
{
    CStream stream;
    auto [disk, camera] = std::tie(stream.disk, stream.camera);
    camera.SetWindow(kSmallWidth / 2, kSmallHeight / 2, 0);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    ASSERT_EQ(camera.PauseCapture(), 1);
    camera.SetWindow(kSmallWidth, kSmallHeight, 0);
    camera.ResumeCapture(1);
    const int64_t reads = disk.ImageReads();
    ASSERT_TRUE(Await([&] { return disk.ImageReads() >= reads + 2 * USB3DISK_SLOTS; }, "two rounds of image reads through every slot"));
    const std::vector<uint8_t> untouched(kFrameBytes, 0xEE);
    std::vector<uint8_t> buffer = untouched;
    EXPECT_EQ(camera.GetLatestFrame(buffer.data(), 0, 0, 0), USB3DISK_REFUSED);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(camera.StopCapture(), 0);
    // A new start makes the ring for the new window.
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.GetLatestFrame(buffer.data(), 0, 0, 0), 0);
    EXPECT_EQ(buffer, Frame(disk, RowStamp(buffer, 0)));
    EXPECT_EQ(camera.StopCapture(), 0);
}
