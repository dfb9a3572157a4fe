/*
 * Converts between the cross lines of a measurement chain and a file of fixed-size slots. Loading
 * checks each slot by itself, so a bad one costs only its own line. Storing walks the chain by its
 * current position and skips objects of other kinds.
 */
#include "measure/CrossLineFile.h"

#include "measure/MeasureChain.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr int32_t kRecordLength = int32_t(sizeof(CROSSLINERECORD));

bool IsCrossLineSlot(const CROSSLINESLOT& slot)
{
    // NaN or infinite coordinates are refused here, before an object is made from them.
    return slot.Length == kRecordLength && slot.Record.Kind == MK_CROSSLINE && std::isfinite(slot.Record.x)
           && std::isfinite(slot.Record.y);
}

}  // namespace

int32_t LoadCrossLines(const uint8_t* data, size_t size, CMeasureChain& chain)
{
    // A size of 256 gives two slots, while 200 is rejected whole because slot borders could not be
    // relied on.
    if (!data || size == 0 || size % sizeof(CROSSLINESLOT) != 0)
        return 0;
    int32_t added = 0;
    for (size_t offset = 0; offset < size; offset += sizeof(CROSSLINESLOT)) {
        const uint8_t* bytes = data + offset;
        if (std::all_of(bytes, bytes + sizeof(CROSSLINESLOT), [](uint8_t b) { return b == 0; }))
            continue;
        CROSSLINESLOT slot;
        // Copied out because the bytes may not be aligned for the struct.
        std::memcpy(&slot, bytes, sizeof slot);
        if (!IsCrossLineSlot(slot))
            continue;
        auto line = std::make_unique<CDrawCrossLine>();
        if (!line->LoadFromRecord(bytes + offsetof(CROSSLINESLOT, Record), sizeof(CROSSLINERECORD)))
            continue;
        // The chain takes over ownership; slots skipped earlier leave nothing to free.
        chain.Add(line.release());
        ++added;
    }
    return added;
}

std::string StoreCrossLines(CMeasureChain& chain)
{
    std::string bytes;
    chain.MoveFirst();
    for (int32_t i = 0; i < chain.m_Count && chain.m_Current; ++i) {
        const CMeasureBase& object = *chain.m_Current;
        if (object.m_Kind == MK_CROSSLINE) {
            CROSSLINESLOT slot;
            slot.Length = kRecordLength;
            slot.Record = CDrawCrossLine::MakeRecord(object);
            bytes.append(reinterpret_cast<const char*>(&slot), sizeof slot);
        }
        chain.MoveNext();
    }
    return bytes;
}

void ReadCrossLineFile(const std::string& path, CMeasureChain& chain)
{
    std::string bytes;
    if (ReadWholeFile(path, bytes, kMaxCrossLineFileBytes))
        LoadCrossLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chain);
}

bool WriteCrossLineFile(const std::string& path, CMeasureChain& chain)
{
    if (chain.m_Count == 0 || !chain.m_Current)
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    // A chain holding only other kinds writes an empty file, which loads as no lines.
    return WriteFileAtomic(path, StoreCrossLines(chain));
}
