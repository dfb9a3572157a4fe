// The QP32 disk camera against its simulated sensor: the window and binning
// registers, mirrors, pixel clock, gains and exposure, the pause guard, and
// frames that follow the window the caller set.
#include "drivers/disk/RadUvaQP32USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <map>

using namespace zmtest;

namespace {

// The driver writes the output size to these two registers, and the simulated disk takes its frame
// size from them. In mode 1 a 1000-pixel window leaves 500 in the first.
constexpr uint16_t kOutWidth = 0x034C;
constexpr uint16_t kOutHeight = 0x034E;

// A QP32 on a simulated disk whose frames follow its output size.
struct CQP32 {
    // Members are initialised in the order of their declaration, so bench has to stand before
    // disk, which refers to a camera that bench owns. The camera object comes last and is
    // therefore destroyed first, while its disk still exists.
    CQP32() : disk(bench.disks.AddCamera("QP32", ModelOfKind(35, kOutWidth, kOutHeight))) {}
    CWatchdog watchdog;
    CCountedSleeps sleeps;
    CDiskBench bench;
    CSimDiskCamera& disk;
    CRadUvaQP32USB3Sdk camera;
};

}  // namespace

TEST(DiskCameraQP32, WindowsProgramTheSensorAsTheModeSays)
{
    // The window's first column and row are written with 8 added, and its last ones are inclusive:
    // x 0 and width 1000 give 8 and 1007. Modes 1 and 17 halve the output size and modes 2 and 18
    // quarter it, so 2000 becomes 500. Only the registers listed in a row are checked for it.
    const struct {
        int32_t x, y, width, height, mode;
        std::map<uint16_t, uint16_t> words;
    } cases[] = {
        {0, 0, 1000, 800, 0,
         {{0x3040, 0xF241}, {0x0344, 8}, {0x0348, 1007}, {0x0346, 8}, {0x034A, 807}, {0x034C, 1000}, {0x034E, 800},
          {0x0342, 3440}, {0x0340, 945}, {0x3010, 256}, {0x3014, 1386}, {0x0400, 0}, {0x0404, 16}, {0x0104, 0}}},
        {0, 0, 3488, 2616, 17,
         {{0x3040, 0xF6C3 | 0x04C3}, {0x034C, 1744}, {0x034E, 1308}, {0x0342, 6200}, {0x0340, 1453}, {0x3010, 568},
          {0x3014, 4434}}},
        // l + w' = 1220 is wide enough: the line is not widened.
        {100, 40, 1000, 800, 1,
         {{0x3040, 0xF2C3}, {0x0344, 108}, {0x0348, 1107}, {0x0346, 48}, {0x034A, 847}, {0x034C, 500},
          {0x034E, 400}, {0x0342, 2440}, {0x3014, 1386}}},
        {0, 0, 2000, 1000, 2, {{0x3040, 0xF3C7}, {0x034C, 500}, {0x034E, 250}, {0x0342, 2 * 1720}}},
        {0, 0, 2000, 1000, 18, {{0x3040, 0xFFC7}, {0x034C, 500}, {0x034E, 250}, {0x0342, 2 * 2516}, {0x3014, 3266}}},
        // Other modes leave the read mode as it was and read out the window.
        {0, 0, 2000, 1000, 5, {{0x3040, 0xFFFF}, {0x034C, 2000}, {0x034E, 1000}, {0x0342, 2 * 2060}}},
    };
    for (const auto& c : cases) {
        CQP32 qp32;
        // Starting from all ones shows which bits of the read mode the driver clears and which it
        // keeps: mode 0 turns 0xFFFF into 0xF241, while mode 5 must leave it alone.
        qp32.disk.SetWord(0x3040, 0xFFFF);
        qp32.disk.SetWord(0x3044, 0x0010);
        qp32.disk.SetWord(0x301A, 0x10D8);
        EXPECT_EQ(qp32.camera.SetROI(c.x, c.y, c.width, c.height, c.mode), 0);
        for (const auto& [address, value] : c.words)
            EXPECT_EQ(qp32.disk.Word(address), value) << "mode " << c.mode << " register " << std::hex << address;
        // One bit is added to the preset value of each of these two registers and the others stay:
        // 0x0010 becomes 0x0014, and 0x10D8 becomes 0x10DA.
        EXPECT_EQ(qp32.disk.Word(0x3044), 0x0014);
        EXPECT_EQ(qp32.disk.Word(0x301A), 0x10DA);
        // GetROI must give back the window as the caller asked for it, before binning and without
        // the offset of 8.
        int32_t window[5] = {};
        qp32.camera.GetROI(&window[0], &window[1], &window[2], &window[3], &window[4]);
        EXPECT_EQ(std::vector<int32_t>(window, window + 5),
                  std::vector<int32_t>({c.x, c.y, c.width, c.height, c.mode}));
    }
}

TEST(DiskCameraQP32, AWindowOutsideTheSensorIsRefusedWithNothingWritten)
{
    CQP32 qp32;
    // Each row breaks one limit: a negative corner, a width of 3 or a height of 2, a window that
    // passes the 3488 x 2616 sensor by one pixel, or a mode outside the range.
    const int32_t refused[][5] = {{-1, 0, 100, 100, 0}, {0, -1, 100, 100, 0}, {0, 0, 3, 100, 0},
                                  {0, 0, 100, 2, 0},    {1, 0, 3488, 100, 0}, {0, 1, 100, 2616, 0},
                                  {0, 0, 100, 100, 21}, {0, 0, 100, 100, -1}};
    for (const auto& r : refused)
        EXPECT_EQ(qp32.camera.SetROI(r[0], r[1], r[2], r[3], r[4]), USB3DISK_REFUSED) << r[0] << "," << r[2];
    // The checks come before the first write, so a refused window cannot leave the sensor half
    // programmed.
    EXPECT_TRUE(qp32.disk.RegisterWrites().empty());
    int32_t x, y, width, height, mode;
    qp32.camera.GetROI(&x, &y, &width, &height, &mode);
    EXPECT_EQ(width, 3488);
    EXPECT_EQ(height, 2616);
}

TEST(DiskCameraQP32, MirrorsClockGainsAndExposureReachTheSensor)
{
    CQP32 qp32;
    // The names bind to the members in the order of their declaration, so a member added to or
    // moved within CQP32 needs the same change here.
    auto& [watchdog, sleeps, bench, disk, camera] = qp32;
    // The low bits 0x0041 must survive the mirror changes. Horizontal adds 0x4000 and vertical
    // 0x8000, which makes 0xC041; switching horizontal off leaves 0x8041.
    disk.SetWord(0x3040, 0x0041);
    EXPECT_EQ(camera.SetMirrorH(1), 0);
    EXPECT_EQ(camera.SetMirrorV(1), 0);
    EXPECT_EQ(disk.Word(0x3040), 0xC041);
    EXPECT_EQ(camera.SetMirrorH(0), 0);
    EXPECT_EQ(disk.Word(0x3040), 0x8041);
    disk.SetWord(0x0100, 0x0002);
    EXPECT_EQ(camera.GetMirrorH(), 0);
    EXPECT_EQ(camera.GetMirrorV(), 1);

    int32_t clock = -1;
    // Mode 1 puts 4 in register 0x0304 and mode 0 puts 2; the getter has to turn these back into 1
    // and 0.
    EXPECT_EQ(camera.SetPixelClockMode(1), 1);
    EXPECT_EQ(disk.Word(0x0304), 4);
    EXPECT_EQ(camera.GetPixelClockMode(&clock), 1);
    EXPECT_EQ(clock, 1);
    EXPECT_EQ(camera.SetPixelClockMode(0), 1);
    EXPECT_EQ(disk.Word(0x0304), 2);
    EXPECT_EQ(camera.GetPixelClockMode(&clock), 1);
    EXPECT_EQ(clock, 0);

    // An exposure of 0 is raised to 1. A value wider than the register loses its upper bits, so
    // 0x12345 is kept as 0x2345.
    EXPECT_EQ(camera.SetExposureTime(0), 1);
    EXPECT_EQ(disk.Word(0x0202), 1);
    EXPECT_EQ(camera.SetExposureTime(0x12345), 1);
    EXPECT_EQ(camera.GetExposureTime(), 0x2345u);
    // The gain is limited to 127 and written with 0x1000 added: 200 gives 0x107F, and 40 gives
    // 0x1028. The getter returns the gain without the added bit.
    EXPECT_EQ(camera.SetGlobalGain(200), 1);
    EXPECT_EQ(disk.Word(0x305E), 0x107F);
    EXPECT_EQ(camera.GetGlobalGain(), 127u);
    EXPECT_EQ(camera.SetGlobalGain(40), 1);
    EXPECT_EQ(disk.Word(0x305E), 0x1028);
    EXPECT_EQ(camera.SetColorGain(0x305A, 40), 1);
    EXPECT_EQ(disk.Word(0x305A), 0x1028);
    EXPECT_EQ(camera.GetColorGain(0x305A), 40u);
    const size_t writes = disk.RegisterWrites().size();
    // 0x3050 is not accepted as a colour gain register: both calls answer 0, and the write count
    // stays as it was.
    EXPECT_EQ(camera.SetColorGain(0x3050, 40), 0);
    EXPECT_EQ(camera.GetColorGain(0x3050), 0u);
    EXPECT_EQ(disk.RegisterWrites().size(), writes);
}

// A capture thread held in a frame read past the pause's second: every
// setter gives up with its failure result and writes nothing.
TEST(DiskCameraQP32, SettersWriteNothingWhenCaptureDoesNotPause)
{
    // Declared ahead of the camera, so the fake clock is in place before the camera is built and
    // until after it is destroyed.
    CFakeClock clock;
    CQP32 qp32;
    auto& [watchdog, sleeps, bench, disk, camera] = qp32;
    ASSERT_EQ(camera.SetROI(0, 0, 64, 48, 0), 0);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    disk.HoldReads(0);
    // The setters may start only once the capture thread is really held in its read; before that a
    // pause could still succeed.
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    const size_t writes = disk.RegisterWrites().size();
    const std::function<int32_t()> setters[] = {
        [&] { return camera.SetROI(0, 0, 32, 24, 0); }, [&] { return camera.SetMirrorH(1); },
        [&] { return camera.SetMirrorV(1); },           [&] { return camera.SetPixelClockMode(1); },
        [&] { return camera.SetExposureTime(9); },      [&] { return camera.SetGlobalGain(9); },
        [&] { return camera.SetColorGain(0x3056, 9); },
    };
    // The failure results in the order of the setters. The window, mirror and clock setters answer
    // 20; exposure and gains answer 0, which is a failure there because their success is 1.
    const int32_t failures[] = {20, 20, 20, 20, 0, 0, 0};
    for (size_t i = 0; i < std::size(setters); ++i) {
        // The setter blocks until the pause times out on the fake clock, so it runs on another
        // thread while this one moves the clock forward.
        std::future<int32_t> answer = std::async(std::launch::async, setters[i]);
        ASSERT_TRUE(Await([&] { return answer.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready; },
                          "the answer of setter " + std::to_string(i), [&] { clock.Advance(50); }));
        EXPECT_EQ(answer.get(), failures[i]) << "setter " << i;
        // A pause that timed out must be withdrawn, leaving capture in the running state for the
        // next setter.
        EXPECT_EQ(camera.State(), USB3DISK_RUNNING);
    }
    EXPECT_EQ(disk.RegisterWrites().size(), writes);
    // The held read has to be let go before the stop, which needs the capture thread to come out
    // of it.
    disk.ReleaseReads();
    EXPECT_EQ(camera.StopCapture(), 0);
}

// The window the caller sets is the frame it gets, whole and in its buffer.
TEST(DiskCameraQP32, FramesFollowTheWindowSet)
{
    CQP32 qp32;
    auto& [watchdog, sleeps, bench, disk, camera] = qp32;
    for (const auto& [width, height] : {std::pair{1000, 800}, std::pair{640, 480}}) {
        ASSERT_EQ(camera.SetROI(16, 8, width, height, 0), 0);
        // A frame made before the change may still wait in the camera.
        const int64_t before = disk.FramesMade();
        ASSERT_EQ(camera.StartCapture(), 0);
        const size_t bytes = size_t(width) * size_t(height);
        // The 512 bytes behind the frame keep their 0xEE fill unless the copy runs past the
        // window's size.
        std::vector<uint8_t> buffer(bytes + 512, 0xEE);
        uint32_t stamp = 0;
        // Each simulated frame carries its number in its first four bytes. Frames numbered up to
        // before may still have the old window, so they are passed over; the initial stamp of 0
        // makes the loop run at least once.
        while (stamp <= before) {
            ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
            EXPECT_EQ(camera.GetLatestFrame(buffer.data(), 0, 0, 0), 0);
            std::memcpy(&stamp, buffer.data(), sizeof stamp);
        }
        std::vector<uint8_t> expected = disk.FrameBytes(stamp);
        // The first resize cuts the frame to the window's bytes, and the second adds the untouched
        // 0xEE tail. A single resize would not put the fill in place of bytes that were already
        // there.
        expected.resize(bytes);
        expected.resize(bytes + 512, 0xEE);
        EXPECT_EQ(buffer, expected) << width << " x " << height;
        EXPECT_EQ(camera.StopCapture(), 0);
    }
}
