// Trigger modes of the USB3-J5 heads against the simulated camera: the
// one-register heads from their table, the Sony standby sequences, the
// head-driven switches and the software trigger pulses.
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX991.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorIMX993.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "tests/drivers/j5/ChipSensorBench.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace zmtest;

namespace {

using CTriggerBench = CChipSensorBench;

// One switch of the trigger mode on a fresh head, with what it writes, returns and remembers, and
// what the getter says afterwards. The result and the stored mode are separate because a head can
// accept a mode without storing it, or store it and answer 0.
struct TRIGGERCASE {
    const char* name;
    SENSORCLASS sensorClass;
    // The widths of the simulated chip's registers: one address byte and two value bytes in the
    // MT9P001 rows, two and one in the others.
    int32_t addressBytes, valueBytes;
    // Puts chip or sensor into the state the row starts from; nullptr when the fresh bench will
    // do.
    std::function<void(CTriggerBench&)> prepare;
    int32_t mode;
    ChipWrites chipWrites;
    FpgaWrites fpgaWrites;  // without the bracket (159)
    int32_t result;
    // 15 in the rows where SetExtTrigger stores nothing: it is what the member holds before a mode
    // is set.
    uint32_t stored;  // m_TriggerMode afterwards
    int32_t getResult;
    int32_t getMode;  // what GetExtTrigger answers in its out-parameter (-1: untouched)
};

// Changes the register contents directly, without a write that the sensor made.
void Chip(CTriggerBench& b, uint32_t reg, uint32_t value) { b.m_Chip->m_Registers[reg] = value; }

// Several rows pin a value that is not the mode itself. The MT9P001 turns 0x4001 into 0x4311 by
// setting the bits 0x310 and leaves the rest alone. The YH43 writes 2 to register 36 for mode 1
// and has to translate it back when asked. For the IMX178, mode 2 sets bit 0 of 0x208, so 0x10
// becomes 0x11 and the getter answers 1. The RK94 refuses mode 1 with option 0 and takes it with
// option 1.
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
        CTriggerBench bench(c.sensorClass, c.addressBytes, c.valueBytes);
        // Calling an empty std::function throws std::bad_function_call, so the rows with nullptr
        // have to be passed over.
        if (c.prepare)
            c.prepare(bench);
        // Comes after the preparation, so that the traffic of a call such as SetTriggerOption is
        // not taken for that of the switch.
        bench.Clear();
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(c.mode), c.result) << c.name;
        EXPECT_EQ(bench.m_Chip->m_Writes, c.chipWrites) << c.name;
        FpgaWrites fpga;
        // Leaves out the writes to 159, so the rows list just the registers between them.
        for (const auto& w : bench.Fpga().m_Writes)
            if (w.first != 159)
                fpga.push_back(w);
        EXPECT_EQ(fpga, c.fpgaWrites) << c.name;
        EXPECT_EQ(bench.m_Sensor->m_TriggerMode, c.stored) << c.name;
        // Not a mode that a head answers, so it shows whether the getter touched its
        // out-parameter. The IMX174 returns 1 and still leaves it at -1.
        int32_t mode = -1;
        EXPECT_EQ(bench.m_Sensor->GetExtTrigger(&mode), c.getResult) << c.name;
        EXPECT_EQ(mode, c.getMode) << c.name;
    }
}

// This write goes by vendor request 0xD0 and shows up in neither the chip's nor the FPGA's log, so
// the table can't see it. In the transcript, 8002 is index 2 with bit 15 taken from wValue. The
// match also rules out other transfers and pauses.
TEST(SensorTrigger, Icx274WritesItsVendorRegister)
{
    CTriggerBench bench(SENSOR_ICX274);
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
    EXPECT_THAT(bench.Take(), ElementsAre("D0 8002=00000001"));
}

TEST(SensorTrigger, Qh62SendsTheTypeAndRunsFreeOnlyInModeZero)
{
    const struct {
        int32_t mode;
        uint8_t control;
        int32_t freeRun;
    } cases[] = {{1, 5, 0}, {3, 1, 0}, {0, 0, 1}, {2, 0, 0}};
    // Modes 0 and 2 send the same control byte 0, but m_FreeRun is 1 for mode 0 alone. The byte is
    // therefore not enough to tell the two apart.
    for (const auto& c : cases) {
        CTriggerBench bench(SENSOR_QH62);
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(c.mode), 1) << c.mode;
        // The exposure applied with the new type may touch 140 first.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {140}).back(), std::make_pair(uint8_t(140), c.control)) << c.mode;
        EXPECT_EQ(bench.m_Sensor->m_FreeRun, c.freeRun) << c.mode;
        EXPECT_EQ(bench.m_Sensor->m_Geometry.m_ExtTriggerType, c.mode) << c.mode;
    }
    CTriggerBench refused(SENSOR_QH62);
    // When the FPGA refuses the type, the switch has to report failure and not just carry on.
    refused.Fpga().m_RefusedWrites = {140};
    EXPECT_EQ(refused.m_Sensor->SetExtTrigger(1), 0);
}

// ---- Sony sequences ---------------------------------------------------------------------------------

// The last `count` of the writes.
template <typename Writes>
Writes LastWrite(const Writes& writes, size_t count)
{
    // The smaller of the two counts keeps the iterator from running before the start. With three
    // writes and a count of seven the result is all three, and the comparison then fails in the
    // normal way.
    return Writes(writes.end() - std::ptrdiff_t(std::min(count, writes.size())), writes.end());
}

TEST(SensorTrigger, Imx252FamilyEntersAndLeavesTriggerInStandby)
{
    // The exposure of 1000 units is applied again at each head's line time
    // of its mode; in trigger mode the FPGA timer takes the head's line
    // period and the frame of exposure, window height and the head's margin.
    const struct {
        SENSORCLASS sensorClass;
        int32_t freeLines, triggerLines;
        // The line period as low and high byte: 32 and 1 make 288, 64 and 2 make 576.
        uint8_t line84, line85;
        // The lines added to exposure and window height to get the frame of the FPGA timer.
        int32_t margin;
    } heads[] = {{SENSOR_IMX252, 16886, 18939, 32, 1, 25}, {SENSOR_IMX265, 8864, 9469, 64, 2, 19}};
    const std::initializer_list<uint32_t> standby{0x208, 0x20A, 0x20B, 0x236, 0x2AE, 0x2AA};
    for (const auto& h : heads) {
        CTriggerBench bench(h.sensorClass);
        CSensorBase& s = *bench.m_Sensor;
        const SENSORGEOMETRY& g = s.m_Geometry;
        // Points into the live registers, and g refers to the live geometry, so the checks after
        // the second switch see the new state without fetching it again.
        const uint8_t* fpga = bench.Fpga().m_Registers;
        s.m_Geometry.m_BitDepth = 8;
        s.m_Geometry.m_ExposureTimeUs.Value = 1000;
        EXPECT_EQ(s.SetExtTrigger(1), 1) << h.sensorClass;
        // Compares the end of the picked writes; earlier ones to the same registers, such as those
        // of the exposure, are left open. The mode registers must lie between 0x208 set to 1 and
        // set back to 0.
        EXPECT_EQ(LastWrite(PickWrites(bench.m_Chip->m_Writes, standby), 7),
                  (ChipWrites{{0x208, 1}, {0x20A, 1}, {0x20B, 1}, {0x236, 240}, {0x2AE, 0}, {0x2AA, 1}, {0x208, 0}}));
        EXPECT_EQ(g.m_ExposureTime.Value, h.triggerLines) << h.sensorClass;
        // For the IMX252 this is 18939 lines, the window height and 25. The height is taken from
        // the geometry, and the low two bytes are compared with registers 80 and 81.
        const int32_t frame = h.triggerLines + g.m_RoiHeight + h.margin;
        EXPECT_EQ(std::make_tuple(fpga[84], fpga[85], fpga[80], fpga[81], fpga[88]),
                  std::make_tuple(h.line84, h.line85, uint8_t(frame), uint8_t(frame >> 8), uint8_t(1)))
            << h.sensorClass;
        EXPECT_EQ(s.m_TriggerMode, 1u);

        bench.Clear();
        EXPECT_EQ(s.SetExtTrigger(0), 1);
        // Leaving trigger mode clears just 0x20A and 0x20B inside the bracket; 0x236, 0x2AE and
        // 0x2AA don't come back to undo.
        EXPECT_EQ(LastWrite(PickWrites(bench.m_Chip->m_Writes, standby), 4),
                  (ChipWrites{{0x208, 1}, {0x20A, 0}, {0x20B, 0}, {0x208, 0}}));
        // The same 1000 units are fewer lines again than in trigger mode, so the exposure must be
        // recomputed on the way out too.
        EXPECT_EQ(g.m_ExposureTime.Value, h.freeLines) << h.sensorClass;
        EXPECT_EQ(fpga[88], 0);
        EXPECT_EQ(s.m_TriggerMode, 0u);
        // A refusal in the middle of the bracket has to reach the caller as 0.
        bench.m_Chip->m_RefusedRegisters = {0x20B};
        EXPECT_EQ(s.SetExtTrigger(0), 0);
    }
}

TEST(SensorTrigger, Imx487TriggerRaisesTheShortestExposureAndAppliesItOnce)
{
    CTriggerBench bench(SENSOR_IMX487);
    auto& s = bench.As<CSensorIMX487>();
    SENSORGEOMETRY& g = s.m_Geometry;
    // Sets up free run with its own shortest exposure, so that the rise on entering trigger mode
    // can be worked out from it.
    s.m_TriggerMode = 0;
    g.m_ExposureSecMin = s.ComputeExposureSecMin();
    // The variable part of the minimum in microseconds, without the constant 2.47. It must be
    // positive, or multiplying it would not raise the minimum.
    const double t = g.m_ExposureSecMin * 1e6 - 2.47;
    ASSERT_GT(t, 0);
    // The exposure sits exactly on the old minimum, so it falls below the new one and has to be
    // written again.
    g.m_ExposureSecValue = g.m_ExposureSecMin;
    // Leaves out the four registers that the switch itself writes. Whatever remains counts as a
    // write of the exposure.
    const auto exposureWrites = [&] {
        ChipWrites others;
        for (const auto& w : bench.m_Chip->m_Writes)
            if (w.first != 0x200 && w.first != 0x210 && w.first != 0x600 && w.first != 0x43E)
                others.push_back(w);
        return others;
    };
    bench.Clear();
    EXPECT_EQ(s.SetExtTrigger(1), 1);
    // The minimum grows with the read-out offset: an offset of 4 lines gives 5 * t + 2.53
    // microseconds.
    EXPECT_NEAR(g.m_ExposureSecMin, ((s.m_ReadoutOffsetLines + 1) * t + 2.53) / 1e6, 1e-12);
    EXPECT_THAT(exposureWrites(), ::testing::Not(IsEmpty()));
    EXPECT_THAT(WritesTo(*bench.m_Chip, {0x600, 0x43E}), ElementsAre(std::make_pair(0x600u, 10u),
                                                                     std::make_pair(0x43Eu, 3u)));

    // Now well above the minimum, so the second switch has no reason to touch the exposure.
    g.m_ExposureSecValue = g.m_ExposureSecMin * 2;
    bench.Clear();
    EXPECT_EQ(s.SetExtTrigger(1), 1);
    EXPECT_THAT(exposureWrites(), IsEmpty());
}

// The values stand for boards with and without the trigger source register 89; the expected writes
// below differ accordingly.
constexpr uint16_t kNewBoard = 512;
constexpr uint16_t kLegacyBoard = 272;

// The test clock's time after the last transfer of a transcript.
uint32_t PauseAtTheEnd(const std::vector<std::string>& lines)
{
    // Take ends with a line such as "+51" when the clock moved on after the last transfer; that
    // gives 51. An empty transcript or one that ends in a transfer gives 0.
    return !lines.empty() && lines.back()[0] == '+' ? uint32_t(std::stoul(lines.back().substr(1))) : 0;
}

// FPGA 88 (the timer), 89 (the trigger source) and 108 (the stream restart pulse).
FpgaWrites TimerSourceAndRestart(CTriggerBench& bench) { return FpgaWritesTo(bench.Fpga(), {88, 89, 108}); }

TEST(SensorTrigger, Imx990FamilySkipsAnUnchangedFreeRunUnlessTheWindowChanged)
{
    // The IMX991 restarts no stream on the way into free run; legacy boards
    // have no trigger source register.
    // The IMX990 waits a frame of 40 ms and 10 ms more after the pulse of 1 ms.
    const struct {
        SENSORCLASS sensorClass;
        uint16_t board;
        FpgaWrites fpga;
        uint32_t pauseAtEnd;
    } cases[] = {
        {SENSOR_IMX990, kNewBoard, {{88, 0}, {89, 0}, {108, 1}, {108, 0}}, 1 + 40 + 10},
        {SENSOR_IMX990, kLegacyBoard, {{88, 0}, {108, 1}, {108, 0}}, 1 + 40 + 10},
        {SENSOR_IMX991, kNewBoard, {{88, 0}, {89, 0}}, 0},
        {SENSOR_IMX991, kLegacyBoard, {{88, 0}}, 0},
    };
    for (const auto& c : cases) {
        CTriggerBench bench(c.sensorClass);
        CSensorBase& s = *bench.m_Sensor;
        const bool imx990 = c.sensorClass == SENSOR_IMX990;
        // A reference to the sensor's own flag, so that setting it later reaches the driver. The
        // two classes are cast separately because the test reads the flag from each of them.
        int32_t& roiChanged = imx990 ? bench.As<CSensorIMX990>().m_RoiChanged : bench.As<CSensorIMX991>().m_RoiChanged;
        (imx990 ? bench.As<CSensorIMX990>().m_FrameTimeMs : bench.As<CSensorIMX991>().m_FrameTimeMs) = 40;
        bench.Board(c.board);
        s.m_TriggerMode = 0;
        // The mode is 0 and the timer is off: free run is already in force and there is nothing to
        // switch.
        bench.Fpga().m_Registers[88] = 0;
        EXPECT_EQ(s.SetExtTrigger(0), 1);
        EXPECT_THAT(bench.m_Chip->m_Writes, IsEmpty());
        EXPECT_THAT(bench.Fpga().m_Writes, IsEmpty());
        // The skipped switch answers 1 like a real one; the untouched m_FreeRun and the empty logs
        // show that nothing happened.
        EXPECT_EQ(s.m_FreeRun, 0);

        // The changed window alone must send the same request through. The switch then clears the
        // flag, so the next call would be free to skip again.
        roiChanged = 1;
        EXPECT_EQ(s.SetExtTrigger(0), 1);
        EXPECT_EQ(roiChanged, 0);
        EXPECT_EQ(s.m_FreeRun, 1);
        // The mode registers are written while 0x200 is 1, and its return to 0 comes last.
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x200, 0x430, 0x600}),
                  (ChipWrites{{0x200, 1}, {0x430, 0x11}, {0x600, 0}, {0x200, 0}}));
        EXPECT_EQ(TimerSourceAndRestart(bench), c.fpga) << c.sensorClass << " " << c.board;
        EXPECT_EQ(PauseAtTheEnd(bench.Take()), c.pauseAtEnd) << c.sensorClass << " " << c.board;
    }
}

TEST(SensorTrigger, Imx990FamilyOptionAndBoardPickTheTriggerSource)
{
    // Register 89 on new boards only: the IMX990 by its option (left alone
    // for other options), the IMX991 always 0; the stream restarts on new
    // boards only.
    const struct {
        SENSORCLASS sensorClass;
        uint16_t board;
        int32_t option;
        FpgaWrites fpga;
    } cases[] = {
        {SENSOR_IMX990, kNewBoard, 0, {{89, 0}, {108, 1}, {108, 0}}},
        {SENSOR_IMX990, kNewBoard, 1, {{89, 4}, {108, 1}, {108, 0}}},
        {SENSOR_IMX990, kNewBoard, 2, {{108, 1}, {108, 0}}},
        {SENSOR_IMX990, kLegacyBoard, 1, {}},
        {SENSOR_IMX991, kNewBoard, 1, {{89, 0}, {108, 1}, {108, 0}}},
        {SENSOR_IMX991, kLegacyBoard, 0, {}},
    };
    for (const auto& c : cases) {
        CTriggerBench bench(c.sensorClass);
        bench.Board(c.board);
        // Accepted with 1 even for option 2 and on the legacy board, where it leads to no write of
        // register 89.
        EXPECT_EQ(bench.m_Sensor->SetTriggerOption(c.option), 1);
        EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {89, 108}), c.fpga)
            << c.sensorClass << " " << c.board << " " << c.option;
        // Neither board nor option changes the chip's sequence. Against free run, 0x430 gets 0x13
        // instead of 0x11 and 0x600 gets 1 instead of 0.
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x200, 0x430, 0x600}),
                  (ChipWrites{{0x200, 1}, {0x430, 0x13}, {0x600, 1}, {0x200, 0}}));
        EXPECT_EQ(bench.m_Sensor->m_TriggerMode, 1u);
        // Set after entering trigger mode as well, so on these heads the member does not tell the
        // two modes apart.
        EXPECT_EQ(bench.m_Sensor->m_FreeRun, 1);
    }
}

TEST(SensorTrigger, Imx992BracketsTriggerOnlyWhenComingFromAnotherMode)
{
    for (uint32_t previous : {0u, 1u}) {
        CTriggerBench bench(SENSOR_IMX992);
        auto& s = bench.As<CSensorIMX992>();
        // Written straight into the member, so that the sensor believes it comes from this mode
        // without the traffic of a real switch.
        s.m_TriggerMode = previous;
        s.m_RoiChanged = 1;
        EXPECT_EQ(s.SetExtTrigger(1), 1);
        const ChipWrites standby = WritesTo(*bench.m_Chip, {0x200, 0x20C});
        const ChipWrites bracket{{0x200, 1}, {0x20C, 0}, {0x200, 0}};
        // Coming from mode 0 the switch needs the bracket; from mode 1 the chip is in trigger mode
        // already and must not be put in standby.
        EXPECT_EQ(standby, previous == 1 ? ChipWrites{} : bracket);
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x430, 0x432, 0x600}), (ChipWrites{{0x430, 0x2B}, {0x432, 1}, {0x600, 1}}));
        // Source 4, then a pulse of bit 7 (132 is 4 + 128), then back to 4 and finally to source
        // 0.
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

TEST(SensorTrigger, Imx992FamilyStandbyOnlyAroundAChangeOfMode)
{
    // The IMX992 in trigger mode is covered above; these are its free run
    // and both ways of the IMX993, whose timer carries its own frame bytes
    // and which neither pulses the trigger nor restarts the stream.
    const FpgaWrites imx993Timer{{88, 0}, {84, 100}, {85, 1}, {80, 51}, {81, 6}, {82, 0}, {88, 2}};
    const struct {
        SENSORCLASS sensorClass;
        uint32_t previous;
        int32_t mode;
        // The order differs between the heads: the IMX992 leaves standby before it writes 0x600,
        // the IMX993 writes 0x600 while still inside.
        ChipWrites chip;
        FpgaWrites fpga;
    } cases[] = {
        {SENSOR_IMX992, 1, 0, {{0x200, 1}, {0x20C, 1}, {0x430, 0x29}, {0x200, 0}, {0x20C, 0}, {0x600, 0}},
         {{88, 0}, {89, 0}}},
        {SENSOR_IMX992, 0, 0, {{0x430, 0x29}, {0x600, 0}}, {{88, 0}, {89, 0}}},
        {SENSOR_IMX993, 1, 0, {{0x200, 1}, {0x20C, 0}, {0x430, 0x29}, {0x600, 0}, {0x200, 0}}, {{88, 0}}},
        {SENSOR_IMX993, 0, 0, {{0x430, 0x29}, {0x600, 0}}, {{88, 0}}},
        {SENSOR_IMX993, 0, 1,
         {{0x200, 1}, {0x20C, 0}, {0x430, 0x2B}, {0x432, 1}, {0x600, 1}, {0x200, 0}}, imx993Timer},
        {SENSOR_IMX993, 1, 1, {{0x430, 0x2B}, {0x432, 1}, {0x600, 1}}, imx993Timer},
    };
    for (const auto& c : cases) {
        CTriggerBench bench(c.sensorClass);
        CSensorBase& s = *bench.m_Sensor;
        s.m_Geometry.m_BitDepth = 8;
        s.m_TriggerMode = c.previous;
        // The timer runs in trigger mode; an unchanged free run goes ahead
        // only after a window change.
        bench.Fpga().m_Registers[88] = c.previous == 1 ? 2 : 0;
        if (c.sensorClass == SENSOR_IMX992)
            bench.As<CSensorIMX992>().m_RoiChanged = 1;
        else
            bench.As<CSensorIMX993>().m_RoiChanged = 1;
        // The logs have to start at the switch, because the comparisons below take the picked
        // registers from the beginning.
        bench.Clear();
        EXPECT_EQ(s.SetExtTrigger(c.mode), 1);
        EXPECT_EQ(WritesTo(*bench.m_Chip, {0x200, 0x20C, 0x430, 0x432, 0x600}), c.chip)
            << c.sensorClass << " " << c.previous << " -> " << c.mode;
        // 89 and 108 are picked as well, so a trigger pulse or a stream restart on the IMX993
        // would show up as an extra entry.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {80, 81, 82, 84, 85, 88, 89, 108}), c.fpga)
            << c.sensorClass << " " << c.previous << " -> " << c.mode;
        EXPECT_EQ(s.m_TriggerMode, uint32_t(c.mode));
        EXPECT_EQ(s.m_FreeRun, 1);
    }
}

TEST(SensorTrigger, Glux9701TakesTheFpgaTimingBackInTriggerMode)
{
    CTriggerBench bench(SENSOR_GLUX9701);
    // The fourth byte is 0xF4 on purpose: its upper half must not get into the period.
    const uint8_t timing[6] = {0x11, 0x22, 0x33, 0xF4, 0x55, 0x06};
    for (uint8_t i = 0; i < 6; ++i)
        bench.Fpga().m_Registers[80 + i] = timing[i];
    EXPECT_EQ(bench.m_Sensor->SetExtTrigger(1), 1);
    // Bytes 80 to 83, low byte first, with just the lower four bits of the last: 0x11, 0x22, 0x33
    // and 0x4 give 0x04332211.
    EXPECT_EQ(bench.m_Sensor->m_FramePeriodApplied, 0x04332211);
    // Bytes 84 and 85 in the same order: 0x55 and 0x06 give 0x0655.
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
    // The last version without the offer and the first one with it.
    for (uint16_t board : {4, 5}) {
        CTriggerBench bench(SENSOR_IMX990);
        bench.Board(board);
        EXPECT_EQ(bench.m_Sensor->IsSoftTriggerAvailable(), board >= 5 ? 1 : 0) << board;
        // The pulse itself answers 1 on both versions; whoever wants to know whether it is offered
        // has to ask IsSoftTriggerAvailable.
        EXPECT_EQ(bench.m_Sensor->GenerateTriggerSignal(), 1);
    }
}

TEST(SensorTrigger, SoftTriggerPulses)
{
    const struct {
        SENSORCLASS sensorClass;
        int32_t available;
        // F59 is FPGA register 89 and F8C register 140. The IMX535 pulses bit 7 (04, 84, 04) and
        // the QH62 bit 5 (11, 31, 11), both with 10 ms between the steps. The RK94 sets and clears
        // bit 7 without a pause. The IMX535 sends its pulse although it answers 0 for available.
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
    // A refused write must turn the answer to 0, so the caller learns that no trigger went out.
    refused.Fpga().m_RefusedWrites = {140};
    EXPECT_EQ(refused.m_Sensor->GenerateTriggerSignal(), 0);
}

}  // namespace
