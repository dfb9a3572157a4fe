/*
 * Carries settings to and from one section of a profile file through a list of key bindings. The
 * key makers reduce each setting to an untyped pointer and a type tag; setting defaults, reading
 * and writing switch on that tag to cast the pointer back, so tag and pointed-to type must agree.
 * Values go straight into the bound settings, which must therefore outlive the list. Since a read
 * falls back on what a setting holds, the defaults have to be set before it, or a missing key
 * keeps the earlier value.
 */
#include "app/SettingKeys.h"

#include "platform/PrivateProfile.h"
#include "platform/WideText.h"

#include <cmath>
#include <vector>

namespace {

void ReadKey(const CProfileFile& profile, CProfileFile::SECTIONAT section, const SETTINGKEY& key)
{
    switch (key.type) {
    case SETTINGTYPE::Int: {
        // A uint32_t setting arrives here too; access through the signed type of the same width is
        // allowed and keeps all 32 bits.
        auto* value = static_cast<int32_t*>(key.value);
        *value = int32_t(profile.GetInt(section, key.name.View(), *value));
        break;
    }
    case SETTINGTYPE::U16: {
        // The cast wraps: 65537 is stored as 1.
        auto* value = static_cast<uint16_t*>(key.value);
        *value = uint16_t(profile.GetInt(section, key.name.View(), *value));
        break;
    }
    case SETTINGTYPE::Double: {
        // One unit more than the field shows a text that does not fit it.
        auto* value = static_cast<double*>(key.value);
        char16_t buffer[kDoubleFieldUnits + 1];
        // A missing key also goes through the text form, so a current value of 0.1234567 comes
        // back as 0.123457.
        profile.GetString(section, key.name.View(), ProfileDoubleText(*value).c_str(), buffer, kDoubleFieldUnits + 1);
        // The longest text taken has 63 units. A buffer of just 64 would cut a longer one to 63
        // and let it pass as whole.
        if (TextLength(buffer, kDoubleFieldUnits + 1) < kDoubleFieldUnits)
            *value = ProfileTextToDouble(buffer);
        break;
    }
    case SETTINGTYPE::Text: {
        auto* value = static_cast<char16_t*>(key.value);
        // value is both the fallback and the destination, so the fallback is copied before
        // GetString writes there.
        const std::u16string current(value, TextLength(value, key.capacity));
        profile.GetString(section, key.name.View(), current.c_str(), value, uint32_t(key.capacity));
        break;
    }
    }
}

std::u16string KeyText(const SETTINGKEY& key)
{
    switch (key.type) {
    case SETTINGTYPE::Int:
        return ProfileIntText(*static_cast<const int32_t*>(key.value));
    case SETTINGTYPE::U16:
        // Widened to int first, so 65535 is written as 65535 and not as -1.
        return ProfileIntText(*static_cast<const uint16_t*>(key.value));
    case SETTINGTYPE::Double:
        return ProfileDoubleText(*static_cast<const double*>(key.value));
    case SETTINGTYPE::Text: {
        const auto* value = static_cast<const char16_t*>(key.value);
        return std::u16string(value, TextLength(value, key.capacity));
    }
    }
    return {};
}

}  // namespace

bool FitsDoubleField(double value)
{
    // size() leaves the terminator out, hence less than and not equal: 2e55 prints 56 digits, the
    // point and 6 decimals, 63 units, and fits; 2e56 needs 64 and does not.
    return ProfileDoubleText(value).size() < kDoubleFieldUnits;
}

bool IsStorableScaleFactor(double value)
{
    // The last test catches factors that vanish in six decimals: 0.0000004 is above 0 but prints
    // as "0.000000".
    return std::isfinite(value) && value > 0.0 && FitsDoubleField(value)
           && ProfileTextToDouble(ProfileDoubleText(value)) > 0.0;
}

SETTINGKEY IntKey(CSettingText name, int32_t& value, int32_t def)
{
    return {std::move(name), SETTINGTYPE::Int, &value, 0, double(def), u""};
}

SETTINGKEY IntKey(CSettingText name, uint32_t& value, uint32_t def)
{
    // Made signed before it becomes a double, because SetKeyDefaults casts the number back to
    // int32_t, which is undefined for values beyond that range. 0xFFFFFFFF is kept as -1.
    return {std::move(name), SETTINGTYPE::Int, &value, 0, double(int32_t(def)), u""};
}

SETTINGKEY U16Key(CSettingText name, uint16_t& value, uint16_t def)
{
    return {std::move(name), SETTINGTYPE::U16, &value, 0, double(def), u""};
}

SETTINGKEY DoubleKey(CSettingText name, double& value, double def)
{
    return {std::move(name), SETTINGTYPE::Double, &value, 0, def, u""};
}

SETTINGKEY TextKey(CSettingText name, char16_t* value, size_t capacity, CSettingText def)
{
    return {std::move(name), SETTINGTYPE::Text, value, capacity, 0.0, std::move(def)};
}

std::u16string NumberedKey(std::u16string_view prefix, int32_t number, std::u16string_view suffix)
{
    std::u16string name;
    // 11 units hold the longest 32-bit number, "-2147483648".
    name.reserve(prefix.size() + 11 + suffix.size());
    name = prefix;
    name += ProfileIntText(number);
    name += suffix;
    return name;
}

void SetKeyDefaults(const std::vector<SETTINGKEY>& keys)
{
    for (const SETTINGKEY& key : keys) {
        switch (key.type) {
        case SETTINGTYPE::Int:
            *static_cast<int32_t*>(key.value) = int32_t(key.number);
            break;
        case SETTINGTYPE::U16:
            *static_cast<uint16_t*>(key.value) = uint16_t(key.number);
            break;
        case SETTINGTYPE::Double:
            *static_cast<double*>(key.value) = key.number;
            break;
        case SETTINGTYPE::Text:
            CopyText(static_cast<char16_t*>(key.value), key.capacity, key.text.View());
            break;
        }
    }
}

void ReadKeys(const CProfileFile& profile, std::u16string_view section, const std::vector<SETTINGKEY>& keys)
{
    // The section is looked up once and its place used for the whole list.
    const CProfileFile::SECTIONAT found = profile.FindSection(section);
    for (const SETTINGKEY& key : keys)
        ReadKey(profile, found, key);
}

void WriteKeys(CProfileFile& profile, std::u16string_view section, const std::vector<SETTINGKEY>& keys)
{
    if (keys.empty())
        return;  // no section of no keys
    const CProfileFile::SECTIONAT found = profile.SectionForWriting(section);
    for (const SETTINGKEY& key : keys)
        profile.WriteString(found, key.name.View(), KeyText(key));
}
