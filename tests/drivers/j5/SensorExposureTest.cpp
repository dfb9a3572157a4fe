// The sensor exposure of the USB3-J5 heads against the simulated camera: what
// each class writes for an exposure in its own unit (registers, order,
// pauses, records, answer), the conversions of a time in 100 us units and in
// seconds, the getters that read the head, and what a refused write leaves.
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorIMX252.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "drivers/j5/sensors/SensorQP29.h"
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "tests/drivers/j5/ChipSensorBench.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/SimConsoleHead.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using ::testing::ElementsAre;
using zmtest::CSensorBench;
using zmtest::CSimSensorChip;

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;
using FpgaWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// A sensor of the class on the simulated camera with a 16/8 chip at its bus
// address; the writes of construction are dropped.
struct CExposureBench : zmtest::CChipSensorBench {
    // A test that covers SENSOR_KP73UV passes product id 0x31E0, for the whole list where several
    // classes share one loop; the others keep the default.
    explicit CExposureBench(SENSORCLASS sensorClass, uint16_t productId = 0x3100)
        : CChipSensorBench(sensorClass, 2, 1, productId)
    {
    }
    // Hands out a reference, so a case can change limits and old records before the request and
    // later read what the sensor left in the same object. A test that needs the state from before
    // takes a copy.
    SENSORGEOMETRY& G() { return m_Sensor->m_Geometry; }
};

// Each row runs on a newly built bench, so anything that prepare does not set has its constructed
// value. That is why a row can expect 1080 in the record although its request changes nothing.
struct EXPOSURECASE {
    const char* name;
    SENSORCLASS sensorClass;
    // May be nullptr, which makes the std::function empty; the test checks for that before calling
    // it.
    std::function<void(CExposureBench&)> prepare;  // timing members as the head has them
    // Signed, so a value above 2,147,483,647 travels as its bit pattern: 4,000,000,000 is
    // 0xEE6B2800 and must leave as the bytes 00, 28, 6B, EE, lowest first.
    int32_t request;
    Writes sensorWrites;    // the chip's registers in order
    // An empty list is compared for SENSOR_GLUX9701 alone; in a row of another class it means that
    // the FPGA writes are not looked at.
    FpgaWrites fpgaWrites;  // without the bracket
    int32_t result;
    // The value -1 stands for the class's own Max, which the test looks up, so a row cannot expect
    // a record of -1 itself.
    int32_t recorded;  // m_ExposureTime.Value afterwards
};

// Sets the frame period asked for and the one the head is taken to hold. They differ where the
// byte order matters: with 256 and 0x1200, a request of 768 gives the frame 782 = 0x030E, whose
// middle byte 3 is below the held 0x12, so the middle byte goes first.
void FramePeriod(CExposureBench& b, int32_t value, int32_t applied)
{
    b.m_Sensor->m_FramePeriodValue = value;
    b.m_Sensor->m_FramePeriodApplied = applied;
}

// Multi-byte values are split over neighbouring registers, and the rows sit in pairs around a
// limit. For IMX273 with a frame of 1000, 986 still fits and the shutter gets 1000 - 986 = 14; 987
// does not, so the frame grows to 987 + 14 = 1001 = 0x03E9. IMX992 asks for 2087 in a frame of
// 2140, but the smallest shutter is 54, so 2140 - 54 = 2086 is recorded.
const EXPOSURECASE kExposureCases[] = {
    {"IMX174 long at 1056 x 950: the frame is the exposure", SENSOR_IMX174,
     [](CExposureBench& b) {
         // The request of 1500 is longer than this frame, which selects the long exposure. The
         // window set below takes away the 10 extra lines: the frame registers get 1500 = 0x05DC
         // here and 1510 = 0x05E6 in the next row.
         FramePeriod(b, 1000, 1000);
         b.G().m_RoiWidth = 1056;
         b.G().m_RoiHeight = 950;
     },
     1500, {{0x217, 0xDC}, {0x218, 0x05}, {0x29A, 10}, {0x29B, 0}}, {}, 1, 1500},
    {"IMX174 long elsewhere: exposure + 10", SENSOR_IMX174, [](CExposureBench& b) { FramePeriod(b, 1000, 1000); },
     1500, {{0x217, 0xE6}, {0x218, 0x05}, {0x29A, 10}, {0x29B, 0}}, {}, 1, 1500},
    {"IMX273 at V - 14: short, the frame held", SENSOR_IMX273, [](CExposureBench& b) { FramePeriod(b, 1000, 1000); },
     986, {{0x28D, 14}, {0x28E, 0}, {0x28F, 0}}, {}, 1, 986},
    {"IMX273 at V - 13: long, H M L (not below the held middle byte)", SENSOR_IMX273,
     [](CExposureBench& b) { FramePeriod(b, 1000, 1000); }, 987,
     {{0x212, 0}, {0x211, 3}, {0x210, 0xE9}, {0x28D, 14}, {0x28E, 0}, {0x28F, 0}}, {}, 1, 987},
    {"IMX273 down-safe: M, H, L below the held middle byte", SENSOR_IMX273,
     [](CExposureBench& b) { FramePeriod(b, 256, 0x1200); }, 768,
     {{0x211, 3}, {0x212, 0}, {0x210, 0x0E}, {0x28D, 14}, {0x28E, 0}, {0x28F, 0}}, {}, 1, 768},
    {"IMX992 e 2087 at V 2140 records 2086", SENSOR_IMX992, [](CExposureBench& b) { FramePeriod(b, 2140, 2140); },
     2087, {{0x2D6, 0}, {0x2D5, 0x08}, {0x2D4, 0x5C}, {0x440, 54}, {0x441, 0}, {0x442, 0}},
     {{133, 0x26}, {134, 0x08}, {155, 0}, {84, 100}, {85, 1}, {80, 43}, {81, 8}, {82, 0}}, 1, 2086},
    {"IMX226 mode 0 at 3071: short, shutter 8", SENSOR_IMX226, nullptr, 3071,
     {{13, 0}, {14, 0}, {11, 8}, {12, 0}}, {}, 1, 3071},
    {"IMX226 mode 0 at 3072: one extra frame, shutter 3086", SENSOR_IMX226, nullptr, 3072,
     {{13, 1}, {14, 0}, {11, 0x0E}, {12, 0x0C}}, {}, 1, 3072},
    {"IMX250 long, less than 10 lines up: only the frame length", SENSOR_IMX250,
     [](CExposureBench& b) {
         // Frame and previous exposure both matter here: 1505 is beyond the frame of 1000, and it
         // is 5 lines above the old 1500, so the frame registers alone change, to 1505 = 0x05E1.
         b.G().m_FrameLength = 1000;
         b.G().m_ExposureTime.Value = 1500;
     },
     1505, {{0x212, 0}, {0x211, 5}, {0x210, 0xE1}}, {}, 1, 1505},
    {"IMX250 long, 10 lines up: the shutter at the margin", SENSOR_IMX250,
     [](CExposureBench& b) {
         // The same start as the row before, but 1510 - 1500 reaches the limit of 10, so the
         // shutter registers follow the frame length 1510 = 0x05E6.
         b.G().m_FrameLength = 1000;
         b.G().m_ExposureTime.Value = 1500;
     },
     1510, {{0x212, 0}, {0x211, 5}, {0x210, 0xE6}, {0x28D, 10}, {0x28E, 0}, {0x28F, 0}}, {}, 1, 1510},
    {"IMX252 long: the hold register around frame and shutter", SENSOR_IMX252,
     [](CExposureBench& b) { b.G().m_FrameLength = 1000; }, 1500,
     {{0x208, 1}, {0x212, 0}, {0x211, 5}, {0x210, 0xE6}, {0x208, 0}, {0x208, 1}, {0x28D, 10}, {0x28E, 0}, {0x28F, 0},
      {0x208, 0}},
     {}, 1, 1500},
    {"IMX252 short: frame H M L, then the shutter under the hold", SENSOR_IMX252,
     [](CExposureBench& b) { b.G().m_FrameLength = 1000; }, 400,
     {{0x208, 1}, {0x212, 0}, {0x211, 3}, {0x210, 0xE8}, {0x208, 1}, {0x28D, 0x58}, {0x28E, 2}, {0x28F, 0},
      {0x208, 0}},
     {}, 1, 400},
    {"GLUX9701 e 0: shutter 0, the sensor frame clamped to 2, the FPGA copy 1", SENSOR_GLUX9701,
     [](CExposureBench& b) {
         // With no exposure the computed frame falls below the limits set here. Sensor registers 5
         // to 8 then carry the minimum 2, while the FPGA copy in 80 to 83 carries 1.
         FramePeriod(b, 1000, 1000);
         b.m_Sensor->m_FramePeriodMin = 2;
         b.m_Sensor->m_FramePeriodMax = 0xFFFF;
     },
     0, {{11, 0}, {12, 0}, {13, 0}, {14, 0}, {5, 2}, {6, 0}, {7, 0}, {8, 0}}, {{80, 1}, {81, 0}, {82, 0}, {83, 0}}, 1,
     0},
    {"GLUX9701 in one frame: shutter V - 1 - e", SENSOR_GLUX9701,
     [](CExposureBench& b) {
         // The shutter is 1000 - 1 - 100 = 899 = 0x0383, split over registers 11 and 12. The frame
         // stays as it is, so registers 5 to 8 are absent from the expected list.
         FramePeriod(b, 1000, 1000);
         b.m_Sensor->m_FramePeriodMax = 0xFFFF;
     },
     100, {{11, 0x83}, {12, 3}, {13, 0}, {14, 0}}, {}, 1, 100},
    {"GLUX9701 in short-exposure mode: nothing", SENSOR_GLUX9701,
     [](CExposureBench& b) { b.G().m_ShortExposureMode = 1; }, 100, {}, {}, 0, 1080},
    {"KP76 557: the head register 65 path with 0", SENSOR_KP76, nullptr, 557, {},
     {{98, 0}, {100, 0}, {101, 0}, {99, 2}, {99, 0}, {48, 0}, {49, 65}, {32, 0}, {33, 0}, {48, 1}}, 1, 557},
    {"KP76 558: the long-exposure count 557", SENSOR_KP76, nullptr, 558, {},
     {{98, 2}, {100, 0x2D}, {101, 2}, {99, 2}, {99, 0}}, 1, 558},
    {"KN58 4,000,000,000: the catalogue maximum is unsigned", SENSOR_KN58, nullptr, int32_t(4000000000u), {},
     {{226, 0x00}, {227, 0x28}, {228, 0x6B}, {229, 0xEE}, {160, 4}}, 1, int32_t(4000000000u)},
    {"IMX535 in trigger mode 1: no sensor register, the FPGA timer", SENSOR_IMX535,
     [](CExposureBench& b) {
         // In this mode the exposure goes as the plain number 7 into FPGA registers 133 and 134,
         // and the sensor list has to stay empty.
         b.m_Sensor->m_TriggerMode = 1;
         b.G().m_BitDepth = 8;
     },
     7, {}, {{133, 7}, {134, 0}, {155, 0}, {84, 100}, {85, 2}, {80, 237}, {81, 11}, {82, 0}}, 1, 7},
    {"Q87ZELT answers 1 after its three writes", SENSOR_Q87ZELT, nullptr, 0x123456, {},
     {{226, 0x56}, {227, 0x34}, {228, 0x12}}, 1, 62499},
    {"Y54ZELT above Max: Max written and recorded", SENSOR_Y54ZELT, nullptr, 0x7FFFFFFF, {}, {}, 1, -1},
    {"NH32: FPGA 0xE2/0xE3", SENSOR_NH32, nullptr, 0x1234, {}, {{0xE2, 0x34}, {0xE3, 0x12}}, 1, 0x1234},
};

// Holds no state of its own: the bench is built inside the test body because it needs the sensor
// class of the row.
class SensorExposureCase : public ::testing::TestWithParam<EXPOSURECASE> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Table, SensorExposureCase, ::testing::ValuesIn(kExposureCases),
                         [](const ::testing::TestParamInfo<EXPOSURECASE>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, and the row texts have spaces and colons. The index is used
                             // instead, and the row text is added to each failure message.
                             return "Case" + std::to_string(info.index);
                         });

// The prepare functions of this table set members and send nothing, so the write lists start with
// the first write of the request itself.
TEST_P(SensorExposureCase, WritesRecordsAndAnswers)
{
    const EXPOSURECASE& c = GetParam();
    CExposureBench bench(c.sensorClass);
    if (c.prepare)
        c.prepare(bench);
    // Resolved before the request, so the expectation is the limit that was in force when the call
    // began.
    const int32_t recorded = c.recorded == -1 ? bench.G().m_ExposureTime.Max : c.recorded;
    EXPECT_EQ(bench.m_Sensor->SetExposureTime(c.request), c.result) << c.name;
    // Compares the whole list, so order, repeats and surplus writes count. The long IMX252 row
    // depends on this: register 0x208 must appear four times, at its exact places around frame and
    // shutter.
    EXPECT_EQ(bench.m_Chip->m_Writes, c.sensorWrites) << c.name;
    // The GLUX9701 rows also state that nothing goes to the FPGA, for example when the exposure
    // fits the frame, so their empty lists are compared too.
    if (!c.fpgaWrites.empty() || c.sensorClass == SENSOR_GLUX9701) {
        EXPECT_EQ(bench.FpgaOnly(), c.fpgaWrites) << c.name;
    }
    EXPECT_EQ(bench.G().m_ExposureTime.Value, recorded) << c.name;
}

TEST(SensorExposure, Kp73UvPausesTenMillisecondsAfterEachByte)
{
    CExposureBench bench(SENSOR_KP73UV, 0x31E0);
    EXPECT_EQ(bench.m_Sensor->SetExposureTime(0x01020304), 1);
    // The log holds writes and pauses in one sequence, lowest byte first. The last byte has its
    // pause as well, so the request FA0=04 comes 10 ms after FE5.
    EXPECT_THAT(bench.Take(), ElementsAre("FE2=04", "+10", "FE3=03", "+10", "FE4=02", "+10", "FE5=01", "+10", "FA0=04"));
}

TEST(SensorExposure, GettersReadTheHeadBack)
{
    CExposureBench q87(SENSOR_Q87ZELT);
    // The result is not checked here, since the value read back below shows whether all three
    // bytes arrived: 0C, 0B and 0A, lowest first.
    q87.m_Sensor->SetExposureTime(0x0A0B0C);
    int32_t value = 0;
    EXPECT_EQ(q87.m_Sensor->GetExposureTime(&value), 1);
    EXPECT_EQ(value, 0x0A0B0C);

    for (SENSORCLASS c : {SENSOR_KP73UV, SENSOR_KN58}) {
        CExposureBench head(c, 0x31E0);
        ASSERT_EQ(head.m_Sensor->SetExposureTime(5000), 1);
        // A value no getter would report here, so an untouched variable can be told from one that
        // was filled.
        value = -7;
        EXPECT_EQ(head.m_Sensor->GetExposureTime(&value), 1) << g_SensorCatalogue[c].Name;
        EXPECT_EQ(value, 5000) << g_SensorCatalogue[c].Name;
        // A refused request leaves the caller's value.
        head.Fpga().m_RefusedWrites = {160};
        // The getter still answers 1 although its request was refused; a caller can recognise the
        // failure only by the unchanged value.
        value = -7;
        EXPECT_EQ(head.m_Sensor->GetExposureTime(&value), 1);
        EXPECT_EQ(value, -7) << g_SensorCatalogue[c].Name;
    }
    // A KP73UV head that stays busy: 100 rounds, then the value stays.
    CExposureBench busy(SENSOR_KP73UV, 0x31E0);
    // A single scripted answer serves every later read of register 32, so the head stays busy
    // until the getter gives up.
    busy.Fpga().Script(32, {1});
    value = -7;
    EXPECT_EQ(busy.m_Sensor->GetExposureTime(&value), 1);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(busy.Fpga().ReadsOf(32), 100);

    // This class has neither getter, so both answer 0.
    CExposureBench pk28(SENSOR_PK28);
    EXPECT_EQ(pk28.m_Sensor->GetExposureTime(&value), 0);
    EXPECT_EQ(pk28.m_Sensor->GetExposureTimeUs(&value), 0);
}

TEST(SensorExposure, Glux9701TriggerModeStopsAndStartsTheTimerEvenWhenAWriteFails)
{
    // Both passes expect the same frame around the traffic: register 88 is set to 0 first and to 1
    // last. If a failing write left the function early, the timer would remain stopped.
    for (bool refuse : {false, true}) {
        CExposureBench bench(SENSOR_GLUX9701);
        FramePeriod(bench, 1000, 1000);
        bench.m_Sensor->m_FramePeriodMax = 0xFFFF;
        bench.m_Sensor->m_TriggerMode = 1;
        if (refuse)
            bench.m_Chip->m_RefusedRegisters = {11};
        EXPECT_EQ(bench.m_Sensor->SetExposureTime(100), refuse ? 0 : 1);
        const FpgaWrites writes = bench.FpgaOnly();
        // Needed before front() and back(), which are undefined on an empty vector.
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), std::make_pair(uint8_t(88), uint8_t(0)));
        EXPECT_EQ(writes.back(), std::make_pair(uint8_t(88), uint8_t(1)));
        EXPECT_EQ(bench.G().m_ExposureTime.Value, refuse ? 1080 : 100);
        // The timer got the exposure and the fixed line period.
        EXPECT_EQ(bench.Fpga().m_Registers[84], 1375 & 0xFF);
        // 1375 is 5 x 256 + 95, so register 84 holds 95 and register 85 holds 5, in the refused
        // pass too.
        EXPECT_EQ(bench.Fpga().m_Registers[85], 1375 >> 8);
    }
}

TEST(SensorExposure, Kn58KeepsItsWaitTime)
{
    CExposureBench bench(SENSOR_KN58);
    int32_t value = 0;
    EXPECT_EQ(bench.m_Sensor->GetWaitTime(&value), 1);
    EXPECT_EQ(value, 300);
    // A negative time is accepted unchanged, which shows that no range is applied; the value lives
    // in the object, and nothing is written to the FPGA.
    EXPECT_EQ(bench.m_Sensor->SetWaitTime(-5), 1);
    EXPECT_EQ(bench.m_Sensor->GetWaitTime(&value), 1);
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(bench.Fpga().m_Writes.empty());
}

// ---- time conversions ------------------------------------------------------------------------------

TEST(SensorExposureTime, ZeroFailsWithoutTrafficWhereTheClassSaysSo)
{
    // In these classes a time of zero is an error and is not raised to the shortest exposure.
    for (SENSORCLASS c : {SENSOR_MT9F001, SENSOR_MT9J001, SENSOR_IMX178, SENSOR_RH24, SENSOR_NH32, SENSOR_QP34,
                          SENSOR_NP48, SENSOR_Q57ZELT}) {
        CExposureBench bench(c);
        const int32_t before = bench.G().m_ExposureTimeUs.Value;
        EXPECT_EQ(bench.m_Sensor->SetExposureTimeUs(0), 0) << g_SensorCatalogue[c].Name;
        // Take returns pauses and register reads as well as writes, so this is stricter than
        // looking at the write lists.
        EXPECT_TRUE(bench.Take().empty()) << g_SensorCatalogue[c].Name;
        EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, before);
    }
}

TEST(SensorExposureTime, ZeroClockOrLineLengthFailsBeforeAnyDivision)
{
    for (SENSORCLASS c :
         {SENSOR_MT9F001, SENSOR_MT9P001, SENSOR_IMX178, SENSOR_RH24, SENSOR_NH32, SENSOR_Q57ZELT, SENSOR_IMX183,
          SENSOR_IMX250, SENSOR_Y54ZELT, SENSOR_KP73UV, SENSOR_KN58, SENSOR_IMX273, SENSOR_IMX536, SENSOR_IMX992,
          SENSOR_IMX993, SENSOR_NP62, SENSOR_QH62, SENSOR_RK94, SENSOR_KP76, SENSOR_QP29, SENSOR_GLUX9701,
          SENSOR_IMX487, SENSOR_IMX535, SENSOR_IMX990, SENSOR_IMX991}) {
        CExposureBench bench(c, 0x31E0);
        // Both are cleared together because the classes differ in which of them they divide by. An
        // integer division by zero is undefined behaviour, so the check has to come before the
        // arithmetic.
        bench.G().m_PixelClockKHz = 0;
        bench.G().m_LineLength = 0;
        // A copy, taken after the two zeros are set, so it holds the records as they stand just
        // before the requests.
        const SENSORGEOMETRY before = bench.G();
        EXPECT_EQ(bench.m_Sensor->SetExposureTimeUs(1000), 0) << g_SensorCatalogue[c].Name;
        // The path in seconds computes with doubles, where a zero divisor gives infinity without
        // stopping the program; it therefore needs its own refusal.
        EXPECT_EQ(bench.m_Sensor->SetExposureSec(0.01), 0) << g_SensorCatalogue[c].Name;
        EXPECT_TRUE(bench.Fpga().m_Writes.empty()) << g_SensorCatalogue[c].Name;
        EXPECT_TRUE(bench.m_Chip->m_Writes.empty()) << g_SensorCatalogue[c].Name;
        EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, before.m_ExposureTimeUs.Value);
        EXPECT_EQ(bench.G().m_ExposureSecValue, before.m_ExposureSecValue);
    }
}

struct TIMECASE {
    const char* name;
    SENSORCLASS sensorClass;
    std::function<void(CExposureBench&)> prepare;
    // Takes the base class, so a row can choose the unit: 0.01 in seconds is the same time as 100
    // in 100 us units.
    std::function<int32_t(CSensorBase&)> request;
    int32_t result;
    // Here -1 skips the check, whereas in the field below it demands an unchanged record.
    int32_t lines;     // m_ExposureTime.Value afterwards, -1: not looked at
    int32_t recorded;  // m_ExposureTimeUs.Value afterwards, -1: as it was
};

// The recorded time follows the lines that were applied and not the request: IMX178 asks for 5000
// with a Max of 100 lines and records 9. The IMX990 rows ask for 0.1 s each time; 14532 lines mean
// about 6.9 us a line, 7715 lines about 13 us, and a window takes one line less than the full
// height.
const TIMECASE kTimeCases[] = {
    {"NH32 8191: the start line falls to 1, the time of the longest exposure", SENSOR_NH32, nullptr,
     [](CSensorBase& s) { return s.SetExposureTimeUs(8191); }, 1, 1, 232},
    {"ICX274 passes the time on and keeps its record", SENSOR_ICX274, nullptr,
     [](CSensorBase& s) { return s.SetExposureTimeUs(500); }, 1, 500, -1},
    {"IMX159 passes the time on and keeps its record", SENSOR_IMX159, nullptr,
     [](CSensorBase& s) { return s.SetExposureTimeUs(300); }, 1, 300, -1},
    {"IMX675 has no sensor-unit write", SENSOR_IMX675, nullptr, [](CSensorBase& s) { return s.SetExposureTimeUs(100); },
     0, -1, -1},
    {"IMX675 seconds too", SENSOR_IMX675, nullptr, [](CSensorBase& s) { return s.SetExposureSec(0.01); }, 0, -1, -1},
    {"IMX178 above Max: Max lines and their time", SENSOR_IMX178,
     [](CExposureBench& b) { b.G().m_ExposureTime.Max = 100; }, [](CSensorBase& s) { return s.SetExposureTimeUs(5000); },
     1, 100, 9},
    {"IMX990 with board bit 14: the fast line", SENSOR_IMX990,
     [](CExposureBench& b) { b.Fpga().m_Registers[0x11] = 0x40; }, [](CSensorBase& s) { return s.SetExposureTimeUs(1000); },
     1, 14532, 1000},
    {"IMX990 at full height", SENSOR_IMX990, nullptr, [](CSensorBase& s) { return s.SetExposureTimeUs(1000); }, 1, 7715,
     1000},
    {"IMX990 in a window", SENSOR_IMX990, [](CExposureBench& b) { b.G().m_RoiHeight = 512; },
     [](CSensorBase& s) { return s.SetExposureTimeUs(1000); }, 1, 7714, 1000},
    {"RK43 takes the time as its unit", SENSOR_RK43, nullptr, [](CSensorBase& s) { return s.SetExposureTimeUs(250); }, 1,
     -1, 250},
    {"Q87ZELT records the time after its writes", SENSOR_Q87ZELT, nullptr,
     [](CSensorBase& s) { return s.SetExposureTimeUs(100); }, 1, -1, 100},
    {"NaN seconds: nothing", SENSOR_IMX174, nullptr,
     [](CSensorBase& s) { return s.SetExposureSec(std::numeric_limits<double>::quiet_NaN()); }, 0, 1244, -1},
};

class SensorExposureTimeCase : public ::testing::TestWithParam<TIMECASE> {};

INSTANTIATE_TEST_SUITE_P(Table, SensorExposureTimeCase, ::testing::ValuesIn(kTimeCases),
                         [](const ::testing::TestParamInfo<TIMECASE>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// The time record is read after prepare and before the request, so a row with -1 is compared with
// the state the request really met.
TEST_P(SensorExposureTimeCase, ConvertsAppliesAndRecords)
{
    const TIMECASE& c = GetParam();
    CExposureBench bench(c.sensorClass);
    if (c.prepare)
        c.prepare(bench);
    const int32_t before = bench.G().m_ExposureTimeUs.Value;
    EXPECT_EQ(c.request(*bench.m_Sensor), c.result) << c.name;
    if (c.lines >= 0) {
        EXPECT_EQ(bench.G().m_ExposureTime.Value, c.lines) << c.name;
    }
    EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, c.recorded < 0 ? before : c.recorded) << c.name;
    // An answer of 0 must also mean that neither the sensor nor the FPGA was written, so a refused
    // conversion has no side effect on the head.
    if (c.result == 0) {
        EXPECT_TRUE(bench.m_Chip->m_Writes.empty() && bench.Fpga().m_Writes.empty()) << c.name;
    }
}

TEST(SensorExposureTime, SecondsBelowTheMinimumApplyAndRecordTheMinimum)
{
    CExposureBench bench(SENSOR_IMX174);
    const double minimum = bench.G().m_ExposureSecMin;
    EXPECT_EQ(bench.m_Sensor->SetExposureSec(minimum / 2), 1);
    EXPECT_DOUBLE_EQ(bench.G().m_ExposureSecValue, minimum);
    // One second has 10,000 units of 100 us, and the cast cuts the fraction off, so a minimum
    // below 100 us would be recorded as 0 here while the record in seconds keeps it exactly.
    EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, int32_t(minimum * 10000));
    EXPECT_EQ(bench.G().m_ExposureTime.Value, 1);
    // Infinity is clamped by the range like any other value.
    EXPECT_EQ(bench.m_Sensor->SetExposureSec(std::numeric_limits<double>::infinity()), 1);
    EXPECT_DOUBLE_EQ(bench.G().m_ExposureSecValue, bench.G().m_ExposureSecMax);
    // Negative infinity ends at the minimum in the same way. NaN is different, since it has no
    // place in a range; it is refused, as the last row of the time table shows.
    EXPECT_EQ(bench.m_Sensor->SetExposureSec(-std::numeric_limits<double>::infinity()), 1);
    EXPECT_DOUBLE_EQ(bench.G().m_ExposureSecValue, minimum);
}

TEST(SensorExposureTime, Imx183WritesItsWholeFrameStepsIntoRegister13)
{
    CExposureBench bench(SENSOR_IMX183);
    EXPECT_EQ(bench.m_Sensor->SetExposureTimeUs(333), 1);
    ASSERT_FALSE(bench.m_Chip->m_Writes.empty());
    // The 33.3 ms asked for fit into one frame, so the number of whole frames is 0. The register
    // is written all the same, as the last write, which replaces a count left by a longer
    // exposure.
    EXPECT_EQ(bench.m_Chip->m_Writes.back(), std::make_pair(uint32_t(13), uint32_t(0)));
    EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, 333);
}

TEST(SensorExposureTime, Qp29OneSecondTakesTheThirdRange)
{
    CExposureBench bench(SENSOR_QP29);
    EXPECT_EQ(bench.m_Sensor->SetExposureTimeUs(10000), 1);
    // One second is 10,000 units. The sensor gets a fixed shutter in this range, and the length is
    // carried by the FPGA count 60 in registers 135 and 136.
    EXPECT_EQ(bench.m_Chip->m_Writes, (Writes{{0x204, 0}, {0x205, 8}, {0x206, 0}, {0x207, 8}}));
    EXPECT_THAT(bench.FpgaOnly(), ElementsAre(std::make_pair(uint8_t(135), uint8_t(60)),
                                              std::make_pair(uint8_t(136), uint8_t(0))));
    const std::vector<std::string> lines = bench.Take();
    // Register 135 is 0x87 and 60 is 0x3C in the log. The search finds the low byte, and the two
    // lines after it must be the 10 ms pause and the high byte.
    const auto at = std::find(lines.begin(), lines.end(), "F87=3C");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "+10");
    EXPECT_EQ(*(at + 2), "F88=00");
    // The record is the time that the 60 steps give, 1.0166 s, and not the second that was asked
    // for.
    EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, 10166);
}

TEST(SensorExposureTime, Glux9701ShortExposureModeFollowsItsRegisters)
{
    CExposureBench bench(SENSOR_GLUX9701);
    auto& glux = static_cast<CSensorGLUX9701&>(*bench.m_Sensor);
    EXPECT_EQ(glux.IsShortExposureModeAvailable(), 1);
    EXPECT_EQ(glux.SetShortExposureMode(1), 1);
    EXPECT_EQ(glux.m_Geometry.m_ShortExposureMode, 1);
    EXPECT_EQ(bench.m_Chip->m_Registers[90], 100u);
    // While the mode is on, the normal request is refused, and the time in seconds comes from a
    // fixed 120 clocks: divided by kHz and then by 1000, they give seconds.
    EXPECT_EQ(glux.SetExposureTimeUs(100), 0);
    double seconds = 0;
    EXPECT_EQ(glux.GetExposureSec(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 120.0 / glux.m_Geometry.m_PixelClockKHz / 1000);

    // The three registers are judged together: 100, 32, 31 means on and three times 255 means off.
    // With any other mix the getter reports nothing, which the table marks with -9, the value the
    // caller's variable starts with.
    struct PATTERN {
        uint32_t r90, r91, r92;
        int32_t reported;
    };
    for (const PATTERN p : {PATTERN{100, 32, 31, 1}, PATTERN{255, 255, 255, 0}, PATTERN{1, 2, 3, -9}}) {
        bench.m_Chip->m_Registers[90] = p.r90;
        bench.m_Chip->m_Registers[91] = p.r91;
        bench.m_Chip->m_Registers[92] = p.r92;
        // Neither 0 nor 1, so it shows whether the getter updated the member. For the unknown
        // pattern the 7 must survive, although the answer is 1.
        glux.m_Geometry.m_ShortExposureMode = 7;
        int32_t mode = -9;
        EXPECT_EQ(glux.GetShortExposureMode(&mode), 1);
        EXPECT_EQ(mode, p.reported);
        EXPECT_EQ(glux.m_Geometry.m_ShortExposureMode, p.reported == -9 ? 7 : p.reported);
    }
    // One refused register of the group fails the whole switch, and the member must not claim a
    // mode that the sensor did not take completely.
    bench.m_Chip->m_RefusedRegisters = {91};
    glux.m_Geometry.m_ShortExposureMode = 0;
    EXPECT_EQ(glux.SetShortExposureMode(1), 0);
    EXPECT_EQ(glux.m_Geometry.m_ShortExposureMode, 0);
}

TEST(SensorExposureTime, Y87RedeSendsTheConsoleCommandAndRecordsOnlyOnOk)
{
    zmtest::CCameraDataHome home;
    CSensorBench bench(0x3180);
    auto head = std::make_shared<zmtest::CSimConsoleHead>();
    bench.m_Device->AddI2cDevice(zmtest::CChipSensorBench::kBus, head);
    auto sensor = bench.Sensor(SENSOR_Y87REDE, zmtest::CChipSensorBench::kBus);
    head->Answer(zmtest::CSimConsoleHead::Reply("OK\r\n"));
    EXPECT_EQ(sensor->SetExposureTimeUs(70), 1);  // 70 x 4000 / 70 = 4000 units of 1.75 us
    ASSERT_FALSE(head->m_Commands.empty());
    EXPECT_EQ(head->m_Commands.back(), "i -v 4000\n");
    EXPECT_EQ(sensor->m_Geometry.m_ExposureTime.Value, 4000);
    EXPECT_EQ(sensor->m_Geometry.m_ExposureTimeUs.Value, 70);
    // Three refusals are queued so that up to three attempts at the command are each answered with
    // NG.
    for (int32_t i = 0; i < 3; ++i)
        head->Answer(zmtest::CSimConsoleHead::Reply("NG\r\n"));
    EXPECT_EQ(sensor->SetExposureTimeUs(35), 0);
    // The command for 35 x 4000 / 70 = 2000 units did go out; only the answer decides about the
    // records, which stay at 4000 and 70.
    EXPECT_EQ(head->m_Commands.back(), "i -v 2000\n");
    EXPECT_EQ(sensor->m_Geometry.m_ExposureTime.Value, 4000);
    EXPECT_EQ(sensor->m_Geometry.m_ExposureTimeUs.Value, 70);
}

// ---- refused writes ------------------------------------------------------------------------------------

struct REFUSALCASE {
    const char* name;
    SENSORCLASS sensorClass;
    // Runs after the sensor is built, so construction meets a head that accepts everything.
    std::function<void(CExposureBench&)> refuse;
    int32_t request;
    // Not tied to recordKept: the Q57ZELT row answers 1 with the record kept, and the MT9F001 row
    // answers 0 with the record changed.
    int32_t result;
    bool recordKept;  // m_ExposureTime.Value as it was
};

// Several rows refuse a later byte of a value, such as 0x29B after 0x29A or 227 after 226. The
// head has then taken a part of the exposure, and the record still has to show the old one.
const REFUSALCASE kRefusals[] = {
    {"RH24", SENSOR_RH24, [](CExposureBench& b) { b.m_Chip->m_NakWrites = 100; }, 50, 0, true},
    {"NH32 first byte", SENSOR_NH32, [](CExposureBench& b) { b.Fpga().m_RefusedWrites = {0xE2}; }, 50, 0, true},
    {"KP73UV request", SENSOR_KP73UV, [](CExposureBench& b) { b.Fpga().m_RefusedWrites = {160}; }, 50, 0, true},
    {"KN58 request", SENSOR_KN58, [](CExposureBench& b) { b.Fpga().m_RefusedWrites = {160}; }, 50, 0, true},
    {"Q57ZELT middle byte answers 1 unrecorded", SENSOR_Q57ZELT,
     [](CExposureBench& b) { b.Fpga().m_RefusedWrites = {134}; }, 50, 1, true},
    {"Q87ZELT", SENSOR_Q87ZELT, [](CExposureBench& b) { b.Fpga().m_RefusedWrites = {227}; }, 50, 0, true},
    {"IMX273 shutter", SENSOR_IMX273, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x28E}; }, 50, 0, true},
    {"IMX174 shutter", SENSOR_IMX174, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x29B}; }, 50, 0, true},
    {"IMX250 short shutter", SENSOR_IMX250, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x28D}; }, 50, 0,
     true},
    {"IMX252 short shutter", SENSOR_IMX252, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x28D}; }, 5, 0,
     true},
    {"IMX990 frame", SENSOR_IMX990, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x2D5}; }, 50, 0, true},
    {"IMX992 shutter", SENSOR_IMX992, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x441}; }, 50, 0, true},
    {"IMX487 shutter", SENSOR_IMX487, [](CExposureBench& b) { b.m_Chip->m_RefusedRegisters = {0x442}; }, 50, 0, true},
    {"IMX159 high byte: recorded, 1", SENSOR_IMX159, [](CExposureBench& b) { b.m_Chip->m_NakWrites = 100; }, 50, 1,
     false},
    {"MT9F001 records before writing", SENSOR_MT9F001, [](CExposureBench& b) { b.m_Chip->m_NakWrites = 100; }, 50, 0,
     false},
};

TEST(SensorExposure, ARefusedWriteLeavesTheRecordsWhereTheClassSaysSo)
{
    for (const REFUSALCASE& c : kRefusals) {
        CExposureBench bench(c.sensorClass, 0x31E0);
        c.refuse(bench);
        const int32_t before = bench.G().m_ExposureTime.Value;
        const int32_t timeBefore = bench.G().m_ExposureTimeUs.Value;
        EXPECT_EQ(bench.m_Sensor->SetExposureTime(c.request), c.result) << c.name;
        // Compares in both directions: a row with recordKept false demands a change, so its
        // request must differ from the constructed exposure.
        EXPECT_EQ(bench.G().m_ExposureTime.Value == before, c.recordKept) << c.name;
        if (c.result == 0) {
            // The refusal is still active, so the largest time fails too. The time record must
            // stay even for MT9F001, whose line record changes before the write; the answer itself
            // is not checked.
            bench.m_Sensor->SetExposureTimeUs(bench.G().m_ExposureTimeUs.Max);
            EXPECT_EQ(bench.G().m_ExposureTimeUs.Value, timeBefore) << c.name;
        }
    }
}
