// The CCD disk cameras (HN28, RN83, HN63, QN76, HN79) against their
// simulated timing generators: exposure and gain limits, the trigger
// sequence, starts without the start command, and QN76's rows.
#include "drivers/disk/RadUvaHN28USB3Sdk.h"
#include "drivers/disk/RadUvaHN63USB3Sdk.h"
#include "drivers/disk/RadUvaHN79USB3Sdk.h"
#include "drivers/disk/RadUvaQN76USB3Sdk.h"
#include "drivers/disk/RadUvaRN83USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>

using namespace zmtest;

namespace {

// A row on the disk is 656 image bytes and 16 bytes of fill.
constexpr int32_t kQN76RowBytes = 672;

// Every kind other than 38 to 41 gives an HN79, so a wrong number does not fail here. The tests
// pass 42 for it.
std::unique_ptr<CRadUvaUSB3Lib> MakeCcd(int32_t kind)
{
    switch (kind) {
    case 38:
        return std::make_unique<CRadUvaQN76USB3Sdk>();
    case 39:
        return std::make_unique<CRadUvaHN28USB3Sdk>();
    case 40:
        return std::make_unique<CRadUvaRN83USB3Sdk>();
    case 41:
        return std::make_unique<CRadUvaHN63USB3Sdk>();
    default:
        return std::make_unique<CRadUvaHN79USB3Sdk>();
    }
}

// A CCD model on a simulated disk; the models that write with the 16-bit
// form have that firmware, and QN76's rows carry fill.
struct CCcd {
    // The members are built in the order of their declaration, so bench exists before disk is
    // added to it, and the camera object is made last. At the end the camera goes first, while its
    // disk is still there.
    explicit CCcd(int32_t kind)
        : disk(bench.disks.AddCamera(DiskCameraModelOf(kind)->pattern, Model(kind))), camera(MakeCcd(kind))
    {
    }
    static SIMDISKMODEL Model(int32_t kind)
    {
        SIMDISKMODEL model = ModelOfKind(kind);
        // Kinds 39 and 40 stay with 8-bit registers, where one word goes out as two writes.
        model.registers16 = kind == 38 || kind == 41 || kind == 42;
        model.rowBytes = kind == 38 ? kQN76RowBytes : 0;
        model.freeRunning = true;
        return model;
    }
    // The tests unpack this struct with structured bindings, which go by position: a member added
    // or moved here must be changed in each of those lists too.
    CWatchdog watchdog;
    CCountedSleeps sleeps;
    CDiskBench bench;
    CSimDiskCamera& disk;
    std::unique_ptr<CRadUvaUSB3Lib> camera;
};

}  // namespace

TEST(DiskCameraCCD, ExposureAndGainAreLimitedPerModelAndKept)
{
    // Gains are limited in two ways. HN28 and RN83 keep the low ten bits, so 0x0405 becomes 5 and
    // 0x0400 becomes 0. The others stop at 1023, so QN76 turns 1024 into 1023, where a mask would
    // give 0.
    const struct {
        int32_t kind;
        uint16_t exposureRegister;
        uint32_t exposure, exposureWritten;
        uint16_t gainRegister;
        uint32_t gain, gainWritten;
    } cases[] = {
        {39, 0x0202, 3, 8, 0x305E, 0x0405, 5},       // HN28: gain AND 0x3FF
        {39, 0x0202, 5000, 1068, 0x305E, 1023, 1023},
        {40, 0x0202, 0, 1, 0x305E, 0x0400, 0},       // RN83
        {40, 0x0202, 2000, 1058, 0x305E, 7, 7},
        {41, 154, 0, 2, 4, 5000, 1023},              // HN63
        {41, 154, 1300, 1251, 4, 1000, 1000},
        {38, 154, 600, 524, 4, 1024, 1023},          // QN76
        {42, 154, 1, 2, 4, 2000, 1023},              // HN79
        {42, 154, 3000, 2078, 4, 9, 9},
    };
    for (const auto& c : cases) {
        // A new camera for each row, so that no kept value comes from the row before.
        CCcd ccd(c.kind);
        EXPECT_EQ(ccd.camera->GetExposureTime(), 0u);
        EXPECT_EQ(ccd.camera->SetExposureTime(c.exposure), 1);
        EXPECT_EQ(ccd.disk.Word(c.exposureRegister), c.exposureWritten) << "kind " << c.kind << " exposure " << c.exposure;
        // The getter gives the limited value, not the one asked for: HN28 answers 1068 after 5000.
        EXPECT_EQ(ccd.camera->GetExposureTime(), c.exposureWritten);
        EXPECT_EQ(ccd.camera->SetGlobalGain(c.gain), 1);
        EXPECT_EQ(ccd.disk.Word(c.gainRegister), c.gainWritten) << "kind " << c.kind << " gain " << c.gain;
        EXPECT_EQ(ccd.camera->GetGlobalGain(), c.gainWritten);
    }
}

TEST(DiskCameraCCD, TheTriggerRewritesBothPairsUnderThePauseGuard)
{
    CFakeClock clock;
    CCcd rn83(40);
    auto& [watchdog, sleeps, bench, disk, camera] = rn83;
    disk.SetWord(32, 0x1203);  // registers 32 and 33
    // The second pair starts at 33, so it shares that register with the first: its word is 0x0345
    // here.
    disk.SetRegister8(34, 0x45);
    EXPECT_EQ(camera->SetExtTrigger(1, 0), 1);
    // a = 0x1203 without bit 4; b = (0x0345 AND 0xFFF0) + 14.
    using WRITES = std::vector<std::pair<uint16_t, uint16_t>>;
    EXPECT_EQ(disk.RegisterWrites(), WRITES({{32, 0x12}, {33, 0x03}, {33, 0x03}, {34, 0x4E}}));
    // Off: bit 4 set, + 1; the second pair overwrites 33 with its old value.
    EXPECT_EQ(camera->SetExtTrigger(0, 0), 1);
    const auto writes = disk.RegisterWrites();
    // The word at 33 is now 0x034E, which gives 0x0340 + 1 = 0x0341. Its high byte is still 0x03
    // although 33 has just been given 0x13, so both words are read before either is written.
    EXPECT_EQ(WRITES(writes.begin() + 4, writes.end()), WRITES({{32, 0x12}, {33, 0x13}, {33, 0x03}, {34, 0x41}}));

    // A capture that does not pause: nothing is written, still 1.
    ASSERT_EQ(camera->StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera->WaitForFrame() == 3; }, "a new frame"));
    // A thread held inside an image read cannot reach the point where it would pause.
    disk.HoldReads(0);
    ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
    // Counted after the start, because an RN83 start writes registers itself.
    const size_t before = disk.RegisterWrites().size();
    // The setter waits on the fake clock, so it needs a thread of its own while this one moves the
    // clock on.
    std::future<int32_t> answer = std::async(std::launch::async, [&] { return camera->SetExtTrigger(1, 0); });
    ASSERT_TRUE(Await([&] { return answer.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready; },
                      "the trigger setter's answer", [&] { clock.Advance(50); }));
    EXPECT_EQ(answer.get(), 1);
    EXPECT_EQ(disk.RegisterWrites().size(), before);
    // Released before the stop, which would otherwise wait for the held thread on a clock that
    // nobody advances any more.
    disk.ReleaseReads();
    EXPECT_EQ(camera->StopCapture(), 0);
}

// No start command; the kept settings go again where the model does so.
TEST(DiskCameraCCD, StartsSendNoStartCommandAndApplyTheKeptSettings)
{
    // RN83's four writes are two words as 8-bit pairs; the two writes of kinds 38, 41 and 42 are
    // whole words. The waited time is a lower bound, so 0 asks for no sleep.
    const struct {
        int32_t kind;
        size_t writes;
        uint64_t waited;
    } cases[] = {{39, 0, 0}, {40, 4, 200}, {41, 2, 200}, {38, 2, 200}, {42, 2, 0}};
    for (const auto& c : cases) {
        CCcd ccd(c.kind);
        ASSERT_EQ(ccd.camera->StartCapture(), 0);
        // Waits for any answer but 2 (no frame yet), so that a failed capture shows at the next
        // check instead of using up the wait.
        ASSERT_TRUE(Await([&] { return ccd.camera->WaitForFrame() != 2; }, "the camera's answer to a frame wait"));
        EXPECT_EQ(ccd.camera->WaitForFrame(), 3) << "kind " << c.kind;
        EXPECT_EQ(ccd.camera->StopCapture(), 0);
        EXPECT_EQ(ccd.disk.StartCommands(), 0) << "kind " << c.kind;
        // 8-bit pairs are two writes each.
        EXPECT_EQ(ccd.disk.RegisterWrites().size(), c.writes) << "kind " << c.kind;
        EXPECT_EQ(ccd.sleeps.Total() >= c.waited, true) << "kind " << c.kind;
        ASSERT_EQ(ccd.camera->StartOneShot(), 0);
        EXPECT_EQ(ccd.camera->StopCapture(), 0);
        EXPECT_EQ(ccd.disk.StartCommands(), 0);
    }
}

TEST(DiskCameraCCD, QN76DropsTheFillOfItsRows)
{
    CCcd qn76(38);
    auto& [watchdog, sleeps, bench, disk, camera] = qn76;
    // The buffer has to take the rows with their fill: 672 * 494 = 331968 bytes, and the size is
    // the next multiple of 512, 649 * 512.
    EXPECT_EQ(camera->GetFrameBufferSize(), 332288u);
    ASSERT_EQ(camera->StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return camera->WaitForFrame() == 3; }, "a new frame"));
    // The 64 bytes after the image are guards: a copy that kept the fill would run into them.
    std::vector<uint8_t> frame(656 * 494 + 64, 0xEE);
    EXPECT_EQ(camera->GetLatestFrame(frame.data(), 0, 0, 0), 0);
    EXPECT_EQ(camera->StopCapture(), 0);
    // A frame begins with its sequence number, from which the disk can build the same frame again
    // for the comparison.
    uint32_t stamp = 0;
    std::memcpy(&stamp, frame.data(), sizeof stamp);
    const std::vector<uint8_t> sent = disk.FrameBytes(stamp);
    for (size_t row = 0; row < 494; ++row) {
        // Row 1 starts at byte 656 of the copy but at byte 672 of what was sent.
        ASSERT_EQ(std::memcmp(frame.data() + row * 656, sent.data() + row * 672, 656), 0) << "row " << row;
    }
    EXPECT_EQ(std::count(frame.begin(), frame.end(), SIMDISK_FILL), 0);
    EXPECT_EQ(std::count(frame.end() - 64, frame.end(), 0xEE), 64);
}
