// The QH28 and QH32 disk cameras against their simulated sensors: the
// register paths of each chip, verified writes, windows, mirrors, gains and
// exposure, and the settings applied again at a start.
#include "drivers/disk/RadUvaQH28USB3Sdk.h"
#include "drivers/disk/RadUvaQH32USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <map>

using namespace zmtest;

namespace {

// Must differ from the switching chip of both models, or the tests of the other register path
// would take the switching one.
constexpr uint16_t kOtherChip = 0x1234;

// A model on a simulated disk of its kind, the sensor of the given chip
// (16-bit registers when registers16).
template <typename Camera>
struct CModelOnDisk {
    // The two size registers matter to a test that streams; the others leave them at 0.
    CModelOnDisk(int32_t kind, uint16_t chip, bool registers16, uint16_t widthRegister = 0, uint16_t heightRegister = 0)
        : disk(bench.disks.AddCamera(DiskCameraModelOf(kind)->pattern, Model(kind, chip, registers16, widthRegister, heightRegister)))
    {
    }
    static SIMDISKMODEL Model(int32_t kind, uint16_t chip, bool registers16, uint16_t widthRegister, uint16_t heightRegister)
    {
        SIMDISKMODEL model = ModelOfKind(kind, widthRegister, heightRegister);
        model.chipVersion = chip;
        model.registers16 = registers16;
        return model;
    }
    // The order counts twice: bench must come before the disk that is added to it, and the tests
    // unpack the members by position.
    CWatchdog watchdog;
    CCountedSleeps sleeps;
    CDiskBench bench;
    CSimDiskCamera& disk;
    Camera camera;
};

using CQH28 = CModelOnDisk<CRadUvaQH28USB3Sdk>;
using CQH32 = CModelOnDisk<CRadUvaQH32USB3Sdk>;

// The words of the register writes, in order.
std::vector<std::pair<uint16_t, uint16_t>> WordsWritten(const CSimDiskCamera& disk, size_t from = 0)
{
    // One copy is kept, so that both iterators belong to the same vector.
    const auto writes = disk.RegisterWrites();
    // A from beyond the number of writes would start past the end; callers pass a count taken
    // earlier from the same disk.
    return {writes.begin() + long(from), writes.end()};
}

}  // namespace

TEST(DiskCameraQH28, GainsAndExposureAreKeptAndWrittenAsTheSensorTakesThem)
{
    CQH28 qh28(37, QH28_SWITCHING_CHIP, true);
    auto& [watchdog, sleeps, bench, disk, camera] = qh28;
    EXPECT_EQ(camera.GetExposureTime(), 0u);
    EXPECT_EQ(camera.GetGlobalGain(), 0u);
    EXPECT_EQ(camera.SetGlobalGain(200), 1);
    // The gain is cut to 125 (0x7D) and written with 0x1000 added, giving 0x107D. The getter
    // answers 125, without the added bit.
    EXPECT_EQ(disk.Word(0x305E), 0x107D);
    EXPECT_EQ(camera.GetGlobalGain(), 125u);
    EXPECT_EQ(camera.GetColorGain(0x305A), 0u);  // never set
    EXPECT_EQ(camera.SetColorGain(0x305A, 40), 1);
    EXPECT_EQ(disk.Word(0x305A), 0x1028);
    EXPECT_EQ(camera.GetColorGain(0x305A), 40u);
    // 126 is the first value above the limit, so it is written as 125.
    EXPECT_EQ(camera.SetColorGain(0x3056, 126), 1);
    EXPECT_EQ(disk.Word(0x3056), 0x107D);
    // 0x3050 is not taken as a colour gain register, and the setter answers 0.
    EXPECT_EQ(camera.SetColorGain(0x3050, 1), 0);
    EXPECT_EQ(camera.SetExposureTime(0), 1);
    EXPECT_EQ(disk.Word(0x0202), 1);
    EXPECT_EQ(camera.GetExposureTime(), 1u);
    // A raw read gives the word as the sensor holds it, with the 0x1000 that GetColorGain leaves
    // out.
    uint32_t value = 0;
    EXPECT_EQ(camera.ReadSensorRegister(0x305A, &value), 1);
    EXPECT_EQ(value, 0x1028u);
}

TEST(DiskCameraQH28, WindowsProgramTheSensorAsTheModeSays)
{
    // For a 4384 x 3288 window at column 24, mode 0 ends at 24 + 4384 - 1 = 4407, while mode 1
    // writes 4408. The output size in 0x034C and 0x034E is whole in mode 0, halved in mode 1 (2192
    // x 1644) and quartered in mode 2 (1096 x 822). Register 0x0340 follows the output height:
    // 3288, 1644 or 822, plus 143.
    const struct {
        int32_t mode;
        std::map<uint16_t, uint16_t> words;
    } cases[] = {
        {0, {{0x3040, 0x0041}, {0x0348, 4407}, {0x034A, 3287}, {0x0342, 9392}, {0x0340, 3431}, {0x034C, 4384}, {0x034E, 3288}}},
        {1, {{0x3040, 0x00C3}, {0x0348, 4408}, {0x034A, 3288}, {0x0342, 4696}, {0x0340, 1787}, {0x034C, 2192}, {0x034E, 1644}}},
        {2, {{0x3040, 0x01C7}, {0x034C, 1096}, {0x034E, 822}, {0x0342, 2604}, {0x0340, 965}}},
        {5, {{0x3040, 0x0041}, {0x0348, 4407}, {0x0342, 9392}, {0x0340, 3431}, {0x034C, 4384}}},
    };
    for (const auto& c : cases) {
        CQH28 qh28(37, QH28_SWITCHING_CHIP, true);
        // The window sequence starts from this word and leaves 0x10DA, the same word with bit 1
        // set.
        qh28.disk.SetWord(0x301A, 0x10D8);
        EXPECT_EQ(qh28.camera.SetROI(0, 0, 4384, 3288, c.mode), 0);
        for (const auto& [address, value] : c.words)
            EXPECT_EQ(qh28.disk.Word(address), value) << "mode " << c.mode << " register " << std::hex << address;
        // These words come out the same in all four modes.
        const std::map<uint16_t, uint16_t> fixed = {{0x0344, 24}, {0x0346, 0},   {0x0400, 0},      {0x0404, 16},
                                                    {0x3018, 0},  {0x3010, 148}, {0x3014, 1020}, {0x301A, 0x10DA},
                                                    {0x0104, 0}};
        for (const auto& [address, value] : fixed)
            EXPECT_EQ(qh28.disk.Word(address), value) << "mode " << c.mode << " register " << std::hex << address;
    }
    CQH28 qh28(37, QH28_SWITCHING_CHIP, true);
    EXPECT_EQ(qh28.camera.SetROI(1, 0, 4384, 3288, 0), USB3DISK_REFUSED);
    EXPECT_EQ(qh28.camera.SetROI(0, 0, 4384, 3288, 21), USB3DISK_REFUSED);
    // Both refusals come before the first write, so a refused window leaves the sensor as it was.
    EXPECT_TRUE(qh28.disk.RegisterWrites().empty());
}

TEST(DiskCameraQH28, TheSwitchingChipVerifiesWindowWritesAndAnotherWritesOnce)
{
    // A sensor that never reads back what was written: ten rounds per
    // register, then the sequence goes on.
    CQH28 verified(37, QH28_SWITCHING_CHIP, true);
    verified.disk.SetReadBacksDiffer(true);
    // The call still answers 0: a register that never verifies does not make the window fail.
    EXPECT_EQ(verified.camera.SetROI(0, 0, 640, 480, 0), 0);
    const auto writes = WordsWritten(verified.disk);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), std::pair<uint16_t, uint16_t>{0x034C, 640}), 10);
    EXPECT_EQ(writes.back(), (std::pair<uint16_t, uint16_t>{0x0104, 0}));
    // The sequence has 17 register writes, and each is repeated ten times, the closing 0x0104
    // included.
    EXPECT_EQ(writes.size(), 17u * 10u);
    EXPECT_GE(verified.sleeps.Total(), 17u * 10u * 10u);

    // Another chip: single writes, and 0x301A cannot be read.
    CQH28 other(37, kOtherChip, true);
    EXPECT_EQ(other.camera.SetROI(0, 0, 640, 480, 0), 0);
    // The same 17 writes, each sent once and not read back.
    EXPECT_EQ(WordsWritten(other.disk).size(), 17u);
    EXPECT_EQ(other.disk.Word(0x301A), 0x10DE);
    // Preset so that the check below can show that a failed read leaves the caller's value alone.
    uint32_t value = 7;
    EXPECT_EQ(other.camera.ReadSensorRegister(0x301A, &value), 0);
    EXPECT_EQ(value, 7u);
}

TEST(DiskCameraQH28, AWindowChangeEndsTheVerticalMirror)
{
    CQH28 qh28(37, QH28_SWITCHING_CHIP, true);
    auto& [watchdog, sleeps, bench, disk, camera] = qh28;
    EXPECT_EQ(camera.SetMirrorH(1), 0);
    EXPECT_EQ(camera.SetMirrorV(1), 0);
    // 0x8041 is mode 0's 0x0041 with bit 15 set.
    EXPECT_EQ(disk.Word(0x3040), 0x8041);
    EXPECT_EQ(camera.GetMirrorV(), 1);
    EXPECT_EQ(camera.SetROI(0, 0, 640, 480, 0), 0);
    // The window writes the whole mode word, which clears bit 15. The kept state must go with it,
    // or GetMirrorV would report a mirror the sensor no longer has.
    EXPECT_EQ(disk.Word(0x3040), 0x0041);
    EXPECT_EQ(camera.GetMirrorV(), 0);
}

// With another chip a start applies again only what was set.
TEST(DiskCameraQH28, AStartAppliesAgainOnlySettingsThatWereMade)
{
    // These are the registers in which SetROI puts the output width and height; this test streams,
    // so the simulated disk is told of them.
    CQH28 qh28(37, kOtherChip, true, 0x034C, 0x034E);
    auto& [watchdog, sleeps, bench, disk, camera] = qh28;
    ASSERT_EQ(camera.SetROI(0, 0, 64, 48, 0), 0);
    const size_t before = disk.RegisterWrites().size();
    ASSERT_EQ(camera.StartCapture(), 0);
    // Only the mirror, which has a state from the start.
    EXPECT_EQ(WordsWritten(disk, before), (std::vector<std::pair<uint16_t, uint16_t>>{{0x3040, 0x0041}}));
    EXPECT_EQ(camera.StopCapture(), 0);

    EXPECT_EQ(camera.SetGlobalGain(30), 1);
    EXPECT_EQ(camera.SetExposureTime(500), 1);
    // The setters have already written to the sensor at once, so the count is taken after them and
    // only the start's own writes are compared.
    const size_t set = disk.RegisterWrites().size();
    ASSERT_EQ(camera.StartCapture(), 0);
    // The whole list is compared: gain, exposure, mirror, in that order, and no colour gain, since
    // none was set. Gain 30 is 0x1E, written as 0x101E.
    EXPECT_EQ(WordsWritten(disk, set),
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x305E, 0x101E}, {0x0202, 500}, {0x3040, 0x0041}}));
    EXPECT_EQ(camera.StopCapture(), 0);
}

TEST(DiskCameraQH32, TheChipChoosesTheRegisterForms)
{
    // Chip 0x1801: the 16-bit forms, address sector then value sector.
    CQH32 word(34, QH32_SWITCHING_CHIP, true);
    EXPECT_EQ(word.camera.SetColorGain(44, 200), 1);
    EXPECT_EQ(word.disk.Word(44), 127);
    // Taken before the next setter, since only the last command is kept. Its value has the high
    // byte first: 127 is 0, 127.
    const std::vector<uint8_t> log = word.disk.LastCommand();
    EXPECT_EQ(std::vector<uint8_t>(log.begin(), log.begin() + 4), (std::vector<uint8_t>{32, 1, 0, 127}));
    EXPECT_EQ(word.camera.GetColorGain(44), 127u);
    // The global gain has a lower limit than the colour gains: 100 becomes 63, while 200 became
    // 127 above.
    EXPECT_EQ(word.camera.SetGlobalGain(100), 1);
    EXPECT_EQ(word.disk.Word(53), 63);
    EXPECT_EQ(word.camera.GetGlobalGain(), 63u);
    EXPECT_EQ(word.camera.SetExposureTime(0), 1);
    EXPECT_EQ(word.camera.GetExposureTime(), 1u);

    // Another chip: 8-bit pairs, and blue (44) lies at register 40.
    CQH32 pairs(34, kOtherChip, false);
    // The limit applies to the whole value before it is split: 0x1234 becomes 127, so the high
    // byte at 40 is 0 and the low byte at 41 is 127. A limit on the low byte alone would leave
    // 0x12 at 40.
    EXPECT_EQ(pairs.camera.SetColorGain(44, 0x1234), 1);
    EXPECT_EQ(pairs.disk.Register8(40), 0);
    EXPECT_EQ(pairs.disk.Register8(41), 127);
    EXPECT_EQ(pairs.disk.Register8(44), 0);
    EXPECT_EQ(pairs.camera.SetColorGain(47, 1), 0);
}

TEST(DiskCameraQH32, WindowsWriteTheRowAndColumnRegisters)
{
    CQH32 qh32(34, QH32_SWITCHING_CHIP, true);
    auto& [watchdog, sleeps, bench, disk, camera] = qh32;
    // All ones show which bits the window clears. In both registers bits 4 and 5 become 0 and the
    // low three bits become 3, the rest being kept: 0xFFFF gives 0xFFCB and 0x0030 gives 0x0003.
    disk.SetWord(34, 0xFFFF);
    disk.SetWord(35, 0x0030);
    EXPECT_EQ(camera.SetROI(100, 50, 640, 480, 2), 0);
    // Registers 3 and 4 hold the height and the width less one, 479 and 639.
    const std::map<uint16_t, uint16_t> words = {{1, 104}, {2, 116}, {3, 479},    {4, 639},
                                                {5, 42},  {6, 48},  {34, 0xFFCB}, {35, 0x0003}};
    for (const auto& [address, value] : words)
        EXPECT_EQ(disk.Word(address), value) << "register " << address;
    const size_t before = disk.RegisterWrites().size();
    EXPECT_EQ(camera.SetROI(0, 0, 640, 480, 4), USB3DISK_REFUSED);
    EXPECT_EQ(camera.SetROI(0, 0, 2592, 1945, 0), USB3DISK_REFUSED);
    EXPECT_EQ(disk.RegisterWrites().size(), before);

    // Bit 0 is set beforehand to show that the mirror changes bit 15 and keeps the rest.
    disk.SetWord(32, 0x0001);
    EXPECT_EQ(camera.SetMirrorV(1), 0);
    EXPECT_EQ(disk.Word(32), 0x8001);
    EXPECT_EQ(camera.GetMirrorV(), 1);
    // This model refuses the horizontal mirror, where QH28 answers 0.
    EXPECT_EQ(camera.SetMirrorH(1), USB3DISK_REFUSED);
}
