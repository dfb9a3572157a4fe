#include "drivers/usb2/link/Usb2RegisterList.h"

#include "platform/Sleep.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr std::string_view kSetPrefix = "set";

// A normalised name "0x<hex>" as an address.
bool AddressOf(std::string_view name, uint32_t& address)
{
    if (name.size() < 3 || name.size() > 10 || name.substr(0, 2) != "0x")
        return false;
    const std::string text(name.substr(2));
    if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; }))
        return false;
    address = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

bool HasInOrder(std::span<const USB2LISTROW> list, std::span<const USB2LISTROW> rows)
{
    size_t at = 0;
    for (const USB2LISTROW& row : rows) {
        while (at < list.size() && !(list[at] == row))
            ++at;
        if (at == list.size())
            return false;
        ++at;
    }
    return true;
}

}  // namespace

CameraDataError Usb2ListRows(const std::vector<CAMERADATAROW>& rows, const USB2LISTSHAPE& shape,
                             std::vector<USB2LISTROW>& list)
{
    list.clear();
    for (const CAMERADATAROW& row : rows) {
        std::string_view name = row.name;
        const bool setBits = name.substr(0, kSetPrefix.size()) == kSetPrefix;
        if (setBits)
            name.remove_prefix(kSetPrefix.size());
        uint32_t address = 0;
        if (!AddressOf(name, address) || address > shape.addressMax || row.value > shape.valueMax) {
            list.clear();
            return CameraDataError::Syntax;
        }
        list.push_back({uint16_t(address), uint16_t(row.value), setBits});
    }
    return CameraDataError::None;
}

CameraDataError CheckUsb2List(std::span<const USB2LISTROW> list, const USB2LISTSHAPE& shape)
{
    const auto isSet = [](const USB2LISTROW& row) { return row.setBits; };
    const size_t sets = size_t(std::count_if(list.begin(), list.end(), isSet));
    const size_t writes = list.size() - sets;
    bool fits = writes >= shape.minWrites && writes <= shape.maxWrites && sets == shape.setBits.size();
    fits = fits && list.size() >= shape.head.size() + shape.tail.size();
    fits = fits && std::equal(shape.head.begin(), shape.head.end(), list.begin());
    fits = fits && std::equal(shape.tail.begin(), shape.tail.end(), list.end() - ptrdiff_t(shape.tail.size()));
    fits = fits && HasInOrder(list.subspan(shape.head.size()), shape.inOrder);
    for (const USB2LISTROW& row : shape.anywhere)
        fits = fits && std::find(list.begin(), list.end(), row) != list.end();
    for (const USB2LISTROW& row : shape.setBits)
        fits = fits && std::count(list.begin(), list.end(), row) == 1;
    return fits ? CameraDataError::None : CameraDataError::Shape;
}

bool LoadUsb2List(std::string_view model, const USB2LISTSHAPE& shape, std::vector<USB2LISTROW>& list)
{
    std::vector<CAMERADATAROW> rows;
    const bool loaded = LoadCameraDataRows(model, shape.list, [&](const std::vector<CAMERADATAROW>& parsed) {
        const CameraDataError error = Usb2ListRows(parsed, shape, list);
        return error != CameraDataError::None ? error : CheckUsb2List(list, shape);
    }, rows);
    if (!loaded)
        list.clear();
    return loaded;
}

void RunUsb2List(std::span<const USB2LISTROW> list, const USB2LISTSHAPE& shape, const USB2PROGRAMMEACCESS& access)
{
    for (const USB2LISTROW& row : list) {
        uint32_t value = row.value;
        if (row.setBits) {
            uint32_t read = 0;
            access.read(row.address, &read);
            value = read | row.value;
        }
        access.write(row.address, value);
        const uint16_t ms = int32_t(row.address) == shape.slowAddress ? shape.slowPauseMs : shape.pauseMs;
        if (ms)
            Sleep(ms);
    }
}

bool SendUsb2List(std::string_view model, const USB2LISTSHAPE& shape, const USB2PROGRAMMEACCESS& access)
{
    std::vector<USB2LISTROW> list;
    if (!LoadUsb2List(model, shape, list))
        return false;
    RunUsb2List(list, shape, access);
    return true;
}
