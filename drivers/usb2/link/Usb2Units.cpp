/*
 * Ties device paths, udev properties and USB endpoints together. Listing asks the backend for its
 * devices and turns the properly tagged ones into units; finding a unit runs that listing afresh
 * and takes the first match, so no state is kept between calls. Path parsing and path building are
 * inverses for one-digit units. Pipe resolution stands apart and works only on the properties and
 * endpoints handed to it.
 */
#include "drivers/usb2/link/Usb2Units.h"

#include "platform/HexDigit.h"

#include <cstring>

namespace {

constexpr char kPathPrefix[] = "\\\\.\\";

// "81" into 0x81; false unless one or two hex digits.
bool ParseEndpoint(const std::string& text, uint8_t& endpoint)
{
    if (text.empty() || text.size() > 2)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(char16_t(c));
        if (digit < 0)
            return false;
        value = value * 16 + uint32_t(digit);
    }
    endpoint = uint8_t(value);
    return true;
}

// Bit 7 of an endpoint address gives its direction: 0x81 is IN, 0x01 is OUT.
bool IsIn(uint8_t endpoint)
{
    return (endpoint & 0x80) != 0;
}

bool PipesFromProperty(const std::string& text, uint8_t pipes[3])
{
    size_t start = 0;
    for (uint32_t pipe = 0; pipe < 3; ++pipe) {
        const size_t comma = text.find(',', start);
        const bool last = pipe == 2;
        // The first two fields must end at a comma and the third must not: "01,81" fails at the
        // second field and "01,81,82,83" at the third.
        if (last != (comma == std::string::npos))
            return false;
        if (!ParseEndpoint(text.substr(start, last ? std::string::npos : comma - start), pipes[pipe]))
            return false;
        // After the last field comma is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    // On a false return pipes may already be partly or wholly overwritten.
    return !IsIn(pipes[0]) && IsIn(pipes[1]) && IsIn(pipes[2]);
}

}  // namespace

std::string Usb2Property(const USBDEVICEINFO& device, const char* name)
{
    const auto found = device.properties.find(name);
    return found == device.properties.end() ? std::string() : found->second;
}

int32_t ParseUnitProperty(const std::string& text)
{
    return text.size() == 1 && text[0] >= '0' && text[0] <= '7' ? text[0] - '0' : -1;
}

bool Usb2ParseDevicePath(const char* path, std::string& base, int32_t& unit)
{
    if (!path || std::strncmp(path, kPathPrefix, 4) != 0)
        return false;
    const std::string rest = path + 4;
    // Searching from the end lets the base hold dashes itself: "cam-a-3" after the prefix gives
    // base "cam-a" and unit 3.
    const size_t dash = rest.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 2 != rest.size() || rest[dash + 1] < '0' ||
        rest[dash + 1] > '9')
        return false;
    base = rest.substr(0, dash);
    unit = rest[dash + 1] - '0';
    return true;
}

std::string Usb2DevicePath(const std::string& base, int32_t unit)
{
    return kPathPrefix + base + "-" + std::to_string(unit);
}

std::vector<USB2UNIT> Usb2ListUnits()
{
    std::vector<USB2UNIT> units;
    for (USBDEVICEINFO& device : GetUsbBackend().ListDevices()) {
        USB2UNIT unit;
        unit.deviceBase = Usb2Property(device, "ZM_DEVICE_BASE");
        unit.unit = ParseUnitProperty(Usb2Property(device, "ZM_UNIT"));
        if (unit.deviceBase.empty() || unit.unit < 0)
            continue;
        unit.friendlyName = Usb2Property(device, "ZM_FRIENDLY_NAME");
        // Moved only after the properties have been read, since the move may empty them.
        unit.device = std::move(device);
        units.push_back(std::move(unit));
    }
    return units;
}

bool Usb2FindUnit(const std::string& base, int32_t unit, USB2UNIT& found)
{
    for (USB2UNIT& candidate : Usb2ListUnits()) {
        if (candidate.deviceBase == base && candidate.unit == unit) {
            found = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool Usb2ResolvePipes(const std::map<std::string, std::string>& properties, const std::vector<uint8_t>& bulkEndpoints,
                      uint8_t pipes[3])
{
    const auto named = properties.find("ZM_PIPES");
    // A ZM_PIPES property decides alone: a malformed one fails the call instead of falling back to
    // the descriptors.
    if (named != properties.end())
        return PipesFromProperty(named->second, pipes);
    uint32_t ins = 0;
    bool out = false;
    // Endpoints 81, 02, 82, 83 give pipes 02, 81, 82; a further OUT or a third IN is skipped.
    for (uint8_t endpoint : bulkEndpoints) {
        if (!IsIn(endpoint) && !out) {
            pipes[0] = endpoint;
            out = true;
        } else if (IsIn(endpoint) && ins < 2) {
            pipes[1 + ins++] = endpoint;
        }
    }
    return out && ins == 2;
}
