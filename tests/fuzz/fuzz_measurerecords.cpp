// The measurement-record block reader on any bytes: every record it accepts
// loads into its object, and the object written back loads and writes the
// same bytes again.
#include "measure/MeasureChain.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureRecord.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void CheckRoundTrip(const uint8_t* record, size_t size)
{
    MEASUREKIND kind;
    std::memcpy(&kind, record, sizeof kind);
    std::unique_ptr<CMeasureBase> object(CreateMeasureObject(kind));
    if (!object)
        return;
    if (!object->LoadFromRecord(record, size))
        __builtin_trap();
    const std::string written = MakeMeasureRecord(*object);
    if (written.size() != size + 4)
        __builtin_trap();
    std::unique_ptr<CMeasureBase> again(CreateMeasureObject(kind));
    const auto* bytes = reinterpret_cast<const uint8_t*>(written.data());
    if (!again->LoadFromRecord(bytes + 4, size) || MakeMeasureRecord(*again) != written)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* area = nullptr;
    size_t length = 0;
    if (FindMeasureBlock(data, size, &area, &length))
        ForEachMeasureRecord(area, length, CheckRoundTrip);

    CMeasureChain chain;
    CMeasureBase style;
    LoadMeasureBlock(data, size, {&chain, &style, nullptr});
    return 0;
}
