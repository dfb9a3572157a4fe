#pragma once
// The control panel's items and sections: ids, captions, places, and the
// rules that make an item usable, on (red) and coloured.
#include "platform/WinTypes.h"

#include <cstdint>

struct CONTROLITEM;

struct CONTROLITEMDEF {
    int32_t Id;
    int32_t Section;
    int32_t Row;  // row within its section
    const char16_t* Japanese;
    const char16_t* English;
};

struct CONTROLSECTIONDEF {
    int32_t HeaderId;
    int32_t FrameId;
    int32_t ListId;  // 0 without a list
    const char16_t* Japanese;
    const char16_t* English;
};

extern const CONTROLITEMDEF g_ControlItems[27];
extern const CONTROLSECTIONDEF g_ControlSections[7];

// Item indexes that the rules name.
enum : int32_t {
    ITEM_LIVE = 0,
    ITEM_STILL = 1,
    ITEM_TRIGGER = 2,
    ITEM_MONITOR = 8,
    ITEM_BINARY = 9,
    ITEM_AUTOIRIS = 10,
    ITEM_FOCUS = 11,
    ITEM_MULTIFOCUS = 12,
    ITEM_PROFILE = 13,
    ITEM_RECORD = 14,
    ITEM_LENGTH = 15,
    ITEM_AREA = 16,
    ITEM_ANGLE = 17,
    ITEM_DRAW = 18,
};

constexpr COLORREF ITEM_COLOR_GREY = 0xA8A8A8;
constexpr COLORREF ITEM_COLOR_HOVER = 0x800000;  // navy
constexpr COLORREF ITEM_COLOR_ON = 0x0000FF;     // red
constexpr COLORREF ITEM_COLOR_PLAIN = 0;

// What the item rules read of the active camera and the measurement state.
struct ITEMSTATEINPUT {
    int32_t CaptureMode;
    int32_t Kind;
    int32_t BinaryFlg;
    int32_t AutoIris;
    int32_t Recording;
    int32_t ProfileState;
    int32_t MeasureState;
    int32_t ActiveKind;  // kind of the object being placed, -1 none
};

// The item's enabled flag for the capture mode, with the kind conditions of
// the trigger and monitor items.
int32_t IsItemEnabled(int32_t index, const CONTROLITEM& item, const ITEMSTATEINPUT& state);
// Whether the item paints red.
int32_t IsItemOn(int32_t index, const ITEMSTATEINPUT& state);
COLORREF ItemTextColor(int32_t usable, int32_t hovered, int32_t on);

// Cell of the item's icon in the 29 x 4 sheet.
struct ICONCELL {
    int32_t Column;
    int32_t Row;
};
// tools: the length, area, angle and draw tool choices.
ICONCELL ItemIconCell(int32_t index, int32_t on, const int32_t tools[4]);

// The hint string of an item (its control id), 0 when it has none.
uint32_t ItemHintId(int32_t index);
