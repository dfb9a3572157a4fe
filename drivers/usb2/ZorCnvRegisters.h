#pragma once
// The converter boxes' video decoder as data: its register numbers, the
// capability table (which registers may be read or written and their
// power-on values), the register-40 codes of the video standards and the
// frame formats.
#include "drivers/usb2/link/RegisterCaps.h"

#include <array>
#include <cstdint>

// Decoder registers the boxes use.
enum ZORCNV_REGISTER : int32_t {
    ZORCNV_REG_INPUT = 0,        // input selection bits
    ZORCNV_REG_BRIGHTNESS = 9,
    ZORCNV_REG_SATURATION = 10,
    ZORCNV_REG_HUE = 11,
    ZORCNV_REG_CONTRAST = 12,
    ZORCNV_REG_CONTROL = 13,     // bit 7: square-pixel sampling
    ZORCNV_REG_INPUT_GROUP = 32, // bits 0-1: input group 0 or 3
    ZORCNV_REG_STANDARD = 40,    // video standard code
    ZORCNV_REG_RESET = 127,      // written 0 at open
    ZORCNV_REG_STATUS = 136,     // bit 7 detected, bits 0-3 code - 1
};

constexpr int32_t ZORCNV_REGISTERS = 256;
constexpr uint8_t ZORCNV_SQUARE_PIXEL_BIT = 0x80;
constexpr uint8_t ZORCNV_DETECTED_BIT = 0x80;
constexpr int32_t ZORCNV_STANDARDS = 4;  // NTSC, PAL, PAL(M), SECAM
constexpr int32_t ZORCNV_INPUTS = 6;

namespace zorcnv_detail {

struct ACCESSRANGE {
    int32_t first, last;
    uint8_t readable, writable;
};

// Registers not listed allow nothing.
constexpr ACCESSRANGE kAccess[] = {
    {0, 3, 1, 1},     {6, 14, 1, 1},    {17, 22, 1, 1},   {24, 30, 1, 1},   {32, 32, 1, 1},
    {38, 38, 1, 1},   {40, 40, 1, 1},   {177, 187, 1, 1}, {192, 198, 1, 1}, {200, 200, 1, 1},
    {202, 252, 1, 1}, {127, 127, 0, 1}, {199, 199, 0, 1}, {201, 201, 0, 1}, {128, 140, 1, 0},
    {144, 176, 1, 0},
};

struct POWERON {
    int32_t first, last;
    uint8_t value;
};

// Registers not listed power on as 0.
constexpr POWERON kPowerOn[] = {
    {1, 1, 0x15},   {3, 3, 0x19},     {9, 9, 0x80},     {10, 10, 0x80},   {12, 12, 0x80},
    {13, 13, 0x40}, {21, 21, 1},      {22, 22, 0x80},   {26, 26, 0x0C},   {27, 27, 0x14},
    {194, 194, 4},  {198, 198, 0x40}, {200, 200, 0x80}, {203, 203, 0x59}, {204, 204, 3},
    {205, 205, 1},  {208, 251, 0xFF}, {252, 252, 0x7F},
};

constexpr std::array<REGISTER_CAPS_CONVERTER, ZORCNV_REGISTERS> MakeCaps()
{
    std::array<REGISTER_CAPS_CONVERTER, ZORCNV_REGISTERS> caps{};
    for (int32_t reg = 0; reg < ZORCNV_REGISTERS; ++reg)
        caps[size_t(reg)].reg = uint8_t(reg);
    for (const ACCESSRANGE& range : kAccess) {
        for (int32_t reg = range.first; reg <= range.last; ++reg) {
            caps[size_t(reg)].readable = range.readable;
            caps[size_t(reg)].writable = range.writable;
        }
    }
    for (const POWERON& range : kPowerOn) {
        for (int32_t reg = range.first; reg <= range.last; ++reg)
            caps[size_t(reg)].value = range.value;
    }
    return caps;
}

constexpr bool Same(const REGISTER_CAPS_CONVERTER& e, uint8_t reg, uint8_t value, uint8_t readable, uint8_t writable)
{
    return e.reg == reg && e.value == value && e.readable == readable && e.writable == writable;
}

}  // namespace zorcnv_detail

// The table both boxes copy at every open, indexed by register number.
inline constexpr std::array<REGISTER_CAPS_CONVERTER, ZORCNV_REGISTERS> kZorCnvCaps = zorcnv_detail::MakeCaps();

static_assert(zorcnv_detail::Same(kZorCnvCaps[0], 0, 0, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[9], 9, 0x80, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[10], 10, 0x80, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[11], 11, 0, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[12], 12, 0x80, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[13], 13, 0x40, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[15], 15, 0, 0, 0));
static_assert(zorcnv_detail::Same(kZorCnvCaps[32], 32, 0, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[40], 40, 0, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[127], 127, 0, 0, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[136], 136, 0, 1, 0));
static_assert(zorcnv_detail::Same(kZorCnvCaps[141], 141, 0, 0, 0));
static_assert(zorcnv_detail::Same(kZorCnvCaps[199], 199, 0, 0, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[200], 200, 0x80, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[208], 208, 0xFF, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[251], 251, 0xFF, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[252], 252, 0x7F, 1, 1));
static_assert(zorcnv_detail::Same(kZorCnvCaps[253], 253, 0, 0, 0));

// Register-40 codes by standard and sampling (0 BT.601, 1 square pixels).
inline constexpr uint8_t kZorCnvStandardCodes[ZORCNV_STANDARDS][2] = {{2, 1}, {4, 3}, {6, 5}, {12, 11}};
static_assert(kZorCnvStandardCodes[1][1] == 3 && kZorCnvStandardCodes[1][0] == 4);
static_assert(kZorCnvStandardCodes[3][1] == 11 && kZorCnvStandardCodes[3][0] == 12);

// Register 0 and register 32 of each input.
inline constexpr uint8_t kZorCnvInputs[ZORCNV_INPUTS][2] = {{0, 0}, {2, 0}, {0, 3}, {1, 3}, {8, 3}, {9, 3}};
static_assert(kZorCnvInputs[4][0] == 8 && kZorCnvInputs[4][1] == 3);

// One field of a frame format.
struct ZORCNV_FORMAT {
    int32_t firstColumn;
    int32_t activeWidth;
    int32_t samplesPerLine;
    int32_t firstLine;
    int32_t activeLines;
    int32_t linesPerField;
};

// Formats 0-7 of the decoder box; any other format is format 2.
inline constexpr ZORCNV_FORMAT kZorCnvFormats[] = {
    {88, 640, 780, 12, 240, 263},  // NTSC square pixel 640 x 480
    {88, 640, 780, 12, 235, 263},  // NTSC square pixel 640 x 470
    {84, 720, 858, 12, 240, 263},  // NTSC BT.601 720 x 480
    {84, 720, 858, 12, 235, 263},  // NTSC BT.601 720 x 470
    {79, 720, 864, 16, 288, 313},  // PAL BT.601 720 x 576
    {79, 720, 864, 16, 280, 313},  // PAL BT.601 720 x 560
    {100, 768, 944, 14, 288, 313}, // PAL square pixel 768 x 576
    {100, 768, 944, 18, 280, 313}, // PAL square pixel 768 x 560
};
constexpr int32_t ZORCNV_FORMAT_COUNT = 8;
constexpr int32_t ZORCNV_FALLBACK_FORMAT = 2;
static_assert(sizeof(kZorCnvFormats) / sizeof(kZorCnvFormats[0]) == ZORCNV_FORMAT_COUNT);

// The fixed box's two formats: flag 0 gives 720 x 480, any other 720 x 470.
inline constexpr ZORCNV_FORMAT kZorCnvBoreFormats[2] = {
    {84, 720, 858, 12, 240, 263},
    {84, 720, 858, 12, 235, 263},
};
