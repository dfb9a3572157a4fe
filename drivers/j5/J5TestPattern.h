#pragma once
// The picture a USB3-J5 head's test-pattern generator is expected to give,
// for comparison with a captured frame: every row the same, columns
// repeating with the pattern's period; 16-bit values low byte first.
#include <cstdint>

// 1 with the picture written for pattern ids 2 and 3; 0 for any other id,
// a region of negative size, 1 or 2 bytes per pixel not given, or a buffer
// of fewer than width * height * bytesPerPixel bytes, which stays untouched.
int32_t MakeJ5TestPattern(int32_t patternId, int64_t width, int64_t height, int32_t bytesPerPixel, void* buffer,
                          uint64_t bytes);
