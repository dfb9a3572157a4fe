/*
 * Builds the Japanese table once, on first call, from StringTable.inc's ja texts.
 */
#include "res/JapaneseResource.h"

const CResourceModule* GetJapaneseResource()
{
#define ZM_STRING(id, ja, en) {id, ja},
    static const CResourceModule module({
#include "res/StringTable.inc"
    });
#undef ZM_STRING
    return &module;
}
