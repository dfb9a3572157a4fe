#pragma once
// Row kernels of ImgReduceTo8 and ImgMirror.
#include <cstdint>

// n samples into n bytes (low 8 bits of sample >> shift), written to every
// byte of pixels of pixelBytes bytes (1 grey, 3 blue-green-red).
void ReduceRowPlain(const uint16_t* src, uint8_t* dst, int32_t n, int32_t shift, int32_t pixelBytes);
void ReduceRowAvx2(const uint16_t* src, uint8_t* dst, int32_t n, int32_t shift, int32_t pixelBytes);

// Mirrors spans of n pixels of pixelBytes bytes: with a == b the span is
// reversed in place; otherwise a receives b reversed and b receives a
// reversed.
void MirrorSpansPlain(uint8_t* a, uint8_t* b, int32_t n, int32_t pixelBytes);
void MirrorSpansAvx2(uint8_t* a, uint8_t* b, int32_t n, int32_t pixelBytes);

// Exchanges two spans of bytes (distinct rows of one image).
void SwapSpansPlain(uint8_t* a, uint8_t* b, int64_t bytes);
void SwapSpansAvx2(uint8_t* a, uint8_t* b, int64_t bytes);
