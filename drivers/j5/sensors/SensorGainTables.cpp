/*
 * Holds the gain, black level and conversion forms of the sensor classes as constant tables, with
 * two lookups that turn a gain into a register code. The tables are indexed by position, so the
 * order of their rows is part of the data. The header's extern declarations give the constexpr
 * tables external linkage; without that include they would be local to this file.
 */
#include "drivers/j5/sensors/SensorGainTables.h"

#include <algorithm>

namespace {

using Gf = GAINFORM;
using C = COLOURFORM;
using Bf = BLACKFORM;
using Vf = CONVERSIONFORM;

constexpr SENSORLEVELFORM Plain(GAINFORM gain, BLACKFORM black = Bf::None, CONVERSIONFORM conversion = Vf::None)
{
    return {gain, C::None, false, black, conversion};
}

// Sets Channels, which the other two helpers leave false, and pairs it with the Kai black level.
constexpr SENSORLEVELFORM Kai(GAINFORM gain)
{
    return {gain, C::None, true, Bf::Kai, Vf::None};
}

constexpr SENSORLEVELFORM Mt9(GAINFORM gain, COLOURFORM colour)
{
    return {gain, colour, false, Bf::None, Vf::None};
}

// Indexed by the gain itself; the final 0 is the shared answer for 12 and above.
constexpr uint32_t kRh24Codes[13] = {2, 3, 20, 21, 22, 23, 56, 57, 58, 59, 60, 61, 0};

// UpTo is inclusive, and the search takes the first step that fits, so the steps must stay in
// ascending order.
struct COMPANIONSTEP {
    uint32_t UpTo;
    uint32_t Code;
};
constexpr uint32_t kImx226FullCode = 59;
constexpr COMPANIONSTEP kImx226Companions[] = {{326, 29}, {1024, 31}, {1324, 36}, {1686, 38}, {1867, 42}};
constexpr uint32_t kImx226TopCode = 46;

}  // namespace

// Each row belongs to the class whose SENSOR_ constant equals its position, so a new class needs
// its row at the same place as in the catalogue. Too many rows fail to compile, but a missing one
// leaves a zeroed entry at the end, which reads as Absent with no other controls.
constexpr SENSORLEVELFORM g_SensorLevelForms[SENSOR_CLASS_COUNT] = {
    Mt9(Gf::Mt9, C::Mt9),                          // MT9F001
    Mt9(Gf::Mt9, C::Mt9),                          // MT9F002
    Mt9(Gf::Mt9p, C::Mt9p),                        // MT9P001
    Mt9(Gf::Mt9, C::Mt9),                          // MT9J001
    Plain(Gf::Register5),                          // ICX274
    Kai(Gf::KaiSensor),                            // NH32
    Kai(Gf::KaiSensor),                            // QP34
    Kai(Gf::KaiFpga),                              // NP48
    Plain(Gf::Imx178),                             // IMX178
    Plain(Gf::Imx174),                             // IMX174
    Plain(Gf::Imx183),                             // IMX183
    Plain(Gf::Imx159),                             // IMX159
    Plain(Gf::Absent),                             // PK28
    Plain(Gf::Rh24),                               // RH24
    Plain(Gf::Head146),                            // Y54ZELT
    Plain(Gf::Head146),                            // Q87ZELT
    Plain(Gf::Own),                                // Y87REDE
    Plain(Gf::Head146),                            // YH43
    Plain(Gf::Head146),                            // RK43
    Plain(Gf::Head146),                            // YN59
    Plain(Gf::Imx250),                             // IMX264
    Plain(Gf::Imx250),                             // IMX252
    Plain(Gf::Imx250),                             // IMX265
    Plain(Gf::Kp73uv),                             // KP73UV
    Plain(Gf::Imx226),                             // IMX226
    Plain(Gf::Answer),                             // Q57ZELT
    Plain(Gf::Head146),                            // HN93
    Plain(Gf::Head146),                            // G1467X
    Plain(Gf::Sony714First, Bf::Imx99x, Vf::Imx99x), // IMX990
    Plain(Gf::Sony714First, Bf::Imx99x, Vf::Imx99x), // IMX991
    Plain(Gf::Imx250),                             // IMX250
    Plain(Gf::Qp29),                               // QP29
    Plain(Gf::Glux, Bf::Glux),                      // GLUX9701
    Plain(Gf::Answer, Bf::Own),                     // KN58
    Plain(Gf::Imx487, Bf::Imx487),                  // IMX536
    Plain(Gf::Imx487, Bf::Imx487),                  // IMX487
    Plain(Gf::Imx273, Bf::Imx273),                  // IMX273
    Plain(Gf::Rk94),                               // RK94
    Plain(Gf::Qh62),                               // QH62
    Plain(Gf::Kp76),                               // KP76
    Plain(Gf::Own),                                // NP62
    Plain(Gf::RecordOnly),                         // IMX675
    Plain(Gf::Sony714Both, Bf::Imx99x, Vf::Imx992),  // IMX992
    Plain(Gf::Pk92),                               // PK92
    Plain(Gf::Sony714Both, Bf::Imx99x, Vf::Imx99x),  // IMX993
    Plain(Gf::Sony714Both, Bf::Imx535, Vf::Imx535),  // IMX535
};
// These checks pin a few distinctive rows to their constants, so a row inserted or dropped above
// them is caught at compile time. Swapping two rows with equal forms goes unnoticed.
static_assert(g_SensorLevelForms[SENSOR_PK28].Gain == GAINFORM::Absent);
static_assert(g_SensorLevelForms[SENSOR_KN58].Black == BLACKFORM::Own);
static_assert(g_SensorLevelForms[SENSOR_IMX992].Conversion == CONVERSIONFORM::Imx992);
static_assert(g_SensorLevelForms[SENSOR_IMX535].Gain == GAINFORM::Sony714Both);
static_assert(g_SensorLevelForms[SENSOR_NP48].Gain == GAINFORM::KaiFpga && g_SensorLevelForms[SENSOR_NP48].Channels);

// The columns follow kNp62GainCommands: in row 1, 0x103022 is the argument of command 16.
constexpr uint64_t g_Np62GainArguments[NP62_GAIN_INDEXES][5] = {
    {0x10000001000201, 0x80008001001, 0x103012, 0x230000, 0xFFFFF003FF},
    {0x10000001000101, 0x80008001001, 0x103022, 0x220000, 0xFFFFF003FF},
    {0x10000001000101, 0x80008001001, 0x2030E2, 0x230000, 0xFFFFF61D3B},
    {0x10000001000101, 0x80008000001, 0x1050F2, 0x330000, 0xFFFFF61D3B},
};

// Rows 3 to 6 share their register values and differ only in the low field. A gain of 0x85 has 4
// in bits 5-7 and so takes {0, 11, 5, 60} with low field 1. Those bits can reach 7 while the last
// row is 6, so the index needs a bound before the lookup.
constexpr QP29GAINROW g_Qp29GainRows[QP29_GAIN_ROWS] = {
    {{1, 10, 6, 14}, 0}, {{0, 10, 6, 16}, 0}, {{0, 11, 6, 48}, 0}, {{0, 11, 5, 60}, 0},
    {{0, 11, 5, 60}, 1}, {{0, 11, 5, 60}, 2}, {{0, 11, 5, 60}, 3},
};

// Six elements leave room for five characters and the terminator. The labels do not rise with the
// index: index 4 is 1.29x, below the 1.85x of index 1.
constexpr char16_t g_Kn58PgaLabels[KN58_PGA_LABELS][6] = {
    u"0.66x", u"1.85x", u"2.49x", u"3.68x", u"1.29x", u"3.70x", u"4.95x", u"7.25x",
};

// Only the low byte counts: 0x105 is looked up as 5 and gives 23, while 14 is limited to index 12
// and gives 0.
uint32_t Rh24GainCode(uint32_t gain)
{
    return kRh24Codes[std::min<uint32_t>(gain & 0xFF, 12)];
}

// Mode 0 ignores the gain. In other modes a gain of 326 gives 29, 500 gives 31, and 1868 lies past
// the last step and gives 46.
uint32_t Imx226CompanionCode(int32_t roiMode, uint32_t gain)
{
    if (roiMode == 0)
        return kImx226FullCode;
    for (const COMPANIONSTEP& step : kImx226Companions) {
        if (gain <= step.UpTo)
            return step.Code;
    }
    return kImx226TopCode;
}
