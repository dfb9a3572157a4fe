#pragma once
// A GUID and its text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#include <cstdint>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// 1 and *guid filled when `text` is exactly a GUID in braces (hexadecimal
// digits in either case); 0, with *guid unchanged, otherwise.
int32_t ParseGuidString(GUID* guid, std::u16string_view text);
