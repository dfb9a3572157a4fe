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

inline void StoreSharedSetting(int32_t& field, int32_t value)
{
    std::atomic_ref<int32_t>(field).store(value);
}

inline int32_t LoadSharedSetting(const int32_t& field)
{
    return LoadSetting(field);
}

// A double setting (the automatic iris's measuring area), the same way.
inline void StoreSharedSetting(double& field, double value)
{
    std::atomic_ref<double>(field).store(value);
}

inline double LoadSharedSetting(const double& field)
{
    return std::atomic_ref<const double>(field).load();
}
