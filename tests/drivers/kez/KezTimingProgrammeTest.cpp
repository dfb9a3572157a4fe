// The RH24-KEZ and RH43-KEZ cameras: the three-table programme from its
// camera data file, window, frame blanking, exposure units, gain, the
// trigger's wait and the RH43's mirrors.
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "drivers/kez/RadUvaRH43KEZSdk.h"
#include "tests/drivers/kez/KezCcdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace zmtest;

namespace {

using TimingStrings = std::vector<std::string>;

// The base is told not to build, so presets and the programme file are in place before the camera
// object exists. The object is then made through the stored lambda: kinds 7 and 8 pass 0 to the
// model's constructor, 11 and 12 pass 1.
template <class Model>
struct CRhRig : CKezRig<Model> {
    // The camera of the kind (7, 8, 11, 12) with sensor registers preset;
    // its programme file written when asked. Built, not opened.
    CRhRig(int32_t kind, bool withFile, const std::map<uint32_t, uint32_t>& sensor = {})
        : CKezRig<Model>(Profile(kind, sensor), [kind] { return std::make_unique<Model>(kind > 8 ? 1 : 0); }, false)
    {
        // The file takes its name from the model row, so both variants of a model share one file.
        // The members need this-> because they belong to a base class that depends on Model.
        if (withFile)
            this->data.Write(Model::ModelRow().model + std::string("-programme.txt"),
                             KezRhProgrammeText(Model::ModelRow()));
        this->Build();
    }
    // Static because it runs in the initialiser list, before the base and its simulated camera
    // exist. A preset replaces the value the kind's profile already has for that register.
    static SIMKEZPROFILE Profile(int32_t kind, const std::map<uint32_t, uint32_t>& sensor)
    {
        SIMKEZPROFILE profile = SimKezCcdProfile(kind);
        for (const auto& [reg, value] : sensor)
            profile.sensor[reg] = value;
        return profile;
    }
    // The register writes, without the depth the unit's selection sends.
    TimingStrings Writes() const
    {
        // Entries read "register=value", with an F before FPGA registers. Only a leading F14=0 is
        // dropped, so index 0 is the first programme write; the same write further on stays in the
        // list.
        TimingStrings writes = KezWrites(*this, KEZCCDPATH::Timing, true);
        if (!writes.empty() && writes.front() == "F14=0")
            writes.erase(writes.begin());
        return writes;
    }
};

// A pair packs the register in the high 16 bits and the value in the low 16: 62 << 16 | 1 becomes
// "62=1", the form that Writes() gives.
std::string Pair(uint32_t pair)
{
    return std::to_string(pair >> 16) + "=" + std::to_string(pair & 0xFFFF);
}

// The Open of a camera with its file: the programme's pairs in table order
// right after the reset, then the FPGA tail the model has.
template <class Model>
void ExpectProgrammeInOrder(int32_t kind, size_t writes, const TimingStrings& tail)
{
    // The expected order comes from the camera's own LoadProgramme, so the loop proves that what
    // was loaded is what is sent. The count and the fixed pairs at both ends tie the loaded table
    // itself down.
    CRhRig<Model> rig(kind, true);
    std::vector<uint32_t> pairs;
    ASSERT_TRUE(rig.camera->LoadProgramme(pairs));
    ASSERT_EQ(pairs.size(), writes);
    EXPECT_EQ(Pair(pairs.front()), "62=0");
    EXPECT_EQ(Pair(pairs[1]), "32768=" + std::to_string(Model::ModelRow().firstSequencer[0][1]));
    EXPECT_EQ(Pair(pairs[pairs.size() - 2]), "62=1");
    EXPECT_EQ(Pair(pairs.back()), "255=1");
    EXPECT_EQ(rig.camera->Open(0), 0);
    const TimingStrings all = rig.Writes();
    // Both the indexing and the iterator ranges below rely on this length, so a short transcript
    // has to end the check here.
    ASSERT_GE(all.size(), writes + tail.size());
    // ASSERT ends the helper at the first difference; one shifted entry would otherwise report
    // thousands of failures.
    for (size_t i = 0; i < writes; ++i)
        ASSERT_EQ(all[i], Pair(pairs[i])) << i;
    EXPECT_EQ(TimingStrings(all.begin() + long(writes), all.begin() + long(writes + tail.size())), tail);
    EXPECT_EQ(rig.camera->ProgrammeFlag(), 1);
    // Every Open resets and runs it again.
    rig.Forget();
    // The transcript was cleared just before, so the front entry belongs to this second Open and
    // shows that the programme starts from its first pair again.
    rig.camera->Open(0);
    EXPECT_EQ(rig.Writes().front(), "62=0");
}

}  // namespace

TEST(KezTimingProgramme, EveryOpenWritesTheThreeTablesInOrder)
{
    ExpectProgrammeInOrder<CRadUvaRH24KEZSdk>(7, 3209, {"F7=51", "F12=16", "F13=137", "4=64"});
    ExpectProgrammeInOrder<CRadUvaRH43KEZSdk>(8, 3208, {"4=64"});
}

namespace {

// Where register 14 (a telling row) stands in the base table.
size_t Fourteen(const std::vector<uint32_t>& base)
{
    // Gives the table's size when no row has register 14. The callers use the result as an index,
    // so the table must contain that row.
    return size_t(std::find_if(base.begin(), base.end(), [](uint32_t e) { return e >> 16 == 14; }) - base.begin());
}

}  // namespace

TEST(KezTimingProgramme, WithoutAGoodFileNothingOfTheProgrammeIsSent)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, false);
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.camera->ProgrammeFlag(), 0);
    EXPECT_EQ(rig.Writes().front(), "4=64");  // the window, no programme
    const KEZRHMODEL& row = CRadUvaRH24KEZSdk::ModelRow();
    // The first five texts each spoil the base table in one way: a changed value, two swapped
    // rows, a last row replaced by one of the two closing pairs, or a changed register. One spoilt
    // row must be enough to hold back the whole programme, while Open still answers 0.
    const std::string bad[] = {
        KezRhProgrammeText(row, [](std::vector<uint32_t>& b) { b[Fourteen(b)] = 14u << 16 | 125; }),
        KezRhProgrammeText(row, [](std::vector<uint32_t>& b) { std::swap(b[0], b[1]); }),
        KezRhProgrammeText(row, [](std::vector<uint32_t>& b) { b.back() = 62u << 16 | 1; }),
        KezRhProgrammeText(row, [](std::vector<uint32_t>& b) { b.back() = 255u << 16 | 1; }),
        KezRhProgrammeText(row, [](std::vector<uint32_t>& b) { b[Fourteen(b)] = 13u << 16 | 124; }),
        KezRhProgrammeText(row, nullptr, 10),
    };
    // The same camera object is used for all texts, so each Open also has to notice that the file
    // was replaced.
    for (const std::string& text : bad) {
        rig.data.Write("RH24-KEZ-programme.txt", text);
        rig.Forget();
        EXPECT_EQ(rig.camera->Open(0), 0);
        EXPECT_EQ(rig.camera->ProgrammeFlag(), 0);
        EXPECT_EQ(rig.Writes().front(), "4=64");
    }
}

namespace {

// The last base-table entry before the closing 62 := 1 and 255 := 1.
constexpr size_t kLastBaseWrite = 3206;

}  // namespace

TEST(KezTimingProgramme, TheProgrammeIsReadAgainWhenItsFileChangesAndNotSentOnceItIsGone)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, true);
    const KEZRHMODEL& row = CRadUvaRH24KEZSdk::ModelRow();
    ASSERT_TRUE(SettledCameraDataStamp(row.model, "programme").settled);  // what is read now is kept
    ASSERT_EQ(rig.camera->Open(0), 0);
    // The programme has 3209 writes, indexes 0 to 3208. The closing pairs take 3207 and 3208,
    // which leaves 3206 for the last base row; this check makes that index valid.
    ASSERT_GT(rig.Writes().size(), kLastBaseWrite);
    const std::string kept = rig.Writes()[kLastBaseWrite];
    EXPECT_EQ(kept.substr(kept.find('=')), "=7");
    // The same length, one value changed: what is sent follows the file.
    rig.data.Write("RH24-KEZ-programme.txt", KezRhProgrammeText(row, [](std::vector<uint32_t>& b) {
                       // The mask keeps the register in the high half and only the value goes from
                       // 7 to 9. Both are one digit, so the file's length cannot give the change
                       // away.
                       b.back() = (b.back() & 0xFFFF0000u) | 9;
                   }));
    rig.Forget();
    ASSERT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.camera->ProgrammeFlag(), 1);
    EXPECT_EQ(rig.Writes()[kLastBaseWrite], kept.substr(0, kept.find('=')) + "=9");
    std::filesystem::remove(rig.data.Folder() + "/RH24-KEZ-programme.txt");
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(0), 0);
    EXPECT_EQ(rig.camera->ProgrammeFlag(), 0);
    EXPECT_EQ(rig.Writes().front(), "4=64");  // the window, no programme
}

TEST(KezTimingProgramme, AUnitThatDoesNotOpenAnswers19WithNothingSent)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, true);
    rig.sim.device->Unplug();
    EXPECT_EQ(rig.camera->Open(0), 19);
    EXPECT_EQ(rig.Writes(), TimingStrings());
    // Index 9 is answered differently from index 0, whose unit is merely off the bus: 22 rather
    // than 19.
    EXPECT_EQ(rig.camera->Open(9), 22);
    // The variant's base name: a kind-11 object does not open the kind-7 camera.
    CRhRig<CRadUvaRH24KEZSdk> other(7, true);
    CRadUvaRH24KEZSdk variant(1);
    EXPECT_EQ(variant.Open(0), 19);
    CRhRig<CRadUvaRH24KEZSdk> uv(11, true);
    EXPECT_EQ(uv.camera->Open(0), 0);
    EXPECT_EQ(uv.camera->ProgrammeFlag(), 1);
}

// ---- window, exposure, gain ------------------------------------------------------------------------------------

TEST(KezTimingProgramme, TheWindowSetsRegisters4To7AndTheBlankingFollowsItsHeight)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, false, {{15, 1449}});
    rig.camera->Open(0);
    rig.Forget();
    EXPECT_EQ(rig.camera->SetROI(0, 0, 1292, 1040, 0), 0);
    const TimingStrings writes = rig.Writes();
    // The blanking in register 14 is exposure - height + 1: 1449 - 1040 + 1 = 410.
    EXPECT_EQ(TimingStrings(writes.begin(), writes.begin() + 6), TimingStrings({"4=64", "5=1041", "6=132", "7=1292", "14=410", "15=1449"}));
    EXPECT_EQ(rig.camera->m_ActiveWidth, 1292);
    EXPECT_EQ(rig.camera->FrameSizeCopy(), rig.camera->m_TransferSize);
    rig.Forget();
    EXPECT_EQ(rig.camera->SetROI(3, 5, 101, 51, 17), 0);
    const TimingStrings odd = rig.Writes();
    // Row 5 gives 64 + 5 = 69. Odd sizes go up to even ones: height 51 becomes 52 and is written
    // as 53, width 101 becomes 102. Column 3 gives 136, which is 132 + 4.
    EXPECT_EQ(TimingStrings(odd.begin(), odd.begin() + 4), TimingStrings({"4=69", "5=53", "6=136", "7=102"}));
    rig.Forget();
    // In turn: no height, width 3, right edge 1 + 1292 beyond 1292, bottom edge 1 + 1040 beyond
    // 1040, two refused modes and a negative column. A refusal must leave the previous window in
    // force, hence the width of 101 below.
    const int32_t refused[][5] = {{0, 0, 1292, 0, 0}, {0, 0, 3, 10, 0}, {1, 0, 1292, 10, 0}, {0, 1, 10, 1040, 0},
                                  {0, 0, 10, 10, 4}, {0, 0, 10, 10, 16}, {-1, 0, 10, 10, 0}};
    for (const auto& r : refused)
        EXPECT_EQ(rig.camera->SetROI(r[0], r[1], r[2], r[3], r[4]), 1);
    EXPECT_EQ(rig.Sent(), 0u);
    EXPECT_EQ(rig.camera->m_RoiWidth, 101);

    CRhRig<CRadUvaRH43KEZSdk> rh43(8, false);
    rh43.camera->Open(0);
    // The RH43 holds the height itself here, where the RH24 holds one more (1041 for 1040).
    EXPECT_EQ(rh43.Sensor(5), 720u);
    EXPECT_EQ(rh43.Sensor(15), 1u);  // register 15 read as 0, raised to 1
}

TEST(KezTimingProgramme, FrameBlankingByTriggerAndDepth)
{
    // Blanking is exposure - height + 1 but not below a floor: 124 normally, 6 under the RH24's
    // trigger, and 1218 (RH24) or 962 (RH43) for wide samples. For the RH43's 720 lines, 843 gives
    // exactly 124 and 844 gives 125. Exposures are first held to 1 through 32767, so 40000 gives
    // 32767 - 1040 + 1 = 31728.
    struct {
        int32_t kind;
        int32_t wide, trigger;
        uint32_t exposure, blanking, written;
    } cases[] = {
        {7, 0, 0, 100, 124, 100},     {7, 1, 0, 100, 1218, 100},   {7, 0, 1, 100, 6, 100},
        {7, 0, 0, 1449, 410, 1449},   {7, 0, 0, 0, 124, 1},        {7, 0, 0, 40000, 31728, 32767},
        {8, 1, 0, 100, 962, 100},     {8, 0, 0, 800, 124, 800},    {8, 0, 0, 900, 181, 900},
        {8, 0, 0, 843, 124, 843},     {8, 0, 0, 844, 125, 844},
    };
    const auto run = [](auto& rig, const auto& c) {
        rig.camera->Open(0);
        rig.camera->SetTransfer16Bit(c.wide);
        // Depth and trigger both choose the floor, so they are set before the exposure whose
        // blanking is checked.
        rig.camera->SetExtTrigger(c.trigger);
        EXPECT_EQ(rig.camera->SetExposureTime(c.exposure), 1);
        EXPECT_EQ(rig.Sensor(14), c.blanking) << c.kind << " " << c.exposure;
        EXPECT_EQ(rig.Sensor(15), c.written) << c.kind << " " << c.exposure;
        EXPECT_EQ(rig.camera->GetExposureTime(), c.written);
    };
    for (const auto& c : cases) {
        if (c.kind == 7) {
            CRhRig<CRadUvaRH24KEZSdk> rig(7, false);
            run(rig, c);
        } else {
            CRhRig<CRadUvaRH43KEZSdk> rig(8, false);
            run(rig, c);
        }
    }
}

TEST(KezTimingProgramme, ExposureUnitsAreMicrosecondsOfTheLineLength)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, false, {{46, 2512}});
    EXPECT_EQ(rig.camera->IsExposureUnitsSupported(), 1);
    rig.camera->Open(0);
    int32_t value = 0;
    EXPECT_EQ(rig.camera->GetExposureUnits(&value), 1);
    EXPECT_EQ(value, 20049);
    EXPECT_EQ(rig.camera->GetExposureUnitsDefault(&value), 1);
    EXPECT_EQ(value, 20049);
    EXPECT_EQ(rig.camera->GetExposureUnitsMax(&value), 1);
    // 1000 lines read as 31475 below, so a line lasts 31.475 microseconds. The longest exposure,
    // 32767 lines, comes to 1031341.325 and the fraction is dropped.
    EXPECT_EQ(value, 1031341);
    EXPECT_EQ(rig.camera->GetExposureUnitsMin(&value), 1);
    EXPECT_EQ(value, 0);
    rig.camera->SetExposureTime(1000);
    rig.camera->GetExposureUnits(&value);
    EXPECT_EQ(value, 31475);
    CRhRig<CRadUvaRH43KEZSdk> rh43(8, false);
    EXPECT_EQ(rh43.camera->IsExposureUnitsSupported(), 0);
}

TEST(KezTimingProgramme, GainIndexesMapToTheTableInBothBytes)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, false);
    rig.camera->Open(0);
    const struct {
        uint32_t index, written, read;
    } cases[] = {{7, 14649, 7}, {0, 514, 0}, {11, 61 * 257, 11}, {12, 0, 0}, {200, 0, 0}};
    // Multiplying by 257 puts one byte in both halves: index 7 gives 57 * 257 = 14649, index 0
    // gives 2 * 257 = 514. Index 11 is the last with an entry; 12 and 200 write 0 and read back as
    // index 0.
    for (const auto& c : cases) {
        EXPECT_EQ(rig.camera->SetGlobalGain(c.index), 1);
        EXPECT_EQ(rig.Sensor(35), c.written) << c.index;
        EXPECT_EQ(rig.Sensor(36), c.written) << c.index;
        EXPECT_EQ(rig.camera->GetGlobalGain(), c.read) << c.index;
    }
}

// ---- trigger and mirrors ------------------------------------------------------------------------------------------

TEST(KezTimingProgramme, TheTriggerWaitsOutTheExposureAtMostASecond)
{
    const struct {
        uint32_t exposure;
        uint32_t waitMs;
    } cases[] = {{1449, 145}, {32767, 1000}};
    for (const auto& c : cases) {
        CRhRig<CRadUvaRH43KEZSdk> rig(8, false, {{46, 2512}, {15, c.exposure}});
        rig.camera->Open(0);
        rig.Forget();
        EXPECT_EQ(rig.camera->SetExtTrigger(1, 0), 1);
        const TimingStrings lines = rig.Lines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "+0 04 00 01 00 01");
        EXPECT_EQ(lines[1], "+0 01");  // the RH43 starts a frame first
        // The search leaves out the time prefix, so a wrong wait shows up as a mismatch in the
        // comparison below and not as a missing block. 0B is FPGA register 11.
        const auto fpga = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(" 25 0B 01") != std::string::npos;
        });
        ASSERT_NE(fpga, lines.end());
        // Each line's prefix is the time since the block before it, so the wait on the test clock
        // appears on this write.
        EXPECT_EQ(*fpga, "+" + std::to_string(c.waitMs) + " 25 0B 01");
        EXPECT_EQ(rig.camera->m_TriggerMode, 1);
        // For 1449 this is 730 and for 32767 it is 32048, both far above the trigger's floor.
        EXPECT_EQ(rig.Sensor(14), c.exposure - 720 + 1);  // the blanking under the trigger rule
    }
}

TEST(KezTimingProgramme, AFailedTriggerWriteKeepsTheTriggerOff)
{
    CRhRig<CRadUvaRH24KEZSdk> rig(7, false);
    rig.camera->Open(0);
    // The fault is set only after Open, so it strikes the trigger call. The FPGA register must
    // stay 0 along with the flag, or the two would disagree about the mode.
    rig.sim.device->SetFault(0, SIMUSB2_STALL, 1);
    EXPECT_EQ(rig.camera->SetExtTrigger(1), 0);
    EXPECT_EQ(rig.camera->m_TriggerMode, 0);
    EXPECT_EQ(rig.Fpga(11), 0u);
}

TEST(KezTimingProgramme, RH43MirrorsFlipBitsOfRegister2BetweenRegister1Writes)
{
    // Starting from 3, a set bit means that mirror is off: bit 1 is horizontal, bit 0 vertical. H
    // on gives 1, V on gives 0, H off gives 2, so each call leaves the other mirror's bit alone.
    CRhRig<CRadUvaRH43KEZSdk> rig(8, false, {{2, 3}});
    rig.camera->Open(0);
    rig.Forget();
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    EXPECT_EQ(rig.Writes(), TimingStrings({"1=1", "2=1", "1=0"}));
    EXPECT_EQ(rig.camera->m_MirrorH, 1);
    rig.Forget();
    EXPECT_EQ(rig.camera->SetMirrorV(1), 0);
    EXPECT_EQ(rig.Writes(), TimingStrings({"1=1", "2=0", "1=0"}));
    rig.Forget();
    EXPECT_EQ(rig.camera->SetMirrorH(0), 0);
    EXPECT_EQ(rig.Writes(), TimingStrings({"1=1", "2=2", "1=0"}));
    EXPECT_EQ(rig.camera->m_MirrorH, 0);
    // RH24 keeps the flags only.
    CRhRig<CRadUvaRH24KEZSdk> rh24(7, false);
    rh24.camera->Open(0);
    rh24.Forget();
    EXPECT_EQ(rh24.camera->SetMirrorH(1), 0);
    // Sent counts every command block, reads included, so the RH24 does not even look at a
    // register.
    EXPECT_EQ(rh24.Sent(), 0u);
    EXPECT_EQ(rh24.camera->m_MirrorH, 1);
}
