#pragma once
// Keys of the settings file bound to the settings they hold. A section is a
// list of keys in writer order; one list serves the defaults, the reading
// and the writing of its section, so the three cannot drift apart.
//
// Formats: int "%d" (colours as the decimal value of 0x00BBGGRR), u16 "%d"
// read through the integer reader with only the low 16 bits kept, double
// "%f" (six decimals, C locale), text as it is. Every key is read with the
// setting's current value as its default; nothing read is clamped. A double
// is read through a field of kDoubleFieldUnits units: a text that does not
// fit it is taken as missing (the current value stays).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class CProfileFile;

enum class SETTINGTYPE : uint8_t { Int, U16, Double, Text };

// A key's name or default text: a string literal of the program, kept as
// it is (the key lists are made for every read and write of the settings),
// or a text made at run time, owned.
class CSettingText {
public:
    template <size_t N>
    CSettingText(const char16_t (&literal)[N]) : m_Text(std::u16string_view(literal, N - 1))
    {
    }
    CSettingText(std::u16string text) : m_Text(std::move(text)) {}
    std::u16string_view View() const
    {
        return std::visit([](const auto& text) { return std::u16string_view(text); }, m_Text);
    }

private:
    std::variant<std::u16string_view, std::u16string> m_Text;
};

struct SETTINGKEY {
    CSettingText name;
    SETTINGTYPE type;
    void* value;            // int32_t, uint16_t, double or char16_t[capacity]
    size_t capacity;        // text: units, terminator included
    double number;          // default of a number
    CSettingText text;      // default of a text
};

struct SETTINGSECTION {
    std::u16string name;
    std::vector<SETTINGKEY> keys;
};

SETTINGKEY IntKey(CSettingText name, int32_t& value, int32_t def);
// Colour references are stored as the signed value of their 32 bits.
SETTINGKEY IntKey(CSettingText name, uint32_t& value, uint32_t def);
SETTINGKEY U16Key(CSettingText name, uint16_t& value, uint16_t def);
SETTINGKEY DoubleKey(CSettingText name, double& value, double def);
SETTINGKEY TextKey(CSettingText name, char16_t* value, size_t capacity, CSettingText def);
template <size_t N>
SETTINGKEY TextKey(CSettingText name, char16_t (&value)[N], CSettingText def)
{
    return TextKey(std::move(name), value, N, std::move(def));
}

// A key name formed with one number, as "Scale.x_%d" or "Category.Show%d"
// form them: prefix, then the number, then suffix.
std::u16string NumberedKey(std::u16string_view prefix, int32_t number, std::u16string_view suffix = {});

// The field a double is read through, its terminator included.
inline constexpr size_t kDoubleFieldUnits = 64;
// Whether a double written as the settings write it ("%f") fits the field
// it is read back through.
bool FitsDoubleField(double value);
// Whether a scale factor of a calibration (Scale.x_, Scale.y_) can be kept:
// finite, above 0, and written within the field as a number above 0.
bool IsStorableScaleFactor(double value);

void SetKeyDefaults(const std::vector<SETTINGKEY>& keys);
void ReadKeys(const CProfileFile& profile, std::u16string_view section, const std::vector<SETTINGKEY>& keys);
void WriteKeys(CProfileFile& profile, std::u16string_view section, const std::vector<SETTINGKEY>& keys);

inline void SetSectionDefaults(const SETTINGSECTION& section) { SetKeyDefaults(section.keys); }
inline void ReadSection(const CProfileFile& profile, const SETTINGSECTION& section)
{
    ReadKeys(profile, section.name, section.keys);
}
inline void WriteSection(CProfileFile& profile, const SETTINGSECTION& section)
{
    WriteKeys(profile, section.name, section.keys);
}
