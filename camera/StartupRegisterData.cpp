// The start-up register programmes. Every STARTUP_WITHHELD below is a hole
// that the model's camera data file fills; without the file the programme is
// not sent.
#include "camera/StartupRegisterData.h"

namespace {

// As a fill, this marker makes AppendList look the register up in the programme's known table; a
// register not found there stays a hole for the camera data file.
constexpr uint32_t W = STARTUP_WITHHELD;

// Both ends are included, so Range(35, 46) expands to twelve writes. A fill other than W goes to
// every register of the run and the known table is not consulted.
constexpr STARTUPSEGMENT Range(uint32_t first, uint32_t last, uint32_t fill = W)
{
    return {first, last, fill};
}
// The fixed value bypasses the known table, which holds one value per register. That lets a list
// write one register twice with different values, as kNH82List does with 0x3008: first 0x82, then
// 0x42.
constexpr STARTUPSEGMENT One(uint32_t reg, uint32_t value)
{
    return {reg, reg, value};
}
// `count` pairs whose addresses and values are withheld.
constexpr STARTUPSEGMENT WithheldPairs(uint32_t count)
{
    // With the marker in `first`, AppendList reads `last` as a count. Each pair leaves two holes,
    // an address and a value, so WithheldPairs(129) needs 258 entries from the data file.
    return {W, count, W};
}

constexpr STARTUPSTEP kReset{STARTUPOP::Reset, 0, 0};
// Execute narrows the address to 16 bits when it sends the write, so `reg` must not exceed 0xFFFF.
constexpr STARTUPSTEP Write(uint32_t reg, uint32_t value)
{
    return {STARTUPOP::Write, reg, value};
}
constexpr STARTUPSTEP Pause(uint32_t ms)
{
    return {STARTUPOP::Pause, 0, ms};
}
constexpr STARTUPSTEP Transfer16(uint32_t on16)
{
    return {STARTUPOP::Transfer16, 0, on16};
}

// ---- timing-generator programmes (registers 0-191 6-bit, 256-383 16-bit, 384-1023 22-bit)

constexpr STARTUPSTEP kResetOnce[] = {kReset};
// The lists that end with this step leave out register 32, so it is written once, after everything
// else.
constexpr STARTUPSTEP kTimingEnd[] = {Write(32, 11)};
// The lists using this table write 158 and 159 twice, in Range(64, 163) and again at their end.
// Both passes take these values, so neither register leaves a hole.
constexpr STARTUPKNOWN kTiming158[] = {{158, 36}, {159, 1}};

// Kind 110.
constexpr STARTUPSTEP kHN67Before[] = {Write(32, 0), kReset, Pause(10)};
// Order counts, because registers repeat. Range(0, 30) writes 25 and 26 before the closing One
// entries set them to 32 and 1. Being written twice, their first writes are holes named by step:
// three steps before the list and 508 writes ahead of register 0 make them "step536" and
// "step537".
constexpr STARTUPSEGMENT kHN67List[] = {
    Range(35, 46),  Range(384, 392), Range(400, 408), Range(512, 989),   Range(0, 30),
    Range(33, 34),  Range(47, 62),   Range(64, 75),   Range(124, 163),   Range(158, 159),
    Range(76, 123, 0), One(25, 32),  One(26, 1),
};
constexpr STARTUPKNOWN kHN67Known[] = {
    {35, 62}, {36, 7},  {37, 32},        {38, 39},        {39, 55},         {40, 6},   {41, 22},  {42, 1},
    {43, 32}, {44, 39}, {45, 5},         {46, 2},         {384, 0x35001},   {512, 0x32019},
    {989, 0x3FE6FE},    {158, 36},       {159, 1},
};
constexpr STARTUPSTEP kHN67After[] = {Write(32, 11), Write(32, 11)};

// Kind 115.
constexpr STARTUPSEGMENT kRN83List[] = {
    Range(35, 46), Range(512, 1023), Range(256, 511), Range(0, 30),
    Range(33, 34), Range(47, 62),    Range(64, 163),  Range(158, 159),
};

// Kind 116.
constexpr STARTUPSEGMENT kHN63List[] = {
    Range(35, 46), Range(512, 1023), Range(256, 511), Range(1, 30),
    Range(33, 34), Range(47, 62),    Range(64, 163),  Range(158, 159),
};

// Kind 108.
constexpr STARTUPSEGMENT kRP35List[] = {
    Range(35, 46), Range(512, 1007), Range(256, 511), Range(0, 30),
    Range(33, 34), Range(47, 62),    Range(64, 163),  Range(158, 159),
};
constexpr STARTUPKNOWN kRP35Known[] = {
    {35, 58}, {36, 0},  {37, 40},       {38, 37},       {39, 55},        {40, 2},   {41, 18}, {42, 0},
    {43, 56}, {44, 35}, {45, 5},        {46, 2},        {512, 0x32016},  {513, 0x7202A},
    {514, 0x22002B},    {158, 36},      {159, 1},
};

// Kind 119.
constexpr STARTUPSTEP kNP36Before[] = {kReset, kReset};
// No register repeats here, so every hole is named by its address. Registers 158 and 159 have no
// known value either and are asked for as "0x9e" and "0x9f".
constexpr STARTUPSEGMENT kNP36List[] = {
    Range(35, 46), Range(512, 1023), Range(256, 511), Range(0, 31),
    Range(33, 34), Range(47, 62),    Range(64, 163),
};
constexpr STARTUPKNOWN kNP36Known[] = {
    {35, 23}, {36, 55}, {37, 49}, {38, 37}, {39, 55}, {40, 6},
    {41, 20}, {42, 53}, {43, 48}, {44, 37}, {45, 5},  {46, 2}, {512, 0x36030},
};
constexpr STARTUPSTEP kNP36After[] = {Write(32, 3)};

// ---- sensor programmes of kinds 117, 118 and 127 (16-bit addresses, values up to 24 bits)

constexpr STARTUPSTEP kSensorBefore[] = {kReset, Write(128, 0x7A809)};

// Kind 117.
constexpr STARTUPSEGMENT kHN83List[] = {
    Range(0, 1),    Range(4, 9),     Range(13, 14),         Range(48, 48),        Range(64, 87),
    Range(128, 156), Range(165, 195), Range(0x8000, 0x800A), Range(0x8800, 0x884B),
};
// Register 128 is known here because the list passes over it between the steps before and after.
// The entry repeats the value of kSensorBefore, so that pass leaves the register unchanged.
constexpr STARTUPKNOWN kHN83Known[] = {
    {0, 0x20},     {1, 6},      {4, 0x10000},        {5, 0x3C100},
    {6, 0x410410}, {128, 0x7A809}, {0x884A, 0x807FFF}, {0x884B, 0},
};
// The final value of register 128 differs from the earlier 0x7A809 only in bit 7, which is
// therefore set only once the whole list has been sent.
constexpr STARTUPSTEP kHN83After[] = {Write(128, 0x7A889), Transfer16(1)};

// Kinds 118 and 127.
constexpr STARTUPSEGMENT kNH96List[] = {
    Range(0, 1),     Range(4, 9),     Range(13, 14),         Range(48, 48),         Range(64, 87),
    Range(128, 156), Range(165, 195), Range(0x8000, 0x8009), Range(0x8020, 0x802A), Range(0x8800, 0x883B),
};
constexpr STARTUPKNOWN kNH96Known[] = {
    {0, 0x20},     {1, 6},         {4, 0xA0},           {5, 0x3C100},
    {6, 0x410410}, {128, 0x7A809}, {0x883A, 0x807FFF}, {0x883B, 0},
};
constexpr STARTUPSTEP kNH96After[] = {Write(128, 0x7A889), Transfer16(0)};

// ---- kind 114: addresses 0-255 with 8-bit values, from 0x8000 up to 24 bits

constexpr STARTUPSTEP kQN84Before[] = {kReset, Write(128, 9)};
// After 0-255, eleven ranges from 0x8000 to 0x880C whose inner bounds are
// withheld: 131 pairs in all.
constexpr STARTUPSEGMENT kQN84List[] = {
    Range(0, 255),
    Range(0x8000, 0x8000),
    WithheldPairs(129),
    One(0x880C, 0x6473D9),
};
// Register 128 gets three values in turn: 9 before the list, 0x0F within it and 0x89 after it.
constexpr STARTUPKNOWN kQN84Known[] = {{0, 0x80}, {1, 0x20}, {2, 0x80}, {3, 2}, {128, 0x0F}};
constexpr STARTUPSTEP kQN84After[] = {Write(128, 0x89)};

// ---- kind 104: 102 pairs of sensor addresses (0x3008-0x5901) with 8-bit values

constexpr STARTUPSEGMENT kNH82List[] = {
    One(0x3008, 0x82), One(0x3008, 0x42), One(0x3103, 0x93), One(0x3B07, 0x0C),
    WithheldPairs(93),
    One(0x3008, 0x02), One(0x3010, 0x10), One(0x4708, 0x00), One(0x3012, 0x07), One(0x5181, 0x20),
};

// Run picks an entry by its position, so the order must match the RUN enum in
// StartupRegisters.cpp. The text after "WriteStartupRegisters" in a name also names the model's
// data file, so renaming an entry changes the file that is looked for.
constexpr STARTUPDATA kProgrammes[] = {
    {"WriteStartupRegistersHN67", "110", kHN67Before, kHN67List, kHN67Known, kHN67After},
    {"WriteStartupRegistersRN83", "115", kResetOnce, kRN83List, kTiming158, kTimingEnd},
    {"WriteStartupRegistersHN63", "116", kResetOnce, kHN63List, kTiming158, kTimingEnd},
    {"WriteStartupRegistersHN83", "117", kSensorBefore, kHN83List, kHN83Known, kHN83After},
    {"WriteStartupRegistersRP35", "108", kResetOnce, kRP35List, kRP35Known, kTimingEnd},
    {"WriteStartupRegistersNH96", "118, 127", kSensorBefore, kNH96List, kNH96Known, kNH96After},
    {"WriteStartupRegistersNP36", "119", kNP36Before, kNP36List, kNP36Known, kNP36After},
    {"WriteStartupRegistersQN84", "114", kQN84Before, kQN84List, kQN84Known, kQN84After},
    {"WriteStartupRegistersNH82", "104", kResetOnce, kNH82List, {}, {}},
};

}  // namespace

std::span<const STARTUPDATA> StartupRegisterData()
{
    // The span points at constant tables with static storage, so callers may keep it and pointers
    // to its entries.
    return kProgrammes;
}
