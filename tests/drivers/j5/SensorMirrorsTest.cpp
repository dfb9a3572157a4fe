// Mirror and pixel-clock controls of the real sensor classes against
// simulated sensor chips and the head's FPGA: the registers each direction
// changes, the answers, the recorded values, and that a register which could
// not be read is never written back.
#include "drivers/j5/sensors/SensorMT9J001.h"
#include "tests/drivers/j5/SensorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

using MirrorWrites = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint8_t kBracketRegister = 159;  // around the checked register paths

// One setter call: which direction, the argument, and the value the call must return. The answer
// is listed per step because some classes write their registers and still answer 0.
struct MIRRORSTEP {
    bool vertical;
    int32_t on;
    int32_t answer;
};

// One row of the table. Registers in chipBefore are planted before the sensor is created, and
// prepare runs after it. chipAfter names just the registers to compare, while fpgaWrites is the
// complete, ordered list apart from the bracket register. A row without a chip must leave
// chipAfter empty, since the check goes through the chip pointer.
struct MIRRORCASE {
    const char* name;
    SENSORCLASS sensorClass;
    uint8_t bus;
    int32_t addressBytes;  // 0: no chip
    int32_t valueBytes;
    std::map<uint32_t, uint32_t> chipBefore;
    std::function<void(CSensorBench&, CSensorBase&)> prepare;
    std::vector<MIRRORSTEP> steps;
    std::map<uint32_t, uint32_t> chipAfter;  // sensor registers after the steps
    std::vector<std::pair<uint8_t, uint8_t>> fpgaWrites;
    // What GetMirrorV and GetMirrorH must report at the end. This can differ from the answers: the
    // RH24 answers 0 to both steps and still records 1 and 1.
    int32_t recordedV;
    int32_t recordedH;
};

// Sets the window in the record only and programs nothing. Several classes derive row or column
// start codes from these fields when the mirror changes, so the rows fix them to get known
// numbers.
void Window(CSensorBase& s, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    s.m_Geometry.m_RoiY = y;
    s.m_Geometry.m_RoiWidth = width;
    s.m_Geometry.m_RoiHeight = height;
    s.m_Geometry.m_RoiMode = mode;
}

// Polarity differs by class: on the IMX174 both off gives 3 in 0x216, while on the IMX264 both on
// gives 3 in 0x20E. Some rows also check a start position that shifts with the mirror. The MT9P001
// with row 10 writes 58 when V is on (10 + 48) and 62 when it is off (10 + 52), and the IMX226
// with row 10 in mode 0 writes 51 and 50 to the FPGA. The IMX226 also answers 0 to H but records
// it.
const MIRRORCASE kMirrorCases[] = {
    {"IMX174 both on", SENSOR_IMX174, 0x48, 2, 1, {}, nullptr, {{true, 1, 1}, {false, 1, 1}}, {{0x216, 0}}, {}, 1, 1},
    {"IMX174 both off", SENSOR_IMX174, 0x48, 2, 1, {}, nullptr, {{true, 0, 1}, {false, 0, 1}}, {{0x216, 3}}, {}, 0, 0},
    {"IMX250 V on, H off", SENSOR_IMX250, 0x48, 2, 1, {}, nullptr, {{false, 0, 1}, {true, 1, 1}}, {{0x20E, 1}}, {},
     1, 0},
    {"IMX264 H on after V on", SENSOR_IMX264, 0x48, 2, 1, {}, nullptr, {{true, 1, 1}, {false, 1, 1}}, {{0x20E, 3}},
     {}, 1, 1},
    {"IMX535 H on", SENSOR_IMX535, 0x48, 2, 1, {}, nullptr, {{false, 1, 1}}, {{0x404, 2}}, {}, 0, 1},
    {"IMX178 bits set when off", SENSOR_IMX178, 0x48, 2, 1, {{0x20F, 0xF0}}, nullptr,
     {{true, 0, 1}, {false, 0, 1}, {true, 1, 1}}, {{0x20F, 0xF2}}, {}, 1, 0},
    {"QP29 2 when on", SENSOR_QP29, 0x48, 2, 1, {}, nullptr, {{true, 1, 1}, {false, 1, 1}, {true, 0, 1}},
     {{0x600, 0}, {0x601, 2}}, {}, 0, 1},
    {"MT9P001 V off moves the row start", SENSOR_MT9P001, 0x90, 1, 2, {{0x20, 0x8005}},
     [](CSensorBench&, CSensorBase& s) { Window(s, 10, 2592, 1944, 0); }, {{true, 0, 1}}, {{0x01, 62}, {0x20, 0x0005}},
     {}, 0, 0},
    {"MT9P001 V on, H on", SENSOR_MT9P001, 0x90, 1, 2, {{0x20, 0x0005}},
     [](CSensorBench&, CSensorBase& s) { Window(s, 10, 2592, 1944, 0); }, {{true, 1, 1}, {false, 1, 1}},
     {{0x01, 58}, {0x20, 0xC005}}, {}, 1, 1},
    {"RH24 writes between the bracket and answers 0", SENSOR_RH24, 0x48, 2, 2, {{0x02, 0x10}}, nullptr,
     {{true, 1, 0}, {false, 1, 0}}, {{0x01, 0}, {0x02, 0x13}}, {}, 1, 1},
    {"GLUX9701 H writes V again and FPGA 90", SENSOR_GLUX9701, 0x48, 2, 1, {{0x01, 0x81}, {0x02, 0x80}}, nullptr,
     {{true, 1, 1}, {false, 1, 1}, {false, 0, 1}}, {{0x01, 0xC1}, {0x02, 0x80}}, {{90, 0}, {90, 1}}, 1, 0},
    {"NH32 FPGA 63", SENSOR_NH32, 0, 0, 0, {}, nullptr, {{true, 1, 1}, {false, 1, 1}}, {}, {{63, 2}, {63, 3}}, 1, 1},
    {"QP34 FPGA 63 inverted", SENSOR_QP34, 0, 0, 0, {}, nullptr, {{true, 1, 1}, {false, 0, 1}}, {}, {{63, 0}, {63, 1}},
     1, 0},
    {"PK92 FPGA 178 and 177", SENSOR_PK92, 0, 0, 0, {}, nullptr, {{true, 1, 1}, {false, 1, 1}}, {},
     {{178, 1}, {177, 1}}, 1, 1},
    {"IMX226 V moves the FPGA row start", SENSOR_IMX226, 0x48, 2, 1, {},
     [](CSensorBench&, CSensorBase& s) { Window(s, 10, 4160, 3056, 0); }, {{true, 1, 1}, {true, 0, 1}, {false, 1, 0}},
     {{26, 0}}, {{72, 51}, {73, 0}, {72, 50}, {73, 0}}, 0, 1},
    {"IMX226 in a subsampled window", SENSOR_IMX226, 0x48, 2, 1, {},
     [](CSensorBench&, CSensorBase& s) { Window(s, 10, 2048, 1080, 1); }, {{true, 1, 1}}, {{26, 1}}, {{72, 24}, {73, 0}},
     1, 0},
    {"IMX273 row codes", SENSOR_IMX273, 0x48, 2, 1, {},
     [](CSensorBench&, CSensorBase& s) { Window(s, 0, 1440, 1080, 0); },
     {{true, 1, 1}, {true, 0, 1}, {false, 1, 1}}, {{0x20E, 2}}, {{72, 11}, {73, 0}, {72, 19}, {73, 0}}, 0, 1},
    {"IMX273 subsampled", SENSOR_IMX273, 0x48, 2, 1, {},
     [](CSensorBench&, CSensorBase& s) { Window(s, 0, 720, 540, 1); }, {{true, 0, 1}}, {{0x20E, 0}},
     {{72, 15}, {73, 0}}, 0, 0},
    {"IMX487 column code at full width", SENSOR_IMX487, 0x48, 2, 1, {{0x404, 0x10}},
     [](CSensorBench&, CSensorBase& s) { Window(s, 0, 2848, 2848, 0); }, {{false, 1, 1}, {true, 1, 1}},
     {{0x404, 0x13}}, {{76, 8}}, 1, 1},
    {"IMX536 column code in a narrower window", SENSOR_IMX536, 0x48, 2, 1, {},
     [](CSensorBench&, CSensorBase& s) { Window(s, 0, 1024, 2848, 0); }, {{false, 1, 1}}, {{0x404, 2}}, {{76, 0}}, 0,
     1},
    {"IMX990 H in mode 0", SENSOR_IMX990, 0x48, 2, 1, {}, nullptr, {{false, 1, 1}, {false, 0, 1}}, {{0x404, 0}},
     {{76, 104}, {77, 0}, {76, 8}, {77, 0}}, 0, 0},
    {"IMX991 with board bit 14", SENSOR_IMX991, 0x48, 2, 1, {},
     [](CSensorBench& b, CSensorBase&) {
         // Bit 6 of register 0x11 is bit 14 when 0x11 is taken as the high byte above 0x10. With
         // it the IMX991 column codes are 100 and 4, where the IMX990 row above has 104 and 8.
         b.Fpga().m_Registers[0x11] = 0x40;
         b.Fpga().m_Registers[0x10] = 0x01;
     },
     {{false, 1, 1}, {false, 0, 1}}, {{0x404, 0}}, {{76, 100}, {77, 0}, {76, 4}, {77, 0}}, 0, 0},
    {"IMX992 H off in mode 0", SENSOR_IMX992, 0x48, 2, 1, {}, nullptr, {{false, 0, 1}}, {{0x404, 0}},
     {{76, 112}, {77, 0}}, 0, 0},
};

class SensorMirrorCase : public ::testing::TestWithParam<MIRRORCASE> {};

}  // namespace

TEST_P(SensorMirrorCase, ChangesItsRegistersAndRecordsTheState)
{
    const MIRRORCASE& c = GetParam();
    CSensorBench bench;
    std::shared_ptr<CSimSensorChip> chip;
    // Classes whose mirror lives in the FPGA run without a chip, and the pointer stays null.
    if (c.addressBytes) {
        chip = bench.AddChip(c.bus, c.addressBytes, c.valueBytes);
        for (auto [reg, value] : c.chipBefore)
            chip->m_Registers[reg] = value;
    }
    // The sensor is created after the chip has its starting registers, so construction already
    // sees them. Rows with bus 0 still need some address, and 0x48 fills in.
    auto sensor = bench.Sensor(c.sensorClass, c.bus ? c.bus : 0x48);
    // Runs after construction, because a window set earlier would be lost to the constructor's own
    // defaults.
    if (c.prepare)
        c.prepare(bench, *sensor);
    // From here on the log holds the writes of the steps alone, which is what allows an exact
    // comparison.
    bench.Fpga().m_Writes.clear();
    for (const MIRRORSTEP& step : c.steps)
        EXPECT_EQ(step.vertical ? sensor->SetMirrorV(step.on) : sensor->SetMirrorH(step.on), step.answer)
            << (step.vertical ? "V " : "H ") << step.on;
    for (auto [reg, value] : c.chipAfter)
        EXPECT_EQ(chip->m_Registers[reg], value) << std::hex << "register 0x" << reg;
    // Writes to the bracket register are taken out first, so the table lists the mirror's own
    // writes and does not change with the number of bracketed accesses.
    std::vector<std::pair<uint8_t, uint8_t>> fpga;
    for (auto write : bench.Fpga().m_Writes)
        if (write.first != kBracketRegister)
            fpga.push_back(write);
    EXPECT_EQ(fpga, c.fpgaWrites);
    // -1 is not a valid state, so a getter that answers 1 without storing anything would be
    // noticed.
    int32_t v = -1;
    int32_t h = -1;
    EXPECT_EQ(sensor->GetMirrorV(&v), 1);
    EXPECT_EQ(sensor->GetMirrorH(&h), 1);
    EXPECT_EQ(v, c.recordedV);
    EXPECT_EQ(h, c.recordedH);
}

// Test names may hold only letters, digits and underscores and must be unique, so any other
// character is replaced: "IMX250 V on, H off" becomes IMX250_V_on__H_off. Two rows whose names
// differ only in punctuation would collide. The cast matters because isalnum is undefined for
// negative char values.
INSTANTIATE_TEST_SUITE_P(Table, SensorMirrorCase, ::testing::ValuesIn(kMirrorCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        ch = std::isalnum(uint8_t(ch)) ? ch : '_';
    return name;
});

TEST(SensorMirrors, RecordOnlyAndBaseClassesAnswerWithoutTouchingTheHead)
{
    struct CASE {
        SENSORCLASS sensorClass;
        int32_t answerV;
        int32_t answerH;
        int32_t reportsV;  // GetMirrorV's answer (0: the base)
        int32_t reportsH;
        int32_t recordedV;  // what the getter reports
        int32_t recordedH;
    };
    // Three patterns show up. Some classes refuse the call but report a recorded 1, some accept it
    // and record it, and some have no getter at all, so the 9 put in beforehand survives. The RK94
    // mixes them: V is not supported and H is recorded. An answer of 0 therefore says nothing
    // about what the getter will report.
    const CASE cases[] = {
        {SENSOR_G1467X, 0, 0, 1, 1, 1, 1},   {SENSOR_HN93, 0, 0, 1, 1, 1, 1},    {SENSOR_KP73UV, 0, 0, 1, 1, 1, 1},
        {SENSOR_Q87ZELT, 0, 0, 1, 1, 1, 1},  {SENSOR_RK43, 0, 0, 1, 1, 1, 1},    {SENSOR_Y54ZELT, 0, 0, 1, 1, 1, 1},
        {SENSOR_YH43, 0, 0, 1, 1, 1, 1},     {SENSOR_YN59, 0, 0, 1, 1, 1, 1},    {SENSOR_ICX274, 1, 1, 1, 1, 1, 1},
        {SENSOR_KN58, 1, 1, 1, 1, 1, 1},     {SENSOR_MT9F001, 1, 1, 1, 1, 1, 1}, {SENSOR_MT9F002, 1, 1, 1, 1, 1, 1},
        {SENSOR_MT9J001, 1, 1, 1, 1, 1, 1},  {SENSOR_Q57ZELT, 1, 1, 1, 1, 1, 1}, {SENSOR_IMX159, 0, 1, 1, 1, 0, 1},
        {SENSOR_IMX675, 0, 0, 1, 1, 0, 0},   {SENSOR_Y87REDE, 0, 0, 1, 1, 0, 0}, {SENSOR_KP76, 0, 0, 0, 0, 9, 9},
        {SENSOR_NP62, 0, 0, 0, 0, 9, 9},     {SENSOR_QH62, 0, 0, 0, 0, 9, 9},    {SENSOR_PK28, 0, 0, 0, 0, 9, 9},
        {SENSOR_RK94, 0, 1, 0, 1, 9, 1},
    };
    for (const CASE& c : cases) {
        CSensorBench bench;
        auto sensor = bench.Sensor(c.sensorClass, 0x48);
        const int32_t orientation = sensor->m_Geometry.m_ReadoutOrientation;
        // Removes what construction logged. The empty log after both setters is then the proof
        // that neither one touched the head.
        bench.Take();
        const char* name = g_SensorCatalogue[c.sensorClass].Name;
        EXPECT_EQ(sensor->SetMirrorV(1), c.answerV) << name;
        EXPECT_EQ(sensor->SetMirrorH(1), c.answerH) << name;
        EXPECT_TRUE(bench.Take().empty()) << name;
        int32_t v = 9;
        int32_t h = 9;
        EXPECT_EQ(sensor->GetMirrorV(&v), c.reportsV) << name;
        EXPECT_EQ(sensor->GetMirrorH(&h), c.reportsH) << name;
        EXPECT_EQ(v, c.recordedV) << name;
        EXPECT_EQ(h, c.recordedH) << name;
        // On the RK94 the mirror is kept as a readout orientation, 2 when on and 1 when off. For
        // the other classes the orientation must stay as construction left it.
        if (c.sensorClass == SENSOR_RK94) {
            EXPECT_EQ(sensor->m_Geometry.m_ReadoutOrientation, 2);
            EXPECT_EQ(sensor->SetMirrorH(0), 1);
            EXPECT_EQ(sensor->m_Geometry.m_ReadoutOrientation, 1);
        } else {
            EXPECT_EQ(sensor->m_Geometry.m_ReadoutOrientation, orientation) << name;
        }
    }
}

TEST(SensorMirrors, AFailedReadWritesNothing)
{
    // The mirror shares its register with other bits, so the setters read it, change their bit and
    // write it back. If the read fails, writing would replace the other bits with made-up values.
    // Each case names what may still reach the chip and what the record holds afterwards.
    struct CASE {
        SENSORCLASS sensorClass;
        uint8_t bus;
        int32_t addressBytes;
        int32_t valueBytes;
        bool vertical;
        MirrorWrites chipWrites;  // what still reaches the chip
        int32_t recorded;
    };
    const CASE cases[] = {
        {SENSOR_IMX178, 0x48, 2, 1, true, {}, 0},
        {SENSOR_IMX273, 0x48, 2, 1, true, {}, 0},
        {SENSOR_IMX487, 0x48, 2, 1, false, {}, 0},
        {SENSOR_IMX536, 0x48, 2, 1, true, {}, 0},
        {SENSOR_GLUX9701, 0x48, 2, 1, true, {}, 0},
        {SENSOR_GLUX9701, 0x48, 2, 1, false, {}, 0},
        {SENSOR_RH24, 0x48, 2, 2, false, {}, 0},
        // The row start comes before the read, and the state is recorded first.
        {SENSOR_MT9P001, 0x90, 1, 2, true, {{0x01, 48}}, 1},
        {SENSOR_MT9P001, 0x90, 1, 2, false, {}, 1},
        {SENSOR_NH32, 0, 0, 0, true, {}, 0},
        {SENSOR_NP48, 0, 0, 0, false, {}, 0},
    };
    for (const CASE& c : cases) {
        CSensorBench bench;
        std::shared_ptr<CSimSensorChip> chip;
        if (c.addressBytes) {
            chip = bench.AddChip(c.bus, c.addressBytes, c.valueBytes);
            // Set before the sensor is created and large enough to outlast construction, so the
            // read inside the setter is refused as well.
            chip->m_NakReads = 1000;
        } else {
            // Classes without a chip keep the mirror in FPGA register 63, so that is the read to
            // fail.
            bench.Fpga().Script(63, {-1});
        }
        auto sensor = bench.Sensor(c.sensorClass, c.bus ? c.bus : 0x48);
        // With the window at row 0 the MT9P001 row start is just its offset for V on, 48. This
        // agrees with 58 for row 10 in the table above.
        sensor->m_Geometry.m_RoiY = 0;
        bench.Fpga().m_Writes.clear();
        const char* name = g_SensorCatalogue[c.sensorClass].Name;
        EXPECT_EQ(c.vertical ? sensor->SetMirrorV(1) : sensor->SetMirrorH(1), 0) << name;
        if (chip) {
            EXPECT_EQ(chip->m_Writes, c.chipWrites) << name;
        }
        // The bracket may still be opened and closed around the failed read, but no other FPGA
        // register may change.
        for (auto write : bench.Fpga().m_Writes)
            EXPECT_EQ(write.first, kBracketRegister) << name;
        EXPECT_EQ(c.vertical ? sensor->m_Geometry.m_MirrorVValue : sensor->m_Geometry.m_MirrorHValue, c.recorded)
            << name;
    }
}

// ---- pixel clock ---------------------------------------------------------------------------------------

TEST(SensorMirrors, TheMt9j001ProgramsItsClockDividersAndReadsTheModeBack)
{
    // The dividers are listed in register order from 0x300 to 0x30A. Modes 0 and 7 share one set,
    // and both read back as 0, so a mode without settings of its own ends up as the default.
    struct CASE {
        int32_t mode;
        std::vector<uint32_t> dividers;
        int32_t kHz;
        int32_t reported;
    };
    for (const CASE& c : {CASE{1, {5, 4, 3, 40, 10, 4}, 16000, 1}, CASE{2, {3, 1, 3, 40, 6, 1}, 80000, 2},
                          CASE{7, {5, 2, 3, 40, 10, 2}, 32000, 0}, CASE{0, {5, 2, 3, 40, 10, 2}, 32000, 0}}) {
        CSensorBench bench;
        auto chip = bench.AddChip(0x20, 2, 2);
        auto sensor = bench.Sensor(SENSOR_MT9J001, 0x20);
        // Planted so that the last expected write can be recognised: the stored read mode has to
        // be sent again after the clock has been changed.
        static_cast<CSensorMT9J001&>(*sensor).m_ReadMode = 0x4C3;
        EXPECT_EQ(sensor->SetPixelClockMode(c.mode), 1);
        // Register 0x301A is written as 0 before the dividers and as 0x10DC after them. The whole
        // log is compared, so a divider written outside that pair, or in another order, fails the
        // case.
        MirrorWrites expected = {{0x301A, 0}};
        const uint32_t registers[] = {0x300, 0x302, 0x304, 0x306, 0x308, 0x30A};
        for (size_t i = 0; i < 6; ++i)
            expected.push_back({registers[i], c.dividers[i]});
        expected.push_back({0x301A, 0x10DC});
        expected.push_back({0x3040, 0x4C3});
        EXPECT_EQ(chip->m_Writes, expected) << c.mode;
        EXPECT_EQ(sensor->m_Geometry.m_PixelClockKHz, c.kHz) << c.mode;
        int32_t mode = -1;
        EXPECT_EQ(sensor->GetPixelClockMode(&mode), 1);
        EXPECT_EQ(mode, c.reported);
    }
    // A divider the table does not know, or one that cannot be read: 0, nothing reported.
    CSensorBench bench;
    auto chip = bench.AddChip(0x20, 2, 2);
    auto sensor = bench.Sensor(SENSOR_MT9J001, 0x20);
    // The second divider tells the modes apart: 4 is mode 1, 1 is mode 2 and 2 is mode 0. The
    // value 3 matches none, so the getter answers 0 and leaves the caller's variable as it was.
    chip->m_Registers[0x302] = 3;
    int32_t mode = -1;
    EXPECT_EQ(sensor->GetPixelClockMode(&mode), 0);
    EXPECT_EQ(mode, -1);
    chip->m_NakReads = 10;
    EXPECT_EQ(sensor->GetPixelClockMode(&mode), 0);
    EXPECT_EQ(mode, -1);
}

TEST(SensorMirrors, TheMt9p001ReportsItsModeFromThePixelClock)
{
    CSensorBench bench;
    // No chip is attached, so the answer can only come from the recorded pixel clock, unlike the
    // MT9J001, which reads its dividers.
    auto sensor = bench.Sensor(SENSOR_MT9P001, 0x90);
    int32_t mode = -1;
    EXPECT_EQ(sensor->GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 0);  // 96000 kHz at construction
    // Only 16000 and 80000 have a mode number of their own here. 32000 reports 0, the same as the
    // 96000 set at construction, so the mode does not identify the clock rate.
    for (auto [kHz, expected] : {std::pair{16000, 1}, {80000, 2}, {32000, 0}}) {
        sensor->m_Geometry.m_PixelClockKHz = kHz;
        EXPECT_EQ(sensor->GetPixelClockMode(&mode), 1);
        EXPECT_EQ(mode, expected) << kHz;
    }
    EXPECT_EQ(sensor->SetPixelClockMode(1), 0);
    // Classes without a clock of their own answer the base.
    auto imx174 = bench.Sensor(SENSOR_IMX174, 0x48);
    mode = -1;
    EXPECT_EQ(imx174->SetPixelClockMode(1), 0);
    EXPECT_EQ(imx174->GetPixelClockMode(&mode), 0);
    EXPECT_EQ(mode, -1);
}
