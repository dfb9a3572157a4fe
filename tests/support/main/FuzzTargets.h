#pragma once
// The fuzz targets built into the replay program, each under its own name.
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
