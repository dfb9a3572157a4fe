#pragma once
// Helpers of the dispatching CCameraContext operations: values that this
// layer answers itself by kind, and the narrowing of a value to the width a
// model takes.
#include "camera/CameraKind.h"

#include <algorithm>
#include <cstdint>
#include <span>

// One value answered for a set of kinds.
struct KINDVALUE {
    uint32_t value;
    KindSet kinds;
};

// The row that holds the kind, or null.
inline const KINDVALUE* FindKindValue(std::span<const KINDVALUE> rows, int32_t kind)
{
    for (const KINDVALUE& row : rows) {
        if (row.kinds.Has(kind))
            return &row;
    }
    return nullptr;
}

// A range query: answered by this layer for the kinds of `layer`, asked of
// the model object for the kinds of `fromModel`, 0 for every other kind and
// when the model object is missing.
template <class Model, class Ask>
uint32_t AnswerByKind(std::span<const KINDVALUE> layer, const KindSet& fromModel, int32_t kind,
                      Model* model, Ask ask)
{
    if (const KINDVALUE* row = FindKindValue(layer, kind))
        return row->value;
    if (model && fromModel.Has(kind))
        return ask(*model);
    return 0;
}

// The value as the model of a narrower width takes it: values that do not
// fit become the largest value of that width rather than wrapping round.
constexpr uint32_t SaturateToBits(uint64_t value, int bits)
{
    const uint64_t largest = (uint64_t(1) << bits) - 1;
    return uint32_t(std::min(value, largest));
}
