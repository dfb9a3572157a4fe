// Gain, colour and channel gains, black level, conversion gain and the KN58
// PGA selectors against the simulated camera: what reaches the sensor or the
// FPGA, what is kept and what the getters report.
#include "drivers/j5/sensors/SensorGainTables.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zmtest::CSensorBench;

namespace {

using zmtest::FpgaWrites;
using zmtest::FpgaWritesTo;
using zmtest::WritesTo;

// A head with a sensor chip of 16-bit addresses on bus 0x48.
struct CLevelBench : CSensorBench {
    // The chip is declared before the sensor, so it is on the bus by the time the sensor is
    // created and can answer whatever the constructor asks. Pass valueBytes as 2 for chips with
    // 16-bit registers, as the RH24 and MT9F001 tests do.
    explicit CLevelBench(SENSORCLASS c, int32_t valueBytes = 1)
        : m_Chip(AddChip(0x48, 2, valueBytes)), m_Sensor(Sensor(c, 0x48))
    {
    }
    std::shared_ptr<zmtest::CSimSensorChip> m_Chip;
    std::unique_ptr<CSensorBase> m_Sensor;
};

// Reads the recorded gain straight from the geometry. GetGlobalGain cannot stand in for it,
// because some classes answer it from the head's register and others refuse it.
int32_t GainOf(CSensorBase& s)
{
    return s.m_Geometry.m_GlobalGain.Value;
}

}  // namespace

// ---- global gain ----------------------------------------------------------------------------

TEST(SensorGain, Rh24CodesAndTheFullArgumentKept)
{
    // Both registers get the same word, with the code repeated in its two bytes: gain 5 has code
    // 0x17 and goes out as 0x1717. For 0x10C the code is 0, yet the record keeps the whole
    // argument, so the recorded gain cannot be used to tell what the chip holds.
    CLevelBench bench(SENSOR_RH24, 2);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(0x10C), 1);
    EXPECT_EQ(GainOf(*bench.m_Sensor), 0x10C);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(5), 1);
    EXPECT_THAT(WritesTo(*bench.m_Chip, {35, 36}),
                ElementsAre(std::pair(35u, 0u), std::pair(36u, 0u), std::pair(35u, 0x1717u), std::pair(36u, 0x1717u)));
    EXPECT_EQ(Rh24GainCode(0), 2u);
    EXPECT_EQ(Rh24GainCode(11), 61u);
    EXPECT_EQ(Rh24GainCode(0xFF), 0u);
}

TEST(SensorGain, Imx183TakesElevenBitsAtMost1957AndTheUpperBitsApart)
{
    CLevelBench bench(SENSOR_IMX183);
    // The limit in the record has to be at least 2047 here. Otherwise the cut to 1957 could come
    // from the ordinary clamp to that limit, and the test would not prove a separate one.
    int32_t max = 0;
    bench.m_Sensor->GetGlobalGainMax(&max);
    ASSERT_GE(max, 0x7FF);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(0x7FF), 1);
    // 1957 is 0x7A5, so 7 goes to register 10 and 0xA5 to register 9. WritesTo reports the writes
    // in the order they were made, not in the order of the register list, so this also fixes high
    // byte before low byte.
    EXPECT_THAT(WritesTo(*bench.m_Chip, {9, 10, 17}),
                ElementsAre(std::pair(10u, 7u), std::pair(9u, 0xA5u), std::pair(17u, 0u)));
    EXPECT_EQ(GainOf(*bench.m_Sensor), 1957);
}

TEST(SensorGain, Imx226CompanionCodesFollowTheWindowMode)
{
    struct ROW {
        int32_t mode;
        int32_t gain;
        uint32_t first, second;
    };
    // In mode 1 the pair of codes steps from 30/29 to 32/31 between gains 326 and 327, while in
    // mode 0 both tested gains give 60/59. In each row the second register gets one less than the
    // first.
    for (const ROW& row : {ROW{1, 326, 30, 29}, ROW{1, 327, 32, 31}, ROW{17, 1957, 47, 46}, ROW{0, 326, 60, 59},
                           ROW{0, 1957, 60, 59}}) {
        // A new bench per row keeps the write log down to the one SetGlobalGain call under test.
        CLevelBench bench(SENSOR_IMX226);
        bench.m_Sensor->m_Geometry.m_RoiMode = row.mode;
        EXPECT_EQ(bench.m_Sensor->SetGlobalGain(row.gain), 1);
        EXPECT_THAT(WritesTo(*bench.m_Chip, {0x352, 0x356}),
                    ElementsAre(std::pair(0x352u, row.first), std::pair(0x356u, row.second)))
            << row.mode << " " << row.gain;
        EXPECT_EQ(GainOf(*bench.m_Sensor), row.gain);
    }
}

TEST(SensorGain, Imx487SwitchesBit3Of0x997OnlyWhenItChanges)
{
    CLevelBench bench(SENSOR_IMX487);
    // Starting from 0x21, bit 3 is clear. Four gain calls may produce just two writes, one that
    // sets the bit (0x29) and one that clears it again (0x21). The other bits must survive both,
    // which needs a read before the write.
    bench.m_Chip->m_Registers[0x997] = 0x21;
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(120), 1);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(100), 1);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(121), 1);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(300), 1);
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x997}), ElementsAre(std::pair(0x997u, 0x29u), std::pair(0x997u, 0x21u)));
    // 300 is 0x12C, so its high byte 1 goes to 0x715, and it must be the last of the two gain
    // registers written.
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x714, 0x715}).back(), std::pair(0x715u, 1u));
}

TEST(SensorGain, Imx273WritesTheHighBitFirstAndPauses50Ms)
{
    CLevelBench bench(SENSOR_IMX273);
    // Take hands over the logged lines and empties the log, so the later search for the pause
    // cannot find one left from construction.
    bench.Take();
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(0x1D0), 1);
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x404, 0x405}), ElementsAre(std::pair(0x405u, 1u), std::pair(0x404u, 0xD0u)));
    const std::vector<std::string> lines = bench.Take();
    // A line with a plus sign is a pause in milliseconds. It is searched for rather than compared
    // by position, since register writes share the log.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "+50"), lines.end());
    EXPECT_EQ(GainOf(*bench.m_Sensor), 0x1D0);
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(100000), 1);
    EXPECT_EQ(GainOf(*bench.m_Sensor), 480);  // the maximum
    // With the chip refusing writes the call answers 0 and the record stays at 480. The record
    // must follow what the chip accepted, not what was asked.
    bench.m_Chip->m_NakWrites = 1000;
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(7), 0);
    EXPECT_EQ(GainOf(*bench.m_Sensor), 480);
}

TEST(SensorGain, Qh62HeadRegister66AndItsLimit)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_QH62, 0x40);
    EXPECT_EQ(sensor->SetGlobalGain(0x25), 1);
    // Calling back() on an empty list is undefined, so the test stops here if no command was sent.
    ASSERT_FALSE(bench.Fpga().m_Commands.empty());
    EXPECT_EQ(bench.Fpga().m_Commands.back().reg, 66u);
    EXPECT_EQ(bench.Fpga().m_Commands.back().value, 0x52u);
    const size_t sent = bench.Fpga().m_Commands.size();
    // 64 is refused outright instead of being cut to the limit as the IMX273 does. Neither the
    // command count nor the recorded 0x25 may move.
    EXPECT_EQ(sensor->SetGlobalGain(64), 0);
    EXPECT_EQ(bench.Fpga().m_Commands.size(), sent);
    EXPECT_EQ(GainOf(*sensor), 0x25);
}

TEST(SensorGain, Np62SendsFiveBoardCommandsPerIndexAndRecordsNothing)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_NP62, 0x40);
    // The record is saved first because this class answers 1 and still leaves it alone. A caller
    // that needs the current index has to remember it.
    const int32_t kept = GainOf(*sensor);
    EXPECT_EQ(sensor->SetGlobalGain(4), 0);
    EXPECT_TRUE(bench.Fpga().m_Commands.empty());
    EXPECT_EQ(sensor->SetGlobalGain(2), 1);
    ASSERT_EQ(bench.Fpga().m_Commands.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const zmtest::SIMLINECOMMAND& c = bench.Fpga().m_Commands[i];
        // The simulated line splits each 64-bit frame into reg (upper half) and value (lower
        // half). Joining them again puts the command in the top byte and its argument in the 56
        // bits below. The cast comes before the shift because shifting a 32-bit value by 32 is
        // undefined.
        const uint64_t frame = uint64_t(c.reg) << 32 | c.value;
        EXPECT_EQ(frame >> 56, kNp62GainCommands[i]);
        EXPECT_EQ(frame & 0xFFFFFFFFFFFFFFull, g_Np62GainArguments[2][i]);
    }
    EXPECT_EQ(GainOf(*sensor), kept);
}

TEST(SensorGain, Qp29RowsByBits5To7)
{
    // One row for each value of gain bits 5 to 7. The columns are the values for 0x308, 0x309,
    // 0x30C and 0x303, then the low two bits of 0x307.
    const uint8_t expected[7][5] = {{1, 10, 6, 14, 0}, {0, 10, 6, 16, 0}, {0, 11, 6, 48, 0}, {0, 11, 5, 60, 0},
                                    {0, 11, 5, 60, 1}, {0, 11, 5, 60, 2}, {0, 11, 5, 60, 3}};
    for (uint32_t k = 0; k < 7; ++k) {
        CLevelBench bench(SENSOR_QP29);
        // The 5 puts each gain inside its row instead of on the edge. Register 0x307 takes six
        // bits of the gain, so bit 5 counts there as well as in the row choice: k = 3 gives 101,
        // whose low six bits are 37, and 37 << 2 is 148. For k = 6 the gain is 197, the low bits
        // are 5, and 20 | 3 gives 23.
        const int32_t gain = int32_t(k * 32 + 5);
        EXPECT_EQ(bench.m_Sensor->SetGlobalGain(gain), 1);
        const uint8_t* row = expected[k];
        EXPECT_THAT(WritesTo(*bench.m_Chip, {0x308, 0x309, 0x30C, 0x303, 0x307}),
                    ElementsAre(std::pair(0x308u, uint32_t(row[0])), std::pair(0x309u, uint32_t(row[1])),
                                std::pair(0x30Cu, uint32_t(row[2])), std::pair(0x303u, uint32_t(row[3])),
                                std::pair(0x307u, uint32_t(gain & 0x3F) << 2 | row[4])))
            << k;
    }
    CLevelBench bench(SENSOR_QP29);
    // 255 would select an eighth row, which the table does not have. The gain is cut to 223, which
    // is 6 * 32 + 31, the last value of the seventh row.
    EXPECT_EQ(bench.m_Sensor->SetGlobalGain(255), 1);
    EXPECT_EQ(GainOf(*bench.m_Sensor), 223);
}

TEST(SensorGain, Kp73uvSetsTheGainModeFirstOnlyWhenItDiffers)
{
    for (uint8_t mode : {uint8_t(3), uint8_t(7)}) {
        CSensorBench bench;
        auto sensor = bench.Sensor(SENSOR_KP73UV, 0x48);
        bench.Fpga().m_Registers[136] = mode;
        // Cleared after the mode is planted, so that only the writes of SetGlobalGain are
        // compared.
        bench.Fpga().m_Writes.clear();
        EXPECT_EQ(sensor->SetGlobalGain(0x1234), 1);
        FpgaWrites expected;
        // The write of 7 to register 136 is expected only when the head reports another mode, and
        // it must come before the two gain bytes.
        if (mode != 7)
            expected.emplace_back(136, 7);
        expected.emplace_back(138, 0x34);
        expected.emplace_back(139, 0x12);
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {136, 138, 139}), expected);
    }
}

TEST(SensorGain, Rk94CommandThirteenAndItsLimit)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_RK94, 0x40);
    bench.Fpga().m_Commands.clear();
    EXPECT_EQ(sensor->SetGlobalGain(4), 0);
    EXPECT_TRUE(bench.Fpga().m_Commands.empty());
    // The simulated clock shows that the call waits at least 100 after its command without the
    // test itself having to sleep.
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(sensor->SetGlobalGain(3), 1);
    ASSERT_EQ(bench.Fpga().m_Commands.size(), 1u);
    const uint64_t frame = uint64_t(bench.Fpga().m_Commands[0].reg) << 32 | bench.Fpga().m_Commands[0].value;
    // The command number 13 sits in the top byte of the frame and the rest is its argument for
    // index 3.
    EXPECT_EQ(frame, 13ull << 56 | 0x660010031ull);
    EXPECT_GE(bench.m_Clock.Now() - start, 100u);
}

TEST(SensorGain, HeadRegister146IsReadBackByTheGetter)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_Y54ZELT, 0x48);
    EXPECT_EQ(sensor->SetGlobalGain(0x1F3), 1);
    // Only the low byte of 0x1F3 is kept, and the record holds that byte, unlike the RH24, which
    // records the full argument.
    EXPECT_EQ(GainOf(*sensor), 0xF3);
    // Changing the register behind the sensor's back proves that the getter asks the head and does
    // not repeat the record, which still says 0xF3.
    bench.Fpga().m_Registers[146] = 0x42;
    int32_t gain = 0;
    EXPECT_EQ(sensor->GetGlobalGain(&gain), 1);
    EXPECT_EQ(gain, 0x42);
    // A scripted -1 stands for a read that fails. The getter then answers 0 instead of falling
    // back to the record.
    bench.Fpga().Script(146, {-1});
    EXPECT_EQ(sensor->GetGlobalGain(&gain), 0);
}

TEST(SensorGain, GettersAndTheClassesWithoutAGain)
{
    int32_t gain = -1;
    // These sensors are created without a head. A class that has no gain answers 0 and leaves the
    // caller's variable alone, so -1 must survive.
    EXPECT_EQ(CreateSensor(SENSOR_PK28, nullptr, 0x48)->GetGlobalGain(&gain), 0);
    EXPECT_EQ(gain, -1);
    auto q57 = CreateSensor(SENSOR_Q57ZELT, nullptr, 0x48);
    // Setter and getter are independent: this class refuses to set a gain but still reports one,
    // while the KN58 below accepts a gain even with no head.
    EXPECT_EQ(q57->SetGlobalGain(3), 0);
    EXPECT_EQ(q57->GetGlobalGain(&gain), 1);
    auto kn58 = CreateSensor(SENSOR_KN58, nullptr, 0x48);
    EXPECT_EQ(kn58->SetGlobalGain(3), 1);
    auto imx675 = CreateSensor(SENSOR_IMX675, nullptr, 0x48);
    EXPECT_EQ(imx675->SetGlobalGain(-1), 1);  // unsigned: far above the maximum
    EXPECT_EQ(GainOf(*imx675), imx675->m_Geometry.m_GlobalGain.Max);
}

TEST(SensorGain, PK92WritesThroughTheLoggingWriteWithItsPause)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_PK92, 0x48);
    // Drained so that the exact comparison below sees one register write and one pause, and
    // nothing from construction.
    bench.Take();
    EXPECT_EQ(sensor->SetGlobalGain(7), 1);  // the maximum is 1
    EXPECT_THAT(bench.Take(), ElementsAre("FE1=01", "+10"));
    EXPECT_EQ(GainOf(*sensor), 1);
}

// ---- colour and channel gains ----------------------------------------------------------------------

TEST(SensorColourGain, Mt9RegistersAndRecords)
{
    CLevelBench bench(SENSOR_MT9F001, 2);
    // Bit 7 of 0x81 does not reach the register: the low seven bits are 1, and with 0x1100 added
    // the word is 0x1101. The record keeps 0x81, which is what GetColorGainR reports further down.
    EXPECT_EQ(bench.m_Sensor->SetColorGainR(0x81), 1);
    EXPECT_EQ(bench.m_Sensor->SetColorGainG1(2), 1);
    EXPECT_EQ(bench.m_Sensor->SetColorGainG2(3), 1);
    EXPECT_EQ(bench.m_Sensor->SetColorGainB(4), 1);
    EXPECT_THAT(bench.m_Chip->m_Writes, ElementsAre(std::pair(0x305Au, 0x1101u), std::pair(0x3056u, 0x1102u),
                                                    std::pair(0x305Cu, 0x1103u), std::pair(0x3058u, 0x1104u)));
    int32_t value = 0;
    EXPECT_EQ(bench.m_Sensor->GetColorGainR(&value), 1);
    EXPECT_EQ(value, 0x81);
    EXPECT_EQ(CreateSensor(SENSOR_IMX174, nullptr, 0x48)->GetColorGainB(&value), 0);
}

TEST(SensorChannelGain, KaiChannelsOneToFourOnly)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_NH32, 0x48);
    bench.Fpga().m_Writes.clear();
    // Channels count from 1, so 0 and 5 are both outside. They must be refused before anything is
    // sent, or the bytes would land in registers that belong to something else.
    EXPECT_EQ(sensor->SetChannelGain(5, 0x1234), 0);
    EXPECT_EQ(sensor->SetChannelGain(0, 0x1234), 0);
    EXPECT_TRUE(bench.Fpga().m_Writes.empty());
    EXPECT_EQ(sensor->SetChannelGain(2, 0x1234), 1);
    EXPECT_EQ(sensor->SetChannelOffset(4, 0x0102), 1);
    EXPECT_THAT(bench.Fpga().m_Writes, ElementsAre(std::pair(uint8_t(122), uint8_t(0x34)), std::pair(uint8_t(123), uint8_t(0x12)),
                                                   std::pair(uint8_t(118), uint8_t(2)), std::pair(uint8_t(119), uint8_t(1))));
    int32_t value = 0;
    EXPECT_EQ(sensor->GetChannelGain(2, &value), 1);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(sensor->GetChannelGainDefault(&value), 1);
    EXPECT_EQ(value, 4096);
    EXPECT_EQ(sensor->GetChannelOffsetMax(&value), 1);
    EXPECT_EQ(value, 0xFFFF);
    // Failing just the high byte is enough to fail the getter, so a half-read gain is not reported
    // as good.
    bench.Fpga().Script(123, {-1});
    EXPECT_EQ(sensor->GetChannelGain(2, &value), 0);
    EXPECT_EQ(CreateSensor(SENSOR_IMX174, nullptr, 0x48)->GetChannelGainMax(&value), 0);
}

// ---- black level -----------------------------------------------------------------------------------------

TEST(SensorBlackLevel, Kn58BankAKeepsTheHighBitsAndReadsBackSigned)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
    // m_Head starts at register 64, hence the subtraction. Bank A registers are written at their
    // number plus 128, so 84 is read here and written as 212. Its two top bits are not part of the
    // level and have to come through unchanged.
    bench.Fpga().m_Head[84 - 64] = 0xC0;
    bench.Fpga().m_Writes.clear();
    // -704 as a 14-bit number is 16384 - 704 = 15680, or 0x3D40. The low byte 0x40 goes to 211,
    // and 0x3D joined with the kept 0xC0 makes 0xFD for 212.
    EXPECT_EQ(sensor->SetBlackLevel(-704), 1);
    EXPECT_THAT(FpgaWritesTo(bench.Fpga(), {211, 212}),
                ElementsAre(std::pair(uint8_t(211), uint8_t(0x40)), std::pair(uint8_t(212), uint8_t(0xFD))));
    // Zeroing the record makes sure the -704 below is rebuilt from the registers, with the kept
    // top bits removed and the sign restored.
    sensor->m_Geometry.m_BlackLevel.Value = 0;
    int32_t level = 0;
    EXPECT_EQ(sensor->GetBlackLevel(&level), 1);
    EXPECT_EQ(level, -704);
    bench.Fpga().m_Writes.clear();
    // 14 signed bits cover -8192 to 8191, so these are the first values outside at either end.
    // They are refused before any write.
    EXPECT_EQ(sensor->SetBlackLevel(8192), 0);
    EXPECT_EQ(sensor->SetBlackLevel(-8193), 0);
    EXPECT_TRUE(bench.Fpga().m_Writes.empty());
    EXPECT_EQ(CreateSensor(SENSOR_KN58, nullptr, 0x6C)->SetBlackLevel(0), 0);
}

TEST(SensorBlackLevel, Imx273TwelveBitsAndReadBack)
{
    CLevelBench bench(SENSOR_IMX273);
    EXPECT_EQ(bench.m_Sensor->SetBlackLevel(0x123), 1);
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x454, 0x455}), ElementsAre(std::pair(0x454u, 0x23u), std::pair(0x455u, 0x01u)));
    bench.m_Sensor->m_Geometry.m_BlackLevel.Value = 0;
    int32_t level = 0;
    EXPECT_EQ(bench.m_Sensor->GetBlackLevel(&level), 1);
    EXPECT_EQ(level, 0x123);
    // Out-of-range levels are refused here, while the IMX535 and IMX99x below accept the same kind
    // of input and clamp it.
    EXPECT_EQ(bench.m_Sensor->SetBlackLevel(4096), 0);
    EXPECT_EQ(bench.m_Sensor->SetBlackLevel(-1), 0);
}

TEST(SensorBlackLevel, GluxWritesInsideTheRegister2Bracket)
{
    CLevelBench bench(SENSOR_GLUX9701);
    bench.m_Chip->m_Registers[2] = 0x81;
    bench.m_Chip->m_Registers[0x16F] = 0x1F;
    bench.m_Chip->m_Registers[0x171] = 0xF8;
    const int32_t value = 0x2ABD;  // bits 0-2: 5, bits 3-10: 0x57, bits 11-13: 5
    // Register 2 has bit 6 set for the duration (0x81 to 0xC1) and is put back at the end. In
    // between, the low three bits go to the top of 0x16F (5 << 5 with 0x1F kept is 0xBF), the
    // middle eight fill 0x170, and the upper three go to the bottom of 0x171 (0xF8 | 5 is 0xFD).
    EXPECT_EQ(bench.m_Sensor->SetBlackLevel(value), 1);
    EXPECT_THAT(WritesTo(*bench.m_Chip, {2, 0x16F, 0x170, 0x171}),
                ElementsAre(std::pair(2u, 0xC1u), std::pair(0x16Fu, 0xBFu), std::pair(0x170u, 0x57u),
                            std::pair(0x171u, 0xFDu), std::pair(2u, 0x81u)));
    int32_t level = 0;
    EXPECT_EQ(bench.m_Sensor->GetBlackLevel(&level), 1);
    EXPECT_EQ(level, value);
    EXPECT_EQ(bench.m_Sensor->SetBlackLevel(16384), 0);
}

TEST(SensorBlackLevel, Imx535AndImx99xClamp)
{
    struct ROW {
        SENSORCLASS c;
        uint32_t low;
    };
    for (const ROW& row : {ROW{SENSOR_IMX535, 0x7B4}, ROW{SENSOR_IMX990, 0x7C0}, ROW{SENSOR_IMX993, 0x7C0}}) {
        CLevelBench bench(row.c);
        // 5000 is cut to 4095, giving 0xFF and 0xF, and -3 is raised to 0. Both calls answer 1, so
        // a caller learns of the clamp only by reading the level back.
        EXPECT_EQ(bench.m_Sensor->SetBlackLevel(5000), 1);
        EXPECT_EQ(bench.m_Sensor->SetBlackLevel(-3), 1);
        EXPECT_THAT(WritesTo(*bench.m_Chip, {row.low, row.low + 1}),
                    ElementsAre(std::pair(row.low, 0xFFu), std::pair(row.low + 1, 0xFu), std::pair(row.low, 0u),
                                std::pair(row.low + 1, 0u)))
            << row.c;
        int32_t level = -1;
        EXPECT_EQ(bench.m_Sensor->GetBlackLevel(&level), 1);
        EXPECT_EQ(level, 0);
    }
}

// ---- conversion gain -------------------------------------------------------------------------------------

TEST(SensorConversionGain, Imx992SwitchesInsideItsStandbyBracket)
{
    CLevelBench bench(SENSOR_IMX992);
    bench.Take();
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(bench.m_Sensor->SetConversionGain(1), 1);
    // Registers 0x200 and 0x20C are set before the two gain registers change and cleared after
    // them, in the same order. The exact list catches a gain write that slips outside the pair.
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x200, 0x20C, 0x720, 0x740}),
                ElementsAre(std::pair(0x200u, 1u), std::pair(0x20Cu, 1u), std::pair(0x720u, 80u), std::pair(0x740u, 1u),
                            std::pair(0x200u, 0u), std::pair(0x20Cu, 0u)));
    EXPECT_GE(bench.m_Clock.Now() - start, 200u);
    int32_t on = 0;
    EXPECT_EQ(bench.m_Sensor->GetConversionGain(&on), 1);
    EXPECT_EQ(on, 1);
}

TEST(SensorConversionGain, Imx535AndImx990Codes)
{
    CLevelBench imx535(SENSOR_IMX535);
    EXPECT_EQ(imx535.m_Sensor->SetConversionGain(0), 1);
    EXPECT_THAT(WritesTo(*imx535.m_Chip, {0x720, 0x740}), ElementsAre(std::pair(0x720u, 31u), std::pair(0x740u, 0u)));
    CLevelBench imx990(SENSOR_IMX990);
    EXPECT_EQ(imx990.m_Sensor->SetConversionGain(1), 1);
    // 0x200 is in the list although no write to it is expected: this shows that the IMX990 changes
    // the same two registers without the bracket the IMX992 uses.
    EXPECT_THAT(WritesTo(*imx990.m_Chip, {0x200, 0x720, 0x740}), ElementsAre(std::pair(0x720u, 80u), std::pair(0x740u, 1u)));
    EXPECT_EQ(CreateSensor(SENSOR_IMX174, nullptr, 0x48)->SetConversionGain(1), 0);
}

// ---- KN58 PGA --------------------------------------------------------------------------------------------

TEST(SensorPgaGain, SelectorsReachBankAAndReadBack)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
    bench.Fpga().m_Head[89 - 64] = 0x15;
    bench.Fpga().m_Head[90 - 64] = 0xE2;
    EXPECT_EQ(sensor->SetPgaGain(5), 1);
    EXPECT_EQ(bench.Fpga().m_Head[90 - 64], 0xF6);  // 5 << 2 with bits 0, 1, 5-7 kept
    // The three bits of this selector straddle two registers. 7 sets bit 7 of register 89 (0x15 to
    // 0x95) and bits 0 and 1 of register 90, where bit 1 was already set, so 0xF6 becomes 0xF7.
    // The selector 5 written before in bits 2 to 4 must not be disturbed.
    EXPECT_EQ(sensor->SetPgaGainEx(7), 1);
    EXPECT_EQ(bench.Fpga().m_Head[89 - 64], 0x95);
    EXPECT_EQ(bench.Fpga().m_Head[90 - 64], 0xF7);
    int32_t value = 0;
    EXPECT_EQ(sensor->GetPgaGain(&value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(sensor->GetPgaGainEx(&value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(sensor->SetPgaGain(8), 0);
    EXPECT_EQ(sensor->SetPgaGainEx(8), 0);
    EXPECT_EQ(sensor->SetPgaGainEx(-1), 0);
}

TEST(SensorPgaGain, AnUnreadableRegisterIsNotWrittenAndTheCallFails)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
    // Only register 89 fails to read. Its half of the selector is dropped because writing it would
    // destroy the unknown other bits, while the half in register 90 still goes out as 1. The call
    // answers 0, though part of the selector has changed.
    bench.Fpga().Script(89, {-1});
    bench.Fpga().m_Writes.clear();
    EXPECT_EQ(sensor->SetPgaGainEx(3), 0);
    EXPECT_TRUE(FpgaWritesTo(bench.Fpga(), {217}).empty());
    EXPECT_THAT(FpgaWritesTo(bench.Fpga(), {218}), ElementsAre(std::pair(uint8_t(218), uint8_t(1))));
    int32_t value = -1;
    EXPECT_EQ(sensor->GetPgaGainEx(&value), 0);
    EXPECT_EQ(value, -1);
}

TEST(SensorPgaGain, LabelsOfTheEightIndexes)
{
    auto sensor = CreateSensor(SENSOR_KN58, nullptr, 0x6C);
    // The index order is not the order of gain: index 4 (1.29x) lies below index 1 (1.85x).
    // Indexes 4 to 7 are roughly twice 0 to 3.
    const std::u16string expected[8] = {u"0.66x", u"1.85x", u"2.49x", u"3.68x",
                                        u"1.29x", u"3.70x", u"4.95x", u"7.25x"};
    for (int32_t i = 0; i < 8; ++i) {
        char16_t label[8] = {};
        EXPECT_EQ(sensor->GetPgaGainLabel(i, label), 1);
        EXPECT_EQ(std::u16string(label), expected[i]);
    }
    // The marker shows that a refused index leaves the caller's buffer untouched.
    char16_t label[8] = {u'z'};
    EXPECT_EQ(sensor->GetPgaGainLabel(8, label), 0);
    EXPECT_EQ(sensor->GetPgaGainLabel(-1, label), 0);
    EXPECT_EQ(label[0], u'z');
    EXPECT_EQ(CreateSensor(SENSOR_IMX174, nullptr, 0x48)->GetPgaGainLabel(0, label), 0);
}
