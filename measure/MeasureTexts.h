#pragma once
// Unit texts and measurement-kind names, loaded from the string table of the
// chosen language at start-up and read by the result rows.
#include <cstdint>

class CResourceModule;

inline constexpr uint32_t kMeasureTextIds[] = {
    3146, 3147, 3148, 3149, 3150, 3151, 3152, 3153, 3154, 3155, 3156,
    3157, 3158, 3159, 3160, 3168, 3169, 3234, 3235, 3236, 3237, 3238,
};
inline constexpr int kMeasureTextCount = int(sizeof kMeasureTextIds / sizeof kMeasureTextIds[0]);
inline constexpr int kMeasureTextSlot = 64;  // code units, terminator included

extern char16_t g_MeasureTexts[kMeasureTextCount][kMeasureTextSlot];

// Fills every slot from the module (empty when it lacks the text), each cut
// to 63 units.
void LoadMeasureTexts(const CResourceModule* module);
// The slot of a string id; an empty text for an id without a slot.
const char16_t* MeasureText(uint32_t id);
