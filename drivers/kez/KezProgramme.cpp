/*
 * Completes sensor programmes of which the code holds only some words, taking the others from a
 * camera data file. LoadKezValues does the merging; the two loaders above it build the entry
 * names, mark what is given, and check the merged values before narrowing them. Callers may use
 * the output only after a true result, since a failed check can leave it partly filled.
 */
#include "drivers/kez/KezProgramme.h"

#include "platform/CameraDataFile.h"

#include <cstdio>

namespace {

// Every write to the named address must carry the named value, and at least one must exist: 5
// followed by 6 at the same address fails a named 5.
bool NamedWriteHeld(const std::vector<KEZNAMEDWRITE>& writes, const KEZNAMEDWRITE& named)
{
    bool found = false;
    for (const KEZNAMEDWRITE& write : writes) {
        if (write.address != named.address)
            continue;
        if (write.value != named.value)
            return false;
        found = true;
    }
    return found;
}

}  // namespace

std::string KezWordByStep(size_t index)
{
    return "step" + std::to_string(index);
}

std::string KezWordByAddress(uint32_t first, size_t index)
{
    // The longest text, "0x" with eight digits and the terminator, takes 11 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(first + 2 * index));
    return text;
}

bool LoadKezValues(std::string_view model, std::string_view programme, const std::vector<std::string>& names,
                   const std::vector<bool>& given, std::vector<uint32_t>& values)
{
    // Names, given and values run in parallel and must have equal length. Holes remembers where
    // each requested entry belongs: with entries 0 and 2 given, holes is {1, 3} and read[1] lands
    // in values[3].
    CAMERADATAREQUEST request;
    std::vector<size_t> holes;
    for (size_t i = 0; i < names.size(); ++i) {
        if (given[i]) {
            request.given.push_back({names[i], values[i]});
        } else {
            request.holes.push_back(names[i]);
            holes.push_back(i);
        }
    }
    std::vector<uint32_t> read;
    // The size check keeps the copy below inside read; on failure values stays as the caller
    // passed it.
    if (!LoadCameraData(model, programme, request, read) || read.size() != holes.size())
        return false;
    for (size_t k = 0; k < holes.size(); ++k)
        values[holes[k]] = read[k];
    return true;
}

bool LoadKezProgramme(std::string_view model, std::string_view programme, size_t count,
                      const std::vector<KEZGIVENWORD>& given, std::string (*name)(size_t),
                      std::vector<uint16_t>& words)
{
    std::vector<std::string> names(count);
    std::vector<bool> isGiven(count, false);
    std::vector<uint32_t> values(count, 0);
    for (size_t i = 0; i < count; ++i)
        names[i] = name(i);
    for (const KEZGIVENWORD& word : given) {
        // An index past the programme is ignored; of two words for one index the later wins.
        if (word.index < count) {
            isGiven[word.index] = true;
            values[word.index] = word.value;
        }
    }
    if (!LoadKezValues(model, programme, names, isGiven, values))
        return false;
    words.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (values[i] > 0xFFFF) {
            // A string_view need not end in a null, so it is copied before printing with %s.
            std::fprintf(stderr, "camera data %s-%s.txt: a word wider than 16 bits; the programme is not sent\n",
                         std::string(model).c_str(), std::string(programme).c_str());
            return false;
        }
        words[i] = uint16_t(values[i]);
    }
    return true;
}

bool LoadKezSensorList(const KEZSENSORLIST& list, std::vector<KEZNAMEDWRITE>& writes)
{
    std::vector<std::string> names;
    std::vector<bool> given;
    std::vector<uint32_t> values;
    // Each step fills two neighbouring entries, address at 2i and value at 2i + 1, so both share
    // one given flag.
    for (size_t i = 0; i < list.count; ++i) {
        const bool leading = i < list.leadingCount;
        names.push_back(KezWordByStep(i) + ".reg");
        names.push_back(KezWordByStep(i));
        given.insert(given.end(), 2, leading);
        values.push_back(leading ? list.leading[i].address : 0);
        values.push_back(leading ? list.leading[i].value : 0);
    }
    if (!LoadKezValues(list.model, list.programme, names, given, values))
        return false;
    writes.clear();
    for (size_t i = 0; i < values.size(); i += 2) {
        const uint32_t address = values[i], value = values[i + 1];
        // Leading writes pass this check too. It runs on the 32-bit values, so the casts below
        // lose nothing.
        if (address < list.firstAddress || address > list.lastAddress || value > 0xFF) {
            std::fprintf(stderr, "camera data %s-%s.txt: step %zu (0x%x := 0x%x) is not a sensor start-up write; "
                         "the list is not sent\n", list.model, list.programme, i / 2, unsigned(address),
                         unsigned(value));
            return false;
        }
        writes.push_back({uint16_t(address), uint8_t(value)});
    }
    // Named writes are checked last because they may stand at any step.
    for (size_t i = 0; i < list.namedCount; ++i) {
        if (!NamedWriteHeld(writes, list.named[i])) {
            std::fprintf(stderr, "camera data %s-%s.txt: register 0x%x not as the sensor needs it; not sent\n",
                         list.model, list.programme, unsigned(list.named[i].address));
            return false;
        }
    }
    return true;
}
