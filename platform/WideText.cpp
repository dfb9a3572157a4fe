/*
 * Measures and copies bounded UTF-16 text and converts between UTF-16 and UTF-8. Both conversions
 * accept malformed input: what can't be decoded becomes U+FFFD and the conversion goes on, so they
 * report no error.
 */
#include "platform/WideText.h"

#include <algorithm>

size_t TextLength(const char16_t* text, size_t cap)
{
    if (!text)
        return 0;
    size_t n = 0;
    // The cap is tested before the read, so an array without a terminator is not overrun.
    while (n < cap && text[n] != 0)
        ++n;
    return n;
}

size_t CopyText(char16_t* dst, size_t cap, std::u16string_view src)
{
    if (!dst || cap == 0)
        return 0;
    // One place is kept for the terminator: five characters into a cap of 4 copy three, and 3 is
    // returned.
    const size_t n = std::min(src.size(), cap - 1);
    std::copy_n(src.data(), n, dst);
    dst[n] = 0;
    return n;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

void AppendUtf8(std::string& out, std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // unpaired surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = text[i];
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // Tested before the loop, so a sequence cut off by the end of the text is not read
            // past it.
            bool ok = i + len <= text.size();
            // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3
            // or 4 bytes.
            uint32_t v = b & (0x7F >> len);
            for (size_t k = 1; ok && k < len; ++k) {
                const unsigned char t = text[i + k];
                ok = (t & 0xC0) == 0x80;
                v = (v << 6) | (t & 0x3F);
            }
            // The smallest value that needs each length, indexed by length; it refuses overlong
            // forms such as C0 80, which decodes to 0.
            static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            // On failure only the lead byte is consumed, so a valid character right after it is
            // still found. A cut-off E3 81 gives two U+FFFD.
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                c = v;
            else
                len = 1;
        }
        if (c >= 0x10000) {
            // Values above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += len;
    }
    return out;
}
