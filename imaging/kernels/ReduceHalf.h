#pragma once
// Row passes of ImgReduceHalf: out[j] = (a[2j] + a[2j+1] + b[2j] + b[2j+1]) >> 2
// for n destination samples from the source rows a and b.
#include <cstdint>

void ReduceRow8Plain(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n);
void ReduceRow16Plain(const uint16_t* a, const uint16_t* b, uint16_t* out, int64_t n);
void ReduceRow8Avx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n);
void ReduceRow16Avx2(const uint16_t* a, const uint16_t* b, uint16_t* out, int64_t n);
