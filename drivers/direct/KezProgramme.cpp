/*
 * Builds a programme of 16-bit words from those the caller gives and those loaded as camera data.
 * Positions without a given word become named holes, and the loaded values fill them in the same
 * order. On false the words are incomplete and must not be sent.
 */
#include "drivers/direct/KezProgramme.h"

#include "platform/CameraDataFile.h"

#include <cstdio>

std::string KezWordByStep(size_t index)
{
    return "step" + std::to_string(index);
}

std::string KezWordByAddress(uint32_t first, size_t index)
{
    char text[16];
    // Neighbouring words are two addresses apart: first 0x100 and index 3 give "0x106".
    std::snprintf(text, sizeof text, "0x%x", unsigned(first + 2 * index));
    return text;
}

bool LoadKezProgramme(std::string_view model, std::string_view programme, size_t count,
                      const std::vector<KEZGIVENWORD>& given, std::string (*name)(size_t),
                      std::vector<uint16_t>& words)
{
    CAMERADATAREQUEST request;
    std::vector<bool> isGiven(count, false);
    words.assign(count, 0);
    for (const KEZGIVENWORD& word : given) {
        if (word.index >= count)
            continue;
        isGiven[word.index] = true;
        words[word.index] = word.value;
        request.given.push_back({name(word.index), word.value});
    }
    std::vector<size_t> holes;
    for (size_t i = 0; i < count; ++i) {
        if (!isGiven[i]) {
            request.holes.push_back(name(i));
            holes.push_back(i);
        }
    }
    std::vector<uint32_t> values;
    // The values carry no index, so only an equal count ties values[k] to holes[k].
    if (!LoadCameraData(model, programme, request, values) || values.size() != holes.size())
        return false;
    for (size_t k = 0; k < holes.size(); ++k) {
        if (values[k] > 0xFFFF) {
            std::fprintf(stderr, "camera data %s-%s.txt: a word wider than 16 bits; the programme is not sent\n",
                         std::string(model).c_str(), std::string(programme).c_str());
            return false;
        }
        words[holes[k]] = uint16_t(values[k]);
    }
    return true;
}
