#pragma once
// Sensor programmes that the KEZ models hold only in part: the code knows
// their length, their place, their framing and the words it is given; the
// other words come from the model's camera data file (CameraDataFile.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One write of a sensor list of 16-bit addresses and 8-bit values.
struct KEZNAMEDWRITE {
    uint16_t address;
    uint8_t value;
};

// A sensor's start-up list held only in part: `count` writes, each step n
// as the rows "step<n>.reg" (its address) and "step<n>" (its value), the
// leading writes given as the first steps, the named writes somewhere among
// the others with exactly their values.
struct KEZSENSORLIST {
    const char* model;
    const char* programme;
    size_t count;
    uint16_t firstAddress, lastAddress;
    const KEZNAMEDWRITE* leading;
    size_t leadingCount;
    const KEZNAMEDWRITE* named;
    size_t namedCount;
};

// The list's writes in step order; false (one debug-log line written) when
// the file is missing, fails a check, names an address outside the range or
// a value wider than 8 bits, or lacks a named write.
bool LoadKezSensorList(const KEZSENSORLIST& list, std::vector<KEZNAMEDWRITE>& writes);

struct KEZGIVENWORD {
    size_t index;
    uint16_t value;
};

// The hole name of word i, by address (first + 2i, "0x3d08") or by step
// ("step4").
std::string KezWordByAddress(uint32_t first, size_t index);
std::string KezWordByStep(size_t index);

// The values of the named entries from "<model>-<programme>.txt": an entry
// marked given keeps its value in `values` (a row may repeat it but not
// contradict it), every other takes its row. False (one debug-log line
// written) when the file is missing or fails a check.
bool LoadKezValues(std::string_view model, std::string_view programme, const std::vector<std::string>& names,
                   const std::vector<bool>& given, std::vector<uint32_t>& values);

// The count words of the programme from "<model>-<programme>.txt": every
// given word as given, every other from its row. False (one debug-log line
// written) when the file is missing or fails a check, or a word does not
// fit in 16 bits.
bool LoadKezProgramme(std::string_view model, std::string_view programme, size_t count,
                      const std::vector<KEZGIVENWORD>& given, std::string (*name)(size_t),
                      std::vector<uint16_t>& words);
