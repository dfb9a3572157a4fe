#include "drivers/usb2/link/Usb2CapsTable.h"

#include "platform/CameraDataFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kReadWrite = "rw";
constexpr uint32_t kMaxValue = 0xFFFF;

// An entry's register from its row name; false when it names none.
bool EntryRegister(std::string_view name, bool& readable, uint32_t& reg)
{
    readable = name.substr(0, kReadWrite.size()) == kReadWrite;
    if (readable)
        name.remove_prefix(kReadWrite.size());
    if (name.size() < 3 || name.size() > 4 || name.substr(0, 2) != "0x")
        return false;
    const std::string digits(name.substr(2));
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; }))
        return false;
    reg = uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
    return reg < REGISTER_CAPS_ENTRIES;
}

CameraDataError FillFromRows(const std::vector<CAMERADATAROW>& rows, REGISTER_CAPS* caps)
{
    std::vector<REGISTER_CAPS> table(REGISTER_CAPS_ENTRIES, REGISTER_CAPS{});
    std::vector<bool> seen(REGISTER_CAPS_ENTRIES, false);
    for (const CAMERADATAROW& row : rows) {
        bool readable = false;
        uint32_t reg = 0;
        if (!EntryRegister(row.name, readable, reg) || row.value > kMaxValue)
            return CameraDataError::Syntax;
        if (seen[reg])
            return CameraDataError::Twice;
        seen[reg] = true;
        table[reg] = {uint16_t(row.value), uint8_t(readable ? 1 : 0), 1};
    }
    std::memcpy(caps, table.data(), sizeof(REGISTER_CAPS) * REGISTER_CAPS_ENTRIES);
    return CameraDataError::None;
}

}  // namespace

bool LoadUsb2CapsTable(std::string_view model, std::string_view list, REGISTER_CAPS* caps)
{
    std::memset(caps, 0, sizeof(REGISTER_CAPS) * REGISTER_CAPS_ENTRIES);
    std::vector<CAMERADATAROW> rows;
    const bool loaded = LoadCameraDataRows(
        model, list, [caps](const std::vector<CAMERADATAROW>& parsed) { return FillFromRows(parsed, caps); }, rows);
    if (!loaded)
        std::memset(caps, 0, sizeof(REGISTER_CAPS) * REGISTER_CAPS_ENTRIES);
    return loaded;
}
