#pragma once
// "ZorCrossline.dat": the cross lines of the measurement chain, kept from one
// run to the next. The file is a sequence of 128-byte slots and nothing else:
// each slot is a cross line (an int32 length of 124, then the cross line's
// stored form) or 128 zero bytes. Little-endian, face names UTF-16LE.
#include "measure/DrawCrossLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CMeasureChain;

#pragma pack(push, 1)
struct CROSSLINESLOT {
    int32_t Length;  // 124
    CROSSLINERECORD Record;
};
#pragma pack(pop)
static_assert(sizeof(CROSSLINESLOT) == 128);

// Adds the cross lines of a file's bytes to chain (each with a new id, on
// camera 1). A size that is not a non-zero multiple of 128 adds nothing.
// Slots that are all zero, whose length is not 124, whose kind is not 11 or
// whose point is not finite are passed over. Returns the number added.
int32_t LoadCrossLines(const uint8_t* data, size_t size, CMeasureChain& chain);
// The file's bytes for the cross lines of chain, in chain order. The chain's
// current position ends on its last object.
std::string StoreCrossLines(CMeasureChain& chain);

// Reads the file at path into chain; nothing when it cannot be read.
void ReadCrossLineFile(const std::string& path, CMeasureChain& chain);
// Writes the chain's cross lines to path; a chain without any object deletes
// the file. False when the file could not be written or deleted.
bool WriteCrossLineFile(const std::string& path, CMeasureChain& chain);
