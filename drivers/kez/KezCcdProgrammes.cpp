/*
 * Describes the start-up programmes as constant step arrays and gathers the register values that
 * have to come from a camera data file. KezCcdProgramme picks a programme by its enum value.
 * LoadKezCcdValues walks the file steps twice: first to list address names and given values, then
 * to check the loaded values against the register widths. The result is a flat list without
 * addresses, so whoever sends the steps must consume it in the same step and address order.
 * Nothing here writes to a camera.
 */
#include "drivers/kez/KezCcdProgrammes.h"

#include "drivers/kez/KezProgramme.h"

#include <cstdio>
#include <iterator>

namespace {

using S = KEZCCDSTEP;

// N is deduced from the list, so the stored count cannot drift from the array. The step keeps a
// pointer, which is why the lists are constants of static lifetime.
template <size_t N>
constexpr S Span(uint16_t first, uint16_t last, const uint16_t (&values)[N][2])
{
    return {KEZCCD_SPAN, first, last, values, N};
}
// Leaves the value list null with a count of 0, so every register of the span is sent as 0.
constexpr S Zero(uint16_t first, uint16_t last) { return {KEZCCD_SPAN, first, last}; }
constexpr S File(uint16_t first, uint16_t last) { return {KEZCCD_FILE, first, last}; }
constexpr S Write(uint16_t reg, uint16_t value) { return {KEZCCD_WRITE, reg, value}; }
constexpr S Fpga(uint16_t reg, uint16_t value) { return {KEZCCD_FPGA, reg, value}; }
// The wait travels in the field that other steps use for a register number; `last` has no meaning
// here.
constexpr S Reset(uint16_t ms) { return {KEZCCD_RESET, ms, 0}; }
constexpr S Op(uint8_t op, uint16_t first = 0) { return {op, first, 0}; }

// ---- YH62-KEZ and Y29UV-KEZ --------------------------------------------------------------------
constexpr uint16_t kAYH62[][2] = {{35, 62}, {36, 7}, {37, 32}, {38, 39}, {39, 55}, {40, 6},
                                  {41, 22}, {42, 1}, {43, 32}, {44, 39}, {45, 5},  {46, 2}};
// Lists just the registers that are not 0; the rest of the span 0 to 30 is written as 0.
constexpr uint16_t kD0YH62[][2] = {{1, 8}, {7, 3}, {16, 3}, {17, 30}, {18, 6}, {19, 2}, {20, 1}};
// Shared by the YH62 and NH94 programmes, so a change here alters both.
constexpr uint16_t kD33Five[][2] = {{34, 5}};
// Shared by YH62, NH94 and NP36; HN63 has its own list because it also sets register 54.
constexpr uint16_t kD47[][2] = {{47, 9}, {49, 6}};
constexpr uint16_t kD124YH62[][2] = {{140, 56}, {141, 3}, {143, 56}, {144, 5}, {145, 2},
                                     {152, 1},  {155, 7}, {157, 1},  {158, 36}, {159, 1}};
// Serves both YH62-KEZ and Y29UV-KEZ. The spans step over register 32, which is set to 11 near the
// end, and the span 0 to 30 leaves 24 at 0 until the last write makes it 15. Registers 158 and 159
// are written once in their span and again on their own. The file steps need 9 + 9 + 478 = 496
// values.
constexpr S kYH62[] = {
    Reset(40),        Span(35, 46, kAYH62), File(384, 392),          File(400, 408),    File(512, 989),
    Span(0, 30, kD0YH62), Span(33, 34, kD33Five), Span(47, 62, kD47), Zero(64, 75), Span(124, 163, kD124YH62),
    Write(158, 36),   Write(159, 1),        Zero(76, 123),           Op(KEZCCD_CLOCK_A), Op(KEZCCD_UNIT),
    Write(32, 11),    Write(24, 15),
};
// Address and value pairs known in advance. An entry takes effect only if its address lies inside
// a file step of the same programme.
constexpr uint32_t kGivenYH62[][2] = {{384, 217089}, {385, 2228225}, {400, 1105921}, {512, 204825}};

// ---- NH94-KEZ ------------------------------------------------------------------------------------------
constexpr uint16_t kANH94[][2] = {{35, 63}, {36, 0}, {37, 56}, {38, 63}, {39, 55}, {40, 6},
                                  {41, 58}, {42, 0}, {43, 48}, {44, 36}, {45, 7},  {46, 2}};
constexpr uint16_t kD0NH94[][2] = {{1, 14}, {7, 3}};
constexpr uint16_t kD124NH94[][2] = {{140, 36}, {141, 2}, {143, 34}, {144, 4}, {145, 2},
                                     {152, 1},  {155, 2}, {157, 1},  {158, 36}, {159, 1}};
// Same order as the YH62 programme, but with a shorter last file span and without the per-unit
// step.
constexpr S kNH94[] = {
    Reset(40),        Span(35, 46, kANH94), File(384, 393),          File(400, 408),    File(512, 627),
    Span(0, 30, kD0NH94), Span(33, 34, kD33Five), Span(47, 62, kD47), Zero(64, 75), Span(124, 163, kD124NH94),
    Write(158, 36),   Write(159, 1),        Zero(76, 123),           Op(KEZCCD_CLOCK_A),
    Write(32, 11),    Write(24, 15),
};
constexpr uint32_t kGivenNH94[][2] = {{384, 110593}, {512, 204820}};

// ---- HN63-KEZ ------------------------------------------------------------------------------------------
constexpr uint16_t kAHN63[][2] = {{35, 63}, {36, 7}, {37, 56}, {38, 39}, {39, 55}, {40, 6},
                                  {41, 63}, {42, 1}, {43, 0},  {44, 39}, {45, 5},  {46, 2}};
constexpr uint16_t kD1HN63[][2] = {{1, 8}, {2, 3}, {7, 8}};
// Shared by HN63 and NP36.
constexpr uint16_t kD33One[][2] = {{34, 1}};
constexpr uint16_t kD47HN63[][2] = {{47, 9}, {49, 6}, {54, 1}};
constexpr uint16_t kD64HN63[][2] = {{140, 59}, {141, 2}, {143, 55}, {144, 3}, {145, 2}, {146, 43}, {147, 9}, {149, 39},
                                    {150, 10}, {151, 2}, {152, 1},  {155, 2}, {157, 1}, {158, 3},   {161, 4}};
// Applied after the large spans, since registers 16 to 30 are left out of the first span of this
// programme.
constexpr uint16_t kE16HN63[][2] = {{24, 10}, {28, 31}};
constexpr S kHN63[] = {
    Reset(10),         Span(35, 46, kAHN63), File(384, 392),         File(400, 407),      File(512, 969),
    Span(1, 15, kD1HN63), Span(33, 34, kD33One), Span(47, 62, kD47HN63), Span(64, 163, kD64HN63),
    Write(158, 36),    Write(159, 1),        Zero(76, 123),          Span(16, 30, kE16HN63), Op(KEZCCD_CLOCK_B),
    Write(32, 11),
};
constexpr uint32_t kGivenHN63[][2] = {{384, 114689}, {400, 872449}, {512, 204810}};

// ---- NP36-KEZ ------------------------------------------------------------------------------------------
constexpr uint16_t kANP36[][2] = {{35, 23}, {36, 55}, {37, 49}, {38, 37}, {39, 55}, {40, 6},
                                  {41, 20}, {42, 53}, {43, 48}, {44, 37}, {45, 5},  {46, 2}};
constexpr uint16_t kD0NP36[][2] = {{1, 8}, {6, 2}, {7, 7}, {28, 4}};
constexpr uint16_t kD64NP36[][2] = {{140, 51}, {143, 29}, {144, 1}, {145, 2}, {152, 1}, {155, 3}, {157, 1}, {158, 4}};
// Register 32 is cleared before the reset and set to 11 once the spans are done. The closing step
// makes the current exposure 3, the same as this model's minimum and default in the model table.
constexpr S kNP36[] = {
    Write(32, 0),      Reset(40),             Span(35, 46, kANP36), File(384, 394),           File(512, 989),
    Span(0, 31, kD0NP36), Span(33, 34, kD33One), Span(47, 62, kD47), Span(64, 163, kD64NP36),
    Write(32, 11),     Op(KEZCCD_EXPOSURE, 3),
};
constexpr uint32_t kGivenNP36[][2] = {{384, 1}, {385, 2228225}, {512, 221232}};

// ---- QK43-KEZ ------------------------------------------------------------------------------------------
constexpr S kQK43[] = {
    Write(128, 9),        Reset(60),            File(0, 255),         File(0x8000, 0x800D), File(0x8020, 0x802E),
    File(0x8200, 0x820C), File(0x8210, 0x821D), File(0x8220, 0x8231), File(0x8234, 0x823E), File(0x8242, 0x8258),
    File(0x825C, 0x8261), File(0x8265, 0x826A), File(0x8800, 0x8804), File(0x8808, 0x880C), Write(128, 137),
};
// Register 128 is written three times in this programme: 9 before the reset, 15 as part of the
// file span 0 to 255, and 137 as the last step.
constexpr uint32_t kGivenQK43[][2] = {{0, 128}, {1, 32},  {2, 128}, {3, 2},
                                      {8, 30},  {9, 30},  {10, 30}, {11, 30}, {128, 15}};

// ---- RH47-KEZ ------------------------------------------------------------------------------------------
constexpr S kRH47[] = {
    Op(KEZCCD_PAUSE, 40), Write(0, 12),    Write(1, 2),     Write(3, 2),     Write(4, 19),    Write(124, 58),
    Write(125, 4),        Write(126, 128), Write(127, 103), Write(38, 0),    Write(8, 1),     Write(9, 0),
    Fpga(33, 148),        Fpga(34, 0),     Fpga(35, 22),    Fpga(36, 0),     Fpga(37, 0),     Fpga(38, 5),
    Fpga(39, 0),          Fpga(40, 4),     Fpga(32, 1),
};

// An array cannot have zero length, so this holds one dummy pair; the tables pass a count of 0
// with it and it is never compared.
constexpr uint32_t kNoneGiven[][2] = {{0, 0}};

// Indexed by KEZCCDPROGRAMME, so the rows must stay in the order of its enumerators. The last row,
// Register16, has no steps at all.
constexpr KEZCCDPROGRAMMEDATA kProgrammes[] = {
    {kYH62, std::size(kYH62), kGivenYH62, std::size(kGivenYH62)},
    {kNH94, std::size(kNH94), kGivenNH94, std::size(kGivenNH94)},
    {kHN63, std::size(kHN63), kGivenHN63, std::size(kGivenHN63)},
    {kNP36, std::size(kNP36), kGivenNP36, std::size(kGivenNP36)},
    {kQK43, std::size(kQK43), kGivenQK43, std::size(kGivenQK43)},
    {kRH47, std::size(kRH47), kNoneGiven, 0},
    {nullptr, 0, kNoneGiven, 0},
};

// The widest value a register of the path takes.
uint32_t WidestValue(KEZCCDPATH path, uint32_t address)
{
    // The QK43 path sends one value byte below address 256 and three from there on, hence 8 and 24
    // bits.
    if (path == KEZCCDPATH::QK43)
        return address < 256 ? 0xFF : 0xFFFFFF;
    // The other paths allow 6 bits below 192, 16 bits up to 383 and 22 bits from 384. The file
    // spans of the timing-path programmes all start at 384 or later, so the 22-bit limit applies
    // to them; the given 2228225 fits under 4194303.
    if (address < 192)
        return 0x3F;
    return address < 384 ? 0xFFFF : 0x3FFFFF;
}

}  // namespace

const KEZCCDPROGRAMMEDATA& KezCcdProgramme(KEZCCDPROGRAMME programme)
{
    // The index is not range-checked; the argument has to be one of the declared enumerators.
    return kProgrammes[size_t(programme)];
}

// Fills three parallel lists, names, given flags and values, with one entry for each address of
// each file step. The caller's vector is cleared first, so old contents never mix in.
bool LoadKezCcdValues(const KEZCCDMODEL& model, const KEZCCDPROGRAMMEDATA& programme, std::vector<uint32_t>& values)
{
    std::vector<std::string> names;
    std::vector<bool> given;
    values.clear();
    for (size_t s = 0; s < programme.count; ++s) {
        const KEZCCDSTEP& step = programme.steps[s];
        if (step.op != KEZCCD_FILE)
            continue;
        // The counter is wider than the 16-bit bounds, so even a span ending at 0xFFFF would
        // terminate.
        for (uint32_t address = step.first; address <= step.last; ++address) {
            names.push_back(KezWordByAddress(address, 0));
            // An address with no given value keeps 0 and a false flag, which marks it as one the
            // file has to supply.
            uint32_t value = 0;
            bool isGiven = false;
            for (size_t g = 0; g < programme.givenCount; ++g) {
                if (programme.given[g][0] == address) {
                    value = programme.given[g][1];
                    isGiven = true;
                }
            }
            given.push_back(isGiven);
            values.push_back(value);
        }
    }
    // Programmes without file steps, such as RH47, succeed here with an empty list and need no
    // data file.
    if (names.empty())
        return true;
    if (!LoadKezValues(model.model, "timing", names, given, values))
        return false;
    // Runs on across the steps and must visit them exactly as the first pass did, or values would
    // be checked against the wrong address. For YH62, index 9 is register 400, the first of the
    // second span.
    size_t i = 0;
    for (size_t s = 0; s < programme.count; ++s) {
        const KEZCCDSTEP& step = programme.steps[s];
        if (step.op != KEZCCD_FILE)
            continue;
        for (uint32_t address = step.first; address <= step.last; ++address, ++i) {
            // The width check comes after loading because a value with too many bits would not
            // survive the register write intact.
            if (values[i] > WidestValue(model.path, address)) {
                std::fprintf(stderr, "camera data %s-timing.txt: the value of 0x%x is too wide; the programme is not sent\n",
                             model.model, unsigned(address));
                // The vector still holds the loaded values at this point, so the caller must go by
                // the result and not by whether the list is empty.
                return false;
            }
        }
    }
    return true;
}
