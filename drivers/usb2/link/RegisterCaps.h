#pragma once
// A USB2 model's per-register capability table (REGISTER_CAPS): which
// registers the user may read or write and their power-on values. Registers
// a programme does not list stay refused (all zero).
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The standard entry: 256 of them by register number (768 by page x 256 +
// register for the paged sensor).
struct REGISTER_CAPS {
    uint16_t value;  // power-on value, little-endian
    uint8_t readable;
    uint8_t writable;
};
// The entry of the model with 8-bit values.
struct REGISTER_CAPS_BYTE {
    uint8_t value;
    uint8_t readable;
    uint8_t writable;
};
// The converter boxes' entry, copied from their constant table.
struct REGISTER_CAPS_CONVERTER {
    uint8_t reg;
    uint8_t value;
    uint8_t readable;
    uint8_t writable;
};
#pragma pack(pop)
static_assert(sizeof(REGISTER_CAPS) == 4);
static_assert(sizeof(REGISTER_CAPS_BYTE) == 3);
static_assert(sizeof(REGISTER_CAPS_CONVERTER) == 4);

constexpr size_t REGISTER_CAPS_ENTRIES = 256;
constexpr size_t REGISTER_CAPS_PAGED_ENTRIES = 768;

// Whether the entry at index of a table of count entries allows the access;
// an index outside the table allows nothing.
template <class Entry>
bool RegisterMayRead(const Entry* table, size_t count, uint32_t index)
{
    return table && index < count && table[index].readable != 0;
}

template <class Entry>
bool RegisterMayWrite(const Entry* table, size_t count, uint32_t index)
{
    return table && index < count && table[index].writable != 0;
}
