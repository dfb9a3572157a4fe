// The window programmes of the Sony sensors of the 0x300 and 0x500 register
// groups against the simulated camera: the writes in order, the window
// GetROI reports, the line and frame lengths, the exposure limits.
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"
#include "tests/support/SensorSpy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ::testing::ElementsAreArray;
using zmtest::ChipWrites;
using zmtest::CSensorBench;

namespace {

// One window in the argument order of SetROI and GetROI, so a row can be written by position. It
// holds both the request and the answer.
struct SONYWINDOW5 {
    int32_t x, width, y, height, mode;
    // The comparison takes in all five fields, so a report with the right rectangle but another
    // mode fails too.
    bool operator==(const SONYWINDOW5&) const = default;
};

// One register (bytes 1) or a low/high pair (bytes 2) as the sensor gets it.
struct WRITE {
    uint32_t reg, value;
    // The default keeps one-byte rows short: {0x500, 3} is a single write, while {0x301, 924, 2}
    // stands for two.
    int32_t bytes = 1;
};

// Flattens the rows into the byte writes the simulated chip logs, low byte first. {0x301, 924, 2}
// becomes {0x301, 0x9C}, {0x302, 0x03}, because 924 is 0x39C. The order is kept, since the tests
// compare it.
ChipWrites Expand(const std::vector<WRITE>& writes)
{
    ChipWrites out;
    for (const WRITE& w : writes) {
        // With bytes 1 anything above the low byte is dropped, so the high byte of a wider value
        // needs a row of its own.
        out.emplace_back(w.reg, w.value & 0xFF);
        // The high part is not masked, so the value of a pair has to stay below 0x10000 to give a
        // byte that can match.
        if (w.bytes == 2)
            out.emplace_back(w.reg + 1, w.value >> 8);
    }
    return out;
}

// Leaves SetBitDepth uncalled. It can't be 0, because 0 and 1 are both selectors that rows pass
// on.
constexpr int32_t kNoDepth = -1;
// Marks a number that a row does not vouch for. It shares its value with kNoDepth but belongs to
// other fields.
constexpr int32_t kUnchecked = -1;

struct GOLDEN {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    SENSORCLASS c;
    int32_t depth;  // SetBitDepth selector before the request
    SONYWINDOW5 request;
    // The complete log of the chip for this request, not a selection: one write more, less or out
    // of order fails the row.
    std::vector<WRITE> writes;
    // May differ from the request: the IMX250 row asks for 1000 columns from row 6 and gets 992
    // from row 8.
    SONYWINDOW5 reported;
    // The line may be kUnchecked; the frame is compared for every row.
    int32_t line, frame;
};

// The frame length of the IMX273 goes down safely from the one the sensor
// holds (1130 after start-up): middle byte first when it falls.
// The IMX174 and IMX273 keep their line and frame in the period values, the
// others in the geometry record.
bool KeepsPeriods(SENSORCLASS c)
{
    return c == SENSOR_IMX174 || c == SENSOR_IMX273;
}

// The frame length can be read back from the bytes: 837 is 0x345, hence 0x45 and 3 for the IMX174.
// For the IMX273 the order matters as well. A fall to 522 (0x20A) writes 0x211, 0x212, 0x210,
// while staying at 1130 (0x46A) writes 0x212, 0x211, 0x210. The two IMX264 rows sit on either side
// of a limit: 2032 and 2040 columns both program and report 2032, but 0x500 gets 1 for the first
// and 0 for the second. The IMX265 row expects a line of 2212 although 0x214 is not written.
const GOLDEN kGolden[] = {
    {"IMX174_aligned_window_stores_the_request", SENSOR_IMX174, kNoDepth, {3, 1001, 5, 801, 0},
     {{0x300, 3}, {0x301, 924, 2}, {0x303, 392, 2}, {0x305, 992, 2}, {0x307, 800, 2}, {0x217, 0x45}, {0x218, 3}},
     {3, 1001, 5, 801, 0}, 720, 837},
    {"IMX174_1056x950_keeps_its_size", SENSOR_IMX174, kNoDepth, {0, 1056, 3, 950, 0},
     {{0x300, 3}, {0x301, 864, 2}, {0x303, 246, 2}, {0x305, 1056, 2}, {0x307, 950, 2}, {0x217, 0xDB}, {0x218, 3}},
     {0, 1056, 3, 950, 0}, 720, 987},
    {"IMX174_full_array", SENSOR_IMX174, kNoDepth, {0, 1920, 0, 1200, 0},
     {{0x300, 0}, {0x301, 0, 2}, {0x303, 0, 2}, {0x305, 1920, 2}, {0x307, 1200, 2}, {0x217, 0xE6}, {0x218, 4}},
     {0, 1920, 0, 1200, 0}, 720, 1254},
    {"IMX174_half", SENSOR_IMX174, kNoDepth, {0, 1920, 0, 1200, 1},
     {{0x300, 0}, {0x301, 960, 2}, {0x303, 600, 2}, {0x305, 960, 2}, {0x307, 600, 2}, {0x217, 0x7D}, {0x218, 2}},
     {0, 1920, 0, 1200, 0}, 720, 637},
    {"IMX250_16bit_window", SENSOR_IMX250, 1, {4, 1000, 6, 600, 0},
     {{0x500, 3}, {0x510, 1452, 2}, {0x512, 1440, 2}, {0x514, 992, 2}, {0x516, 600, 2}, {0x20D, 0}, {0x214, 1164, 2}},
     {4, 992, 8, 600, 0}, 1164, 646},
    {"IMX250_half", SENSOR_IMX250, 0, {0, 2448, 0, 2048, 1},
     {{0x500, 0}, {0x510, 1232, 2}, {0x512, 1024, 2}, {0x514, 1216, 2}, {0x516, 1024, 2}, {0x20D, 0x11},
      {0x214, 582, 2}},
     {0, 1216, 0, 1024, 1}, 582, 1066},
    {"IMX264_2032_wide_is_cropped", SENSOR_IMX264, kNoDepth, {0, 2032, 0, 2048, 0},
     {{0x500, 1}, {0x510, 416, 2}, {0x512, 0, 2}, {0x514, 2032, 2}, {0x516, 0x0000, 1}, {0x517, 0}, {0x20D, 0},
      {0x214, 996, 2}},
     {0, 2032, 0, 2048, 0}, kUnchecked, 2094},
    {"IMX264_2040_wide_is_not", SENSOR_IMX264, kNoDepth, {0, 2040, 0, 2048, 0},
     {{0x500, 0}, {0x510, 416, 2}, {0x512, 0, 2}, {0x514, 2032, 2}, {0x516, 0x0000, 1}, {0x517, 0}, {0x20D, 0},
      {0x214, 996, 2}},
     {0, 2032, 0, 2048, 0}, kUnchecked, 2094},
    {"IMX252_mode2_programmed_as_mode0", SENSOR_IMX252, 0, {8, 1024, 16, 768, 2},
     {{0x500, 3}, {0x510, 1024, 2}, {0x512, 760, 2}, {0x514, 1024, 2}, {0x516, 772, 2}, {0x20D, 0}, {0x214, 444, 2},
      {0x210, 0x26}, {0x211, 3}, {0x212, 0}},
     {8, 1024, 16, 768, 0}, 444, 806},
    {"IMX265_half", SENSOR_IMX265, 0, {0, 1024, 0, 768, 1},
     {{0x500, 0}, {0x510, 1032, 2}, {0x512, 776, 2}, {0x514, 512, 2}, {0x516, 772, 2}, {0x20D, 0x11}, {0x210, 0x24},
      {0x211, 3}, {0x212, 0}},
     {0, 512, 0, 384, 1}, 2212, 804},
    {"IMX273_cropped", SENSOR_IMX273, 0, {8, 640, 4, 480, 0},
     {{0x500, 3}, {0x510, 800, 2}, {0x512, 600, 2}, {0x514, 640, 2}, {0x516, 480, 2}, {0x20D, 0}, {0x214, 238, 2},
      {0x211, 2}, {0x212, 0}, {0x210, 0x0A}},
     {8, 640, 4, 480, 0}, 238, 522},
    {"IMX273_full_array", SENSOR_IMX273, 0, {0, 1440, 0, 1080, 0},
     {{0x500, 0}, {0x510, 8, 2}, {0x512, 4, 2}, {0x514, 1440, 2}, {0x516, 1080, 2}, {0x20D, 0}, {0x214, 286, 2},
      {0x212, 0}, {0x211, 4}, {0x210, 0x6A}},
     {0, 1440, 0, 1080, 0}, 286, 1130},
    {"IMX273_mode17", SENSOR_IMX273, 0, {0, 1440, 0, 1080, 17},
     {{0x500, 0}, {0x510, 4, 2}, {0x512, 2, 2}, {0x514, 1440, 2}, {0x516, 1080, 2}, {0x20D, 0x22}, {0x214, 218, 2},
      {0x211, 2}, {0x212, 0}, {0x210, 0x4A}},
     {0, 720, 0, 540, 17}, 218, 586},
    {"IMX273_16bit_narrow", SENSOR_IMX273, 1, {0, 264, 0, 480, 0},
     {{0x500, 3}, {0x510, 1184, 2}, {0x512, 604, 2}, {0x514, 264, 2}, {0x516, 480, 2}, {0x20D, 0}, {0x214, 238, 2},
      {0x211, 2}, {0x212, 0}, {0x210, 0x0A}},
     {0, 264, 0, 480, 0}, 238, 522},
};

// Only carries the row. The bench is built in the test body because it needs the sensor class from
// that row.
class SonyWindowGolden : public ::testing::TestWithParam<GOLDEN> {};

// Adds to the camera bench a chip on bus 0x48, with two address bytes and one value byte, and a
// spied sensor that talks to it.
struct CWindowBench : CSensorBench {
    explicit CWindowBench(SENSORCLASS c)
        : m_Chip(AddChip(0x48, 2, 1)), m_Log(std::make_shared<zmtest::SENSORSPYLOG>()),
          m_Sensor(zmtest::MakeSensorSpy(c, m_Camera.get(), 0x48, m_Log))
    {
        // The answer does not silence the log: calls are still recorded under "Eu", and the golden
        // test counts them there.
        m_Log->m_Answers["Eu"] = 1;  // the time-unit exposure is another test's matter
    }
    // Drops what was logged so far on the chip and in the spy. The FPGA's writes, the register
    // contents and the transcript stay, so a test that counts pauses has to call Take as well.
    void Forget()
    {
        m_Chip->m_Writes.clear();
        m_Log->m_Calls.clear();
    }
    SONYWINDOW5 Reported()
    {
        // Zeroed first, so an out-parameter that GetROI leaves alone shows up as 0 and not as a
        // random number.
        SONYWINDOW5 w{};
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(m_Sensor->GetROI(&w.x, &w.width, &w.y, &w.height, &w.mode), 1);
        return w;
    }
    // The members are built in this order and destroyed in reverse. The sensor is given the log
    // and the raw camera pointer, so the log is declared before it, and the camera in the base
    // class outlives it.
    std::shared_ptr<zmtest::CSimSensorChip> m_Chip;
    std::shared_ptr<zmtest::SENSORSPYLOG> m_Log;
    std::unique_ptr<CSensorBase> m_Sensor;
};

}  // namespace

TEST_P(SonyWindowGolden, WritesReportsAndLengths)
{
    const GOLDEN& row = GetParam();
    CWindowBench bench(row.c);
    if (row.depth != kNoDepth)
        bench.m_Sensor->SetBitDepth(row.depth);
    // The writes of the depth change must not end up in the list that is compared with the row.
    bench.Forget();
    const SONYWINDOW5& r = row.request;
    ASSERT_EQ(bench.m_Sensor->SetROI(r.x, r.width, r.y, r.height, r.mode), 1);
    EXPECT_THAT(bench.m_Chip->m_Writes, ElementsAreArray(Expand(row.writes)));
    EXPECT_EQ(bench.Reported(), row.reported);
    const CSensorBase& s = *bench.m_Sensor;
    const bool periods = KeepsPeriods(row.c);
    if (row.line != kUnchecked) {
        // The expected number is the same kind of value for all heads; just the field it is read
        // from depends on the class.
        EXPECT_EQ(periods ? s.m_LinePeriodValue : s.m_Geometry.m_LineLength, row.line);
    }
    EXPECT_EQ(periods ? s.m_FramePeriodValue : s.m_Geometry.m_FrameLength, row.frame);
    // True for exactly one call. None and two both give false, so a double application on the
    // IMX252 or IMX265 fails here as well.
    const bool exposureAgain = std::count(bench.m_Log->m_Calls.begin(), bench.m_Log->m_Calls.end(), "Eu") == 1;
    EXPECT_EQ(exposureAgain, row.c == SENSOR_IMX252 || row.c == SENSOR_IMX265);
}

// The name function makes a failure readable, as in
// Table/SonyWindowGolden.WritesReportsAndLengths/IMX174_half, where gtest would otherwise print an
// index.
INSTANTIATE_TEST_SUITE_P(Table, SonyWindowGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SonyWindow, Imx273ExposureLimitsFollowTheKindOfWindow)
{
    struct ROW {
        SONYWINDOW5 request;
        double min, def;
    };
    // A cropped window, the full array, and the modes 17 and 1, which must share one pair of
    // limits although their requests differ.
    for (const ROW& row : {ROW{{8, 640, 4, 480, 0}, 1.743e-05, 0.00355198}, ROW{{0, 1440, 0, 1080, 0}, 1.807e-05, 0.00426622},
                           ROW{{0, 1440, 0, 1080, 17}, 1.7165e-05, 0.00325066},
                           ROW{{0, 720, 0, 540, 1}, 1.7165e-05, 0.00325066}}) {
        // A new bench for each row, so that limits left by the row before can't pass for the right
        // ones.
        CWindowBench bench(SENSOR_IMX273);
        const SONYWINDOW5& r = row.request;
        ASSERT_EQ(bench.m_Sensor->SetROI(r.x, r.width, r.y, r.height, r.mode), 1);
        // Compared for exact equality: the driver's value has to be the same double as the
        // literal, without rounding on the way.
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExposureSecMin, row.min);
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExposureSecDefault, row.def);
    }
}

TEST(SonyWindow, Imx273LineLengthCountsAsAppliedOnlyWhenWrittenWhole)
{
    CWindowBench bench(SENSOR_IMX273);
    // 0x215 is the high byte of the line length at 0x214. The low byte of 238 still gets through,
    // which leaves the pair half written.
    bench.m_Chip->m_RefusedRegisters = {0x215};
    ASSERT_EQ(bench.m_Sensor->SetROI(8, 640, 4, 480, 0), 1);
    // The wanted value is recorded although the write failed, and SetROI still answers 1. The
    // difference between value and applied is what tells of the failure.
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodValue, 238);
    EXPECT_NE(bench.m_Sensor->m_LinePeriodApplied, 238);
    bench.m_Chip->m_RefusedRegisters.clear();
    // The very same window again: an unchanged request must not keep the line length from being
    // completed.
    ASSERT_EQ(bench.m_Sensor->SetROI(8, 640, 4, 480, 0), 1);
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 238);
}

// ---- the 0x320 group ---------------------------------------------------------------------------------

namespace {

// The two writes that enter standby. Leaving clears the registers in the same order, 0x200 before
// 0x210, and not mirrored.
const std::vector<WRITE> kStandbyOpen = {{0x200, 1}, {0x210, 1}};
const std::vector<WRITE> kStandbyClose = {{0x200, 0}, {0x210, 0}};

// Chains lists of writes in the order given, so that a bracket can be put around any part of a
// sequence.
std::vector<WRITE> JoinWrites(std::initializer_list<std::vector<WRITE>> parts)
{
    std::vector<WRITE> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(SonyWindow320, Imx487WindowThenSixteenBitsInsideTheBracket)
{
    CWindowBench bench(SENSOR_IMX487);
    // Needed to reach m_ReadoutOffsetLines. The cast is unchecked and relies on the spy made for
    // SENSOR_IMX487 deriving from CSensorIMX487.
    auto& imx487 = static_cast<CSensorIMX487&>(*bench.m_Sensor);
    // Fixes the depth the test starts from, so that selector 1 further down is a real change.
    imx487.SetBitDepth(0);
    bench.Forget();
    ASSERT_EQ(imx487.SetROI(16, 1024, 32, 512, 0), 1);
    // The frame of 656 (0x290) is spread over three registers as 0x90, 2 and 0. No standby writes
    // appear here; they come with the change of depth.
    EXPECT_THAT(bench.m_Chip->m_Writes,
                ElementsAreArray(Expand({{0x304, 3}, {0x23C, 1}, {0x2E2, 4}, {0x2E3, 24}, {0x2E5, 4}, {0x2E6, 12},
                                         {0x996, 0}, {0x320, 1808, 2}, {0x322, 2304, 2}, {0x324, 1024, 2},
                                         {0x326, 512, 2}, {0x2D4, 656 & 0xFF}, {0x2D5, 656 >> 8}, {0x2D6, 0},
                                         {0x2D8, 609, 2}})));
    EXPECT_EQ(bench.Reported(), (SONYWINDOW5{16, 1024, 32, 512, 0}));
    EXPECT_EQ(imx487.m_FramePeriodValue, 656);
    EXPECT_EQ(imx487.m_LinePeriodApplied, 609);
    EXPECT_EQ(imx487.m_ReadoutOffsetLines, 4);

    bench.Forget();
    // Empties the transcript and moves its time mark, so the pauses counted at the end belong to
    // SetBitDepth alone.
    bench.Take();
    ASSERT_EQ(imx487.SetBitDepth(1), 1);
    // The line of 609 doubles to 1218 (0x4C2), which makes six writes: two to open, 0xC2 and 0x04,
    // two to close.
    const ChipWrites bracket = Expand(JoinWrites({kStandbyOpen, {{0x2D8, 1218, 2}}, kStandbyClose}));
    // Must stop the test when the log is shorter, since the iterator range below would otherwise
    // run past its end.
    ASSERT_GE(bench.m_Chip->m_Writes.size(), bracket.size());
    // Just the start of the log is compared; the writes that follow the bracket are left open.
    EXPECT_EQ(ChipWrites(bench.m_Chip->m_Writes.begin(), bench.m_Chip->m_Writes.begin() + bracket.size()), bracket);
    EXPECT_EQ(imx487.m_LinePeriodApplied, 1218);
    // The tolerance is half a unit of the last digit given in 1.8713e-05.
    EXPECT_NEAR(imx487.m_Geometry.m_ExposureSecMin, 1.8713e-05, 5e-10);
    EXPECT_EQ(bench.Reported(), (SONYWINDOW5{16, 1024, 32, 512, 0}));
    // The bracket's four pauses of 50 ms on the test clock.
    const std::vector<std::string> lines = bench.Take();
    // Take prints the time between two transfers as one line. Two pauses without a transfer
    // between them would read "+100" and not be counted.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+50"), 4);
}

// Mode 1 ignores the rectangle: a request of 640x480 reports 1424x1424 from the origin. Mode 17
// keeps the offset 32, 64 and halves the size to 320x240. On the IMX487 both have the same frame
// of 1576 and line of 342.
TEST(SonyWindow320, HalfModesReadTheWholeArrayOrTheWindow)
{
    struct ROW {
        SENSORCLASS c;
        SONYWINDOW5 request;
        SONYWINDOW5 reported;
        int32_t frame, line, offset;
    };
    const ROW rows[] = {
        {SENSOR_IMX487, {0, 640, 0, 480, 1}, {0, 1424, 0, 1424, 1}, 1576, 342, 8},
        {SENSOR_IMX487, {32, 640, 64, 480, 17}, {32, 320, 64, 240, 17}, 1576, 342, 8},
        {SENSOR_IMX536, {0, 2848, 0, 2848, 1}, {0, 1424, 0, 1424, 1}, 1556, 342, kUnchecked},
    };
    for (const ROW& row : rows) {
        CWindowBench bench(row.c);
        const SONYWINDOW5& r = row.request;
        ASSERT_EQ(bench.m_Sensor->SetROI(r.x, r.width, r.y, r.height, r.mode), 1) << row.c;
        EXPECT_EQ(bench.Reported(), row.reported) << row.c;
        EXPECT_EQ(bench.m_Sensor->m_FramePeriodValue, row.frame) << row.c;
        EXPECT_EQ(bench.m_Sensor->m_LinePeriodValue, row.line) << row.c;
        // The class decides whether the offset is read, because the member is reached through the
        // cast. The kUnchecked in the IMX536 row is never looked at.
        if (row.c == SENSOR_IMX487) {
            EXPECT_EQ(static_cast<CSensorIMX487&>(*bench.m_Sensor).m_ReadoutOffsetLines, row.offset);
        }
    }
}

TEST(SonyWindow320, Imx535StandbyWindowFrameLineAndImageSize)
{
    CWindowBench bench(SENSOR_IMX535);
    // Only the FPGA's log is cleared. The chip's log is compared whole, so creating the sensor
    // must not have written to the chip.
    bench.Fpga().m_Writes.clear();
    ASSERT_EQ(bench.m_Sensor->SetROI(16, 1024, 32, 512, 0), 1);
    // Standby is entered twice: once for the read-out registers and once for the line length of
    // 842. The window and the frame of 648 (0x288) go out between the two brackets.
    EXPECT_THAT(bench.m_Chip->m_Writes,
                ElementsAreArray(Expand(JoinWrites(
                    {kStandbyOpen,
                     {{0x2D0, 4128, 2}, {0x2D2, 4128, 2}, {0x23C, 0}, {0x2E2, 4}, {0x2E3, 20}, {0x2E5, 4}, {0x2E6, 8}},
                     kStandbyClose,
                     {{0x304, 2}, {0x320, 16, 2}, {0x322, 2464, 2}, {0x324, 1024, 2}, {0x326, 512, 2},
                      {0x2D4, 648 & 0xFF}, {0x2D5, 648 >> 8}, {0x2D6, 0}},
                     kStandbyOpen, {{0x2D8, 842, 2}}, kStandbyClose}))));
    // Register 159 is set to 1 before the size bytes and back to 0 after them. The width 1024
    // arrives as 0 and 4 in 68 and 69, the height 512 as 0 and 2 in 64 and 65.
    EXPECT_THAT(zmtest::FpgaWritesTo(bench.Fpga(), {159, 90, 68, 69, 64, 65, 72, 73, 76, 77}),
                ElementsAreArray(zmtest::FpgaWrites{{159, 1}, {90, 0}, {68, 0}, {69, 4}, {64, 0}, {65, 2}, {72, 68},
                                                    {73, 0}, {76, 16}, {77, 0}, {159, 0}}));
    EXPECT_EQ(bench.Reported(), (SONYWINDOW5{16, 1024, 32, 512, 0}));
    EXPECT_EQ(bench.m_Sensor->m_FramePeriodApplied, 648);
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 842);
    EXPECT_EQ(bench.m_Sensor->m_RoiDirty, 0);
}

TEST(SonyWindow320, SixteenBitsRaiseTheExposureMinimum)
{
    struct ROW {
        SENSORCLASS c;
        double min;
    };
    for (const ROW& row : {ROW{SENSOR_IMX487, 1.8713e-05}, ROW{SENSOR_IMX535, 2.4925e-05}}) {
        CWindowBench bench(row.c);
        // Selector 0 first, so that the second call raises the minimum from a known depth.
        bench.m_Sensor->SetBitDepth(0);
        ASSERT_EQ(bench.m_Sensor->SetBitDepth(1), 1);
        EXPECT_NEAR(bench.m_Sensor->m_Geometry.m_ExposureSecMin, row.min, 5e-10) << row.c;
        // The geometry stores the number of bits and not the selector 1 that was passed.
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_BitDepth, 16) << row.c;
    }
}

// The depth is set before the window here, so SetROI itself has to apply the doubling. The frame
// of 656 stays undoubled.
TEST(SonyWindow320, Imx536WritesItsLineLengthDoubledAtSixteenBits)
{
    CWindowBench bench(SENSOR_IMX536);
    bench.m_Sensor->SetBitDepth(1);
    bench.Forget();
    ASSERT_EQ(bench.m_Sensor->SetROI(0, 1024, 0, 512, 0), 1);
    EXPECT_THAT(zmtest::WritesTo(*bench.m_Chip, {0x2D8, 0x2D9}), ElementsAreArray(Expand({{0x2D8, 1218, 2}})));
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 1218);
    EXPECT_EQ(bench.m_Sensor->m_FramePeriodValue, 656);
}

// ---- the short-wave-infrared heads -------------------------------------------------------------------

namespace {

// Counts the writes of 1 to 0x20C. The 0 that ends standby is not counted, so a bracket counts
// once.
int64_t StandbyEntries(const zmtest::CSimSensorChip& chip)
{
    return std::count(chip.m_Writes.begin(), chip.m_Writes.end(), std::pair(0x20Cu, 1u));
}

}  // namespace

TEST(SonyWindowSwir, Imx990FullArrayLineByBoardAndAWindowCountedFromTheBottom)
{
    for (bool fast : {false, true}) {
        CWindowBench bench(SENSOR_IMX990);
        if (fast) {
            // These two registers together make the sensor choose the line of 516 instead of 972.
            // They take effect although the sensor was created before they were set.
            bench.Fpga().m_Registers[0x11] = 0x40;
            bench.Fpga().m_Registers[0x10] = 0x01;
        }
        ASSERT_EQ(bench.m_Sensor->SetROI(0, 1280, 0, 1024, 0), 1);
        const uint32_t line = fast ? 516 : 972;
        EXPECT_THAT(bench.m_Chip->m_Writes,
                    ElementsAreArray(Expand({{0x23C, 0}, {0x304, 0}, {0x320, 0, 2}, {0x322, 0, 2}, {0x324, 1280, 2},
                                             {0x326, 1024, 2}, {0x2D4, 1078, 2}, {0x2D8, line, 2}})));
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, int32_t(line));
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_FrameLength, 1078);
    }
    CWindowBench bench(SENSOR_IMX990);
    ASSERT_EQ(bench.m_Sensor->SetROI(0, 1280, 8, 512, 0), 1);
    // The request names row 8, but the start that is reported and written to 0x322 is 508. A
    // caller can't expect its own y back from this head.
    EXPECT_EQ(bench.Reported(), (SONYWINDOW5{0, 1280, 508, 512, 0}));
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_FrameLength, 553);
    EXPECT_THAT(zmtest::WritesTo(*bench.m_Chip, {0x304, 0x322, 0x323}),
                ElementsAreArray(Expand({{0x304, 2}, {0x322, 508, 2}})));
}

TEST(SonyWindowSwir, RoiChangedIsSetByAChangedWindowOnly)
{
    CWindowBench bench(SENSOR_IMX990);
    auto& imx990 = static_cast<CSensorIMX990&>(*bench.m_Sensor);
    // The first window of a new sensor counts as a change.
    ASSERT_EQ(imx990.SetROI(0, 640, 0, 512, 0), 1);
    EXPECT_EQ(imx990.m_RoiChanged, 1);
    // Reset by hand, because a repeated SetROI must leave the flag alone and would not clear it
    // either.
    imx990.m_RoiChanged = 0;
    ASSERT_EQ(imx990.SetROI(0, 640, 0, 512, 0), 1);
    EXPECT_EQ(imx990.m_RoiChanged, 0);
    // The rectangle is the same; a new mode alone is enough to set the flag.
    ASSERT_EQ(imx990.SetROI(0, 640, 0, 512, 1), 1);
    EXPECT_EQ(imx990.m_RoiChanged, 1);

    CWindowBench head(SENSOR_IMX992);
    auto& imx992 = static_cast<CSensorIMX992&>(*head.m_Sensor);
    ASSERT_EQ(imx992.SetROI(0, 1024, 0, 512, 0), 1);
    imx992.m_RoiChanged = 0;
    ASSERT_EQ(imx992.SetROI(0, 1024, 0, 512, 0), 1);
    EXPECT_EQ(imx992.m_RoiChanged, 0);
    ASSERT_EQ(imx992.SetROI(0, 1024, 8, 512, 0), 1);
    EXPECT_EQ(imx992.m_RoiChanged, 1);
}

TEST(SonyWindowSwir, Imx992HalfModeStoresHalfTheArray)
{
    CWindowBench bench(SENSOR_IMX992);
    ASSERT_EQ(bench.m_Sensor->SetROI(0, 640, 0, 480, 1), 1);
    EXPECT_EQ(bench.Reported(), (SONYWINDOW5{0, 1280, 0, 1024, 1}));
    EXPECT_EQ(bench.m_Sensor->m_FramePeriodApplied, 1116);
    // Only the low bytes are picked out, hence 0 for the width: 2560 is 0xA00.
    EXPECT_THAT(zmtest::WritesTo(*bench.m_Chip, {0x320, 0x322, 0x324, 0x326}),
                ElementsAreArray(Expand({{0x320, 0}, {0x322, 4}, {0x324, 2560 & 0xFF}, {0x326, 0}})));
}

TEST(SonyWindowSwir, Imx992StandbyForANewModeOrDepthOfEachObject)
{
    CWindowBench bench(SENSOR_IMX992);
    CSensorBase& first = *bench.m_Sensor;
    ASSERT_EQ(first.SetROI(0, 1024, 0, 512, 0), 1);
    ASSERT_EQ(first.SetROI(0, 1024, 0, 512, 0), 1);
    // Neither mode nor depth changed between the two requests, so neither may interrupt the
    // sensor.
    EXPECT_EQ(StandbyEntries(*bench.m_Chip), 0);
    bench.Forget();
    bench.Take();
    // The new line length and the window of the new depth each in standby.
    ASSERT_EQ(first.SetBitDepth(1), 1);
    EXPECT_EQ(StandbyEntries(*bench.m_Chip), 2);
    // Twice the 489 that this head uses at the lower depth.
    EXPECT_EQ(first.m_LinePeriodApplied, 978);
    EXPECT_NEAR(first.m_Geometry.m_ExposureSecMin, 4.0887e-05, 5e-10);
    const std::vector<std::string> lines = bench.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+50"), 8);

    // A second head of the class remembers its own depth.
    auto log = std::make_shared<zmtest::SENSORSPYLOG>();
    // Same camera and same bus, so both objects write to the one chip and its log. If the depth
    // were remembered for the whole class, this object would see no change and skip standby.
    auto second = zmtest::MakeSensorSpy(SENSOR_IMX992, bench.m_Camera.get(), 0x48, log);
    ASSERT_EQ(second->SetROI(0, 1024, 0, 512, 0), 1);
    bench.Forget();
    ASSERT_EQ(second->SetBitDepth(1), 1);
    EXPECT_EQ(StandbyEntries(*bench.m_Chip), 2);

    // A new mode: its read-out, then its shorter line, each in standby.
    bench.Forget();
    ASSERT_EQ(first.SetROI(0, 1024, 0, 512, 17), 1);
    EXPECT_EQ(StandbyEntries(*bench.m_Chip), 2);
    EXPECT_EQ(first.m_LinePeriodApplied, 489);
}

TEST(SonyWindowSwir, AFailedLineLengthWriteIsWrittenAgainNextTime)
{
    CWindowBench bench(SENSOR_IMX992);
    // The high byte of the line length is refused, so 978 (0x3D2) reaches the chip just as its low
    // byte 0xD2.
    bench.m_Chip->m_RefusedRegisters = {0x2D9};
    ASSERT_EQ(bench.m_Sensor->SetBitDepth(1), 1);
    // Still the old line length, although SetBitDepth answered 1. This is what makes the next
    // SetROI write it again.
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 489);
    bench.m_Chip->m_RefusedRegisters.clear();
    bench.Forget();
    ASSERT_EQ(bench.m_Sensor->SetROI(0, 1024, 0, 512, 0), 1);
    // Both bytes go out again, not just the refused one.
    EXPECT_THAT(zmtest::WritesTo(*bench.m_Chip, {0x2D8, 0x2D9}), ElementsAreArray(Expand({{0x2D8, 978, 2}})));
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 978);
}

TEST(SonyWindowSwir, Imx993KeepsTheLowBitsOf0x430AndImx991HalvesItsFrame)
{
    CWindowBench imx993(SENSOR_IMX993);
    // Shows that 0x430 is read before it is written: 0x07 becomes 0x2B, which is 0x28 with bits 0
    // and 1 kept and bit 2 cleared.
    imx993.m_Chip->m_Registers[0x430] = 0x07;
    ASSERT_EQ(imx993.m_Sensor->SetROI(8, 1024, 4, 512, 0), 1);
    EXPECT_THAT(zmtest::WritesTo(*imx993.m_Chip, {0x23C, 0x304, 0x400, 0x430, 0x431}),
                ElementsAreArray(Expand({{0x23C, 0}, {0x304, 3}, {0x400, 36}, {0x430, 0x2B}, {0x431, 0}})));
    EXPECT_EQ(imx993.m_Sensor->m_FramePeriodApplied, 512 + 84);

    CWindowBench imx991(SENSOR_IMX991);
    ASSERT_EQ(imx991.m_Sensor->SetROI(0, 640, 0, 512, 1), 1);
    // The head reads upwards: the half-height window starts 256 rows up.
    EXPECT_EQ(imx991.Reported(), (SONYWINDOW5{0, 320, 256, 256, 1}));
    // The frame follows the halved height: 256 rows and 43 lines more, not the 512 requested.
    EXPECT_EQ(imx991.m_Sensor->m_Geometry.m_FrameLength, 299);
    EXPECT_THAT(zmtest::WritesTo(*imx991.m_Chip, {0x23C, 0x304}), ElementsAreArray(Expand({{0x23C, 17}, {0x304, 0}})));
}
