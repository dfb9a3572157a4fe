#pragma once
// Copying a top-down frame of the video device into a bottom-up image:
// sample row r goes to image row height - 1 - r. At most the image's rows,
// min(sample stride, image stride) bytes of each, and never past the
// sample's length are copied: a longer sample is cut, a shorter one fills
// only its own rows, the last of them only as far as its bytes reach.
#include <cstdint>

void CopySampleReversed(const uint8_t* sample, int64_t length, int32_t sampleStride, uint8_t* image,
                        int32_t imageStride, int32_t height);
