// Windows, subsampling, binning and output depth of the sensor classes
// against the simulated camera: what is refused before anything is sent,
// what reaches the head, what is stored and reported.
#include "drivers/j5/sensors/SensorIMX159.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "drivers/j5/sensors/SensorRegionForms.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"
#include "tests/support/SensorSpy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zmtest::CSensorBench;
using zmtest::WritesTo;

namespace {


// The fields stand in the argument order of SetROI, with each start next to its size: x, width, y,
// height. A row written as x, y, width, height would compile and test another window.
struct WINDOW5 {
    int32_t x, width, y, height, mode;
    // Lets a test compare a whole window, mode included, in one expectation.
    bool operator==(const WINDOW5&) const = default;
};

WINDOW5 Stored(const CSensorBase& s)
{
    // Reads the geometry rather than calling GetROI, because the two can differ: the RK94 stores
    // mode 17 and reports 0.
    const SENSORGEOMETRY& g = s.m_Geometry;
    return {g.m_RoiX, g.m_RoiWidth, g.m_RoiY, g.m_RoiHeight, g.m_RoiMode};
}

int32_t Apply(CSensorBase& s, const WINDOW5& w)
{
    return s.SetROI(w.x, w.width, w.y, w.height, w.mode);
}

// The last value written to each FPGA register.
uint8_t LastFpga(const zmtest::CSimFpga& fpga, uint8_t reg)
{
    // Searches from the end, because a register can be written more than once in one call and the
    // last value is the one the head keeps.
    for (auto it = fpga.m_Writes.rbegin(); it != fpga.m_Writes.rend(); ++it) {
        if (it->first == reg)
            return it->second;
    }
    // A register that was never written marks the test as failed but does not stop it; the 0
    // returned only lets the caller go on.
    ADD_FAILURE() << "FPGA " << int(reg) << " not written";
    return 0;
}

// Joins count neighbouring registers, lowest byte in the first. The loop starts at the highest, so
// bytes 0x00, 0x10, 0x00 in 124 to 126 give 0x1000.
uint64_t LastFpgaBytes(const zmtest::CSimFpga& fpga, uint8_t first, int32_t count)
{
    uint64_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        value = value << 8 | LastFpga(fpga, uint8_t(first + i));
    return value;
}

uint64_t CommandFrame(const zmtest::SIMLINECOMMAND& c)
{
    // Puts both halves of a command into one 64-bit word, whose top byte is the number by which
    // the tests tell commands apart.
    return uint64_t(c.reg) << 32 | c.value;
}

struct CRegionBench : CSensorBench {
    // m_Chip is declared before m_Sensor, and members are built in that order, so the chip is on
    // the bus before the head looks for it. The chip stays at 0x48 even when the head is given
    // another bus address.
    explicit CRegionBench(SENSORCLASS c, uint8_t bus = 0x48, int32_t valueBytes = 1)
        : m_Chip(AddChip(0x48, 2, valueBytes)), m_Sensor(Sensor(c, bus))
    {
        // Building the head may write registers; dropping those writes leaves each test with its
        // own traffic.
        Forget();
    }
    // Clears the logs only. The register contents stay, which the MT9F002 test relies on when it
    // repeats a window.
    void Forget()
    {
        m_Chip->m_Writes.clear();
        Fpga().m_Writes.clear();
        Fpga().m_Commands.clear();
    }
    // A head can be reached by three ways, chip registers, FPGA registers and line commands, and
    // all three must be empty.
    bool NothingWritten() const
    {
        return m_Chip->m_Writes.empty() && m_Device->Fpga().m_Writes.empty() && m_Device->Fpga().m_Commands.empty();
    }
    std::shared_ptr<zmtest::CSimSensorChip> m_Chip;
    std::unique_ptr<CSensorBase> m_Sensor;
};

struct REFUSAL {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    SENSORCLASS c;
    // Width in bytes of the simulated chip's register values; rows for heads with 16-bit registers
    // need 2.
    int32_t valueBytes;
    WINDOW5 window;
};

// A start so large that start + size passes INT_MAX for the sizes used with it. A limit check that
// added the two in 32 bits could wrap to a negative sum and accept the window. It is a multiple of
// 16, so for many classes alignment is not what refuses it.
constexpr int32_t kNearLimit = INT_MAX - 15;  // 2^31 - 16

// Each row breaks a limit of its class. IMX178_wide ends at 4 + 3072 = 3076 on an array 3072 wide.
// IMX174_rounds_up_to_the_edge starts at -3, which would round up to 0, so the sign counts before
// rounding. IMX265_negative_width has 16 - 16 = 0 as its end, inside the array, and is still
// refused.
const REFUSAL kSensorRegionRefusals[] = {
    {"Y54ZELT_wide", SENSOR_Y54ZELT, 1, {4, 640, 0, 512, 0}},
    {"Y54ZELT_wrapping", SENSOR_Y54ZELT, 1, {kNearLimit, 256, 0, 64, 0}},
    {"RK43_tall", SENSOR_RK43, 1, {0, 64, 0, 1 << 20, 0}},
    {"YH43_wrapping", SENSOR_YH43, 1, {kNearLimit, 256, 0, 8, 0}},
    {"RH24_wrapping", SENSOR_RH24, 2, {kNearLimit, 256, 0, 64, 0}},
    {"IMX178_wide", SENSOR_IMX178, 1, {4, 3072, 0, 64, 0}},
    {"IMX675_wrapping", SENSOR_IMX675, 1, {kNearLimit - 1, 256, 0, 64, 1}},
    {"MT9F001_wrapping", SENSOR_MT9F001, 2, {kNearLimit, 256 + 64, 0, 64, 0}},
    {"MT9F002_wide", SENSOR_MT9F002, 2, {16, 4608, 0, 64, 0}},
    {"MT9J001_unaligned", SENSOR_MT9J001, 2, {2, 640, 0, 64, 1}},
    {"MT9P001_mode3", SENSOR_MT9P001, 1, {0, 640, 0, 64, 3}},
    {"MT9P001_narrow", SENSOR_MT9P001, 1, {0, 304, 0, 64, 0}},
    {"QP29_wrapping", SENSOR_QP29, 1, {kNearLimit - 1, 256, 0, 64, 0}},
    {"KP73UV_wrapping", SENSOR_KP73UV, 1, {0, 2048, kNearLimit, 256, 0}},
    {"KN58_tall", SENSOR_KN58, 1, {0, 2048, 4000, 200, 0}},
    {"GLUX9701_low", SENSOR_GLUX9701, 1, {0, 1280, 1000, 100, 0}},
    {"GLUX9701_above", SENSOR_GLUX9701, 1, {0, 1280, -2, 100, 0}},
    {"GLUX9701_short", SENSOR_GLUX9701, 1, {0, 1280, 0, 6, 0}},
    {"IMX226_negative", SENSOR_IMX226, 1, {-8, 1000, 0, 500, 1}},
    {"IMX226_wrapping", SENSOR_IMX226, 1, {kNearLimit - 7, 256, 0, 500, 0}},
    {"IMX226_mode2", SENSOR_IMX226, 1, {0, 1000, 0, 500, 2}},
    {"IMX183_other", SENSOR_IMX183, 1, {0, 2048, 0, 1024, 0}},
    {"IMX183_full_mode1", SENSOR_IMX183, 1, {0, 5520, 0, 3680, 1}},
    {"Q57ZELT_corner", SENSOR_Q57ZELT, 1, {0, 320, 0, 240, 0}},
    {"RK94_wrapping", SENSOR_RK94, 1, {kNearLimit - 15, 256, 0, 64, 0}},
    {"RK94_unaligned", SENSOR_RK94, 1, {8, 256, 0, 64, 0}},
    {"QH62_small", SENSOR_QH62, 1, {0, 6, 0, 64, 0}},
    {"KP76_wide", SENSOR_KP76, 1, {4, 2160, 0, 64, 0}},
    {"NP62_negative", SENSOR_NP62, 1, {-12, 1200, 0, 64, 0}},
    {"IMX174_wrapping", SENSOR_IMX174, 1, {kNearLimit + 1, 256, 0, 64, 0}},
    {"IMX174_tall", SENSOR_IMX174, 1, {0, 256, 4, 1200, 0}},
    {"IMX250_wrapping", SENSOR_IMX250, 1, {0, 256, kNearLimit + 1, 64, 0}},
    {"IMX264_wide", SENSOR_IMX264, 1, {4, 2448, 0, 64, 0}},
    {"IMX252_unaligned_mode2", SENSOR_IMX252, 1, {4, 1024, 16, 768, 2}},
    {"IMX252_odd", SENSOR_IMX252, 1, {1, 1024, 0, 768, 0}},
    {"IMX265_wrapping", SENSOR_IMX265, 1, {kNearLimit, 256, 0, 64, 0}},
    {"IMX273_negative", SENSOR_IMX273, 1, {-8, 640, 0, 480, 0}},
    {"IMX273_above", SENSOR_IMX273, 1, {0, 640, -2, 480, 0}},
    {"IMX273_off_the_array", SENSOR_IMX273, 1, {808, 640, 0, 480, 0}},
    {"IMX273_wrapping", SENSOR_IMX273, 1, {0, 640, kNearLimit, 480, 0}},
    {"IMX273_narrow", SENSOR_IMX273, 1, {0, 512, 0, 480, 0}},
    {"IMX273_mode2", SENSOR_IMX273, 1, {0, 1440, 0, 1080, 2}},
    {"IMX273_mode1_inside", SENSOR_IMX273, 1, {8, 1440, 0, 1080, 1}},
    {"IMX487_negative", SENSOR_IMX487, 1, {-16, 1024, 0, 512, 0}},
    {"IMX487_off_the_array", SENSOR_IMX487, 1, {1840, 1024, 0, 512, 0}},
    {"IMX487_mode17_below", SENSOR_IMX487, 1, {0, 1024, 2336, 544, 17}},
    {"IMX487_mode2", SENSOR_IMX487, 1, {0, 1024, 0, 512, 2}},
    {"IMX487_narrow", SENSOR_IMX487, 1, {0, 592, 0, 512, 0}},
    {"IMX536_mode1_smaller", SENSOR_IMX536, 1, {0, 2832, 0, 2848, 1}},
    {"IMX536_above", SENSOR_IMX536, 1, {0, 1024, -16, 512, 0}},
    {"IMX536_mode17", SENSOR_IMX536, 1, {0, 1024, 0, 512, 17}},
    {"IMX535_wide", SENSOR_IMX535, 1, {16, 4096, 0, 512, 0}},
    {"IMX535_wrapping", SENSOR_IMX535, 1, {kNearLimit, 256, 0, 64, 0}},
    {"IMX535_mode17_unaligned", SENSOR_IMX535, 1, {16, 1024, 0, 512, 17}},
    {"IMX990_wrapping", SENSOR_IMX990, 1, {kNearLimit, 256, 0, 64, 0}},
    {"IMX991_tall", SENSOR_IMX991, 1, {0, 640, 8, 512, 0}},
    {"IMX992_unaligned", SENSOR_IMX992, 1, {4, 1024, 0, 512, 0}},
    {"IMX992_mode2", SENSOR_IMX992, 1, {0, 1024, 0, 512, 2}},
    {"IMX993_wide", SENSOR_IMX993, 1, {0, 2176, 0, 512, 0}},
    {"IMX993_wrapping", SENSOR_IMX993, 1, {0, 1024, kNearLimit, 512, 0}},
    // Negative starts (before or after the class's rounding) and sizes.
    {"IMX174_left_of_the_array", SENSOR_IMX174, 1, {-4, 256, 0, 64, 0}},
    {"IMX174_rounds_up_to_the_edge", SENSOR_IMX174, 1, {-3, 256, 0, 64, 0}},
    {"IMX174_above_exact", SENSOR_IMX174, 1, {0, 1056, -2, 950, 0}},
    {"IMX250_above", SENSOR_IMX250, 1, {0, 256, -4, 64, 0}},
    {"IMX264_left_half", SENSOR_IMX264, 1, {-8, 256, 0, 64, 1}},
    {"IMX252_left", SENSOR_IMX252, 1, {-2, 1024, 0, 768, 0}},
    {"IMX265_above", SENSOR_IMX265, 1, {0, 1024, -8, 768, 2}},
    {"IMX265_negative_width", SENSOR_IMX265, 1, {16, -16, 0, 768, 0}},
    {"IMX535_left", SENSOR_IMX535, 1, {-16, 1024, 0, 512, 0}},
    {"IMX535_mode17_above", SENSOR_IMX535, 1, {0, 1024, -32, 512, 17}},
    {"IMX990_left", SENSOR_IMX990, 1, {-8, 256, 0, 64, 0}},
    {"IMX990_rounds_up_to_the_edge", SENSOR_IMX990, 1, {-7, 256, 0, 64, 0}},
    {"IMX991_above", SENSOR_IMX991, 1, {0, 256, -8, 64, 0}},
    {"IMX992_left", SENSOR_IMX992, 1, {-8, 1024, 0, 512, 0}},
    {"IMX993_mode17_above", SENSOR_IMX993, 1, {0, 1024, -32, 512, 17}},
    {"IMX993_negative_height", SENSOR_IMX993, 1, {0, 1024, 64, -32, 17}},
    {"RH24_above", SENSOR_RH24, 2, {0, 256, -2, 64, 0}},
};

class SensorWindowRefusal : public ::testing::TestWithParam<REFUSAL> {};

}  // namespace

// All checks have to come before the first write and before the geometry changes. A class that
// sent half a window and then refused would leave head and geometry disagreeing.
TEST_P(SensorWindowRefusal, WritesNothingAndKeepsTheStoredWindow)
{
    const REFUSAL& r = GetParam();
    CRegionBench bench(r.c, 0x48, r.valueBytes);
    // Taken after construction, since each class starts with its own window.
    const WINDOW5 before = Stored(*bench.m_Sensor);
    EXPECT_EQ(Apply(*bench.m_Sensor, r.window), 0);
    EXPECT_TRUE(bench.NothingWritten());
    EXPECT_EQ(Stored(*bench.m_Sensor), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SensorWindowRefusal, ::testing::ValuesIn(kSensorRegionRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SensorWindow, SimpleFormsRoundStoreAndWrite)
{
    CRegionBench y54(SENSOR_Y54ZELT);
    y54.m_Sensor->m_Geometry.m_RoiMode = 5;
    EXPECT_EQ(y54.m_Sensor->SetROI(1, 301, 3, 99, 9), 1);
    // Start and size both go up to the next multiple of 4: 1 to 4, 301 to 304, 3 to 4, 99 to 100.
    // The mode 9 is ignored and the stored 5 stays.
    EXPECT_EQ(Stored(*y54.m_Sensor), (WINDOW5{4, 304, 4, 100, 5}));
    // This head's window exists only in the geometry; nothing is sent.
    EXPECT_TRUE(y54.NothingWritten());

    CRegionBench rh24(SENSOR_RH24, 0x48, 2);
    EXPECT_EQ(rh24.m_Sensor->SetROI(2, 638, 1, 479, 0), 1);
    // The sizes arrive rounded up, 479 as 480 in register 5 and 638 as 640 in register 7, with the
    // vertical pair written first.
    EXPECT_THAT(rh24.m_Chip->m_Writes, ElementsAre(std::pair(4u, 70u), std::pair(5u, 480u), std::pair(6u, 136u),
                                                   std::pair(7u, 640u)));

    CRegionBench pk92(SENSOR_PK92);
    // PK92 checks and rounds nothing, so even a negative start and an oversized width are stored
    // and reported as given.
    EXPECT_EQ(pk92.m_Sensor->SetROI(-5, 9999, 3, 7, 17), 1);
    EXPECT_EQ(Stored(*pk92.m_Sensor), (WINDOW5{-5, 9999, 3, 7, 17}));
    int32_t x = 0, w = 0, y = 0, h = 0, m = 0;
    EXPECT_EQ(pk92.m_Sensor->GetROI(&x, &w, &y, &h, &m), 1);
    EXPECT_EQ((WINDOW5{x, w, y, h, m}), (WINDOW5{-5, 9999, 3, 7, 17}));
    // PK28 has no window to report and answers 0, even when it is built without a camera.
    EXPECT_EQ(CreateSensor(SENSOR_PK28, nullptr, 0x48)->GetROI(&x, &w, &y, &h, &m), 0);
}

TEST(SensorWindow, Kp73uvTakesLinesOnlyAndRoundsThemUp)
{
    CRegionBench bench(SENSOR_KP73UV);
    // Two busy answers and then idle, which makes exactly the three reads of register 32 counted
    // at the end.
    bench.Fpga().Script(32, {1, 1, 0});
    EXPECT_EQ(bench.m_Sensor->SetROI(100, 300, 11, 201, 0), 1);
    const WINDOW5 stored = Stored(*bench.m_Sensor);
    // The x and width passed in are ignored in favour of the full line of 2048. Only y and height
    // count, each rounded up to an even number: 11 to 12 and 201 to 202.
    EXPECT_EQ(stored.x, 0);
    EXPECT_EQ(stored.width, 2048);
    EXPECT_EQ(stored.y, 12);
    EXPECT_EQ(stored.height, 202);
    // Sizes go out low byte first: 202 lines in 154 and 155, then 202 + 2 = 204 in 235 and 236.
    // Command 4 through 160 follows each of the two groups for the head, the size and then the
    // start.
    EXPECT_THAT(bench.Fpga().m_Writes,
                ElementsAre(std::pair(uint8_t(154), uint8_t(202)), std::pair(uint8_t(155), uint8_t(0)),
                            std::pair(uint8_t(235), uint8_t(204)), std::pair(uint8_t(236), uint8_t(0)),
                            std::pair(uint8_t(160), uint8_t(4)), std::pair(uint8_t(233), uint8_t(12)),
                            std::pair(uint8_t(234), uint8_t(0)), std::pair(uint8_t(160), uint8_t(4))));
    EXPECT_EQ(bench.Fpga().ReadsOf(32), 3);
}

TEST(SensorWindow, Kp73uvBusyForeverGoesOnAfterAHundredRounds)
{
    CRegionBench bench(SENSOR_KP73UV);
    // The last scripted answer repeats, so the head stays busy. The wait ends after 100 reads and
    // the window is still sent, with the call returning 1.
    bench.Fpga().Script(32, {1});
    EXPECT_EQ(bench.m_Sensor->SetROI(0, 2048, 0, 100, 0), 1);
    EXPECT_EQ(bench.Fpga().ReadsOf(32), 100);
    EXPECT_EQ(LastFpga(bench.Fpga(), 233), 0);
}

TEST(SensorWindow, Kn58OutputLinesByHdrModeAndAHeadThatNeverAnswers)
{
    CRegionBench bench(SENSOR_KN58, 0x6C);
    // In this HDR mode the output has 2 * 300 + 3 = 603 lines, 0x5B in 154 and 2 in 155. The head
    // itself still gets 300 + 2 = 302, of which 235 holds the low byte, 46.
    bench.m_Sensor->m_HdrModeEx = 2;
    EXPECT_EQ(bench.m_Sensor->SetROI(5, 7, 10, 300, 3), 1);
    EXPECT_EQ(LastFpga(bench.Fpga(), 154), uint8_t(603));
    EXPECT_EQ(LastFpga(bench.Fpga(), 155), uint8_t(603 >> 8));
    EXPECT_EQ(LastFpga(bench.Fpga(), 235), 302 & 0xFF);
    EXPECT_EQ(LastFpga(bench.Fpga(), 233), 10);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_RoiY, 10);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_RoiHeight, 300);

    CRegionBench silent(SENSOR_KN58, 0x6C);
    silent.Fpga().Script(32, {-1});
    const WINDOW5 before = Stored(*silent.m_Sensor);
    EXPECT_EQ(silent.m_Sensor->SetROI(0, 2048, 0, 100, 0), 0);
    // The output lines, 100 + 2 = 102, are written before the wait for the head. They have
    // therefore changed when the call fails, while the stored window has not.
    EXPECT_THAT(silent.Fpga().m_Writes,
                ElementsAre(std::pair(uint8_t(154), uint8_t(102)), std::pair(uint8_t(155), uint8_t(0))));
    // A failed read is retried within each round, so a silent head costs 10000 reads, against 100
    // for the KP73UV that only reports busy.
    EXPECT_EQ(silent.Fpga().ReadsOf(32), 100 * 100);
    EXPECT_EQ(Stored(*silent.m_Sensor), before);
}

TEST(SensorWindow, Q57ZeltThreeWindowsAndTheShutterRegister)
{
    CRegionBench bench(SENSOR_Q57ZELT);
    bench.Fpga().m_Registers[129] = 1;
    EXPECT_EQ(bench.m_Sensor->SetROI(160, 320, 136, 240, 0), 1);
    EXPECT_EQ(LastFpga(bench.Fpga(), 143), 3);
    EXPECT_EQ(LastFpga(bench.Fpga(), 68), 64);
    EXPECT_EQ(LastFpga(bench.Fpga(), 136), 34);
    // The line length follows the chosen window, 320 here and 640 for the full one, so timing
    // derived from it changes with the window.
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, 320);
    EXPECT_EQ(Stored(*bench.m_Sensor).width, 320);
    EXPECT_EQ(bench.m_Sensor->SetROI(0, 640, 0, 512, 0), 1);
    EXPECT_EQ(LastFpga(bench.Fpga(), 143), 99);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, 640);
    EXPECT_EQ(bench.m_Sensor->SetROI(238, 158, 195, 118, 0), 1);  // rounded up to the smallest window
    EXPECT_EQ(LastFpga(bench.Fpga(), 137), 19);
}

TEST(SensorWindow, Imx226HalvesBelowItsLimitsInTheHalfModes)
{
    struct ROW {
        int32_t width, height, mode;
        int32_t storedWidth, storedHeight;
    };
    // Modes 1 and 17 judge width and height separately: 1000 x 500 is halved in both, 2048 x 1080
    // in neither, and 2048 x 500 in height only, to 250. In mode 0 an oversized 4160 x 3056 is cut
    // to 4000 x 3000 instead of being refused.
    for (const ROW& row : {ROW{1000, 500, 1, 500, 250}, ROW{2048, 1080, 1, 2048, 1080}, ROW{2048, 500, 17, 2048, 250},
                           ROW{4160, 3056, 0, 4000, 3000}}) {
        CRegionBench bench(SENSOR_IMX226);
        EXPECT_EQ(bench.m_Sensor->SetROI(8, row.width, 4, row.height, row.mode), 1);
        EXPECT_EQ(Stored(*bench.m_Sensor), (WINDOW5{8, row.storedWidth, 4, row.storedHeight, row.mode}));
        EXPECT_EQ(LastFpga(bench.Fpga(), 68) | LastFpga(bench.Fpga(), 69) << 8, row.storedWidth);
        EXPECT_EQ(LastFpga(bench.Fpga(), 64) | LastFpga(bench.Fpga(), 65) << 8, row.storedHeight);
        // The frame length comes from the stored height, not the requested one: 500 lines in mode
        // 1 are stored as 250 and give 296.
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_FrameLength, row.storedHeight + 46);
    }
    CRegionBench flipped(SENSOR_IMX226);
    // Set directly in the geometry, so SetROI finds the vertical mirror already on and has to send
    // the start registers that belong to it.
    flipped.m_Sensor->m_Geometry.m_MirrorVValue = 1;
    EXPECT_EQ(flipped.m_Sensor->SetROI(0, 800, 10, 600, 0), 1);
    EXPECT_EQ(LastFpga(flipped.Fpga(), 72), 51);
    EXPECT_EQ(LastFpga(flipped.Fpga(), 76), 64);
    EXPECT_THAT(flipped.m_Chip->m_Writes, ElementsAre(std::pair(3u, 0x11u), std::pair(4u, 0u), std::pair(5u, 7u),
                                                      std::pair(0xB6u, 0x47u)));
}

TEST(SensorWindow, Mt9f002WidensNarrowWindowsAndSkipsEqualRegisters)
{
    CRegionBench bench(SENSOR_MT9F002, 0x48, 2);
    EXPECT_EQ(bench.m_Sensor->SetROI(32, 640, 8, 480, 0), 1);
    // The head reads at least 1024 columns. A request of 640 from 32 is stored with x = 56, and
    // the last column is 56 + 1023 = 1079, the 32 + 1047 expected here. The stored width remains
    // 640.
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x34C, 0x348}),
                ElementsAre(std::pair(0x348u, 32u + 1047u), std::pair(0x34Cu, 1024u)));
    EXPECT_EQ(Stored(*bench.m_Sensor), (WINDOW5{56, 640, 8, 480, 0}));
    bench.Forget();
    EXPECT_EQ(bench.m_Sensor->SetROI(32, 640, 8, 480, 0), 1);
    // The chip already holds these values, so the second, equal request writes none of them.
    EXPECT_TRUE(WritesTo(*bench.m_Chip, {0x344, 0x348, 0x346, 0x34A, 0x34C, 0x34E, 0x342, 0x340}).empty());
}

TEST(SensorWindow, Mt9OutputSizesAndAlignmentByMode)
{
    struct ROW {
        SENSORCLASS c;
        int32_t valueBytes;
        WINDOW5 request;
        int32_t result;
        // The size stored is that of the output, not of the area on the array: mode 1 halves it,
        // 964 to 482, and mode 2 quarters it, 968 to 242.
        int32_t width, height;
    };
    const ROW rows[] = {
        {SENSOR_MT9F001, 2, {0, 1280, 0, 964, 1}, 1, 640, 482},
        {SENSOR_MT9F001, 2, {8, 1280, 8, 968, 2}, 1, 320, 242},
        {SENSOR_MT9J001, 2, {0, 1280, 0, 968, 1}, 1, 640, 484},
        {SENSOR_MT9J001, 2, {0, 1280, 0, 964, 1}, 0, 0, 0},  // height not a multiple of 8
        {SENSOR_MT9P001, 1, {0, 1280, 0, 960, 2}, 1, 320, 240},
        {SENSOR_MT9F002, 2, {2, 640, 2, 480, 0}, 1, 640, 480},
        {SENSOR_MT9F002, 2, {2, 640, 2, 480, 1}, 0, 0, 0},  // x not a multiple of 4
    };
    for (const ROW& row : rows) {
        CRegionBench bench(row.c, 0x48, row.valueBytes);
        EXPECT_EQ(Apply(*bench.m_Sensor, row.request), row.result) << row.c;
        // The zeros in refused rows are placeholders and are not compared.
        if (row.result) {
            EXPECT_EQ(Stored(*bench.m_Sensor).width, row.width) << row.c;
            EXPECT_EQ(Stored(*bench.m_Sensor).height, row.height) << row.c;
            EXPECT_EQ(Stored(*bench.m_Sensor).mode, row.request.mode) << row.c;
        }
    }
}

TEST(SensorWindow, Imx159DriveModesBySizeAndTheOtherVariantRefused)
{
    struct ROW {
        int32_t width, height, mode;
        uint8_t variant;
    };
    for (const ROW& row : {ROW{4672, 3504, 0, 8}, ROW{2336, 1346, 3, 4}, ROW{1552, 898, 4, 4}, ROW{1552, 1168, 5, 4},
                           ROW{1552, 700, 6, 4}, ROW{1000, 1000, 2, 8}}) {
        CRegionBench bench(SENSOR_IMX159);
        // Register 22 says which drive modes the head can use: the rows with 8 take modes 0 and 2,
        // those with 4 take modes 3 to 6. Setting the register contents directly adds nothing to
        // the write log.
        bench.Fpga().m_Registers[22] = row.variant;
        auto& imx159 = static_cast<CSensorIMX159&>(*bench.m_Sensor);
        EXPECT_EQ(imx159.SetROI(0, row.width, 0, row.height, 0), 1);
        EXPECT_EQ(imx159.m_DriveMode, row.mode);
        // Register 0x200 is written twice, first as 4 and then with the drive mode from bit 4 up:
        // mode 3 gives 4 + 48 = 52. Mode 0 writes 4 both times.
        EXPECT_THAT(WritesTo(*bench.m_Chip, {0x200}),
                    ElementsAre(std::pair(0x200u, 4u), std::pair(0x200u, 4u + 16u * uint32_t(row.mode))));
    }
    CRegionBench bench(SENSOR_IMX159);
    bench.Fpga().m_Registers[22] = 4;
    const WINDOW5 before = Stored(*bench.m_Sensor);
    // The full size needs a drive mode that variant 4 does not have, and this is found out before
    // anything is sent or stored.
    EXPECT_EQ(bench.m_Sensor->SetROI(0, 4672, 0, 3504, 0), 0);
    EXPECT_EQ(Stored(*bench.m_Sensor), before);
    EXPECT_TRUE(bench.NothingWritten());
}

TEST(SensorWindow, Imx178FullArrayClearsTheWindowBit)
{
    for (bool full : {true, false}) {
        CRegionBench bench(SENSOR_IMX178);
        // The low nibble is kept and the high one replaced: 0xA5 becomes 0x05 for the full array
        // and 0x15 for a smaller window. The A shows that old high bits do not survive.
        bench.m_Chip->m_Registers[0x20F] = 0xA5;
        EXPECT_EQ(bench.m_Sensor->SetROI(0, full ? 3072 : 1024, 0, full ? 2048 : 768, 0), 1);
        EXPECT_THAT(WritesTo(*bench.m_Chip, {0x20F}), ElementsAre(std::pair(0x20Fu, full ? 0x05u : 0x15u)));
    }
}

TEST(SensorWindow, FrameMemoryHeadsReportMode0AndSwitchTheBurstAt4MiB)
{
    // At one byte per pixel, 2048 x 2048 is exactly 4 MiB and still uses the value 0; eight more
    // lines pass the limit and switch register 63 to 3.
    for (int32_t height : {2048, 2056}) {
        CRegionBench bench(SENSOR_RK94, 0x40);
        EXPECT_EQ(bench.m_Sensor->SetROI(0, 2048, 0, height, 17), 1);
        EXPECT_EQ(LastFpga(bench.Fpga(), 63), height == 2048 ? 0 : 3);
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_RoiMode, 17);
        int32_t x = 0, w = 0, y = 0, h = 0, m = -1;
        EXPECT_EQ(bench.m_Sensor->GetROI(&x, &w, &y, &h, &m), 1);
        // The mode is stored as given but reported as 0, so GetROI cannot be used to find the mode
        // that was set.
        EXPECT_EQ(m, 0);
        EXPECT_EQ(h, height);
    }
}

TEST(SensorWindow, Rk94SizesSlotsAndSerialWords)
{
    CRegionBench bench(SENSOR_RK94, 0x40);
    EXPECT_EQ(bench.m_Sensor->SetROI(0, 2048, 0, 2048, 0), 1);
    const zmtest::CSimFpga& f = bench.Fpga();
    EXPECT_EQ(LastFpgaBytes(f, 120, 4), 0x100000u);  // slot 0x10000000 >> 8
    EXPECT_EQ(LastFpgaBytes(f, 124, 3), 0x1000u);    // 4 MiB in KiB
    EXPECT_EQ(LastFpgaBytes(f, 58, 2), 4u);
    EXPECT_EQ(LastFpgaBytes(f, 82, 2), 2048u);
    EXPECT_EQ(LastFpgaBytes(f, 88, 2), 128u);
    // The window's three commands, then the exposure the new frame length re-applies.
    ASSERT_GE(f.m_Commands.size(), 3u);
    // The order is part of the check: commands 17, 23 and 25 carry the window, and anything after
    // them belongs to the exposure.
    EXPECT_EQ(CommandFrame(f.m_Commands[0]), 17ull << 56 | 0x244AC9F5C94Cull);
    EXPECT_EQ(CommandFrame(f.m_Commands[1]), 23ull << 56 | 0x18BC0425001C1Bull);
    EXPECT_EQ(CommandFrame(f.m_Commands[2]), 25ull << 56 | 0xFF0088000805ull);
    auto& rk94 = static_cast<CSensorRK94&>(*bench.m_Sensor);
    EXPECT_EQ(rk94.m_TransferSize, 0x400000u);
    EXPECT_EQ(rk94.m_BufferFrames, 4u);
    // The frame length is the height plus 332 lines, 2380 here; this change is what causes the
    // exposure to be sent again.
    EXPECT_EQ(rk94.m_Geometry.m_FrameLength, 2048 + 332);
}

TEST(SensorWindow, Qh62Kp76Np62SizesAndWindows)
{
    CRegionBench qh62(SENSOR_QH62, 0x40);
    qh62.Fpga().m_Registers[56] = 1;  // one byte per pixel
    EXPECT_EQ(qh62.m_Sensor->SetROI(6, 600, 2, 100, 0), 1);
    // Transfers are rounded up to 16 KiB blocks: 600 x 100 is 60000 bytes, which takes four
    // blocks, 64 KiB. The slot is far larger, 0x10000 << 8 = 16 MiB, and 64 of them are counted in
    // register 58.
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 120, 4), 0x10000u);
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 124, 3), 64u);
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 58, 2), 64u);
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 82, 2), 50u);
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 86, 2), 15u);
    EXPECT_EQ(LastFpgaBytes(qh62.Fpga(), 88, 2), 100u);
    const auto& qh62Commands = qh62.Fpga().m_Commands;
    // Searched from the end, because the exposure follows the window and a command may have been
    // sent more than once.
    const auto window = std::find_if(qh62Commands.rbegin(), qh62Commands.rend(), [](const auto& c) { return c.reg == 148u; });
    ASSERT_NE(window, qh62Commands.rend());
    // Lines go out in pairs: the start 2 is pair 1 in the low bits, and the last pair is (2 + 100)
    // / 2 - 1 = 50 from bit 11 up, so 50 * 2048 + 1 = 0x19001.
    EXPECT_EQ(window->value, 0x19001u);
    EXPECT_EQ(qh62.m_Sensor->m_Geometry.m_FrameLength, 216);

    CRegionBench kp76(SENSOR_KP76, 0x40);
    EXPECT_EQ(kp76.m_Sensor->SetROI(4, 400, 4, 200, 0), 1);
    EXPECT_EQ(LastFpgaBytes(kp76.Fpga(), 120, 4), 0x2C00u);
    // At two bytes per pixel, 400 x 200 makes 160000 bytes, rounded up to ten blocks of 16 KiB.
    EXPECT_EQ(LastFpgaBytes(kp76.Fpga(), 124, 3), 160u);
    EXPECT_EQ(LastFpgaBytes(kp76.Fpga(), 58, 2), 10u);
    EXPECT_EQ(LastFpga(kp76.Fpga(), 63), 0);

    CRegionBench np62(SENSOR_NP62, 0x40);
    EXPECT_EQ(np62.m_Sensor->SetROI(12, 1200, 2, 100, 0), 1);
    EXPECT_EQ(LastFpgaBytes(np62.Fpga(), 120, 4), 0x400u);
    // 1200 x 100 at two bytes is 240000 bytes, or fifteen blocks of 16 KiB, which fits the slot of
    // 0x400 << 8 = 256 KiB.
    EXPECT_EQ(LastFpgaBytes(np62.Fpga(), 124, 3), 240u);
    EXPECT_EQ(LastFpgaBytes(np62.Fpga(), 58, 2), 16u);
    EXPECT_EQ(LastFpgaBytes(np62.Fpga(), 86, 2), 11u);
    const auto& np62Commands = np62.Fpga().m_Commands;
    const auto size = std::find_if(np62Commands.rbegin(), np62Commands.rend(), [](const auto& c) { return CommandFrame(c) >> 56 == 28; });
    ASSERT_NE(size, np62Commands.rend());
    EXPECT_EQ(CommandFrame(*size), 28ull << 56 | 0x9550B80AE8C4ull);
}

TEST(SensorWindow, FrameSizesOfTheLargestWindowStayIn64Bits)
{
    CRegionBench bench(SENSOR_RK94, 0x40);
    // With 2 in this register the frame counts two bytes per pixel; the earlier RK94 test leaves
    // it alone and gets one.
    bench.Fpga().m_Registers[110] = 2;
    EXPECT_EQ(bench.m_Sensor->SetROI(0, 19568, 0, 12588, 0), 1);
    auto& rk94 = static_cast<CSensorRK94&>(*bench.m_Sensor);
    // The frame has 492643968 bytes and rounds up to 30069 blocks of 16384, or 492650496. The
    // expected value is computed in 64 bits from the first factor on, so the test cannot wrap
    // itself.
    EXPECT_EQ(rk94.m_TransferSize, (2ull * 19568 * 12588 + 16383) / 16384 * 16384);
    // The buffer must still hold at least one frame of this size.
    EXPECT_GT(rk94.m_BufferFrames, 0u);
}

// ---- output depth ------------------------------------------------------------------------------------

namespace {

struct DEPTHROW {
    SENSORCLASS c;
    // Success does not imply a change: NP62 returns 1 and keeps its depth, while MT9F001 returns
    // 0.
    int32_t result;
    int32_t depth;     // stored depth after SetBitDepth(1), 0: unchanged
    bool reapplies;    // SetROI(stored) called
};

// With a controller whose sensor bus answers: the classes of the shared forms.
const DEPTHROW kDepthRows[] = {
    {SENSOR_IMX174, 1, 16, true},   {SENSOR_IMX250, 1, 16, true},   {SENSOR_IMX264, 1, 16, true},
    {SENSOR_IMX273, 1, 16, true},   {SENSOR_IMX675, 1, 16, true},   {SENSOR_IMX991, 1, 16, true},
    {SENSOR_Q57ZELT, 1, 16, true},  {SENSOR_GLUX9701, 1, 16, true}, {SENSOR_PK92, 1, 16, true},
    {SENSOR_QP29, 1, 16, true},     {SENSOR_IMX252, 1, 16, true},   {SENSOR_IMX265, 1, 16, true},
    {SENSOR_IMX226, 1, 16, true},   {SENSOR_IMX990, 1, 16, true},   {SENSOR_Y87REDE, 1, 16, true},
    {SENSOR_KP76, 1, 16, false},    {SENSOR_NP62, 1, 0, false},     {SENSOR_RH24, 1, 0, false},
    {SENSOR_Y54ZELT, 1, 0, false},  {SENSOR_PK28, 1, 0, false},     {SENSOR_Q87ZELT, 1, 0, false},
    {SENSOR_RK43, 1, 0, false},     {SENSOR_YH43, 1, 0, false},     {SENSOR_YN59, 1, 0, false},
    {SENSOR_HN93, 1, 0, false},     {SENSOR_G1467X, 1, 0, false},   {SENSOR_QH62, 1, 0, false},
    {SENSOR_MT9F001, 0, 0, false},  {SENSOR_MT9F002, 0, 0, false},  {SENSOR_MT9J001, 0, 0, false},
    {SENSOR_MT9P001, 0, 0, false},  {SENSOR_IMX178, 0, 0, false},   {SENSOR_IMX183, 0, 0, false},
    {SENSOR_IMX159, 0, 0, false},   {SENSOR_ICX274, 0, 0, false},   {SENSOR_NH32, 0, 0, false},
    {SENSOR_QP34, 0, 0, false},     {SENSOR_NP48, 0, 0, false},     {SENSOR_KP73UV, 0, 0, false},
    {SENSOR_KN58, 0, 0, false},     {SENSOR_RK94, 0, 0, false},
};

}  // namespace

TEST(SensorBitDepth, EachClassStoresAndReappliesAsItsFormSays)
{
    for (const DEPTHROW& row : kDepthRows) {
        CSensorBench bench;
        bench.AddChip(0x48, 2, 2);
        auto log = std::make_shared<zmtest::SENSORSPYLOG>();
        // With this answer the spy stands in for SetROI, so the test sees that the window is
        // applied again without depending on its checks.
        log->m_Answers["R("] = 1;  // the window itself is another test's matter
        auto sensor = zmtest::MakeSensorSpy(row.c, bench.m_Camera.get(), 0x48, log);
        const int32_t before = sensor->m_Geometry.m_BitDepth;
        // Calls made while the head was built do not count as applying the window again.
        log->m_Calls.clear();
        EXPECT_EQ(sensor->SetBitDepth(1), row.result) << g_SensorCatalogue[row.c].Name;
        EXPECT_EQ(sensor->m_Geometry.m_BitDepth, row.depth ? row.depth : before) << g_SensorCatalogue[row.c].Name;
        // Calls are logged as text with their arguments, so a prefix of R( finds SetROI whatever
        // window was passed.
        const bool reapplied = std::any_of(log->m_Calls.begin(), log->m_Calls.end(),
                                           [](const std::string& call) { return call.rfind("R(", 0) == 0; });
        EXPECT_EQ(reapplied, row.reapplies) << g_SensorCatalogue[row.c].Name;
    }
}

TEST(SensorBitDepth, Rh24SwitchesItsFormatAndLineLength)
{
    CRegionBench bench(SENSOR_RH24, 0x48, 2);
    bench.m_Chip->m_Registers[0x21C] = 0x40;
    EXPECT_EQ(bench.m_Sensor->SetBitDepth(1), 1);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, 7392);
    EXPECT_EQ(bench.m_Sensor->SetBitDepth(0), 1);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, 5760);
    // Depth is bit 0 of 0x21C and the other bits are kept. The line length follows in units of 8,
    // low byte in 0x21A: 7392 / 8 = 924 = 3 * 256 + 156, and 5760 / 8 = 720 = 2 * 256 + 208.
    EXPECT_THAT(bench.m_Chip->m_Writes,
                ElementsAre(std::pair(0x21Cu, 0x41u), std::pair(0x21Au, 156u), std::pair(0x21Bu, 3u),
                            std::pair(0x21Cu, 0x40u), std::pair(0x21Au, 208u), std::pair(0x21Bu, 2u)));
    // The format register has to be read before its bit can change, so a failed read makes the
    // whole call fail.
    bench.m_Chip->Script(0x21C, {-1});
    EXPECT_EQ(bench.m_Sensor->SetBitDepth(1), 0);
}

TEST(SensorBitDepth, Kp76KeepsTheDepthWhenItsFormatWriteFails)
{
    CRegionBench bench(SENSOR_KP76, 0x40);
    const int32_t before = bench.m_Sensor->m_Geometry.m_BitDepth;
    bench.m_Device->SetFault(0, zmtest::SIMFX3_STALL);  // every vendor request fails
    EXPECT_EQ(bench.m_Sensor->SetBitDepth(1), 0);
    // The depth is stored only after the head has taken the new format; stored earlier, frame
    // sizes would be computed for a depth the head does not send.
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_BitDepth, before);
}
