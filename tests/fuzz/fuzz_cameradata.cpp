// The camera data reader on any bytes, against a request of two holes and a
// given value: an accepted file fills every hole, and the rows rebuilt from
// what it gave are accepted again with the same values. The same bytes as a
// whole register list: rows rebuilt from an accepted list read back alike.
#include "platform/CameraDataFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckRows(std::string_view text)
{
    std::vector<CAMERADATAROW> rows;
    if (ParseCameraDataRows(text, rows) != CameraDataError::None)
        return;
    std::string rebuilt;
    char line[32];
    for (const CAMERADATAROW& row : rows) {
        if (row.name.empty())
            __builtin_trap();
        std::snprintf(line, sizeof line, " %x\n", row.value);
        rebuilt += row.name + line;
    }
    std::vector<CAMERADATAROW> again;
    std::snprintf(line, sizeof line, "crc32 %x\n", CameraDataCrc32(rebuilt));
    if (ParseCameraDataRows(rebuilt + line, again) != CameraDataError::None || again.size() != rows.size())
        __builtin_trap();
    for (size_t i = 0; i < rows.size(); ++i)
        if (again[i].name != rows[i].name || again[i].value != rows[i].value)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CAMERADATAREQUEST request = {{"0x2a", "step7"}, {{"0x10", 5}}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRows(text);
    std::vector<uint32_t> values;
    if (ParseCameraData(text, request, values) != CameraDataError::None)
        return 0;
    if (values.size() != request.holes.size())
        __builtin_trap();
    std::string rows;
    char line[64];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(line, sizeof line, "%s %x\n", request.holes[i].c_str(), values[i]);
        rows += line;
    }
    std::snprintf(line, sizeof line, "crc32 %x\n", CameraDataCrc32(rows));
    std::vector<uint32_t> again;
    if (ParseCameraData(rows + line, request, again) != CameraDataError::None || again != values)
        __builtin_trap();
    return 0;
}
