/*
 * Reads a braced GUID strictly from left to right: each helper checks its piece at pos and moves
 * pos past it, and the first failure stops the chain. The result is built in a local GUID and
 * copied out only once the whole text has matched.
 */
#include "camera/GuidString.h"
#include "platform/HexDigit.h"

namespace {

// Reads sizeof(T) * 2 hexadecimal digits at text[pos], most significant first.
template <class T>
bool ParseHex(std::u16string_view text, size_t& pos, T& value)
{
    constexpr size_t digits = sizeof(T) * 2;
    // pos never passes the end of the text, so this subtraction cannot wrap.
    if (text.size() - pos < digits)
        return false;
    uint32_t v = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int d = HexDigit(text[pos++]);
        if (d < 0)
            return false;
        // Each digit adds four bits: "1A" gives 1, then 16 + 10 = 26. Eight digits fill v, so T
        // may have at most four bytes.
        v = v << 4 | uint32_t(d);
    }
    value = T(v);
    return true;
}

bool Expect(std::u16string_view text, size_t& pos, char16_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool ParseHexDword(std::u16string_view text, size_t& pos, uint32_t& value) { return ParseHex(text, pos, value); }
bool ParseHexWord(std::u16string_view text, size_t& pos, uint16_t& value) { return ParseHex(text, pos, value); }
bool ParseHexByte(std::u16string_view text, size_t& pos, uint8_t& value) { return ParseHex(text, pos, value); }

}  // namespace

int32_t ParseGuidString(GUID* guid, std::u16string_view text)
{
    GUID g = {};
    size_t pos = 0;
    bool ok = Expect(text, pos, u'{') && ParseHexDword(text, pos, g.Data1) && Expect(text, pos, u'-') &&
              ParseHexWord(text, pos, g.Data2) && Expect(text, pos, u'-') && ParseHexWord(text, pos, g.Data3) &&
              Expect(text, pos, u'-') && ParseHexByte(text, pos, g.Data4[0]) && ParseHexByte(text, pos, g.Data4[1]) &&
              Expect(text, pos, u'-');
    for (int i = 2; ok && i < 8; ++i)
        ok = ParseHexByte(text, pos, g.Data4[i]);
    ok = ok && Expect(text, pos, u'}') && pos == text.size();
    // A null guid gives 0 even when the text is valid.
    if (!ok || !guid)
        return 0;
    *guid = g;
    return 1;
}
