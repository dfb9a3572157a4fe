// The rules of the single-page image settings and of the monitor-output
// registers, without a window.
#include "app/ZurazuzApp.h"
#include "dialogs/ExposureText.h"
#include "dialogs/ImageSetDlgRules.h"
#include "dialogs/MonitorOutputRegs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zmtest {
namespace {

// Calls the rule functions with plain values and compares the results with literal tables; the one
// test that needs a camera record only compares addresses of fields in theApp.m_Camera[1]. The
// first group turns a camera's kind, colour, iris mode and exposure support into ranges of
// disabled control ids, then checks the Bayer phase swaps, the row table and the exposure text.
// The second group packs figure fields into an array of 16-bit registers, reads them back, and
// checks the palette geometry. No test depends on another, so order does not matter.
constexpr int32_t kBayerIds[] = {4000, 4003, 4004, 4012};
constexpr int32_t kHueSaturationIds[] = {4019, 4024};
constexpr int32_t kColorGainIds[] = {4034, 4045};

TEST(ImageSetDlgRules, MonochromeCamerasLoseBayerHueSaturationAndColourGainsOnEveryKind)
{
    // Colour 0, 1 and -1 all count as monochrome; the colour cases in the next test use 2. The
    // iris is 0 and the last member true, so neither adds a range of its own.
    for (int32_t kind = 0; kind <= 142; ++kind) {
        for (int32_t color : {0, 1, -1}) {
            const auto ranges = ImageSetDisabledRanges({kind, color, 0, true});
            for (int32_t id : kBayerIds)
                EXPECT_TRUE(InRanges(ranges, id)) << kind << " " << id;
            for (int32_t id : kHueSaturationIds)
                EXPECT_TRUE(InRanges(ranges, id)) << kind << " " << id;
            for (int32_t id : kColorGainIds)
                EXPECT_TRUE(InRanges(ranges, id)) << kind << " " << id;
            EXPECT_FALSE(InRanges(ranges, 4013)) << kind;  // brightness stays
            EXPECT_FALSE(InRanges(ranges, 4049)) << kind;  // the vertical mirror stays
        }
    }
}

TEST(ImageSetDlgRules, DisabledControlsByKindIrisAndExposure)
{
    // Each case lists ids on both sides of the rule, because a range that is too wide would still
    // satisfy the disabled list alone. The last camera member is false where the exposure row 4046
    // to 4048 has to go.
    struct {
        IMAGESETCAMERA camera;
        std::vector<int32_t> disabled;
        std::vector<int32_t> enabled;
    } cases[] = {
        // The iris drives the gain: gain rows off, the exposure row stays.
        {{36, 2, 2, true}, {4031, 4033, 4034, 4045}, {4046, 4047, 4048, 4000, 4050}},
        // The iris drives the exposure.
        {{36, 2, 1, true}, {4046, 4048}, {4031, 4034, 4000}},
        // A colour kind with Bayer, global gain, no colour gains, no horizontal mirror.
        {{7, 2, 0, true}, {4034, 4045, 4050}, {4000, 4012, 4031, 4046}},
        // Kind 8 mirrors horizontally.
        {{8, 2, 0, false}, {4046, 4048, 4034}, {4050, 4000, 4031}},
        // A video device: no Bayer, no global gain, no colour gains.
        {{1, 2, 0, false}, {4000, 4012, 4031, 4033, 4034, 4046, 4050}, {4013, 4028, 4049}},
        // Colour gains of their own.
        {{120, 2, 0, true}, {4050}, {4000, 4031, 4034, 4045, 4046}},
        // Kinds outside the table.
        {{0, 2, 0, true}, {4000, 4031, 4034, 4050}, {4046}},
        {{142, 2, 0, true}, {4000, 4031, 4034, 4050}, {4046}},
    };
    for (const auto& c : cases) {
        const auto ranges = ImageSetDisabledRanges(c.camera);
        for (int32_t id : c.disabled)
            EXPECT_TRUE(InRanges(ranges, id)) << c.camera.Kind << " " << id;
        for (int32_t id : c.enabled)
            EXPECT_FALSE(InRanges(ranges, id)) << c.camera.Kind << " " << id;
    }
}

TEST(ImageSetDlgRules, DisableRangesComeInTheTablesOrder)
{
    // The ranges are neither merged nor freed of duplicates. Iris mode 2 gives 4031-4045, colour 0
    // gives the next three, and kind 1 then repeats 4000-4012 and 4034-4045. The vector comparison
    // makes the order part of the rule.
    const std::vector<IDRANGE> expected = {{4031, 4045}, {4000, 4012}, {4019, 4024}, {4034, 4045}, {4000, 4012},
                                           {4031, 4033}, {4034, 4045}, {4046, 4048}, {4050, 4050}};
    EXPECT_EQ(ImageSetDisabledRanges({1, 0, 2, false}), expected);
}

TEST(ImageSetDlgRules, PhaseSwapKindsAndSwaps)
{
    // The two mirrors have separate kind lists: 7 follows both, 140 only the vertical one and 121
    // only the horizontal one.
    for (int32_t kind : {7, 8, 33, 47, 119, 123, 128, 140, 141})
        EXPECT_TRUE(PhaseFollowsMirrorV(kind)) << kind;
    for (int32_t kind : {1, 9, 48, 53, 70, 72, 97, 120, 121, 142})
        EXPECT_FALSE(PhaseFollowsMirrorV(kind)) << kind;
    for (int32_t kind : {7, 36, 69, 92, 121})
        EXPECT_TRUE(PhaseFollowsMirrorH(kind)) << kind;
    for (int32_t kind : {34, 37, 53, 120, 140})
        EXPECT_FALSE(PhaseFollowsMirrorH(kind)) << kind;
    // The vertical swap exchanges 0 with 1 and 2 with 3, the horizontal one 0 with 2 and 1 with 3.
    // Each undoes itself, so switching a mirror on and off again returns to the first phase.
    const int32_t v[4] = {1, 0, 3, 2};
    const int32_t h[4] = {2, 3, 0, 1};
    for (int32_t phase = 0; phase < 4; ++phase) {
        EXPECT_EQ(SwapPhaseV(phase), v[phase]);
        EXPECT_EQ(SwapPhaseH(phase), h[phase]);
    }
}

TEST(ImageSetDlgRules, RowsEditTheirSettingsWithTheBayerLabelsCrossed)
{
    CCameraContext& camera = theApp.m_Camera[1];
    struct {
        IMAGESETROW row;
        int32_t* setting;
        int32_t editId;
    } cases[] = {
        {ISROW_BAYER_B, &camera.m_BayerRGain, 4005},   {ISROW_BAYER_G, &camera.m_BayerGGain, 4008},
        {ISROW_BAYER_R, &camera.m_BayerBGain, 4011},   {ISROW_BRIGHTNESS, &camera.m_Brightness, 4014},
        {ISROW_GAMMA, &camera.m_Gamma, 4029},          {ISROW_GLOBALGAIN, &camera.m_GlobalGain, 4032},
        {ISROW_COLORGAIN_G1, &camera.m_ColorGain[0], 4035}, {ISROW_COLORGAIN_R, &camera.m_ColorGain[1], 4038},
        {ISROW_COLORGAIN_B, &camera.m_ColorGain[2], 4041},  {ISROW_COLORGAIN_G2, &camera.m_ColorGain[3], 4044},
        {ISROW_EXPOSURE, &camera.m_Exposure, 4047},
    };
    for (const auto& c : cases) {
        // Comparing addresses shows that the function returns the record's own field, so writing
        // through the result changes the camera.
        EXPECT_EQ(&ImageSetRowSetting(camera, c.row), c.setting) << c.row;
        EXPECT_EQ(ImageSetRowOfEdit(c.editId), c.row) << c.editId;
    }
    // The row labelled B edits m_BayerRGain and the row labelled R edits m_BayerBGain; the labels
    // are checked here so that the crossing is kept.
    EXPECT_STREQ(kImageSetRows[ISROW_BAYER_B].Japanese, "B ゲイン");
    EXPECT_STREQ(kImageSetRows[ISROW_BAYER_R].Japanese, "R ゲイン");
    // An id that belongs to no edit field gives ISROW_COUNT, which callers must not use as a row
    // index.
    EXPECT_EQ(ImageSetRowOfEdit(4004), ISROW_COUNT);
}

TEST(ImageSetDlgRules, TheTimeTextShowsSecondsAboveNineTenths)
{
    // A step is 100 microseconds: 20000 steps are 2.0 seconds, with 1/2.0 = 0.50 as the fraction's
    // divisor. For 9001 steps, 1/0.9001 rounds to 1.11.
    EXPECT_EQ(ExposureStepsText(20000, 0), "1/0.50秒\t2.0秒");
    EXPECT_EQ(ExposureStepsText(20000, 1), "1/0.50sec\t2.0sec");
    EXPECT_EQ(ExposureStepsText(9001, 1), "1/1.11sec\t0.9sec");
}

// ---- monitor-output registers ----------------------------------------------------------------

TEST(MonitorOutputRegs, AnElevenBitCentreKeepsTheOnBitAndTouchesTwoRegisters)
{
    uint16_t regs[kFigureRegisters] = {};
    // The on bit is set first so that the centre, which shares register 82 with it, has something
    // to preserve.
    SetFigureField(regs, 0, FIG_ON, 1);
    // A field keeps only its low 11 bits: 3000 - 2048 = 952. The return value is what was stored,
    // not what was passed.
    EXPECT_EQ(SetFigureField(regs, 0, FIG_CENTREX, 3000), 952u);
    EXPECT_EQ(regs[0], 0xB800);  // 952 = 0x3B8: low byte in register 80's high byte
    EXPECT_EQ(regs[1], 0x0083);  // bits 8-10 in register 82's bits 0-2, the on bit kept
    // Bit i of the mask stands for regs[i]. The same field can straddle two registers in figure 0
    // and fit into one in figure 1.
    EXPECT_EQ(FigureFieldRegisters(0, FIG_CENTREX), 0b11u);
    EXPECT_EQ(FigureFieldRegisters(1, FIG_CENTREX), 0b1u);
    EXPECT_EQ(FigureFieldRegisters(0, FIG_RADIUSY), 0b11000u);
    EXPECT_EQ(FigureFieldRegisters(0, FIG_ON), 0b10u);
    EXPECT_EQ(FigureFieldRegisters(1, FIG_ON), 0b1u);
    // Register numbers go up by two per array entry: 80 + 2 * 5 = 90.
    EXPECT_EQ(FigureRegister(0, 5), 90u);
    EXPECT_EQ(FigureRegister(1, 0), 64u);
}

TEST(MonitorOutputRegs, DefaultFiguresPackAsTheCameraReadsThem)
{
    uint16_t one[kFigureRegisters] = {};
    uint16_t two[kFigureRegisters] = {};
    const uint32_t fields[4] = {FIG_CENTREX, FIG_CENTREY, FIG_RADIUSX, FIG_RADIUSY};
    const uint32_t values[2][4] = {{360, 360, 180, 180}, {920, 360, 180, 180}};
    for (int32_t i = 0; i < 4; ++i) {
        SetFigureField(one, 0, FIGUREFIELD(fields[i]), values[0][i]);
        SetFigureField(two, 1, FIGUREFIELD(fields[i]), values[1][i]);
    }
    SetFigureField(one, 0, FIG_ON, 1);
    SetFigureField(two, 1, FIG_ON, 1);
    SetFigureField(one, 0, FIG_GREEN, 255);
    SetFigureField(two, 1, FIG_RED, 255);
    // 360 is 0x168, so centre x leaves 0x68 in the first high byte and 1 in the next register,
    // where the on bit adds 0x80 and centre y's low byte 0x68 fills the top, giving 0x6881. Centre
    // y's remaining 1 joins the radius 0xB4 as 0xB401.
    const uint16_t expectOne[kFigureRegisters] = {0x6800, 0x6881, 0xB401, 0xB400, 0x0000, 0x00FF};
    // Figure 1 has one field per register from bit 0 up, and its on bit is bit 15 of the first:
    // 920 is 0x398, which with 0x8000 gives 0x8398.
    const uint16_t expectTwo[kFigureRegisters] = {0x8398, 0x0168, 0x00B4, 0x00B4, 0x00FF, 0x0000};
    EXPECT_TRUE(std::equal(one, one + kFigureRegisters, expectOne));
    EXPECT_TRUE(std::equal(two, two + kFigureRegisters, expectTwo));
}

TEST(MonitorOutputRegs, EveryFieldChangesOnlyItsOwnBits)
{
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    // Indexed by the FIGUREFIELD value; a change to the order or width of the fields has to be
    // made here too.
    const uint32_t widths[FIG_FIELDS] = {11, 11, 11, 11, 8, 8, 8, 1};
    for (int round = 0; round < 2000; ++round) {
        const int32_t figure = int32_t(random() % 2);
        uint16_t regs[kFigureRegisters];
        for (uint16_t& r : regs)
            r = uint16_t(random());
        uint16_t before[kFigureRegisters];
        std::copy(regs, regs + kFigureRegisters, before);
        const auto field = FIGUREFIELD(random() % FIG_FIELDS);
        // The value is usually far wider than the field, so the rounds also test that surplus bits
        // are cut off and do not spill into neighbours.
        const uint32_t value = random();
        const uint32_t kept = SetFigureField(regs, figure, field, value);
        ASSERT_EQ(kept, value & ((1u << widths[field]) - 1));
        ASSERT_EQ(FigureField(regs, figure, field), kept);
        for (int32_t other = 0; other < FIG_FIELDS; ++other) {
            if (other != field) {
                ASSERT_EQ(FigureField(regs, figure, FIGUREFIELD(other)),
                          FigureField(before, figure, FIGUREFIELD(other)));
            }
        }
        // Bits outside every field stay as they were.
        uint16_t cleared[kFigureRegisters];
        uint16_t clearedBefore[kFigureRegisters];
        std::copy(regs, regs + kFigureRegisters, cleared);
        std::copy(before, before + kFigureRegisters, clearedBefore);
        // With all fields cleared in both copies, only bits that no field owns can still differ,
        // so equality shows that the write left them alone.
        for (int32_t f = 0; f < FIG_FIELDS; ++f) {
            SetFigureField(cleared, figure, FIGUREFIELD(f), 0);
            SetFigureField(clearedBefore, figure, FIGUREFIELD(f), 0);
        }
        ASSERT_TRUE(std::equal(cleared, cleared + kFigureRegisters, clearedBefore));
        // The mask must name each register the write changed; otherwise code that sends only the
        // masked registers would leave the camera out of step with the array.
        const uint32_t touched = FigureFieldRegisters(figure, field);
        for (int32_t i = 0; i < kFigureRegisters; ++i) {
            if (!(touched & (1u << i))) {
                ASSERT_EQ(regs[i], before[i]);
            }
        }
    }
}

TEST(MonitorOutputRegs, PaletteCellsOfEqualWidthTheLastToTheRightEdge)
{
    // Inner width 150: cells of 9, the last from 135 to 149.
    EXPECT_EQ(PaletteCellAt(1, 150, 1), 0);
    EXPECT_EQ(PaletteCellAt(1, 150, 9), 0);
    // With left edge 1 and cell width 150 / 16 = 9, x = 10 is offset 9, the first pixel of cell 1.
    EXPECT_EQ(PaletteCellAt(1, 150, 10), 1);
    EXPECT_EQ(PaletteCellAt(1, 150, 150), 15);
    EXPECT_EQ(PaletteCellAt(1, 150, 136), 15);
    EXPECT_EQ(PaletteCellAt(1, 150, 0), -1);
    EXPECT_EQ(PaletteCellAt(1, 150, 151), -1);
    EXPECT_EQ(PaletteCellLeft(1, 150, 15), 136);
    // Index 16 gives the edge just past the last cell, so cell i runs from its own left to the
    // left of i + 1. The last cell takes the remainder: 151 - 136 = 15 pixels instead of 9.
    EXPECT_EQ(PaletteCellLeft(1, 150, 16), 151);
    // Narrower than sixteen pixels: the cells before the last have no width.
    EXPECT_EQ(PaletteCellAt(0, 10, 9), 15);
    EXPECT_EQ(PaletteCellAt(0, 10, 0), 15);
    // Palette colours hold red in the lowest byte and blue in the third, so 0x808040 is red 0x40
    // with green and blue 0x80.
    EXPECT_EQ(kMonitorPalette[3], 0x0000FFu);   // red
    EXPECT_EQ(kMonitorPalette[15], 0x808040u);  // (64, 128, 128)
}

}  // namespace
}  // namespace zmtest
