// The RK64 disk camera against its simulated sensor: window and binning,
// verified writes of chip 0x2C01 and single writes of another chip, gains,
// exposure and the pause guard.
#include "drivers/disk/RadUvaRK64USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>

using namespace zmtest;

namespace {

using WRITES = std::vector<std::pair<uint16_t, uint16_t>>;

struct CRK64 {
    // disk refers to a camera owned by bench, so bench must stay declared before it.
    explicit CRK64(uint16_t chip = RK64_SWITCHING_CHIP) : disk(bench.disks.AddCamera("RK64", Model(chip))) {}
    static SIMDISKMODEL Model(uint16_t chip)
    {
        SIMDISKMODEL model = ModelOfKind(36, 0x034C, 0x034E);
        model.registers16 = true;
        model.chipVersion = chip;
        // Only the switching chip gets this setting; a camera built with another chip value, such
        // as 0x1234, takes the driver's other path for frames and register access.
        model.framePerStart = chip == RK64_SWITCHING_CHIP;
        return model;
    }
    CWatchdog watchdog;
    CCountedSleeps sleeps;
    CDiskBench bench;
    CSimDiskCamera& disk;
    CRadUvaRK64USB3Sdk camera;
};

}  // namespace

TEST(DiskCameraRK64, WindowsProgramTheSensorAsTheModeSays)
{
    // The window's corner is written with 32 added to x and 10 to y, and its end is inclusive: 32
    // + 3856 - 1 = 3887. Halving 801 rows drops the odd one and gives 400. A quarter of 1000 is
    // 250, yet 252 is expected, the next multiple of four. Mode 3 reads out like mode 0, at full
    // size.
    const struct {
        int32_t x, y, width, height, mode;
        std::map<uint16_t, uint16_t> words;
    } cases[] = {
        {0, 0, 3856, 2764, 0,
         {{0x0344, 32}, {0x0348, 3887}, {0x0346, 10}, {0x034A, 2773}, {0x034C, 3856}, {0x034E, 2764},
          {0x0342, 4110}, {0x0340, 3249}, {0x3040, 0xF241}}},
        {0, 0, 1000, 801, 1, {{0x034C, 500}, {0x034E, 400}, {0x0342, 1336}, {0x0340, 885}, {0x3040, 0xF2C3}}},
        {8, 4, 1000, 801, 2, {{0x034C, 252}, {0x034E, 200}, {0x0344, 40}, {0x0346, 14}, {0x3040, 0xF3C7}}},
        {0, 0, 1000, 801, 3, {{0x034C, 1000}, {0x034E, 801}, {0x3040, 0xF241}}},
    };
    for (const auto& c : cases) {
        CRK64 rk64;
        // All ones at the start show which bits are cleared: 0xFFFF becomes 0xF241 in mode 0, with
        // the top four bits kept.
        rk64.disk.SetWord(0x3040, 0xFFFF);
        rk64.disk.SetWord(0x301A, 0x0010);
        EXPECT_EQ(rk64.camera.SetROI(c.x, c.y, c.width, c.height, c.mode), 0);
        for (const auto& [address, value] : c.words)
            EXPECT_EQ(rk64.disk.Word(address), value) << "mode " << c.mode << " register " << std::hex << address;
        // These registers get the same values in all four cases. 0x301A comes from its preset
        // 0x0010 with one bit added.
        const std::map<uint16_t, uint16_t> fixed = {{0x0400, 0},   {0x0404, 16}, {0x3010, 256}, {0x3014, 1386},
                                                    {0x3018, 0},   {0x301A, 0x0012}, {0x0104, 0}};
        for (const auto& [address, value] : fixed)
            EXPECT_EQ(rk64.disk.Word(address), value) << "mode " << c.mode << " register " << std::hex << address;
    }
}

// Another chip: no register reads, single writes, the fallbacks of the
// unread registers.
TEST(DiskCameraRK64, AnotherChipWritesOnceAndReadsNothing)
{
    CRK64 rk64(0x1234);
    auto& [watchdog, sleeps, bench, disk, camera] = rk64;
    // If the driver read this register, the preset would leave 0xF241 as it does with the
    // switching chip. The expected 0x0241 shows that it starts from its own fallback.
    disk.SetWord(0x3040, 0xFFFF);
    // Read-backs that never match would make a verified write repeat itself, so a count of 17
    // shows one write for each register.
    disk.SetReadBacksDiffer(true);
    EXPECT_EQ(camera.SetROI(0, 0, 3856, 2764, 0), 0);
    EXPECT_EQ(disk.RegisterWrites().size(), 17u);
    EXPECT_EQ(disk.Word(0x3040), 0x0241);  // from 0x0200
    EXPECT_EQ(disk.Word(0x301A), 0x10DE);
    // A refused read answers 0 and must leave the caller's variable untouched, which the 5 makes
    // visible.
    uint32_t value = 5;
    EXPECT_EQ(camera.ReadSensorRegister(0x3040, &value), 0);
    EXPECT_EQ(value, 5u);
}

// A camera that never confirms: ten rounds per register, 0 from each, and
// the window goes on to its last write.
TEST(DiskCameraRK64, AnUnconfirmedWindowTriesTenRoundsPerRegisterAndGoesOn)
{
    CRK64 rk64;
    auto& [watchdog, sleeps, bench, disk, camera] = rk64;
    disk.SetReadBacksDiffer(true);
    EXPECT_EQ(camera.WriteSensorRegister(0x3010, 9), 1);  // verified only inside a window change
    EXPECT_EQ(camera.SetMirrorV(1), 0);
    const WRITES mirror = disk.RegisterWrites();
    // One write comes from the direct call above, which is not verified, and ten come from the
    // mirror's unconfirmed rounds.
    EXPECT_EQ(mirror.size(), 1u + 10u);
    EXPECT_EQ(mirror.back(), (std::pair<uint16_t, uint16_t>{0x3040, 0x8041}));
    // The mirror is reported as on even though its write was never confirmed and the setter
    // answered 0.
    EXPECT_EQ(camera.GetMirrorV(), 1);
    EXPECT_EQ(camera.SetROI(0, 0, 640, 480, 0), 0);
    const WRITES writes = disk.RegisterWrites();
    // A window change writes 17 registers, each tried ten times, so 170 writes follow the 11
    // already logged. An unconfirmed register does not end the change early.
    EXPECT_EQ(writes.size(), mirror.size() + 17u * 10u);
    EXPECT_EQ(writes.back(), (std::pair<uint16_t, uint16_t>{0x0104, 0}));
}

TEST(DiskCameraRK64, GainsAndExposureAreKeptAsWritten)
{
    CRK64 rk64;
    auto& [watchdog, sleeps, bench, disk, camera] = rk64;
    EXPECT_EQ(camera.GetExposureTime(), 0u);
    EXPECT_EQ(camera.GetColorGain(0x305A), 0u);
    // Both kinds of gain are limited to 127, but the bits above differ: the global gain adds
    // 0x1100 and gives 0x117F, a colour gain adds 0x1000 and gives 0x107F.
    EXPECT_EQ(camera.SetGlobalGain(200), 1);
    EXPECT_EQ(disk.Word(0x305E), 0x117F);
    EXPECT_EQ(camera.GetGlobalGain(), 127u);
    EXPECT_EQ(camera.SetColorGain(0x305A, 200), 1);
    EXPECT_EQ(disk.Word(0x305A), 0x107F);
    EXPECT_EQ(camera.GetColorGain(0x305A), 127u);
    EXPECT_EQ(camera.SetColorGain(0x3058, 5), 1);
    EXPECT_EQ(disk.Word(0x3058), 0x1005);
    EXPECT_EQ(camera.SetExposureTime(0), 1);
    EXPECT_EQ(disk.Word(0x0202), 1);
    EXPECT_EQ(camera.GetExposureTime(), 1u);
    const size_t before = disk.RegisterWrites().size();
    // A register that is not a colour gain is turned down before anything is written.
    EXPECT_EQ(camera.SetColorGain(0x3050, 5), 0);
    EXPECT_EQ(disk.RegisterWrites().size(), before);
    uint32_t value = 0;
    // The plain register read gives the whole word with its upper bits, where GetColorGain gives
    // only the 127.
    EXPECT_EQ(camera.ReadSensorRegister(0x305A, &value), 1);
    EXPECT_EQ(value, 0x107Fu);
}

// While a frame read is held past the pause's second: a refused window
// answers at once and leaves capture running; every setter writes nothing.
// (A chip that polls the status sector, where the read is held.)
TEST(DiskCameraRK64, SettersWriteNothingWhenCaptureDoesNotPause)
{
    CFakeClock clock;
    CRK64 rk64(0x1234);
    auto& [watchdog, sleeps, bench, disk, camera] = rk64;
    ASSERT_EQ(camera.SetROI(0, 0, 64, 48, 0), 0);
    ASSERT_EQ(camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera.WaitForFrame() == 3; }, "a new frame"));
    disk.HoldReads(0);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    const size_t writes = disk.RegisterWrites().size();
    // One pixel wider than the 3856 of the sensor. Nothing moves the fake clock during this call,
    // so the refusal has to come before any wait for the pause.
    EXPECT_EQ(camera.SetROI(0, 0, 3857, 100, 0), USB3DISK_REFUSED);
    EXPECT_EQ(camera.SetColorGain(0x3050, 9), 0);
    EXPECT_EQ(camera.State(), USB3DISK_RUNNING);
    const std::function<int32_t()> setters[] = {
        [&] { return camera.SetROI(0, 0, 32, 24, 0); }, [&] { return camera.SetMirrorH(1); },
        [&] { return camera.SetMirrorV(1); },           [&] { return camera.SetExposureTime(9); },
        [&] { return camera.SetGlobalGain(9); },        [&] { return camera.SetColorGain(0x3056, 9); },
    };
    // In the order of the setters: 20 from the window and the mirrors, 0 from exposure and gains,
    // whose success is 1.
    const int32_t failures[] = {20, 20, 20, 0, 0, 0};
    for (size_t i = 0; i < std::size(setters); ++i) {
        std::future<int32_t> answer = std::async(std::launch::async, setters[i]);
        // The last callback moves the fake clock on while the test waits; without it the setter's
        // pause would never reach its time limit.
        ASSERT_TRUE(Await([&] { return answer.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready; },
                          "the answer of setter " + std::to_string(i), [&] { clock.Advance(50); }));
        EXPECT_EQ(answer.get(), failures[i]) << "setter " << i;
        EXPECT_EQ(camera.State(), USB3DISK_RUNNING);
    }
    EXPECT_EQ(disk.RegisterWrites().size(), writes);
    // A setter that could not pause capture must not keep the value either, or the getters would
    // report a gain and an exposure of 9 that the sensor never received.
    EXPECT_EQ(camera.GetGlobalGain(), 0u);
    EXPECT_EQ(camera.GetExposureTime(), 0u);
    // Capture can only be stopped once its thread is out of the held read.
    disk.ReleaseReads();
    EXPECT_EQ(camera.StopCapture(), 0);
}
