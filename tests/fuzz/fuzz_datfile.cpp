// The defect-list reader and the list filter on any bytes. A list is taken
// only when it holds at most as many pairs as the 16 x 12 sensor has
// pixels; applied to small frames (whole, partial, subsampled, mirrored, 8
// and 16 bits) it changes listed pixels only, each to a value between the
// frame's smallest and largest.
#include "tests/fuzz/FuzzFile.h"
#include "view/CaptureRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSensorWidth = 16;
constexpr int32_t kSensorHeight = 12;

template <class T>
void Check(const std::vector<POINT>& list, const DEFECTLISTGEOMETRY& geometry, int32_t width, int32_t height)
{
    CDibImage image;
    if (!image.CreateMemory(width, height, int32_t(sizeof(T) * 8)))
        __builtin_trap();
    T low = T(~T(0)), high = 0;
    for (int32_t y = 0; y < height; ++y) {
        T* row = reinterpret_cast<T*>(image.Row(y));
        for (int32_t x = 0; x < width; ++x) {
            row[x] = T((x * 37 + y * 101) * (sizeof(T) == 2 ? 251 : 1));
            low = std::min(low, row[x]);
            high = std::max(high, row[x]);
        }
    }
    CDibImage before;
    before.Copy(&image);
    CDibImage flags;
    std::vector<uint32_t> work;
    if (ApplyDefectListFilter(image, list, geometry, flags, work) != 1)
        __builtin_trap();
    for (int32_t y = 0; y < height; ++y) {
        const T* now = reinterpret_cast<const T*>(image.Row(y));
        const T* was = reinterpret_cast<const T*>(before.Row(y));
        const T* listed = reinterpret_cast<const T*>(flags.Row(y));
        for (int32_t x = 0; x < width; ++x) {
            if (!listed[x] && now[x] != was[x])
                __builtin_trap();
            if (now[x] < low || now[x] > high)
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzFile file(data, size);
    const int64_t maxPairs = int64_t(kSensorWidth) * kSensorHeight;
    std::vector<POINT> list = {{1, 1}};
    const bool taken = ReadDefectListFile(file.Path(), maxPairs, list);
    if (taken != (size / 8 <= size_t(maxPairs)))
        __builtin_trap();
    if (!taken && (list.size() != 1 || list[0].x != 1 || list[0].y != 1))
        __builtin_trap();
    if (taken && list.size() != size / 8)
        __builtin_trap();
    const DEFECTLISTGEOMETRY geometries[] = {
        {kSensorWidth, kSensorHeight, 1, 0, 0, 0, 0},
        {kSensorWidth, kSensorHeight, 1, 1, 1, 0, 0},
        {kSensorWidth, kSensorHeight, 1, 0, 0, 4, 3},
        {kSensorWidth, kSensorHeight, 4, 0, 1, 0, 0},
    };
    const int32_t sizes[][2] = {{16, 12}, {16, 12}, {8, 6}, {4, 3}};
    for (size_t i = 0; i < std::size(geometries); ++i) {
        Check<uint8_t>(list, geometries[i], sizes[i][0], sizes[i][1]);
        Check<uint16_t>(list, geometries[i], sizes[i][0], sizes[i][1]);
    }
    return 0;
}
