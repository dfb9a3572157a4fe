#pragma once
// Plain records and constants that the program shares with its stored files
// and its dialogs: rectangles, points, colour references, dialog results.
#include <cstdint>

static_assert(sizeof(void*) == 8, "ZorMeasure is a 64-bit program");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored records are little-endian");

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(RECT) == 16);

struct POINT {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(POINT) == 8);

struct SIZE {
    int32_t cx;
    int32_t cy;
};

// 0x00BBGGRR, as stored in the settings file.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }

constexpr int MAX_PATH = 260;

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Language identifiers.
constexpr uint16_t LANGID_JAPANESE = 1041;
constexpr uint16_t LANGID_ENGLISH_US = 1033;
