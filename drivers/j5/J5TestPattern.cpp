/*
 * Writes the reference picture for a test-pattern id into a caller's buffer. The id selects a
 * short table of column values, and each pixel takes the entry at its column modulo the period, in
 * the 8-bit or the 16-bit form. Arguments are checked before the first write, so a refused call
 * leaves the buffer alone.
 */
#include "drivers/j5/J5TestPattern.h"

namespace {

// The columns of the expected pictures, repeating with the period.
struct PATTERNCOLUMNS {
    // Entries at or beyond the period are not read; kStripes fills only 4 of 16.
    int32_t period;
    uint8_t eight[16];
    uint16_t sixteen[16];
};

// Each 8-bit value is the 12-bit one shifted right by 4: 1365 is 0x555 and gives 0x55.
constexpr PATTERNCOLUMNS kStripes{4, {0xFF, 0x55, 0xAA, 0x00}, {4095, 1365, 2730, 0}};
constexpr PATTERNCOLUMNS kPairs{
    16,
    {0xFF, 0xFF, 0xFC, 0xFC, 0xC3, 0xC3, 0x33, 0x33, 0xAA, 0xAA, 0x55, 0x55, 0x00, 0x00, 0xFF, 0xFF},
    {4095, 4095, 4032, 4032, 3132, 3132, 819, 819, 2730, 2730, 1365, 1365, 0, 0, 4095, 4095}};

// The pattern ids the expected picture is known for.
const PATTERNCOLUMNS* ColumnsOf(int32_t patternId)
{
    return patternId == 2 ? &kStripes : patternId == 3 ? &kPairs : nullptr;
}

}  // namespace

int32_t MakeJ5TestPattern(int32_t patternId, int64_t width, int64_t height, int32_t bytesPerPixel, void* buffer,
                          uint64_t bytes)
{
    const PATTERNCOLUMNS* columns = ColumnsOf(patternId);
    const bool wide = bytesPerPixel == 2;
    // The signs are tested before the casts to unsigned. A zero width or height passes and returns
    // 1 with nothing written.
    if (!columns || !buffer || (bytesPerPixel != 1 && !wide) || width < 0 || height < 0 ||
        uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) > bytes)
        return 0;
    uint8_t* pixels = static_cast<uint8_t*>(buffer);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const int32_t column = int32_t(x % columns->period);
            const int64_t at = (y * width + x) * bytesPerPixel;
            if (wide) {
                // Writing single bytes fixes the order whatever the host's is and needs no aligned
                // buffer: 1365 becomes 0x55, 0x05.
                pixels[at] = uint8_t(columns->sixteen[column]);
                pixels[at + 1] = uint8_t(columns->sixteen[column] >> 8);
            } else {
                pixels[at] = columns->eight[column];
            }
        }
    }
    return 1;
}
