#include "camera/GuidString.h"

namespace {

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text[pos], most significant first.
bool ParseHex(std::u16string_view text, size_t& pos, int digits, uint32_t& value)
{
    if (text.size() - pos < size_t(digits))
        return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigit(text[pos++]);
        if (d < 0)
            return false;
        value = value << 4 | uint32_t(d);
    }
    return true;
}

bool Expect(std::u16string_view text, size_t& pos, char16_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool ParseHexDword(std::u16string_view text, size_t& pos, uint32_t& value)
{
    return ParseHex(text, pos, 8, value);
}

bool ParseHexWord(std::u16string_view text, size_t& pos, uint16_t& value)
{
    uint32_t v = 0;
    if (!ParseHex(text, pos, 4, v))
        return false;
    value = uint16_t(v);
    return true;
}

bool ParseHexByte(std::u16string_view text, size_t& pos, uint8_t& value)
{
    uint32_t v = 0;
    if (!ParseHex(text, pos, 2, v))
        return false;
    value = uint8_t(v);
    return true;
}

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
    if (!ok || !guid)
        return 0;
    *guid = g;
    return 1;
}
