#pragma once
// The defect pass's test of a span of a row with every left neighbour as it
// stands: whether |p - m| >= threshold for some column x of [x0, x1),
// m = (row[x - d] + row[x + d] + above[x] + below[x]) >> 2. threshold lies
// in 0 .. the largest sample + 1.
#include <cstdint>

bool DefectSpanAny8Plain(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t d,
                         int32_t threshold, int32_t x0, int32_t x1);
bool DefectSpanAny8Avx2(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t d,
                        int32_t threshold, int32_t x0, int32_t x1);
bool DefectSpanAny16Plain(const uint16_t* above, const uint16_t* row, const uint16_t* below, int32_t d,
                          int32_t threshold, int32_t x0, int32_t x1);
