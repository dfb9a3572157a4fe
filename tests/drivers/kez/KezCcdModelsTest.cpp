// The KEZ-board CCD cameras: the four register paths, the start-up
// programmes (with and without their camera data), exposure, gain,
// windows, clock, trigger and the re-program rule of Open.
#include "drivers/kez/RadUvaHN63KEZSdk.h"
#include "drivers/kez/RadUvaHN79KEZSdk.h"
#include "drivers/kez/RadUvaNH94KEZSdk.h"
#include "drivers/kez/RadUvaNP36KEZSdk.h"
#include "drivers/kez/RadUvaQK43KEZSdk.h"
#include "drivers/kez/RadUvaQN76KEZSdk.h"
#include "drivers/kez/RadUvaRH47KEZSdk.h"
#include "drivers/kez/RadUvaY29UVKEZSdk.h"
#include "drivers/kez/RadUvaYH62KEZSdk.h"
#include "tests/drivers/kez/KezCcdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {

using Strings = std::vector<std::string>;

// The last n entries.
Strings Last(const Strings& all, size_t n)
{
    // The min keeps the start iterator inside the vector: with 3 entries and n = 6 all 3 are
    // returned, where end() - 6 would be undefined.
    return Strings(all.end() - std::min(n, all.size()), all.end());
}

}  // namespace

// ---- register paths ---------------------------------------------------------------------------------

TEST(KezCcdPaths, EachPathSendsItsBlockPausesAndKeepsTheShadowOnlyOnSuccess)
{
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
        rig.Forget();
        EXPECT_EQ(rig.camera->WriteSensorRegister(35, 62), 1);
        // The address 35 is sent as 23 and the value shifted left by two bits: 62 * 4 = 248 = F8.
        // The shadow still returns the unshifted 62.
        EXPECT_EQ(rig.Blocks(), Strings({"04 10 23 F8"}));
        uint32_t value = 0;
        EXPECT_EQ(rig.camera->ReadSensorRegister(35, &value), 1);
        EXPECT_EQ(value, 62u);
        rig.Forget();
        // Register 200 is refused before the bus is touched, so the result 0 here does not come
        // from a failed send.
        EXPECT_EQ(rig.camera->WriteSensorRegister(200, 1), 0);
        EXPECT_EQ(rig.Sent(), 0u);
        // A failed send keeps the old value.
        rig.sim.device->SetFault(0, SIMUSB2_STALL, 1);
        EXPECT_EQ(rig.camera->WriteSensorRegister(35, 5), 0);
        EXPECT_EQ(rig.camera->ReadSensorRegister(35, &value), 1);
        EXPECT_EQ(value, 62u);
    }
    {
        CKezCcdRig<CRadUvaQK43KEZSdk> rig(88, {}, false, false);
        rig.BuildOffBus();
        EXPECT_EQ(rig.camera->WriteSensorRegister(2, 0x1FF), 1);
        EXPECT_EQ(rig.camera->WriteSensorRegister(0x8000, 0x123456), 1);
        // Addresses go low byte first in both forms. Register 2 carries a single value byte, so
        // 0x1FF arrives as FF, while register 0x8000 carries three, also low byte first.
        EXPECT_EQ(rig.Blocks(), Strings({"04 20 FE 02 00 FF", "04 30 FE 00 80 56 34 12"}));
        EXPECT_EQ(rig.Timing(2), 0xFFu);
        EXPECT_EQ(rig.Timing(0x8000), 0x123456u);
        uint32_t value = 7;
        // Only the shadow answers reads, and 0x8000 lies beyond its 1024 entries although the
        // write succeeded. Register 2 reads back as the full 0x1FF, not as the byte FF that the
        // device received.
        EXPECT_EQ(rig.camera->ReadSensorRegister(0x8000, &value), 0);
        EXPECT_EQ(rig.camera->ReadSensorRegister(2, &value), 1);
        EXPECT_EQ(value, 0x1FFu);
    }
    {
        CKezCcdRig<CRadUvaHN79KEZSdk> rig(95, {}, false, false);
        rig.BuildOffBus();
        EXPECT_EQ(rig.camera->WriteSensorRegister(154, 0x0102), 1);
        EXPECT_EQ(rig.camera->WriteSensorRegister(4, 1), 1);
        // 20 ms before the close, 2 ms after it.
        EXPECT_EQ(rig.Lines(), Strings({"+0 04 20 00 9A 01 02", "+22 04 20 00 04 00 01"}));
        EXPECT_EQ(rig.Sensor(154), 0x0102u);
        // A failed send: both pauses, nothing kept.
        rig.sim.device->SetFault(0, SIMUSB2_STALL, 1);
        const uint32_t before = rig.clock.Now();
        EXPECT_EQ(rig.camera->WriteSensorRegister(154, 3), 0);
        EXPECT_EQ(rig.clock.Now() - before, 22u);
        uint32_t value = 0;
        EXPECT_EQ(rig.camera->ReadSensorRegister(154, &value), 1);
        EXPECT_EQ(value, 0x0102u);
    }
    {
        CKezCcdRig<CRadUvaRH47KEZSdk> rig(90, {}, false, false);
        rig.BuildOffBus();
        EXPECT_EQ(rig.camera->WriteSensorRegister(124, 58), 1);
        EXPECT_EQ(rig.camera->WriteSensorRegister(125, 4), 1);
        // Address and value are one byte each here (124 = 7C, 58 = 3A), with 1 ms between two
        // writes.
        EXPECT_EQ(rig.Lines(), Strings({"+0 04 02 7C 3A", "+1 04 02 7D 04"}));
        // An address above 255 would reach the register of its low byte.
        rig.Forget();
        EXPECT_EQ(rig.camera->WriteSensorRegister(256 + 124, 1), 0);
        EXPECT_EQ(rig.Sent(), 0u);
        EXPECT_EQ(rig.Sensor(124), 58u);
    }
}

TEST(KezCcdPaths, TheShadowAnswersWhatWasWrittenBelow1024Only)
{
    CKezCcdRig<CRadUvaYH62KEZSdk> rig(85, {}, false, false);
    rig.BuildOffBus();
    uint32_t value = 9;
    // Both reads fail for different addresses, one inside the shadow's range and one just past its
    // end, and neither touches the caller's variable, which keeps its 9.
    EXPECT_EQ(rig.camera->ReadSensorRegister(200, &value), 0);
    EXPECT_EQ(rig.camera->ReadSensorRegister(1024, &value), 0);
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(rig.camera->WriteSensorRegister(400, 0x123456), 1);
    EXPECT_EQ(rig.camera->ReadSensorRegister(400, &value), 1);
    EXPECT_EQ(value, 0x123456u);
    // The mask is the register width of 22 bits. 0x123456 is below 0x400000, so it arrives
    // unchanged.
    EXPECT_EQ(rig.Timing(400), 0x123456u & 0x3FFFFF);
}

// ---- programmes ---------------------------------------------------------------------------------------

TEST(KezCcdProgrammes, NH94RunsOnlyWhileTheFlagAsksAndStartsWithTheResetPulse)
{
    // The third argument supplies the camera data, so the programme already runs during
    // construction and the flag is back at 0. InitRegisters then reports success without sending
    // anything.
    CKezCcdRig<CRadUvaNH94KEZSdk> rig(87, {}, true);
    EXPECT_EQ(rig.camera->ReprogramFlag(), 0);
    rig.Forget();
    EXPECT_EQ(rig.camera->InitRegisters(), 1);
    EXPECT_EQ(rig.Sent(), 0u);
    // A clock change raises the flag and runs the programme within the same call, which is why the
    // flag reads 0 again further down.
    rig.camera->SetPixelClockMode(0);
    const Strings lines = rig.Lines();
    ASSERT_GE(lines.size(), 4u);
    // Register 32 := 0, FPGA 15, then the programme: reset pulse, 40 ms.
    EXPECT_EQ(lines[1], "+0 25 0F");
    EXPECT_EQ(lines[2], "+0 25 06 11");
    EXPECT_EQ(lines[3], "+0 25 06");
    EXPECT_EQ(lines[4].substr(0, 4), "+40 ");
    EXPECT_EQ(rig.camera->ReprogramFlag(), 0);
    // Every hole of the file reached the timing generator, blocks in order.
    EXPECT_EQ(rig.Timing(384), 110593u);
    // The test data fills a hole at address a with 3a + 1, so 393 holds 1180 and 627 holds 1882.
    // The values at 384 and 512 do not follow that formula, which tells given entries from filled
    // ones.
    EXPECT_EQ(rig.Timing(393), 393u * 3 + 1);
    EXPECT_EQ(rig.Timing(627), 627u * 3 + 1);
    EXPECT_EQ(rig.Timing(512), 204820u);
}

TEST(KezCcdProgrammes, ClockTailsAndEndStepsFollowTheClockMode)
{
    SIMKEZCCDOPTIONS clock3;
    // Clock code 3 is what FPGA register 15 holds for mode 2 on the YH62. The programme picks its
    // closing writes by this code, so the same model ends differently in the first and third
    // blocks.
    clock3.clockCode = 3;
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85, clock3, true);
        rig.Forget();
        rig.camera->InitRegisters();
        // Registers 17 and 19 are rewritten only in this clock tail, before 32=11 sets the
        // generator going; with the default clock, 17 keeps its 30. Register 24 comes after the
        // start in both cases.
        EXPECT_EQ(Last(rig.Writes(), 6), Strings({"25=42", "26=1", "17=24", "19=15", "32=11", "24=15"}));
    }
    {
        CKezCcdRig<CRadUvaHN63KEZSdk> rig(93, clock3, true);
        rig.Forget();
        rig.camera->SetPixelClockMode(2);
        // The HN63 sets registers 25 and 26 and clears them again before the start, and has no
        // step after 32=11.
        EXPECT_EQ(Last(rig.Writes(), 5), Strings({"25=40", "26=1", "25=0", "26=0", "32=11"}));
    }
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85, {}, true);
        rig.Forget();
        rig.camera->InitRegisters();
        EXPECT_EQ(Last(rig.Writes(), 4), Strings({"25=32", "26=1", "32=11", "24=15"}));
        EXPECT_EQ(rig.Timing(17), 30u);
    }
}

TEST(KezCcdProgrammes, ATaggedY29UVTakesItsOwnSixBitValues)
{
    for (const bool tagged : {true, false}) {
        // Construction is held back by the last argument, because the board memory must be filled
        // before the camera reads it.
        CKezCcdRig<CRadUvaY29UVKEZSdk> rig(86, {}, true, false);
        if (tagged)
            rig.sim.device->PutBoardText(0x1810, "ZORY29");
        // The braces make a two-character string; parentheses would make 20 copies of one
        // character. The bytes at 0x1801 and 0x1802 feed registers 17 and 18 and keep six bits: 20
        // stays 20 and 70 becomes 70 - 64 = 6. An untagged board also ends with 6 in register 18,
        // so register 17 tells the two apart.
        rig.sim.device->PutBoardText(0x1801, std::string{char(20), char(70)});
        rig.Build();
        EXPECT_EQ(rig.Timing(17), tagged ? 20u : 30u) << tagged;
        EXPECT_EQ(rig.Timing(18), 6u) << tagged;
        EXPECT_EQ(rig.Timing(24), 15u) << tagged;
    }
}

TEST(KezCcdProgrammes, AProgrammeWithoutGoodCameraDataIsNotSentAndTriedAgain)
{
    // Built without camera data: the flag stays at 1 and the timing generator is untouched, which
    // leaves the programme due for the next try.
    CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
    EXPECT_EQ(rig.camera->ReprogramFlag(), 1);
    EXPECT_EQ(rig.Timing(35), 0u);
    EXPECT_EQ(rig.Timing(512), 0u);
    const struct {
        uint32_t address, value;
    } bad[] = {{512, 204826}, {513, 0x400000}};  // a given entry contradicted; a value past 22 bits
    for (const auto& row : bad) {
        rig.data.Write("YH62-KEZ-timing.txt", KezCcdTimingText(KezCcdModel(85), row.address, row.value));
        rig.Forget();
        rig.camera->InitRegisters();
        // The data is checked as a whole before the first block, so even the reset pulse is held
        // back.
        EXPECT_EQ(rig.Sent(), 0u) << row.address;
        EXPECT_EQ(rig.camera->ReprogramFlag(), 1);
    }
    rig.data.Write("YH62-KEZ-timing.txt", KezCcdTimingText(KezCcdModel(85)));
    // The flag is still 1, so Open runs the programme, and the corrected file is picked up by the
    // same camera object: the data is read again on each try.
    rig.camera->Open(0);
    EXPECT_EQ(rig.Timing(35), 62u);
    EXPECT_EQ(rig.Timing(512), 204825u);
    EXPECT_EQ(rig.camera->ReprogramFlag(), 0);
}

// The RH47's programme is given whole: the Open transcript with its pauses.
TEST(KezCcdProgrammes, RH47OpensAsItsGoldenTranscript)
{
    SIMKEZCCDOPTIONS options;
    options.dateCode = 0x0C051E;
    CKezCcdRig<CRadUvaRH47KEZSdk> rig(90, options, false, false);
    rig.Build();
    // The golden transcript holds the traffic of Open alone, so what construction sent is dropped
    // first.
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(0), 0);
    ExpectGolden("RH47-KEZ-open", rig.Lines());
    EXPECT_EQ(rig.camera->FpgaDateCode(), 0x0C051E);
    EXPECT_EQ(rig.camera->FrameValue(), 1140);
}

// ---- exposure and gain ------------------------------------------------------------------------------------

namespace {

// One call and its outcome. kept is what GetExposureTime returns afterwards, which differs from
// exposure when the request was limited to the model's range.
struct EXPOSURESTEP {
    uint32_t exposure;
    Strings writes;
    int32_t result;
    uint32_t kept;
};

template <class Model>
void RunExposures(int32_t kind, const std::vector<EXPOSURESTEP>& steps)
{
    // One camera serves all the steps, so the writes of a step depend on the state the previous
    // one left. Reordering the steps changes the expected writes.
    CKezCcdRig<Model> rig(kind);
    for (const EXPOSURESTEP& step : steps) {
        rig.Forget();
        EXPECT_EQ(rig.camera->SetExposureTime(step.exposure), step.result) << kind << " " << step.exposure;
        EXPECT_EQ(rig.Writes(), step.writes) << kind << " " << step.exposure;
        EXPECT_EQ(rig.camera->GetExposureTime(), step.kept) << kind << " " << step.exposure;
    }
}

// The writes that take the YH62 from short to long exposure. They are sent on the change only; a
// further long exposure writes just register 155.
const Strings kYH62Long = {"154=1", "157=0", "158=7", "159=0", "160=1", "161=7", "162=0", "163=1"};

Strings JoinCcdWrites(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(KezCcdExposure, EachModelWritesItsRegistersAndKeepsTheStoredValue)
{
    // Short exposures are split into six low bits and the rest: 1000 = 15 * 64 + 40. From 1072 on,
    // register 155 takes the exposure less 1067, so 1072 gives 5 and the limit 1074 gives 7. A
    // request outside the range is limited and still answers 1.
    RunExposures<CRadUvaYH62KEZSdk>(85, {
        {5, {"158=8", "159=0", "161=8", "162=0"}, 1, 8},
        {1000, {"158=40", "159=15", "161=40", "162=15"}, 1, 1000},
        {1072, JoinCcdWrites(kYH62Long, {"155=5"}), 1, 1072},
        {1073, {"155=6"}, 1, 1073},
        {1000, {"154=0", "155=7", "157=1", "160=1", "163=0", "158=40", "159=15", "161=40", "162=15"}, 1, 1000},
        {2000, JoinCcdWrites(kYH62Long, {"155=7"}), 1, 1074},
    });
    RunExposures<CRadUvaNH94KEZSdk>(87, {
        {1069, {"152=1", "154=0", "157=1", "160=0", "163=0", "158=45", "159=16", "161=45", "162=16"}, 1, 1069},
        {5000, {"152=1", "154=1", "157=1", "160=1", "163=1"}, 1, 1070},
    });
    RunExposures<CRadUvaNP36KEZSdk>(94, {
        {1002, {"152=1", "153=0", "154=1", "156=0", "157=0", "158=3", "159=0", "160=1", "161=3", "162=0", "163=1",
                "155=2"}, 1, 1002},
        {10, {"154=0", "155=3", "157=1", "160=3", "163=0", "158=10", "159=0", "161=10", "162=0"}, 1, 10},
    });
    // The limits are 2 and 1252, the latter being 19 * 64 + 36. There is no long form: the same
    // four registers serve both ends.
    RunExposures<CRadUvaHN63KEZSdk>(93, {
        {1, {"158=2", "159=0", "161=2", "162=0"}, 1, 2},
        {5000, {"158=36", "159=19", "161=36", "162=19"}, 1, 1252},
    });
    // The register pair counts down from 37878 as the exposure grows: 37878 - 14 = 147 * 256 +
    // 232, and at the limit 37878 - 1014 = 144 * 256.
    RunExposures<CRadUvaQK43KEZSdk>(88, {
        {14, {"160=232", "161=147"}, 1, 14},
        {2000, {"160=0", "161=144"}, 1, 1014},
    });
    // Registers 124 and 125 hold the frame length, 8 and 9 the frame length less the exposure. At
    // 64 the frame stays 4 * 256 + 116 = 1140 and the difference is 1076 = 4 * 256 + 52. At 2000
    // the frame grows to 7 * 256 + 208 = 2000 and the difference is 0. The high byte goes first
    // when the frame grows.
    RunExposures<CRadUvaRH47KEZSdk>(90, {
        {64, {"124=116", "125=4", "8=52", "9=4"}, 1, 64},
        {2000, {"125=7", "124=208", "8=0", "9=0"}, 1, 2000},
    });
    RunExposures<CRadUvaHN79KEZSdk>(95, {{3000, {"154=2078"}, 1, 2078}});
    RunExposures<CRadUvaQN76KEZSdk>(89, {{600, {"154=524"}, 1, 524}});
}

TEST(KezCcdExposure, AFailedWriteKeepsTheExposureExceptOnTheRH47)
{
    CKezCcdRig<CRadUvaYH62KEZSdk> yh62(85);
    yh62.sim.device->Unplug();
    EXPECT_EQ(yh62.camera->SetExposureTime(500), 0);
    // 64 is the exposure left by construction. The RH47 stores the new value even though its
    // result is also 0, so there the getter does not prove that the sensor took it.
    EXPECT_EQ(yh62.camera->GetExposureTime(), 64u);
    CKezCcdRig<CRadUvaRH47KEZSdk> rh47(90);
    rh47.sim.device->Unplug();
    EXPECT_EQ(rh47.camera->SetExposureTime(500), 0);
    EXPECT_EQ(rh47.camera->GetExposureTime(), 500u);
}

TEST(KezCcdGain, RH47TableAndEachModelsRegisters)
{
    // The table does not fall steadily: it drops to 1504 at index 29 and jumps to 2899 at 30. The
    // entries on both sides of that step are checked as well as the two ends.
    const std::pair<int32_t, uint16_t> entries[] = {{0, 4096}, {29, 1504}, {30, 2899}, {60, 2052}, {90, 1453}, {119, 533}};
    for (const auto& [index, value] : entries)
        EXPECT_EQ(CRadUvaKEZCcdSdk::GainTableEntry(index), value) << index;
    {
        CKezCcdRig<CRadUvaRH47KEZSdk> rig(90);
        rig.Forget();
        EXPECT_EQ(rig.camera->SetGlobalGain(45), 1);
        EXPECT_EQ(rig.Writes(), Strings({"28=191", "29=6", "30=21"}));
        // The gain is an index into the table here, so 500 is limited to the last one, 119.
        EXPECT_EQ(rig.camera->SetGlobalGain(500), 1);
        EXPECT_EQ(rig.camera->GetGlobalGain(), 119u);
    }
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
        EXPECT_EQ(rig.camera->GetGlobalGain(), 512u);
        rig.Forget();
        EXPECT_EQ(rig.camera->SetGlobalGain(0x7FF), 1);
        // The gain is first limited to 0x3FF and then split after six bits: 15 * 64 + 63 = 1023.
        EXPECT_EQ(rig.Writes(), Strings({"6=63", "7=15"}));
        EXPECT_EQ(rig.camera->GetGlobalGain(), 0x3FFu);
    }
    {
        CKezCcdRig<CRadUvaQK43KEZSdk> rig(88);
        rig.Forget();
        EXPECT_EQ(rig.camera->SetGlobalGain(0x1FF), 1);
        // The QK43 splits after eight bits instead: 0x1FF = 1 * 256 + 255.
        EXPECT_EQ(rig.Writes(), Strings({"2=255", "3=1"}));
    }
    {
        CKezCcdRig<CRadUvaHN79KEZSdk> rig(95);
        EXPECT_EQ(rig.camera->GetGlobalGain(), 310u);
        EXPECT_EQ(rig.Sensor(4), 310u);
        EXPECT_EQ(rig.Sensor(154), 2u);
    }
}

// ---- windows --------------------------------------------------------------------------------------------

TEST(KezCcdWindow, TheFrameSizeReachesTheFpgaWithItsWaits)
{
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
        rig.Forget();
        // SetROI answers 0 for success and 1 for a refusal, the reverse of the register and
        // exposure setters.
        EXPECT_EQ(rig.camera->SetROI(0, 0, 1360, 1024, 2), 0);
        // F0 to F2 hold the pixel count, low byte first. Mode 2 leaves 1024 / 4 = 256 lines, and
        // 1360 * 256 = 348160 = 5 * 65536 + 80 * 256 + 0.
        EXPECT_EQ(rig.Writes(), Strings({"54=9", "F0=0", "F1=80", "F2=5", "F3=0"}));
        EXPECT_EQ(rig.camera->m_ActiveLines, 256);
        rig.Forget();
        // One column too many and an unsupported mode are both refused before anything is sent or
        // stored, so the previous window stays in force.
        EXPECT_EQ(rig.camera->SetROI(0, 0, 1361, 1024, 0), 1);
        EXPECT_EQ(rig.camera->SetROI(0, 0, 1360, 1024, 4), 1);
        EXPECT_EQ(rig.Sent(), 0u);
        EXPECT_EQ(rig.camera->m_ActiveLines, 256);
    }
    for (const int32_t wide : {0, 1}) {
        CKezCcdRig<CRadUvaHN63KEZSdk> rig(93);
        rig.camera->SetTransfer16Bit(wide);
        rig.Forget();
        const uint32_t before = rig.clock.Now();
        EXPECT_EQ(rig.camera->SetROI(0, 0, 1600, 1200, 0), 0);
        // 1600 * 1200 = 1920000 = 29 * 65536 + 76 * 256. Unlike the YH62, this model raises F3 to
        // 2 and then returns it to 0. The waits add up to 25 + 63 = 88 ms for either depth.
        EXPECT_EQ(rig.Writes(), Strings({"54=0", "F0=0", "F1=76", "F2=29", "F3=2", "F3=0"}));
        EXPECT_EQ(rig.clock.Now() - before, 5 * 5 + 63u);
        EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), wide);
        EXPECT_EQ(rig.camera->m_SnapshotAlternate, wide);
    }
    {
        CKezCcdRig<CRadUvaQK43KEZSdk> rig(88);
        // The QK43 cuts an oversized window down to 2560 by 2008 and reports success, where the
        // YH62 refuses it.
        EXPECT_EQ(rig.camera->SetROI(0, 0, 3000, 3000, 0), 0);
        EXPECT_EQ(rig.camera->m_ActiveWidth, 2560);
        EXPECT_EQ(rig.camera->m_ActiveLines, 2008);
        EXPECT_EQ(rig.camera->m_CaptureAlternate.load(), 1);
    }
}

TEST(KezCcdWindow, RH47CutsItsWindowByTheFpgasDate)
{
    // The two dates are neighbours on either side of the change: up to 0x0C051D register 33 gets
    // 148, from 0x0C051E it gets 46. The other expectations hold for both.
    for (const uint32_t date : {0x0C051Du, 0x0C051Eu}) {
        SIMKEZCCDOPTIONS options;
        options.dateCode = date;
        CKezCcdRig<CRadUvaRH47KEZSdk> rig(90, options);
        rig.Forget();
        EXPECT_EQ(rig.camera->SetROI(8, 4, 640, 480, 0), 0);
        const Strings writes = rig.Writes();
        EXPECT_NE(std::find(writes.begin(), writes.end(), date == 0x0C051D ? "F33=148" : "F33=46"), writes.end());
        EXPECT_EQ(rig.camera->FrameValue(), 4 + 480 + 92);
        EXPECT_EQ(rig.Sensor(25), 640u & 0xFF);
        // Register 26 is shared by the upper bits of the width and the low four bits of the
        // height. For 640 by 480 that is 2 and 0, so the register holds 2.
        EXPECT_EQ(rig.Sensor(26), (640u >> 8) | (480u & 0xF) << 4);
        EXPECT_EQ(rig.Fpga(32), 1u);
        EXPECT_EQ(rig.camera->SetROI(0, 0, 640, 480, 1), 1);
    }
}

// ---- opening, clock, trigger ----------------------------------------------------------------------------------

TEST(KezCcdOpen, OnlyANewUnitOrAClockChangeReprogramsNH94AndQK43ButHN63EveryTime)
{
    // The first half of the reset pulse marks a programme run, because a programme starts with it.
    const auto programmeSent = [](const Strings& blocks) {
        return std::find(blocks.begin(), blocks.end(), "25 06 11") != blocks.end();
    };
    {
        CKezCcdRig<CRadUvaNH94KEZSdk> rig(87, {}, true);
        AddSimKezCamera(rig.usb, SimKezCcdProfile(87), 1);
        rig.Forget();
        EXPECT_EQ(rig.camera->Open(0), 0);
        EXPECT_FALSE(programmeSent(rig.Blocks()));
        rig.camera->SetPixelClockMode(1);
        // The clock change has already run the programme, so its blocks are dropped here; Open
        // then finds the flag at 0 and sends none. Opening unit 1, the second camera added above,
        // also has to end with the flag at 0.
        rig.Forget();
        EXPECT_EQ(rig.camera->Open(0), 0);
        EXPECT_FALSE(programmeSent(rig.Blocks()));
        EXPECT_EQ(rig.camera->Open(1), 0);
        EXPECT_EQ(rig.camera->ReprogramFlag(), 0);
    }
    {
        CKezCcdRig<CRadUvaQK43KEZSdk> rig(88, {}, true);
        EXPECT_EQ(rig.Timing(0), 128u);
        // The test data uses another filling for this byte-wide register: 4 ^ 0x5A = 94. Register
        // 0x880C follows 3a + 1 again, which gives 104485.
        EXPECT_EQ(rig.Timing(4), (4u ^ 0x5A));
        EXPECT_EQ(rig.Timing(128), 137u);
        EXPECT_EQ(rig.Timing(0x880C), 0x880Cu * 3 + 1);
        rig.Forget();
        EXPECT_EQ(rig.camera->Open(0), 0);
        EXPECT_FALSE(programmeSent(rig.Blocks()));
        rig.camera->SetPixelClockMode(2);
        EXPECT_TRUE(programmeSent(rig.Blocks()));
        EXPECT_EQ(rig.Fpga(15), 3u);
    }
    {
        CKezCcdRig<CRadUvaHN63KEZSdk> rig(93, {}, true);
        rig.Forget();
        EXPECT_EQ(rig.camera->Open(0), 0);
        EXPECT_TRUE(programmeSent(rig.Blocks()));
    }
}

TEST(KezCcdOpen, AUnitThatDoesNotOpenAnswers19AndAUnitPast8Answers22WithNothingSent)
{
    CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(9), 22);
    EXPECT_EQ(rig.Sent(), 0u);
    rig.sim.device->Unplug();
    EXPECT_EQ(rig.camera->Open(0), 19);
    rig.sim.device->Replug();
    EXPECT_EQ(rig.Writes(), Strings());  // no register, no FPGA write
    // After the unit is plugged in again the same object opens it, so a failed Open does not block
    // later ones.
    EXPECT_EQ(rig.camera->Open(0), 0);
}

TEST(KezCcdClock, CodesWrittenAndReadBack)
{
    // Each model is asked for mode 2. code is what must then stand in FPGA register 15, and
    // reported is the mode derived from it on reading back, which need not be the mode that was
    // asked for.
    const auto check = [](auto& rig, uint32_t code, int32_t reported) {
        rig.camera->SetPixelClockMode(2);
        EXPECT_EQ(rig.Fpga(15), code);
        int32_t mode = -1;
        EXPECT_EQ(rig.camera->GetPixelClockMode(&mode), 1);
        EXPECT_EQ(mode, reported);
    };
    {
        CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
        check(rig, 3, 2);
        EXPECT_EQ(rig.Timing(32), 0u);  // stopped before the change; the programme has no data here
    }
    {
        CKezCcdRig<CRadUvaRH47KEZSdk> rig(90);
        check(rig, 2, 2);
    }
    {
        CKezCcdRig<CRadUvaQN76KEZSdk> rig(89);
        // On the QN76 modes 2 and 0 both end as code 3, and that code is reported as mode 3.
        check(rig, 3, 3);
        rig.camera->SetPixelClockMode(0);
        EXPECT_EQ(rig.Fpga(15), 3u);
    }
    {
        CKezCcdRig<CRadUvaHN79KEZSdk> rig(95);
        rig.sim.device->Unplug();
        int32_t mode = 7;
        // A failed read leaves the caller's variable alone.
        EXPECT_EQ(rig.camera->GetPixelClockMode(&mode), 0);
        EXPECT_EQ(mode, 7);
    }
}

TEST(KezCcdTrigger, TimingModelsSetRegisters32And33FromTheShadow)
{
    CKezCcdRig<CRadUvaYH62KEZSdk> rig(85);
    EXPECT_EQ(rig.camera->WriteSensorRegister(33, 0x23), 1);
    // The second pass shows that switching the trigger on twice gives the same registers. Register
    // 33 goes from 0x23 to 0x3C, since its two low bits are cleared, 0x1C is set and 0x20 is
    // carried over from the shadow. Switching off gives 0x21, with 0x20 still kept.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.camera->SetExtTrigger(1), 1);
        EXPECT_EQ(rig.Timing(33), 0x20u | 0x1C);
        EXPECT_EQ(rig.Timing(32) & 0x10, 0u);
        EXPECT_EQ(rig.Fpga(11), 1u);
    }
    EXPECT_EQ(rig.camera->SetExtTrigger(0), 1);
    EXPECT_EQ(rig.Timing(33), 0x21u);
    EXPECT_EQ(rig.Timing(32) & 0x10, 0x10u);

    CKezCcdRig<CRadUvaQK43KEZSdk> qk43(88);
    // The other models differ in value or place: the QK43 writes 37 to FPGA register 11, while the
    // HN79 sets sensor register 11.
    EXPECT_EQ(qk43.camera->SetExtTrigger(1), 1);
    EXPECT_EQ(qk43.Fpga(11), 37u);
    CKezCcdRig<CRadUvaHN79KEZSdk> hn79(95);
    EXPECT_EQ(hn79.camera->SetExtTrigger(1), 1);
    EXPECT_EQ(hn79.Sensor(11), 1u);
}

// Without a unit to open the timing models' trigger answers 0 and sends
// nothing; NP36 still tries its final FPGA write.
TEST(KezCcdTrigger, NoUnitNoTrigger)
{
    CKezCcdRig<CRadUvaYH62KEZSdk> yh62(85, {}, false, false);
    // The unit is unplugged before Build, so construction finds no device either and the
    // transcript starts out empty.
    yh62.sim.device->Unplug();
    yh62.Build();
    EXPECT_EQ(yh62.camera->SetExtTrigger(1), 0);
    CKezCcdRig<CRadUvaNP36KEZSdk> np36(94, {}, false, false);
    np36.sim.device->Unplug();
    np36.Build();
    EXPECT_EQ(np36.camera->SetExtTrigger(1), 0);
    // An attempt on an unplugged device leaves no entry, so the total stays 0 in spite of the
    // NP36's final write.
    EXPECT_EQ(yh62.sim.device->Transcript().size() + np36.sim.device->Transcript().size(), 0u);
}
