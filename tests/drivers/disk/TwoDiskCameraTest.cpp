// The two-disk camera (NH97): its two disks per unit, registers written
// to both, the pickup of the newer stream's frame by the frames' first
// bytes, and a lost disk reported while the other stream goes on.
#include "drivers/disk/RadUvaNH97USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <future>

using namespace zmtest;

namespace {

using PAIR_WRITES = std::vector<std::pair<uint16_t, uint16_t>>;
constexpr int32_t kTwoDiskCameraWidth = 2048, kTwoDiskCameraHeight = 1080;

SIMDISKMODEL Nh97Model()
{
    SIMDISKMODEL model = ModelOfKind(33);
    // The tests write values wider than a byte, such as a gain of 300, which have to arrive in one
    // register whole.
    model.registers16 = true;
    return model;
}

// Frames whose first byte is first and whose other bytes are fill.
void SendFrames(CSimDiskCamera& disk, uint8_t first, uint8_t fill)
{
    // The values are captured by copy because the source is called long after SendFrames has
    // returned. The sequence number is ignored, so the first byte stays the same however many
    // frames go by.
    disk.SetFrameSource([first, fill](uint32_t) {
        std::vector<uint8_t> frame(size_t(kTwoDiskCameraWidth) * kTwoDiskCameraHeight, fill);
        frame[0] = first;
        return frame;
    });
}

// The two disks of one camera carry its serial number.
constexpr char kSerialA[] = "NH97A", kSerialB[] = "NH97B";

// Members are destroyed in reverse order, so the camera goes first, while the disks, the clock and
// the watchdog it may still need are there. Keep camera last and bench after clock.
struct CTwoDisks {
    // With 0 disks no camera is made. The test then adds its own disks and creates the camera
    // itself, which must come afterwards because the constructor already looks for its disks.
    explicit CTwoDisks(int32_t disks = 2)
    {
        for (int32_t i = 0; i < disks; ++i)
            bench.disks.AddCamera("NH97", Nh97Model(), kSerialA);
        if (disks)
            camera = std::make_unique<CRadUvaNH97USB3Sdk>();
    }
    CSimDiskCamera& Disk(size_t i) { return bench.disks.Disk(i); }
    CWatchdog watchdog;
    CWatchedClock clock;  // waits for a thread end when it comes round
    CDiskBench bench;
    std::unique_ptr<CRadUvaNH97USB3Sdk> camera;
};

// Register and value pairs, in order, that each disk must have logged by the time SetROI returns
// in the register test.
const PAIR_WRITES kWindow = {{1, 58}, {2, 4}, {3, 0}, {4, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0}};

}  // namespace

TEST(TwoDiskCamera, EachUnitTakesItsPairOfMatchingDisks)
{
    // Serial A is at positions 0 and 2 with a user disk between them, serial B at 3 and 4. Pairing
    // thus has to follow the matching disks, not neighbouring positions.
    CTwoDisks four(0);
    four.bench.disks.AddCamera("NH97", Nh97Model(), kSerialA);
    four.bench.disks.AddUserDisk();
    four.bench.disks.AddCamera("NH97", Nh97Model(), kSerialA);
    for (int32_t i = 0; i < 2; ++i)
        four.bench.disks.AddCamera("NH97", Nh97Model(), kSerialB);
    four.camera = std::make_unique<CRadUvaNH97USB3Sdk>();
    auto& camera = *four.camera;
    EXPECT_EQ(camera.GetMaxDeviceCount(), 2);
    EXPECT_EQ(camera.Open(1), 0);
    EXPECT_EQ(camera.GetDeviceIndex(), 1);
    EXPECT_EQ(camera.WriteBoth(103, 9), 1);
    for (size_t i = 0; i < four.bench.disks.Count(); ++i) {
        const bool unit1 = i == 3 || i == 4;
        // The whole log is compared, so for unit 1 this also shows that opening the unit wrote no
        // register.
        EXPECT_EQ(four.Disk(i).RegisterWrites() == (PAIR_WRITES{{103, 9}}), unit1) << "disk " << i;
    }
    EXPECT_EQ(camera.Open(2), 1);
}

TEST(TwoDiskCamera, AFirstDiskWithoutASecondOpensNothingForWriting)
{
    CTwoDisks pair(0);
    pair.bench.disks.AddCamera("NH97", Nh97Model(), kSerialA);
    // The serial number matches the first disk, but the code in the camera sector is another one,
    // so this disk must not complete the pair.
    pair.bench.disks.AddCamera("NH97", Nh97Model(), kSerialA).SetIdentity("ZORVIK USB 3.0 Camera V1.0", 0, 0x0690);
    pair.camera = std::make_unique<CRadUvaNH97USB3Sdk>();
    auto& camera = *pair.camera;
    EXPECT_EQ(camera.Open(0), 1);
    // With half a pair the register calls must fail as a whole. A write to the first disk alone
    // would show up in its log below.
    EXPECT_EQ(camera.WriteBoth(103, 9), 0);
    EXPECT_EQ(camera.SetGlobalGain(9), 0);
    EXPECT_TRUE(pair.Disk(0).RegisterWrites().empty());
    for (const SIMDISKOPEN& open : pair.Disk(1).Opens())
        EXPECT_NE(open.access, BLOCKACCESS::ReadWriteExclusive);
    for (const SIMDISKIO& io : pair.Disk(1).Log())
        EXPECT_FALSE(io.write);
}

// Another program holds camera A's second disk: unit 0 does not open, and
// no disk of camera B stands in for it.
TEST(TwoDiskCamera, ASecondDiskHeldElsewhereIsNeverReplacedByAnotherCamerasDisk)
{
    CTwoDisks two(0);
    for (const char* serial : {kSerialA, kSerialA, kSerialB, kSerialB})
        two.bench.disks.AddCamera("NH97", Nh97Model(), serial);
    // The exclusive hold is taken before the camera is made, so that the constructor already meets
    // a second disk it cannot have.
    std::unique_ptr<IBlockDevice> held =
        two.bench.disks.OpenBlockDevice(two.Disk(1).Identity(), BLOCKACCESS::ReadWriteExclusive);
    ASSERT_NE(held, nullptr);
    two.camera = std::make_unique<CRadUvaNH97USB3Sdk>();
    auto& camera = *two.camera;
    // The held disk still counts: the number of units does not depend on whether they can be
    // opened.
    EXPECT_EQ(camera.GetMaxDeviceCount(), 2);
    EXPECT_EQ(camera.Open(0), 1);
    EXPECT_EQ(camera.WriteBoth(103, 9), 0);
    // Positions 2 and 3 are camera B's disks, the ones that could wrongly stand in.
    for (size_t disk : {2, 3}) {
        for (const SIMDISKOPEN& open : two.Disk(disk).Opens())
            EXPECT_NE(open.access, BLOCKACCESS::ReadWriteExclusive) << "disk " << disk;
    }
    held.reset();
    // The same object opens the unit once the hold is gone, so the failed attempts must not have
    // left anything behind that blocks it.
    EXPECT_EQ(camera.Open(0), 0);
    EXPECT_EQ(camera.WriteBoth(103, 9), 1);
    // Exactly one write on disks 0 and 1 also proves that the WriteBoth refused earlier had not
    // reached disk 0; it would be a second entry.
    for (size_t disk = 0; disk < 4; ++disk)
        EXPECT_EQ(two.Disk(disk).RegisterWrites() == (PAIR_WRITES{{103, 9}}), disk < 2) << "disk " << disk;
}

TEST(TwoDiskCamera, RegistersGoToBothDisks)
{
    CTwoDisks pair;
    auto& camera = *pair.camera;
    // The request is answered with 0, yet GetROI below still gives the full 2048 x 1080 at mode 0:
    // this camera keeps its one window.
    EXPECT_EQ(camera.SetROI(8, 6, 640, 480, 2), 0);
    int32_t x, y, width, height, mode;
    camera.GetROI(&x, &y, &width, &height, &mode);
    EXPECT_EQ(std::vector<int32_t>({x, y, width, height, mode}), std::vector<int32_t>({0, 0, kTwoDiskCameraWidth, kTwoDiskCameraHeight, 0}));
    EXPECT_EQ(camera.SetExposureTime(0x012345), 1);
    EXPECT_EQ(camera.GetExposureTime(), 0x012345u);
    EXPECT_EQ(camera.SetMirrorH(1), 0);
    EXPECT_EQ(camera.SetMirrorV(1), 0);
    // Register 40 holds both mirrors, horizontal as 1 and vertical as 2. Setting one must keep the
    // other, so it goes 1, 3 and, with horizontal off again, 2.
    for (size_t disk : {0, 1})
        EXPECT_EQ(pair.Disk(disk).Word(40), 3);
    EXPECT_EQ(camera.SetMirrorH(0), 0);
    EXPECT_EQ(camera.GetMirrorH(), 0);
    EXPECT_EQ(camera.GetMirrorV(), 1);
    EXPECT_EQ(camera.SetGlobalGain(300), 1);
    for (size_t disk : {0, 1}) {
        PAIR_WRITES expected = kWindow;
        // The exposure is split into bytes, lowest first: 0x012345 becomes 0x45, 0x23 and 0x01 in
        // registers 42 to 44. The order of the entries is part of the check.
        expected.insert(expected.end(), {{42, 0x45}, {43, 0x23}, {44, 0x01}, {40, 1}, {40, 3}, {40, 2}, {103, 300}});
        EXPECT_EQ(pair.Disk(disk).RegisterWrites(), expected) << "disk " << disk;
    }
}

TEST(TwoDiskCameraConcurrency, ThePickupTakesTheStreamWithTheGreaterTag)
{
    // Equal tags go to the second disk. The last two rows show that the raw bytes are not
    // compared: 200 counts as 4, which loses to 5 and beats 3, though 200 is the larger byte both
    // times.
    const struct {
        int32_t firstA, firstB;  // -1: stream A brings no frame
        uint8_t from;
    } cases[] = {
        {4, 4, 0xBB},
        {6, 0, 0xAA},
        {-1, 2, 0xBB},
        {200, 5, 0xBB},  // 200 is tag 4
        {200, 3, 0xAA},
    };
    for (const auto& c : cases) {
        CTwoDisks pair;
        auto& camera = *pair.camera;
        if (c.firstA < 0)
            pair.Disk(0).HoldReads(0);
        SendFrames(pair.Disk(0), uint8_t(c.firstA), 0xAA);
        SendFrames(pair.Disk(1), uint8_t(c.firstB), 0xBB);
        ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
        // Both streams must have delivered before the pickup. Otherwise a frame of one stream
        // alone would satisfy WaitForFrame and no tags would be compared.
        ASSERT_TRUE(Await([&] { return pair.Disk(1).ImageReads() >= 2 && (c.firstA < 0 || pair.Disk(0).ImageReads() >= 2); }, "two image reads of each streaming disk"));
        EXPECT_EQ(camera.WaitForFrame(), 3);
        std::vector<uint8_t> frame(size_t(kTwoDiskCameraWidth) * kTwoDiskCameraHeight);
        EXPECT_EQ(camera.GetLatestFrame(frame.data(), 0, 0, 0), USB3DISK_DONE);
        // Byte 0 carries the tag, so the fill in byte 1 tells which disk the frame came from.
        EXPECT_EQ(frame[1], c.from) << c.firstA << " " << c.firstB;
        // A read still held would keep its thread from ending and make the stop wait out its
        // bound.
        pair.Disk(0).ReleaseReads();
        EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
    }
}

TEST(TwoDiskCameraConcurrency, ALostDiskIsReportedWhileTheOtherStreamGoesOn)
{
    CTwoDisks pair;
    auto& camera = *pair.camera;
    ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
    // The second stream must be running first, so that the unplugging hits a capture in progress
    // and not its start.
    ASSERT_TRUE(Await([&] { return pair.Disk(1).ImageReads() >= 1; }, "the second disk's first image read"));
    pair.Disk(1).Unplug();
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 1; }, "the camera to report the lost disk"));
    // Sampled after the loss was reported, so the further reads prove that the first stream
    // outlived it.
    const int64_t reads = pair.Disk(0).ImageReads();
    ASSERT_TRUE(Await([&] { return pair.Disk(0).ImageReads() > reads + 2; }, "the first disk's stream going on"));
    // A setter pauses the stream still running and leaves the lost one in error.
    EXPECT_EQ(camera.SetExposureTime(5), 1);
    EXPECT_EQ(camera.WaitForFrame(), 1);
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
    // Stopping clears the error state; 1 is not reported for a capture that has ended.
    EXPECT_NE(camera.WaitForFrame(), 1);
}

// A read of the first disk held by the kernel: the stop waits its bound on
// the tick clock and returns without it, and the thread ends once the read
// returns.
TEST(TwoDiskCameraConcurrency, AStopReturnsWhileTheKernelHoldsAReadOfOneDisk)
{
    CTwoDisks pair;
    auto& camera = *pair.camera;
    pair.Disk(0).HoldReads(1);
    ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
    ASSERT_TRUE(Await([&] { return pair.Disk(0).IsHolding() && pair.Disk(1).ImageReads() >= 1; }, "the first disk's read held and the second disk's first image read"));
    // StopCapture blocks until its bound has passed on the simulated clock, so it runs on a thread
    // of its own while this one checks when it answers.
    std::future<int32_t> stop = std::async(std::launch::async, [&] {
        pair.clock.WatchThisThread();
        return camera.StopCapture();
    });
    ExpectStopAnswersAtItsBound(pair.clock, stop);
    // The read is still held, so the stop cannot have answered because the read came back.
    EXPECT_TRUE(pair.Disk(0).IsHolding());
    EXPECT_EQ(camera.WaitForFrame(), 2);
    pair.Disk(0).ReleaseReads();
    EXPECT_EQ(stop.get(), USB3DISK_DONE);
    // A new capture has to work after a stop that left a thread behind in a read.
    ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
}

// Frames long in coming on both disks (the clock stands, so no time-out
// ends the polls): the stop ends both threads' polls at once.
TEST(TwoDiskCameraConcurrency, AStopEndsTheStatusPollsOfBothDisks)
{
    CTwoDisks pair;
    auto& camera = *pair.camera;
    // Log lengths before the capture, so that status reads made while opening are not counted as
    // polls.
    const size_t before[] = {pair.Disk(0).Log().size(), pair.Disk(1).Log().size()};
    pair.Disk(0).SetNeverReady(true);
    pair.Disk(1).SetNeverReady(true);
    camera.SetTransferTimeout(10000);
    ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
    // Both threads must be deep in their poll loops before the stop, or it could end one that had
    // not begun to poll.
    ASSERT_TRUE(Await([&] { return StatusPolls(pair.Disk(0), before[0]) > 50 && StatusPolls(pair.Disk(1), before[1]) > 50; },
                      "many status polls of both disks while the clock stands"));
    // Long polling is neither a frame (3) nor a lost disk (1).
    ASSERT_EQ(camera.WaitForFrame(), 2);
    std::future<int32_t> stop = std::async(std::launch::async, [&] { return camera.StopCapture(); });
    EXPECT_TRUE(AnsweredWhilePolling(stop, "the stop to end both disks' status polls", {&pair.Disk(0), &pair.Disk(1)}));
    EXPECT_EQ(stop.get(), USB3DISK_DONE);
    EXPECT_EQ(camera.WaitForFrame(), 2);
}

TEST(TwoDiskCameraConcurrency, OneFrameAndCycledCapturesOfBothStreams)
{
    CTwoDisks pair;
    auto& camera = *pair.camera;
    // Only the first disk gets this fill, so 0xAA in byte 1 below shows that the one-shot image is
    // the first disk's.
    SendFrames(pair.Disk(0), 1, 0xAA);
    ASSERT_EQ(camera.StartOneShot(), USB3DISK_DONE);
    std::vector<uint8_t> frame(size_t(kTwoDiskCameraWidth) * kTwoDiskCameraHeight);
    EXPECT_EQ(camera.GetImage(frame.data(), 0, 0, 0), USB3DISK_DONE);
    EXPECT_EQ(frame[1], 0xAA);
    for (int32_t cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(camera.StartCapture(), USB3DISK_DONE);
        // A second start is refused and must leave the running capture alone: the wait that
        // follows still gets its frame.
        EXPECT_EQ(camera.StartCapture(), USB3DISK_REFUSED);
        ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
        // The gain is changed in mid-capture, and a frame must still be there to pick up
        // afterwards.
        EXPECT_EQ(camera.SetGlobalGain(uint32_t(cycle)), 1);
        EXPECT_EQ(camera.GetLatestFrame(frame.data(), 0, 0, 0), USB3DISK_DONE);
        EXPECT_EQ(camera.StopCapture(), USB3DISK_DONE);
    }
}
