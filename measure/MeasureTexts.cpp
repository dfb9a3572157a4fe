/*
 * Copies string-table texts into a static array parallel to the id list, so a lookup scans the ids
 * and returns a pointer into that array.
 */
#include "measure/MeasureTexts.h"

#include "platform/ResourceModule.h"
#include "platform/WideText.h"

char16_t g_MeasureTexts[kMeasureTextCount][kMeasureTextSlot] = {};

void LoadMeasureTexts(const CResourceModule* module)
{
    char16_t buffer[1024];
    for (int i = 0; i < kMeasureTextCount; ++i) {
        LoadStringW(module, kMeasureTextIds[i], buffer, 1024);
        CopyText(g_MeasureTexts[i], std::u16string_view(buffer, TextLength(buffer, 1024)));
    }
}

const char16_t* MeasureText(uint32_t id)
{
    // Slot i belongs to kMeasureTextIds[i]: id 3168 is at index 15.
    for (int i = 0; i < kMeasureTextCount; ++i)
        if (kMeasureTextIds[i] == id)
            return g_MeasureTexts[i];
    return u"";
}
