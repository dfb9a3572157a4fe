#pragma once
// A setting held as a plain int32_t field (it is saved and copied with its
// record) that the user-interface thread writes while capture, worker or
// display threads read it: every such read and write goes through these.
#include <algorithm>
#include <atomic>
#include <cstdint>

inline int32_t LoadSetting(const int32_t& field)
{
    return std::atomic_ref<const int32_t>(field).load();
}

// A wider value is clamped to the field's range.
inline void StoreSetting(int32_t& field, int64_t value)
{
    std::atomic_ref<int32_t>(field).store(int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}
