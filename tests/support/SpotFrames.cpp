/*
 * Paints test frames of a flat background with rectangular spots, reusing the image's memory when
 * size and depth already match.
 */
#include "tests/support/SpotFrames.h"

#include <cstring>

namespace zmtest {

void FillSpotFrame(CDibImage& image, int bits, int width, int height, const std::vector<SPOT>& spots)
{
    if (image.m_Width != width || image.m_Height != height || image.m_BitCount != bits)
        image.CreateMemory(width, height, bits);
    const int bytes = bits / 8;
    for (int y = 0; y < height; ++y)
        std::memset(image.PictureRow(y), kSpotBackground, size_t(width) * size_t(bytes));
    // Spots are not clipped, so each must lie within the picture. At 24 bits, x = 10 and w = 4
    // fill 12 bytes from byte 30.
    for (const SPOT& s : spots)
        for (int y = s.y; y < s.y + s.h; ++y)
            std::memset(image.PictureRow(y) + s.x * bytes, kSpotValue, size_t(s.w) * size_t(bytes));
}

CDibImage MakeSpotFrame(int bits, int width, int height, const std::vector<SPOT>& spots)
{
    CDibImage frame;
    FillSpotFrame(frame, bits, width, height, spots);
    return frame;
}

}  // namespace zmtest
