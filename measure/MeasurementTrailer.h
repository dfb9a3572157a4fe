#pragma once
// The "_MES1200" trailer that ends an image file carrying measurement
// records: the 8 ASCII bytes and a uint32 length (12 bytes), or the same text
// as 16 bytes of UTF-16LE and the length (20 bytes).
#include <cstddef>
#include <cstdint>

// The bytes read for the test: the last 20 bytes of a file (or all of a
// shorter one).
inline constexpr size_t kMeasurementTrailerTail = 20;

// True when tail, the last size bytes of a file, ends with either form of
// the trailer.
bool IsMeasurementTrailer(const uint8_t* tail, size_t size);

// True when the file at path ends with the trailer; false when it cannot be
// read.
bool HasMeasurementTrailer(const char16_t* path);
