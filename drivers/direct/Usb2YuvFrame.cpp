/*
 * Converts a frame of four-byte groups, each cb, y, cr, y for two pixels, to BGR rows of three
 * bytes per pixel without padding. Groups that reach past frameBytes come out black, and the
 * answer is still 0.
 */
#include "drivers/direct/Usb2YuvFrame.h"

#include <algorithm>

namespace {

uint8_t Channel(double value)
{
    // Clamped first, as converting an out-of-range double is undefined; the fraction is dropped.
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

void ConvertPair(const uint8_t* pair, uint8_t* out, int32_t pixels, bool color)
{
    const double cb = double(pair[0]) - 128.0;
    const double cr = double(pair[2]) - 128.0;
    for (int32_t i = 0; i < pixels; ++i) {
        const double y = pair[1 + 2 * i];
        uint8_t* bgr = out + 3 * i;
        if (!color) {
            bgr[0] = bgr[1] = bgr[2] = pair[1 + 2 * i];
            continue;
        }
        // For y 100, cb byte 138 and cr byte 128 the pixel is 120, 96, 100.
        bgr[0] = Channel(y + 2.032 * cb);
        bgr[1] = Channel(y - 0.395 * cb - 0.581 * cr);
        bgr[2] = Channel(y + 1.14 * cr);
    }
}

}  // namespace

int32_t ConvertYuvFrameToBgr(const USB2YUVFRAME& source, uint8_t* output, int32_t color)
{
    constexpr int32_t kMissing = 14;
    if (!source.frame || !output)
        return kMissing;
    const size_t stride = size_t(source.width) * 2 + source.lineTail;
    for (int32_t line = 0; line < source.lines; ++line) {
        const size_t first = source.start + size_t(line) * stride;
        uint8_t* out = output + size_t(line) * size_t(source.width) * 3;
        for (int32_t x = 0; x < source.width; x += 2) {
            // At an odd width the last group gives one pixel, which keeps the write inside the
            // output row.
            const int32_t pixels = std::min(2, source.width - x);
            const size_t at = first + size_t(x) * 2;
            uint8_t* bgr = out + size_t(x) * 3;
            // A pair is converted only when its four bytes are in the frame.
            if (at + 4 > source.frameBytes) {
                std::fill(bgr, bgr + 3 * pixels, uint8_t(0));
                continue;
            }
            ConvertPair(source.frame + at, bgr, pixels, color != 0);
        }
    }
    return 0;
}
