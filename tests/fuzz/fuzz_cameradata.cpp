// The camera data reader on any bytes, against a request of two holes and a
// given value: an accepted file fills every hole, and the rows rebuilt from
// what it gave are accepted again with the same values.
#include "platform/CameraDataFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CAMERADATAREQUEST request = {{"0x2a", "step7"}, {{"0x10", 5}}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
