// Trigger modes of the USB3-J5 heads against the simulated camera: the
// one-register heads from their table, the Sony standby sequences, the
// head-driven switches and the software trigger pulses.
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "tests/drivers/ChipSensorBench.h"
#include "tests/drivers/SensorTestSupport.h"
#include "tests/drivers/SensorWrites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace zmtest;

namespace {

using CTriggerBench = CChipSensorBench;

// Drives the external and software trigger calls of many sensor heads and checks the register
// writes they leave on a simulated chip and a simulated FPGA. The simple heads run from a table:
// each row gets a bench of its own, an optional preparation seeds it, the logs are cleared, and
// then the writes, the return value, the stored mode and the getter's answer are compared. Heads
// that need a sequence, look at the board number or move the exposure have their own tests, which
// filter the write log down to the registers in question and compare what is left in order.
struct TRIGGERCASE {
    const char* name;
    SENSORCLASS sensorClass;
    int32_t addressBytes, valueBytes;
    // May be null. It runs before the logs are cleared, so a row can set registers or options
    // without their writes counting as part of the switch.
    std::function<void(CTriggerBench&)> prepare;
    int32_t mode;
    ChipWrites chipWrites;
    FpgaWrites fpgaWrites;  // without the bracket (159)
    int32_t result;
    // A row expects 15 here when the call leaves the field alone, even if the call succeeds: the
    // YH43 writes FPGA 36 and returns 1, yet the field keeps 15.
    uint32_t stored;  // m_TriggerMode afterwards
    // Independent of the out-parameter: the ICX274 returns 0 and still hands out mode 3, while the
    // IMX174 returns 1 and leaves the caller's variable as it was.
    int32_t getResult;
    int32_t getMode;  // what GetExtTrigger answers in its out-parameter (-1: untouched)
};

// Puts the value straight into the simulated register map, so that a head which reads before it
// writes finds it there.
void Chip(CTriggerBench& b, uint32_t reg, uint32_t value) { b.m_Chip->m_Registers[reg] = value; }

// The MT9P001 rows need a seeded 0x1E because the head changes only some of its bits: 0x4001 with
// 0x310 set is 0x4311, and mode 2 takes the same bits out again. The value written need not equal
// the mode either: the YH43 sends 2 for mode 1, and its getter has to turn that 2 back into 1.
const TRIGGERCASE kTriggerCases[] = {
    {"MT9P001 mode 1 sets 0x310 beside the other bits", SENSOR_MT9P001, 1, 2,
     [](CTriggerBench& b) { Chip(b, 0x1E, 0x4001); }, 1, {{0x1E, 0x4311}}, {}, 1, 1, 1, 1},
    {"MT9P001 mode 2 clears 0x310", SENSOR_MT9P001, 1, 2, [](CTriggerBench& b) { Chip(b, 0x1E, 0x4311); }, 2,
     {{0x1E, 0x4001}}, {}, 1, 2, 1, 2},
    {"MT9P001 writes nothing when 0x1E cannot be read", SENSOR_MT9P001, 1, 2,
     [](CTriggerBench& b) { b.m_Chip->Script(0x1E, {-1}); }, 1, {}, {}, 0, 15, 1, 15},
    {"ICX274 gives the mode with 0", SENSOR_ICX274, 2, 1, nullptr, 3, {}, {}, 1, 3, 0, 3},
    {"IMX183 stores the mode and answers it with 0", SENSOR_IMX183, 2, 1, nullptr, 1, {}, {}, 1, 1, 0, 1},
    {"NH32 writes nothing", SENSOR_NH32, 2, 1, nullptr, 1, {}, {}, 1, 15, 0, 15},
    {"IMX178 bit 0 of 0x208", SENSOR_IMX178, 2, 1, [](CTriggerBench& b) { Chip(b, 0x208, 0x10); }, 2,
     {{0x208, 0x11}}, {}, 1, 15, 1, 1},
    {"IMX174 writes nothing and answers 1", SENSOR_IMX174, 2, 1, nullptr, 1, {}, {}, 1, 15, 1, -1},
    {"QP29 mode 1 stored, 0", SENSOR_QP29, 2, 1, nullptr, 1, {}, {}, 0, 1, 1, 1},
    {"PK92 stores with a controller", SENSOR_PK92, 2, 1, nullptr, 1, {}, {}, 1, 1, 1, 1},
    {"KP73UV FPGA 152", SENSOR_KP73UV, 2, 1, nullptr, 2, {}, {{152, 1}}, 1, 15, 1, 1},
    {"YH43 FPGA 36 = 2, read 2 -> 1", SENSOR_YH43, 2, 1, nullptr, 1, {}, {{36, 2}}, 1, 15, 1, 1},
    {"YH43 free run", SENSOR_YH43, 2, 1, nullptr, 0, {}, {{36, 0}}, 1, 15, 1, 0},
    {"NP62 FPGA 185, getter the base", SENSOR_NP62, 2, 1, nullptr, 1, {}, {{185, 1}}, 1, 15, 0, -1},
    {"Q57ZELT FPGA 88 and the stream restart", SENSOR_Q57ZELT, 2, 1, nullptr, 1, {},
     {{88, 1}, {108, 1}, {108, 0}}, 1, 15, 1, 1},
    {"KN58 mode 4 -> 0, nothing written", SENSOR_KN58, 2, 1, nullptr, 4, {}, {}, 0, 15, 1, 0},
    {"RK94 option 0, mode 1 -> 0, mode unchanged", SENSOR_RK94, 2, 1, nullptr, 1, {}, {}, 0, 15, 1, 15},
    {"RK94 option 1, mode 1", SENSOR_RK94, 2, 1, [](CTriggerBench& b) { b.m_Sensor->SetTriggerOption(1); }, 1,
     {}, {{140, 3}}, 1, 1, 1, 1},
    {"RK94 free run", SENSOR_RK94, 2, 1, nullptr, 0, {}, {{140, 0}}, 1, 0, 1, 0},
};

TEST(SensorTrigger, OneRegisterHeadsSwitchAndAnswerTheirMode)
{
    for (const TRIGGERCASE& c : kTriggerCases) {
        // A new bench per row, so no stored mode or register value carries over from the row
        // before.
        CTriggerBench bench(c.sensorClass, c.addressBytes, c.valueBytes);
        if (c.prepare)
            c.prepare(bench);
        // Only the logs may go here. The seeded registers have to survive, or the MT9P001 would
        // not find its 0x4001.
        bench.Clear();
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(c.mode), c.result) << c.name;
        EXPECT_EQ(bench.m_Chip->m_Writes, c.chipWrites) << c.name;
        FpgaWrites fpga;
        // Drops the bracket writes to 159 but keeps the order of the rest, which matters for the
        // Q57ZELT: 108 has to go to 1 before it returns to 0.
        for (const auto& w : bench.Fpga().m_Writes)
            if (w.first != 159)
                fpga.push_back(w);
        EXPECT_EQ(fpga, c.fpgaWrites) << c.name;
        EXPECT_EQ(bench.m_Sensor->m_TriggerMode, c.stored) << c.name;
        // No row expects a getter to answer -1, so finding it afterwards proves that the variable
        // was not touched.
        int32_t mode = -1;
        EXPECT_EQ(bench.m_Sensor->GetExtTrigger(&mode), c.getResult) << c.name;
        EXPECT_EQ(mode, c.getMode) << c.name;
    }
}

// The table row of this head expects empty chip and FPGA lists, so its write has to be looked for
// in the bench's text log instead.
TEST(SensorTrigger, Icx274WritesItsVendorRegister)
{
    CTriggerBench bench(SENSOR_ICX274);
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
    EXPECT_THAT(bench.Take(), ElementsAre("D0 8002=00000001"));
}

TEST(SensorTrigger, Qh62SendsTheTypeAndRunsFreeOnlyInModeZero)
{
    // Modes 0 and 2 both end with control value 0, so register 140 cannot tell them apart; only
    // m_FreeRun does, being 1 for mode 0 alone.
    const struct {
        int32_t mode;
        uint8_t control;
        int32_t freeRun;
    } cases[] = {{1, 5, 0}, {3, 1, 0}, {0, 0, 1}, {2, 0, 0}};
    for (const auto& c : cases) {
        CTriggerBench bench(SENSOR_QH62);
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(c.mode), 1) << c.mode;
        // The exposure applied with the new type may touch 140 first.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {140}).back(), std::make_pair(uint8_t(140), c.control)) << c.mode;
        EXPECT_EQ(bench.m_Sensor->m_FreeRun, c.freeRun) << c.mode;
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExtTriggerType, c.mode) << c.mode;
    }
    CTriggerBench refused(SENSOR_QH62);
    // A refused control write has to reach the caller as 0 and not be swallowed.
    refused.Fpga().m_RefusedWrites = {140};
    EXPECT_EQ(refused.m_Sensor->SetExtTrigger(1), 0);
}

// ---- Sony sequences ---------------------------------------------------------------------------------

TEST(SensorTrigger, Imx252EntersAndLeavesTriggerInStandby)
{
    CTriggerBench bench(SENSOR_IMX252);
    // Filters the log at the moment of the call, so the same lambda serves both before and after
    // the Clear below.
    const auto sequence = [&] {
        return WritesTo(*bench.m_Chip, {0x208, 0x20A, 0x20B, 0x236, 0x2AE, 0x2AA});
    };
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
    // Register 0x208 goes to 1 first and back to 0 last, with every other listed register written
    // in between. A write that slipped outside this pair would fail the comparison.
    EXPECT_EQ(sequence(), (ChipWrites{{0x208, 1}, {0x20A, 1}, {0x20B, 1}, {0x236, 240}, {0x2AE, 0}, {0x2AA, 1},
                                      {0x208, 0}}));
    EXPECT_THAT(FpgaWritesTo(bench.Fpga(), {88}), ElementsAre(std::make_pair(uint8_t(88), uint8_t(0)),
                                                               std::make_pair(uint8_t(88), uint8_t(1))));
    EXPECT_EQ(bench.m_Sensor->m_TriggerMode, 1u);
    bench.Clear();
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(0), 1);
    // The way back clears only 0x20A and 0x20B; 0x236, 0x2AE and 0x2AA are not written again.
    EXPECT_EQ(sequence(), (ChipWrites{{0x208, 1}, {0x20A, 0}, {0x20B, 0}, {0x208, 0}}));
    EXPECT_THAT(FpgaWritesTo(bench.Fpga(), {88}), ElementsAre(std::make_pair(uint8_t(88), uint8_t(0))));
    // Mode 0 was set just before, so the 0 returned here also shows that repeating it sends the
    // sequence again instead of skipping it.
    bench.m_Chip->m_RefusedRegisters = {0x20B};
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(0), 0);
}

TEST(SensorTrigger, Imx487TriggerRaisesTheShortestExposureAndAppliesItOnce)
{
    CTriggerBench bench(SENSOR_IMX487);
    auto& s = bench.As<CSensorIMX487>();
    SENSORGEOMETRY& g = s.m_Geometry;
    // The mode has to be 0 before the minimum is computed, because the formula below starts from
    // the free-running minimum.
    s.m_TriggerMode = 0;
    g.m_ExposureSecMin = s.ComputeExposureSecMin();
    // The part of the free-running minimum, in microseconds, that the trigger mode multiplies by
    // the readout offset plus one before it adds 2.53.
    const double t = g.m_ExposureSecMin * 1e6 - 2.47;
    ASSERT_GT(t, 0);
    // Sitting exactly on the old minimum, the exposure falls below the raised one, which forces
    // the switch to apply it anew.
    g.m_ExposureSecValue = g.m_ExposureSecMin;
    // Leaves out the registers that belong to the switch itself; whatever else was written counts
    // as exposure.
    const auto exposureWrites = [&] {
        ChipWrites others;
        for (const auto& w : bench.m_Chip->m_Writes)
            if (w.first != 0x200 && w.first != 0x210 && w.first != 0x600 && w.first != 0x43E)
                others.push_back(w);
        return others;
    };
    bench.Clear();
    EXPECT_EQ(s.SetExtTrigger(1), 1);
    EXPECT_NEAR(g.m_ExposureSecMin, ((s.m_ReadoutOffsetLines + 1) * t + 2.53) / 1e6, 1e-12);
    EXPECT_THAT(exposureWrites(), ::testing::Not(IsEmpty()));
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x600, 0x43E}), ElementsAre(std::make_pair(0x600u, 10u),
                                                                     std::make_pair(0x43Eu, 3u)));

    // Twice the new minimum needs no raising, so the same call must now leave the exposure
    // registers alone.
    g.m_ExposureSecValue = g.m_ExposureSecMin * 2;
    bench.Clear();
    EXPECT_EQ(s.SetExtTrigger(1), 1);
    EXPECT_THAT(exposureWrites(), IsEmpty());
}

TEST(SensorTrigger, Imx990SkipsAnUnchangedFreeRunUnlessTheWindowChanged)
{
    CTriggerBench bench(SENSOR_IMX990);
    auto& s = bench.As<CSensorIMX990>();
    bench.Board(512);
    // The stored mode and FPGA 88 both say free run already, which lets the request for mode 0
    // return 1 without a single write.
    s.m_TriggerMode = 0;
    bench.Fpga().m_Registers[88] = 0;
    EXPECT_EQ(s.SetExtTrigger(0), 1);
    EXPECT_THAT(bench.m_Chip->m_Writes, IsEmpty());
    EXPECT_THAT(bench.Fpga().m_Writes, IsEmpty());
    // The skipped call returns before it touches m_FreeRun; the full switch further down sets it
    // to 1.
    EXPECT_EQ(s.m_FreeRun, 0);

    // A changed window makes the same request run in full, and the flag is used up by it, so it
    // has to read 0 afterwards.
    s.m_RoiChanged = 1;
    EXPECT_EQ(s.SetExtTrigger(0), 1);
    EXPECT_EQ(s.m_RoiChanged, 0);
    EXPECT_EQ(s.m_FreeRun, 1);
    EXPECT_EQ(WritesTo(*bench.m_Chip, {0x200, 0x430, 0x600}),
              (ChipWrites{{0x200, 1}, {0x430, 0x11}, {0x600, 0}, {0x200, 0}}));
    EXPECT_THAT(FpgaWritesTo(bench.Fpga(), {88, 89}), ElementsAre(std::make_pair(uint8_t(88), uint8_t(0)),
                                                                   std::make_pair(uint8_t(89), uint8_t(0))));
}

TEST(SensorTrigger, Imx990OptionPicksRegister89OnNewBoardsOnly)
{
    // Board 512 sends 0 or 4 to register 89 for options 0 and 1 and nothing for option 2. Board
    // 272 sends nothing even with option 1, while the chip writes are the same in all four cases.
    const struct {
        uint16_t board;
        int32_t option;
        FpgaWrites writes89;
    } cases[] = {{512, 0, {{89, 0}}}, {512, 1, {{89, 4}}}, {512, 2, {}}, {272, 1, {}}};
    for (const auto& c : cases) {
        CTriggerBench bench(SENSOR_IMX990);
        bench.Board(c.board);
        EXPECT_EQ(bench.m_Sensor->SetTriggerOption(c.option), 1);
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {89}), c.writes89) << c.board << " " << c.option;
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x430, 0x600}), (ChipWrites{{0x430, 0x13}, {0x600, 1}}));
        EXPECT_EQ(bench.m_Sensor->m_TriggerMode, 1u);
    }
}

TEST(SensorTrigger, Imx992BracketsTriggerOnlyWhenComingFromAnotherMode)
{
    // Previous mode 0 means a real change into trigger mode; previous mode 1 repeats the mode the
    // head is already in.
    for (uint32_t previous : {0u, 1u}) {
        CTriggerBench bench(SENSOR_IMX992);
        auto& s = bench.As<CSensorIMX992>();
        s.m_TriggerMode = previous;
        s.m_RoiChanged = 1;
        EXPECT_EQ(s.SetExtTrigger(1), 1);
        const ChipWrites standby = WritesTo(*bench.m_Chip, {0x200, 0x20C});
        const ChipWrites bracket{{0x200, 1}, {0x20C, 0}, {0x200, 0}};
        // Only the bracket depends on the previous mode. The mode registers and the FPGA writes
        // checked below are expected in both rounds.
        EXPECT_EQ(standby, previous == 1 ? ChipWrites{} : bracket);
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x430, 0x432, 0x600}), (ChipWrites{{0x430, 0x2B}, {0x432, 1}, {0x600, 1}}));
        // 132 is 4 with bit 0x80 added, so the bit is raised and dropped once before the register
        // ends at 0.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {89}), (FpgaWrites{{89, 4}, {89, 132}, {89, 4}, {89, 0}}));
        // The timer, then the exposure at its minimum and back, each with the frame bytes.
        const FpgaWrites frame{{80, 43}, {81, 8}, {82, 0}};
        FpgaWrites thrice;
        for (int32_t i = 0; i < 3; ++i)
            thrice.insert(thrice.end(), frame.begin(), frame.end());
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {80, 81, 82}), thrice);
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {88}).back(), std::make_pair(uint8_t(88), uint8_t(2)));
    }
}

TEST(SensorTrigger, Glux9701TakesTheFpgaTimingBackInTriggerMode)
{
    CTriggerBench bench(SENSOR_GLUX9701);
    // Registers 80 to 83 form the frame period with the low byte first, and the upper half of the
    // fourth byte is dropped: 11 22 33 F4 gives 0x04332211. Registers 84 and 85 form the line
    // length: 55 06 gives 0x0655.
    const uint8_t timing[6] = {0x11, 0x22, 0x33, 0xF4, 0x55, 0x06};
    for (uint8_t i = 0; i < 6; ++i)
        bench.Fpga().m_Registers[80 + i] = timing[i];
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
    EXPECT_EQ(bench.m_Sensor->m_FramePeriodApplied, 0x04332211);
    EXPECT_EQ(bench.m_Sensor->m_Geometry.m_LineLength, 0x0655);
    EXPECT_EQ(WritesTo(*bench.m_Chip, {0x00}), (ChipWrites{{0x00, 0x10}}));
    EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {88}).back(), std::make_pair(uint8_t(88), uint8_t(1)));
    int32_t mode = -1;
    EXPECT_EQ(bench.m_Sensor->GetExtTrigger(&mode), 1);
    EXPECT_EQ(mode, 1);
}

// ---- software trigger -------------------------------------------------------------------------------------

TEST(SensorTrigger, SoftTriggerOfferedFromBoardVersionFive)
{
    // The two values on either side of the limit.
    for (uint16_t board : {4, 5}) {
        CTriggerBench bench(SENSOR_IMX990);
        bench.Board(board);
        EXPECT_EQ(bench.m_Sensor->IsSoftTriggerAvailable(), board >= 5 ? 1 : 0) << board;
        // The pulse call answers 1 on both boards; it does not depend on the availability answer.
        EXPECT_EQ(bench.m_Sensor->GenerateTriggerSignal(), 1);
    }
}

TEST(SensorTrigger, SoftTriggerPulses)
{
    // F8C in the log is FPGA register 140, which is 0x8C. The IMX535 pulses bit 0x80 (04, 84, 04),
    // the RK94 only drops it (83, 03), and the QH62 pulses bit 0x20 (11, 31, 11). The IMX535 sends
    // its pulse although it reports the software trigger as unavailable.
    const struct {
        SENSORCLASS sensorClass;
        int32_t available;
        std::vector<std::string> lines;
    } cases[] = {
        {SENSOR_IMX535, 0, {"F59=04", "+10", "F59=84", "+10", "F59=04", "+10"}},
        {SENSOR_RK94, 1, {"F8C=83", "F8C=03"}},
        {SENSOR_QH62, 1, {"F8C=11", "+10", "F8C=31", "+10", "F8C=11"}},
    };
    for (const auto& c : cases) {
        CTriggerBench bench(c.sensorClass);
        EXPECT_EQ(bench.m_Sensor->IsSoftTriggerAvailable(), c.available);
        EXPECT_EQ(bench.m_Sensor->GenerateTriggerSignal(), 1);
        EXPECT_EQ(bench.Take(), c.lines);
    }
    CTriggerBench refused(SENSOR_QH62);
    refused.Fpga().m_RefusedWrites = {140};
    EXPECT_EQ(refused.m_Sensor->GenerateTriggerSignal(), 0);
}

}  // namespace
