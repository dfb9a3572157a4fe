/*
 * Draws the window's overlay onto flat grey pictures and compares a 16-bit burnt picture with two
 * of them. At each pixel the pair of 8-bit greys decides which rule the sample must meet, and the
 * first breach ends the search with its position and values.
 */
#include "tests/support/BurntSamples.h"

#include "view/ImageDlg.h"

#include <cstring>

namespace zmtest {

CDibImage BurntGreyPicture(CImageDlg& window, int32_t width, int32_t height, uint8_t level)
{
    CDibImage flat, burnt;
    if (!flat.Create(width, height, 8))
        return burnt;
    std::memset(flat.m_pBits, level, flat.ImageSize());
    window.RenderOverlayImage(burnt, flat);
    return burnt;
}

std::string FirstMisburntSample(const CDibImage& burnt, const CDibImage& overBlack, const CDibImage& overWhite,
                                int32_t dataBits, int32_t rightAligned,
                                const std::function<int32_t(int32_t x, int32_t y)>& picture)
{
    if (burnt.m_BitCount != 16 || overBlack.m_BitCount != 8 || overWhite.m_BitCount != 8 ||
        overBlack.m_Width != burnt.m_Width || overBlack.m_Height != burnt.m_Height ||
        overWhite.m_Width != burnt.m_Width || overWhite.m_Height != burnt.m_Height)
        return "not a 16-bit picture and two 8-bit pictures of one size";
    // With 12 data bits at the top of the word, shift is 4 and full is 4095, so the word 0x8000
    // holds the value 2048.
    const int32_t shift = rightAligned ? 0 : 16 - dataBits;
    const int32_t full = (1 << dataBits) - 1;
    for (int32_t y = 0; y < burnt.m_Height; ++y)
        for (int32_t x = 0; x < burnt.m_Width; ++x) {
            const int32_t word = reinterpret_cast<const uint16_t*>(burnt.PictureRow(y))[x];
            const int32_t value = word >> shift;
            const int32_t b = overBlack.PictureRow(y)[x], w = overWhite.PictureRow(y)[x];
            const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ") holds " +
                                   std::to_string(word) + " under " + std::to_string(b) + "/" + std::to_string(w);
            // Shifting back must give the same word, which catches bits set below left-aligned
            // data; comparing with full catches right-aligned values that are too large.
            if (value << shift != word || value > full)
                return at + ": outside the data bits";
            if (b == 0 && w == 255 && value != picture(x, y))
                return at + ": not the picture's sample " + std::to_string(picture(x, y));
            // Grey 128 at 12 bits is (128 * 4095 + 127) / 255 = 2056.
            if (b == w && value != (b * full + 127) / 255)
                return at + ": not the grey " + std::to_string((b * full + 127) / 255);
            // The lower bound rounds down and the upper one up, so either rounding of an edge
            // passes: greys 100 and 101 at 12 bits allow 1605 to 1622.
            if (value < b * full / 255 || value > (w * full + 254) / 255)
                return at + ": not between the greys";
        }
    return "";
}

}  // namespace zmtest
