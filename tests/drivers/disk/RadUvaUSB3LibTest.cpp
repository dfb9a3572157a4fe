// The disk-interface camera base: finding the camera's disk, the safety of
// every other disk, sizes, registers and time-outs.
#include "drivers/disk/RadUvaQP32USB3Sdk.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace zmtest;

namespace {

bool AnyExclusiveOpen(const std::vector<SIMDISKOPEN>& opens)
{
    return std::any_of(opens.begin(), opens.end(),
                       [](const SIMDISKOPEN& open) { return open.access == BLOCKACCESS::ReadWriteExclusive; });
}

// Counts the log entries that are writes at the command offset. The register test below relies on
// one such write for each byte read, so a difference of two counts tells how many commands were
// sent in between.
int32_t CommandWrites(const std::vector<SIMDISKIO>& log)
{
    return int32_t(std::count_if(log.begin(), log.end(),
                                 [](const SIMDISKIO& io) { return io.write && io.offset == USB3DISK_COMMAND_OFFSET; }));
}

}  // namespace

TEST(DiskCameraIdentity, OnlyTheCameraSectorOfTheModelOpensTheDisk)
{
    // The compared text is the 21 bytes "ZORVIK USB 3.0 Camera". The version after it is free, so
    // V9.9 opens, while "Camerx" differs in the 21st byte and does not.
    const std::string text = USB3DISK_SIGNATURE;
    // count and opens part ways on purpose. A disk whose identity strings fit is counted even when
    // its camera sector is refused, so the refused rows still expect 1. The DS row alone expects
    // 0, because there the identity strings already rule the disk out.
    const struct CASE {
        const char* what;
        std::string text;
        size_t offset;
        uint16_t code;
        std::function<void(CSimDiskCamera&)> fault;
        bool dsSerial;
        int32_t count;
        bool opens;
    } cases[] = {
        {"version 1.0", text, 0, kQP32Code, nullptr, false, 1, true},
        {"version 9.9", "ZORVIK USB 3.0 Camera V9.9", 0, kQP32Code, nullptr, false, 1, true},
        {"another model's code", text, 0, 0x0570, nullptr, false, 1, false},
        {"20 of the 21 bytes", "ZORVIK USB 3.0 Camerx V1.0", 0, kQP32Code, nullptr, false, 1, false},
        {"the text one byte on", text, 1, kQP32Code, nullptr, false, 1, false},
        {"a failed read", text, 0, kQP32Code, [](CSimDiskCamera& d) { d.FailTransfer(1); }, false, 1, false},
        {"4K sectors", text, 0, kQP32Code, [](CSimDiskCamera& d) { d.SetSectorSize(4096); }, false, 1, false},
        {"DS in the identity", text, 0, kQP32Code, nullptr, true, 0, false},
    };
    for (const CASE& c : cases) {
        CDiskBench bench;
        CSimDiskCamera& disk = bench.disks.AddCamera(c.dsSerial ? "QP32_DS" : "QP32", SmallModel());
        // The sector and the fault must be in place before the camera object exists, because its
        // constructor already looks for a disk and opens it.
        disk.SetIdentity(c.text, c.offset, c.code);
        if (c.fault)
            c.fault(disk);
        CSmallDiskCamera camera;
        EXPECT_EQ(camera.GetMaxDeviceCount(), c.count) << c.what;
        // No Open call has been made yet, so an exclusive open found here comes from the
        // construction or the count.
        EXPECT_EQ(AnyExclusiveOpen(disk.Opens()), c.opens) << c.what;
        // Opening by index finds it again, or not.
        if (!c.fault) {
            // Open answers 0 for success and 1 for failure. Rows with a fault are left out, so
            // this checks just the disks that differ by identity, text, offset or code.
            EXPECT_EQ(camera.Open(0), c.opens ? 0 : 1) << c.what;
        }
    }
}

TEST(DiskCameraIdentity, EachUnitIsItsOwnDiskAndTwoObjectsHoldTwoUnits)
{
    CDiskBench bench;
    bench.disks.AddUserDisk();
    CSimDiskCamera& first = bench.disks.AddCamera("QP32", SmallModel());
    bench.disks.AddCamera("QH32", SmallModel()).SetIdentity(USB3DISK_SIGNATURE, 0, 0x0250);
    CSimDiskCamera& second = bench.disks.AddCamera("QP32", SmallModel());

    CSmallDiskCamera a;
    // Four disks are present, but the user disk and the QH32 are not counted. Unit 0 is therefore
    // the disk at position 1 and unit 1 the disk at position 3.
    ASSERT_EQ(a.GetMaxDeviceCount(), 2);
    EXPECT_EQ(a.Open(2), 1);  // no such unit
    CSmallDiskCamera b;       // unit 0 is held: its constructor finds no free camera
    EXPECT_EQ(b.Open(1), 0);
    EXPECT_EQ(b.GetDeviceIndex(), 1);
    EXPECT_EQ(a.Open(0), 0);
    // The same address gets a different value through each object. If both objects reached one
    // disk, the second write would replace 0x11 and one of the two checks below would fail.
    EXPECT_EQ(a.WriteRegister(0x3040, 0x11), 1);
    EXPECT_EQ(b.WriteRegister(0x3040, 0x22), 1);
    EXPECT_EQ(first.Register8(0x3040), 0x11);
    EXPECT_EQ(second.Register8(0x3040), 0x22);
}

TEST(DiskCameraIdentity, TheQP32IsMadeWithItsFullFrame)
{
    CDiskBench bench;
    bench.disks.AddCamera("QP32", SmallModel());
    CRadUvaQP32USB3Sdk camera;
    // The start values differ from the expected ones (-1 where 0 is expected, 0 where a size is),
    // so an output that GetROI leaves untouched cannot pass.
    int32_t x = -1, y = -1, width = 0, height = 0, mode = -1;
    camera.GetROI(&x, &y, &width, &height, &mode);
    // The window is read before Open is called, so these numbers come from the construction.
    EXPECT_EQ(std::vector<int32_t>({x, y, width, height, mode}), std::vector<int32_t>({0, 0, 3488, 2616, 0}));
    EXPECT_EQ(camera.GetMaxDeviceCount(), 1);
    EXPECT_EQ(camera.Open(0), 0);
}

// The rule that keeps a user's disks safe: nothing but the identified
// camera is opened for writing, and only its three sectors are touched.
TEST(DiskCameraSafety, NoUserDiskIsWrittenOrHeldThroughAWholeSession)
{
    // Declared first and so destroyed last: the watchdog still covers the teardown of the camera
    // and the bench.
    CWatchdog watchdog;
    CDiskBench bench;
    bench.disks.AddUserDisk();
    // Passes the text rule but carries no camera sector.
    bench.disks.AddUserDisk({"", "", "ZORVIK", "USB3.0_QP32", "1.00", "USER1"});
    // This is the disk at position 2, after the two user disks. ReplaceWithUserDisk(2) below
    // depends on that order.
    CSimDiskCamera& camera = bench.disks.AddCamera("QP32", SmallModel());
    bench.disks.AddUserDisk();
    {
        // The inner scope ends the object before the logs are read, so whatever its destructor
        // does to the disks is checked too.
        CSmallDiskCamera object;
        ASSERT_EQ(object.Open(0), 0);
        ASSERT_EQ(object.StartCapture(), 0);
        // Waiting for a real frame puts status and image reads into the log, not just the traffic
        // of opening.
        ASSERT_TRUE(Await([&] { return object.WaitForFrame() == 3; }, "the camera's first frame"));
        ASSERT_EQ(object.PauseCapture(), 1);
        // The high byte goes to the lower address: 0x4041 leaves 0x40 in 0x3040 and 0x41 in
        // 0x3041, as checked after the scope.
        EXPECT_EQ(object.WriteRegister16(0x3040, 0x4041), 1);
        object.ResumeCapture(1);
        EXPECT_EQ(object.StopCapture(), 0);
        // Unplugged, and a user disk takes its name.
        bench.disks.ReplaceWithUserDisk(2);
        EXPECT_EQ(object.Open(0), 1);
    }
    EXPECT_EQ(camera.Register8(0x3040), 0x40);
    EXPECT_EQ(camera.Register8(0x3041), 0x41);
    const std::set<uint64_t> protocol = {USB3DISK_STATUS_OFFSET, USB3DISK_COMMAND_OFFSET, USB3DISK_IMAGE_OFFSET};
    for (const SIMDISKIO& io : bench.disks.Log()) {
        EXPECT_TRUE(protocol.count(io.offset)) << io.disk << " at " << io.offset;
        if (io.write) {
            // The replacement disk has the camera's name, so this check alone would let a write to
            // it pass. The loop over the disks' own logs below closes that gap.
            EXPECT_EQ(io.disk, camera.Identity().name);
            EXPECT_EQ(io.offset, USB3DISK_COMMAND_OFFSET);
        }
    }
    // Position 2 now holds the user disk that replaced the camera, so all disks in this loop must
    // be free of command writes and exclusive opens.
    for (size_t i = 0; i < bench.disks.Count(); ++i) {
        const std::vector<SIMDISKIO> log = bench.disks.Disk(i).Log();
        EXPECT_EQ(CommandWrites(log), 0) << "user disk " << i;
        EXPECT_FALSE(AnyExclusiveOpen(bench.disks.Disk(i).Opens())) << "user disk " << i;
    }
}

TEST(DiskCameraSizes, TransferImageAndCopySizesFollowTheWindowMode)
{
    // transfer is the image rounded up to whole 512-byte sectors: 1000 x 333 is 333000 bytes, 650
    // sectors and 200 bytes, so 312 are added. Mode 3 divides both sides by 8, giving 170 x 128 =
    // 21760 bytes to copy, but the image counts 172 bytes a row, 22016 in all. Modes 17 and 18
    // transfer the full frame and shrink it while copying, to a quarter and a sixteenth.
    const struct {
        int32_t width, height, mode;
        uint32_t transfer, image, copied;
    } cases[] = {
        {1360, 1024, 0, 1392640, 1392640, 1392640},
        {2592, 1944, 0, 5038848 + 256, 5038848, 5038848},
        {1000, 333, 0, 333000 + 312, 333000, 333000},
        {1360, 1024, 1, 348160, 348160, 348160},
        {1360, 1024, 2, 87040, 87040, 87040},
        {1360, 1024, 3, 21760 + 256, 172 * 128, 21760},
        {1360, 1024, 17, 1392640, 1392640, 348160},
        {1360, 1024, 18, 1392640, 1392640, 87040},
    };
    CDiskBench bench;
    // No disk was added: the size calculations and CopyOut work on a camera that is not open.
    CSmallDiskCamera camera;
    for (const auto& c : cases) {
        camera.SetWindow(c.width, c.height, c.mode);
        EXPECT_EQ(camera.GetFrameBufferSize(), c.transfer) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(camera.GetImageSize(), c.image) << c.width << "x" << c.height << " mode " << c.mode;
        const std::vector<uint8_t> slot(camera.GetFrameBufferSize(), 0x11);
        // The output starts with a different byte than the slot, so counting 0x11 afterwards gives
        // the bytes CopyOut wrote. Sector fill must not be among them: at 2592 x 1944 the last 256
        // bytes stay 0xEE.
        std::vector<uint8_t> out(slot.size(), 0xEE);
        camera.CopyOut(out.data(), slot.data());
        EXPECT_EQ(uint32_t(std::count(out.begin(), out.end(), 0x11)), c.copied) << "mode " << c.mode;
    }
}

TEST(DiskCameraRegisters, EightAndSixteenBitFormsReachTheRegisterFile)
{
    CDiskBench bench;
    CSimDiskCamera& disk = bench.disks.AddCamera("QP32", SmallModel());
    CSmallDiskCamera camera;
    EXPECT_EQ(camera.WriteRegister(0x0304, 4), 1);
    EXPECT_EQ(disk.LastCommand()[0], USB3DISK_CMD_WRITE);
    EXPECT_EQ(disk.Register8(0x0304), 4);
    disk.SetRegister8(0x0100, 0x12);
    // The lower address supplies the high byte: 0x12 and 0x34 must be read as 0x1234, not 0x3412.
    disk.SetRegister8(0x0101, 0x34);
    uint16_t pair = 0;
    EXPECT_EQ(camera.ReadRegister16(0x0100, &pair), 1);
    EXPECT_EQ(pair, 0x1234);

    CDiskBench wide;
    SIMDISKMODEL model = SmallModel();
    model.registers16 = true;
    CSimDiskCamera& sixteen = wide.disks.AddCamera("QP32", model);
    CSmallDiskCamera word;
    // Both bytes of 0xC041 are nonzero and differ, so a word cut to eight bits or sent with its
    // bytes swapped would show.
    EXPECT_EQ(word.WriteRegisterWord(0x3040, 0xC041), 1);
    EXPECT_EQ(sixteen.Register16(0x3040), 0xC041);
    uint16_t value = 0;
    EXPECT_EQ(word.ReadRegisterWord(0x3040, &value), 1);
    EXPECT_EQ(value, 0xC041);
}

TEST(DiskCameraRegisters, ReadRegister16MakesTheSecondReadWhenTheFirstFails)
{
    CDiskBench bench;
    CSimDiskCamera& disk = bench.disks.AddCamera("QP32", SmallModel());
    CSmallDiskCamera camera;
    // Taken as a baseline, so that commands sent before this point do not enter the difference.
    const int32_t before = CommandWrites(disk.Log());
    disk.FailTransfer(1);
    // A marker value: a failed read must leave the caller's variable as it was, even when one of
    // its two byte reads succeeds.
    uint16_t value = 0xBEEF;
    EXPECT_EQ(camera.ReadRegister16(0x0100, &value), 0);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(CommandWrites(disk.Log()) - before, 2);
    // Without a disk every register operation fails.
    CDiskBench none;
    CSmallDiskCamera closed;
    EXPECT_EQ(closed.WriteRegister(1, 1), 0);
    EXPECT_EQ(closed.ReadRegister16(1, &value), 0);
    EXPECT_EQ(closed.WriteRegisterWord(1, 1), 0);
}

TEST(DiskCameraTimeouts, OnlyTimeOutsFromOneToTenThousandAreKept)
{
    CDiskBench bench;
    CSmallDiskCamera camera;
    EXPECT_EQ(camera.GetTransferTimeout(), 3000);
    // The two values just outside the range. They are ignored rather than clamped: clamping would
    // turn 10001 into 10000 and the next check would fail.
    for (const uint32_t ignored : {0u, 10001u}) {
        camera.SetTransferTimeout(ignored);
        EXPECT_EQ(camera.GetTransferTimeout(), 3000);
    }
    camera.SetTransferTimeout(10000);
    EXPECT_EQ(camera.GetTransferTimeout(), 10000);
    camera.SetTransferTimeout(1);
    EXPECT_EQ(camera.GetTransferTimeout(), 1);
}

TEST(DiskCameraPause, PausingWhileNotCapturingDoesNothing)
{
    CDiskBench bench;
    bench.disks.AddCamera("QP32", SmallModel());
    CSmallDiskCamera camera;
    // The result of PauseCapture is what the caller hands to ResumeCapture. It is 0 when nothing
    // was running, and resuming with 0 must not start a capture.
    EXPECT_EQ(camera.PauseCapture(), 0);
    camera.ResumeCapture(0);
    EXPECT_EQ(camera.State(), USB3DISK_IDLE);
}
