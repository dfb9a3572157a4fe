// The start-up programmes of the 8-bit-register USB2 sensors, as the
// simulated camera sees them on the test clock.
#include "drivers/usb2/Usb2Cmos8Model.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace zmtest;

namespace {

using CProgrammeCmos8Rig = CUsb2ModelRig<CUsb2Cmos8Model>;

// The writes from the first write of reg := value on, count of them.
std::vector<SENSORWRITE> WritesFrom(const std::vector<SENSORWRITE>& writes, SENSORWRITE first, size_t count)
{
    // The search ignores the time, because SENSORWRITE compares register and value only. If the
    // first write is not found the result is empty, and if the log ends early it is shorter than
    // count, so a comparison with the full expected list fails in both cases.
    auto at = std::find(writes.begin(), writes.end(), first);
    std::vector<SENSORWRITE> found;
    for (; at != writes.end() && found.size() < count; ++at)
        found.push_back(*at);
    return found;
}

bool Wrote(const std::vector<SENSORWRITE>& writes, SENSORWRITE write)
{
    return std::find(writes.begin(), writes.end(), write) != writes.end();
}

}  // namespace

TEST(Usb2Programme, ProgrammeAPulsesTheResetAndWritesTheGainsThirtyMillisecondsApart)
{
    CProgrammeCmos8Rig rig("RUvoHN78");
    rig.Make("CRadUvaHN78Sdk");
    // The programme runs while Make opens the unit, so its writes are already logged here.
    const std::vector<SENSORWRITE> writes = rig.Writes();
    const std::vector<SENSORWRITE> expected{{13, 1}, {13, 0}, {43, 14}, {44, 14}, {45, 14}, {46, 14}, {53, 14},
                                            {41, 1}, {63, 0}, {64, 6},  {74, 96}, {78, 12}};
    // More writes may follow the programme, so only a minimum is asked for. The check must stop
    // the test, since the next line copies that many elements.
    ASSERT_GE(writes.size(), expected.size());
    const std::vector<SENSORWRITE> programme(writes.begin(), writes.begin() + expected.size());
    EXPECT_EQ(programme, expected);
    // Entry i is the pause between write i and write i + 1, eleven gaps for twelve writes. The
    // first 100 is how long register 13 stays at 1, the second the wait after its return to 0
    // before the first gain.
    const std::vector<uint32_t> gaps{100, 100, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_EQ(programme[i + 1].time - programme[i].time, gaps[i]) << "after write " << i;
    EXPECT_EQ(rig.device->m_Resets, 1);
}

TEST(Usb2Programme, TheTableOfProgrammeARefusesUnlistedRegistersUnsent)
{
    CProgrammeCmos8Rig rig("RadUvaQK54");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaQK54Sdk");
    rig.device->ClearTranscript();
    uint32_t value = 77;
    EXPECT_EQ(model.ReadSensorRegister(10, &value), 0);
    // The empty transcript shows that register 10 was refused by the table, before any transfer.
    // Register 11 is listed, and its read costs exactly one command.
    EXPECT_TRUE(rig.Commands().empty());
    EXPECT_EQ(model.ReadSensorRegister(11, &value), 1);
    EXPECT_EQ(rig.Commands().size(), 1u);
    EXPECT_EQ(model.GetTableValue(11), 0u);
    EXPECT_EQ(model.m_RegisterCaps[10].readable, 0);
    EXPECT_EQ(model.m_RegisterCaps[241].value, 1);
}

TEST(Usb2Programme, ProgrammeCWritesByTheChipVersion)
{
    struct CASE {
        uint32_t chip;
        std::vector<SENSORWRITE> writes;
    };
    // The chip version is preset in sensor register 0 before the model opens. Each known version
    // has its own three consecutive writes, the last of which puts the version itself into
    // register 255; 0x1601 gets neither set.
    const CASE cases[] = {{0x1621, {{32, 0x2000}, {79, 20}, {255, 0x1621}}},
                          {0x1611, {{32, 0}, {79, 40}, {255, 0x1611}}},
                          {0x1601, {}}};
    for (const CASE& c : cases) {
        CProgrammeCmos8Rig rig("RUvo47NP", {{0, c.chip}});
        rig.Make("CRadUvaNP47Sdk");
        const std::vector<SENSORWRITE> writes = rig.Writes();
        EXPECT_EQ(Wrote(writes, {32, 0x2000}), c.chip == 0x1621) << std::hex << c.chip;
        EXPECT_EQ(Wrote(writes, {79, 40}), c.chip == 0x1611) << std::hex << c.chip;
        // The 0x1601 case has no list, so writes[0] must not be touched; the two checks above
        // already cover it.
        if (!c.writes.empty()) {
            EXPECT_EQ(WritesFrom(writes, c.writes[0], 3), c.writes) << std::hex << c.chip;
        }
        EXPECT_EQ(rig.typed->m_RegisterCaps[200].readable, 0);
    }
}

TEST(Usb2Programme, TheOpenVariantOfProgrammeCLeavesUnlistedRegistersOpen)
{
    CProgrammeCmos8Rig rig("RadUvaRP24", {{0, 0x1621}});
    CUsb2Cmos8Model& model = rig.Make("CRadUvaRP24Sdk");
    EXPECT_TRUE(Wrote(rig.Writes(), {32, 0x2000}));
    EXPECT_EQ(model.m_RegisterCaps[200].value, 0x0101);
    // The table answers 0x1601 although the sensor's register 0 holds 0x1621, so the table value
    // is not the version read from the chip.
    EXPECT_EQ(model.GetTableValue(0), 0x1601u);
    rig.device->ClearTranscript();
    uint32_t value = 0;
    EXPECT_EQ(model.ReadSensorRegister(200, &value), 1);
    EXPECT_EQ(model.WriteSensorRegister(200, 0x1234), 1);
    EXPECT_EQ(rig.Sensor(200), 0x1234u);
    // One read and one write make two commands: register 200 is reached directly, with no extra
    // transfer.
    EXPECT_EQ(rig.Commands().size(), 2u);
}

TEST(Usb2Programme, ProgrammeDWritesItsBlockOnlyForChip1801Revision7)
{
    const std::vector<SENSORWRITE> block{{39, 11}, {62, 64},     {63, 4},  {64, 7},  {66, 5},  {67, 1},
                                         {68, 515}, {76, 16},    {78, 0x2020}, {79, 20}, {81, 7}, {83, 7},
                                         {89, 7},   {90, 4},     {92, 1872}, {127, 0xFF00}};
    struct CASE {
        uint32_t chip, reg253;
        bool block;
    };
    // Each refused case differs from the accepted one in a single condition. The revision is
    // register 253 shifted right by five: 0xE0 gives 7 and 0xC0 gives 6.
    for (const CASE& c : {CASE{0x1801, 0x00E0, true}, CASE{0x1801, 0x00C0, false}, CASE{0x1800, 0x00E0, false}}) {
        CProgrammeCmos8Rig rig("RUvo32QH", {{0, c.chip}, {253, c.reg253}});
        CUsb2Cmos8Model& model = rig.Make("CRadUvaQH32Sdk");
        EXPECT_EQ(model.m_ChipVersion, c.chip);
        EXPECT_EQ(model.m_Revision, c.reg253 >> 5);
        const std::vector<SENSORWRITE> writes = rig.Writes();
        // The last row of the block serves as its marker, so its absence shows that the block was
        // not completed.
        EXPECT_EQ(Wrote(writes, {127, 0xFF00}), c.block) << std::hex << c.chip << " " << c.reg253;
        if (!c.block)
            continue;
        // One write beyond the sixteen of the block is fetched, so that the 10 ms pause after the
        // last row can be measured too. It is left out again when the rows are compared.
        const std::vector<SENSORWRITE> sent = WritesFrom(writes, block[0], block.size() + 1);
        ASSERT_EQ(sent.size(), block.size() + 1);
        EXPECT_EQ(std::vector<SENSORWRITE>(sent.begin(), sent.end() - 1), block);
        for (size_t i = 0; i + 1 < sent.size(); ++i)
            EXPECT_EQ(sent[i + 1].time - sent[i].time, 10u);
        EXPECT_EQ(model.m_RegisterCaps[127].writable, 1);
        EXPECT_EQ(model.m_RegisterCaps[7].writable, 0);
    }
}

TEST(Usb2Programme, ProgrammeBOpensEveryRegisterAndWritesNothing)
{
    CProgrammeCmos8Rig rig("RUvo47KP");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaKP47Sdk");
    const std::vector<SENSORWRITE> writes = rig.Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], (SENSORWRITE{13, 0}));
    // Register 53 := 14 is one of programme A's gain writes; its absence tells the two programmes
    // apart, although opening the unit does send some writes.
    EXPECT_FALSE(Wrote(writes, {53, 14}));
    EXPECT_EQ(model.GetTableValue(0), 0x8511u);
    EXPECT_EQ(model.GetTableValue(241), 0u);
    EXPECT_EQ(model.GetTableValue(248), 1u);
    EXPECT_EQ(model.m_RegisterCaps[150].writable, 1);
}

TEST(Usb2Programme, TheVersionReadKeepsVersionRawValueAndRevision)
{
    std::map<uint16_t, uint32_t> sensor{{0, 0x1801}, {253, 0x04E5}};
    std::vector<uint16_t> reads;
    USB2PROGRAMMEACCESS access;
    // Writes answer 0 here and the programme still returns 1, so its result does not depend on
    // them.
    access.write = [](uint16_t, uint32_t) { return 0; };
    access.writeRaw = access.write;
    access.read = [&](uint16_t reg, uint32_t* value) {
        reads.push_back(reg);
        *value = sensor[reg];
        return 1;
    };
    uint32_t vars[USB2_PROGRAMME_VARS] = {};
    EXPECT_EQ(RunUsb2Programme(Usb2ProgrammeSteps(USB2PROGRAMME::K), access, vars), 1);
    EXPECT_EQ(vars[USB2_VAR_CHIP], 0x1801u);
    EXPECT_EQ(vars[USB2_VAR_RAW], 0x04E5u);
    // 0x04E5 shifted right by five is 0x27, which the six-bit mask leaves whole.
    EXPECT_EQ(vars[USB2_VAR_REVISION], (0x04E5u >> 5) & 0x3F);
    // Register 253 is read twice, once for the raw value and once for the revision, so the order
    // and number of reads are fixed as well.
    EXPECT_EQ(reads, (std::vector<uint16_t>{0, 253, 253}));
    access.read = [](uint16_t, uint32_t* value) {
        *value = 0xFFFF;  // a failed read's value is not kept
        return 0;
    };
    // The variables still hold the first run's values. Finding zeros afterwards proves that a
    // failed read clears the old value and also drops the 0xFFFF it delivered.
    RunUsb2Programme(Usb2ProgrammeSteps(USB2PROGRAMME::K), access, vars);
    EXPECT_EQ(vars[USB2_VAR_CHIP], 0u);
    EXPECT_EQ(vars[USB2_VAR_RAW], 0u);
}
