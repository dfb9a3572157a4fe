// The window programmes of the Sony sensors of the 0x300 and 0x500 register
// groups against the simulated camera: the writes in order, the window
// GetROI reports, the line and frame lengths, the exposure limits.
#include "tests/drivers/SensorTestSupport.h"
#include "tests/drivers/SensorWrites.h"
#include "tests/support/SensorSpy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ::testing::ElementsAreArray;
using zmtest::ChipWrites;
using zmtest::CSensorBench;

namespace {

struct WINDOW5 {
    int32_t x, width, y, height, mode;
    // Compares all five members, so a report with the right window but the wrong mode fails.
    bool operator==(const WINDOW5&) const = default;
};

// One register (bytes 1) or a low/high pair (bytes 2) as the sensor gets it.
struct WRITE {
    uint32_t reg, value;
    int32_t bytes = 1;
};

// Turns the table's short form into single byte writes, the low byte at reg and the high byte at
// reg + 1. For example {0x301, 924, 2} becomes 0x9C to 0x301 and 0x03 to 0x302, as 924 is 0x039C.
ChipWrites Expand(const std::vector<WRITE>& writes)
{
    ChipWrites out;
    for (const WRITE& w : writes) {
        out.emplace_back(w.reg, w.value & 0xFF);
        if (w.bytes == 2)
            out.emplace_back(w.reg + 1, w.value >> 8);
    }
    return out;
}

constexpr int32_t kNoDepth = -1;
constexpr int32_t kUnchecked = -1;

// One request with what it must cause: the exact writes, the window GetROI gives back, and the
// line and frame lengths. The reported window may differ from the request and from the registers,
// so it is stated separately.
struct GOLDEN {
    const char* name;
    SENSORCLASS c;
    int32_t depth;  // SetBitDepth selector before the request
    WINDOW5 request;
    std::vector<WRITE> writes;
    WINDOW5 reported;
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

// Window starts are counted from the far edge. In the first row width 1001 becomes 992, height 801
// becomes 800, and the start 3, 5 is raised to 4, 8, giving 1920 - 992 - 4 = 924 and 1200 - 800 -
// 8 = 392. Its frame length 837 is 0x345, sent as 0x45 and 3. For the IMX273, 522 is 0x20A and
// goes out as 2, 0, 0x0A to 0x211, 0x212, 0x210, while the unchanged 1130 (0x46A) starts with the
// high byte at 0x212.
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

class SonyWindowGolden : public ::testing::TestWithParam<GOLDEN> {};

struct CWindowBench : CSensorBench {
    explicit CWindowBench(SENSORCLASS c)
        : m_Chip(AddChip(0x48, 2, 1)), m_Log(std::make_shared<zmtest::SENSORSPYLOG>()),
          m_Sensor(zmtest::MakeSensorSpy(c, m_Camera.get(), 0x48, m_Log))
    {
        // The spy answers this call itself and still logs it, so the exposure adds no register
        // writes to the window's and the test can count the calls.
        m_Log->m_Answers["Eu"] = 1;  // the time-unit exposure is another test's matter
    }
    // Called after the set-up, so that writes and calls made by the constructor or SetBitDepth do
    // not count towards the request under test.
    void Forget()
    {
        m_Chip->m_Writes.clear();
        m_Log->m_Calls.clear();
    }
    WINDOW5 Reported()
    {
        WINDOW5 w{};
        EXPECT_EQ(m_Sensor->GetROI(&w.x, &w.width, &w.y, &w.height, &w.mode), 1);
        return w;
    }
    // Members are built in this order, which the constructor relies on: the sensor is made last,
    // from the log and the base's camera, and is destroyed first, while both still exist.
    std::shared_ptr<zmtest::CSimSensorChip> m_Chip;
    std::shared_ptr<zmtest::SENSORSPYLOG> m_Log;
    std::unique_ptr<CSensorBase> m_Sensor;
};

}  // namespace

TEST_P(SonyWindowGolden, WritesReportsAndLengths)
{
    const GOLDEN& row = GetParam();
    CWindowBench bench(row.c);
    // The depth is set before Forget because it changes the window's programme but its own writes
    // are not in the table.
    if (row.depth != kNoDepth)
        bench.m_Sensor->SetBitDepth(row.depth);
    bench.Forget();
    const WINDOW5& r = row.request;
    ASSERT_EQ(bench.m_Sensor->SetROI(r.x, r.width, r.y, r.height, r.mode), 1);
    // Order and number of writes both count: a missing, extra or swapped write fails the row.
    EXPECT_THAT(bench.m_Chip->m_Writes, ElementsAreArray(Expand(row.writes)));
    EXPECT_EQ(bench.Reported(), row.reported);
    const CSensorBase& s = *bench.m_Sensor;
    const bool periods = KeepsPeriods(row.c);
    if (row.line != kUnchecked) {
        EXPECT_EQ(periods ? s.m_LinePeriodValue : s.m_Geometry.m_LineLength, row.line);
    }
    EXPECT_EQ(periods ? s.m_FramePeriodValue : s.m_Geometry.m_FrameLength, row.frame);
    // Of the sensors in the table, only the IMX252 and IMX265 set the exposure again after a new
    // window, and exactly once; the others must not call it a single time.
    const bool exposureAgain = std::count(bench.m_Log->m_Calls.begin(), bench.m_Log->m_Calls.end(), "Eu") == 1;
    EXPECT_EQ(exposureAgain, row.c == SENSOR_IMX252 || row.c == SENSOR_IMX265);
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, SonyWindowGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SonyWindow, Imx273ExposureLimitsFollowTheKindOfWindow)
{
    struct ROW {
        WINDOW5 request;
        double min, def;
    };
    // Cropped and full windows have limits of their own. Mode 17 on the full array and a 720 x 540
    // request in mode 1 share a third pair. The doubles are compared exactly, so the sensor must
    // arrive at these very values.
    for (const ROW& row : {ROW{{8, 640, 4, 480, 0}, 1.743e-05, 0.00355198}, ROW{{0, 1440, 0, 1080, 0}, 1.807e-05, 0.00426622},
                           ROW{{0, 1440, 0, 1080, 17}, 1.7165e-05, 0.00325066},
                           ROW{{0, 720, 0, 540, 1}, 1.7165e-05, 0.00325066}}) {
        CWindowBench bench(SENSOR_IMX273);
        const WINDOW5& r = row.request;
        ASSERT_EQ(bench.m_Sensor->SetROI(r.x, r.width, r.y, r.height, r.mode), 1);
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExposureSecMin, row.min);
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExposureSecDefault, row.def);
    }
}

TEST(SonyWindow, Imx273LineLengthCountsAsAppliedOnlyWhenWrittenWhole)
{
    CWindowBench bench(SENSOR_IMX273);
    // 0x215 takes the high byte of the line length, whose low byte goes to 0x214. Refusing it
    // leaves the pair half written while SetROI still answers 1.
    bench.m_Chip->m_RefusedRegisters = {0x215};
    ASSERT_EQ(bench.m_Sensor->SetROI(8, 640, 4, 480, 0), 1);
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodValue, 238);
    // The wanted value is 238 at once, but the applied one must not claim it after a refused byte.
    // The same request repeated with the register working then brings the two together.
    EXPECT_NE(bench.m_Sensor->m_LinePeriodApplied, 238);
    bench.m_Chip->m_RefusedRegisters.clear();
    ASSERT_EQ(bench.m_Sensor->SetROI(8, 640, 4, 480, 0), 1);
    EXPECT_EQ(bench.m_Sensor->m_LinePeriodApplied, 238);
}
