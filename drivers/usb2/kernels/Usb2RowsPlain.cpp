// The plain row kernels of the USB2 frame path, one sample at a time.
#include "drivers/usb2/kernels/Usb2RowKernels.h"

#include <algorithm>
#include <cstring>

namespace {

// floor(n / 1000) in integers.
int32_t FloorThousandths(int32_t n)
{
    // Integer division rounds towards zero, so negatives need the bias: -1 gives -(1000 / 1000) =
    // -1, and -1000 gives -(1999 / 1000) = -1.
    return n >= 0 ? n / 1000 : -((999 - n) / 1000);
}

// Clamps before narrowing; a plain cast would turn 300 into 44.
uint8_t Held(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

}  // namespace

void Usb2GreyRowPlain(uint8_t* out, const uint8_t* in, int64_t count, int32_t step)
{
    for (int64_t x = 0; x < count; ++x) {
        uint8_t* pixel = out + x * 3;
        pixel[0] = pixel[1] = pixel[2] = in[x * step];
    }
}

void Usb2UnpackRowPlain(uint16_t* out, const uint16_t* in, int64_t count, int32_t rule)
{
    switch (rule) {
    case 1:
        // The first byte holds the high bits: 0x0280 becomes 0x200 | 2 = 0x202. Bits above the
        // sample are dropped.
        for (int64_t i = 0; i < count; ++i)
            out[i] = uint16_t(((in[i] & 0xFF) << 2) | ((in[i] >> 8) & 0x3));
        return;
    case 2:
        // Likewise with four low bits: 0x0A80 becomes 0x80A.
        for (int64_t i = 0; i < count; ++i)
            out[i] = uint16_t(((in[i] & 0xFF) << 4) | ((in[i] >> 8) & 0xF));
        return;
    default:
        std::memcpy(out, in, size_t(count) * 2);
        return;
    }
}

void Usb2LumaChromaRowPlain(uint8_t* out, const uint8_t* words, int64_t width, bool fields)
{
    for (int64_t x = 0; x < width; ++x) {
        const int64_t pair = x & ~int64_t(1);
        const bool whole = pair + 1 < width;  // the last pixel of an odd width has no chroma partner
        const int32_t v = whole ? int32_t(words[2 * pair + 1]) - 128 : 0;
        const int32_t u = whole ? int32_t(words[2 * pair + 3]) - 128 : 0;
        // Thousandths of each value, truncated from the exact sum.
        const int32_t y = fields ? 1000 * words[2 * x] : 1164 * (int32_t(words[2 * x]) - 16);
        // With neutral chroma, video-range luma 235 gives 1164 * 219 = 254916, hence 254. Luma and
        // chroma are summed before the division, as flooring them apart could lose a step.
        const int32_t red = fields ? y + 1140 * v : y + 1596 * v;
        const int32_t green = fields ? y - 395 * u - 581 * v : y - 391 * u - 813 * v;
        const int32_t blue = fields ? y + 2032 * u : y + 2018 * u;
        out[3 * x] = Held(FloorThousandths(blue));
        out[3 * x + 1] = Held(FloorThousandths(green));
        out[3 * x + 2] = Held(FloorThousandths(red));
    }
}

void Usb2UnfoldRowPlain(uint8_t* row, uint8_t* scratch, int64_t width, bool mirror, int64_t fromPair)
{
    const int64_t pairs = width / 2;
    // Writing row[k] is harmless because k never passes 2k, already read. Bytes a b c d e become a
    // c e d b, or b d e c a mirrored.
    for (int64_t k = fromPair; k < pairs; ++k) {
        const uint8_t first = row[2 * k];
        const uint8_t second = row[2 * k + 1];
        row[k] = mirror ? second : first;
        scratch[width - 1 - k] = mirror ? first : second;
    }
    if (width & 1)
        scratch[pairs] = row[width - 1];
    // Copies the whole back half, so a caller with a nonzero fromPair must have filled scratch for
    // the skipped pairs.
    std::memcpy(row + pairs, scratch + pairs, size_t(width - pairs));
}

void Usb2YuvRowPlain(uint8_t* out, const uint8_t* pairs, int64_t width)
{
    for (int64_t x = 0; x < width; ++x) {
        // Pixel 5 uses the pair at byte 8 and its luma at byte 11. An odd width still reads the
        // last pair's Cr.
        const uint8_t* pair = pairs + (x / 2) * 4;
        const int32_t cb = int32_t(pair[0]) - 128;
        const int32_t cr = int32_t(pair[2]) - 128;
        const int32_t y = pair[1 + 2 * (x & 1)];
        uint8_t* bgr = out + 3 * x;
        // Luma is whole, so flooring the chroma term alone is exact: Y 10 with cb -1 gives 10 - 3
        // = 7.
        bgr[0] = Held(y + FloorThousandths(2032 * cb));
        bgr[1] = Held(y + FloorThousandths(-395 * cb - 581 * cr));
        bgr[2] = Held(y + FloorThousandths(1140 * cr));
    }
}
