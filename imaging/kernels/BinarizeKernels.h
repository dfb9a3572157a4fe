#pragma once
// Row kernels of binarisation and grey conversion. Each writes one byte per
// pixel into `out`: the grey level, or 0 / 255. The plain kernels are the
// reference; the vector ones compute the same bytes.
#include <cstddef>
#include <cstdint>

// Undivided brightness sum 30 red + 59 green + 11 blue (at most 25500).
inline uint32_t BrightnessSum(const uint8_t* bgr) { return 30u * bgr[2] + 59u * bgr[1] + 11u * bgr[0]; }

// Grey level (sum / 100) of 3- or 4-byte colour pixels.
void GreyRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out);
void GreyRowAvx2(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out);

// 255 where the brightness sum of a colour pixel is above `limit` (-1 to 25500).
void BrightnessThresholdRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out);
void BrightnessThresholdRowAvx2(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out);

// 255 where the byte at `stride`-byte steps is above `limit` (-1 to 255);
// stride 1 is a grey row, 3 or 4 one channel of colour pixels.
void ByteThresholdRowPlain(const uint8_t* src, int32_t stride, size_t n, int32_t limit, uint8_t* out);
// Stride 1.
void GreyThresholdRowPlain(const uint8_t* src, size_t n, int32_t limit, uint8_t* out);
void ByteThresholdRowAvx2(const uint8_t* src, size_t n, int32_t limit, uint8_t* out);

// 255 where the 16-bit sample is above `limit` (-1 to 65535).
void WordThresholdRow(const uint16_t* src, size_t n, int32_t limit, uint8_t* out);

// Writes grey bytes into blue, green and red of 3- or 4-byte pixels.
void ExpandGreyRow(const uint8_t* grey, size_t n, int32_t pixelBytes, uint8_t* dst);

// The vector kernels of one level; Binarize.cpp picks a set by the processor
// feature word.
struct BINARIZEROWS {
    void (*grey)(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out);
    void (*brightness)(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out);
    void (*greyThreshold)(const uint8_t* src, size_t n, int32_t limit, uint8_t* out);
};
inline constexpr BINARIZEROWS kBinarizeRowsPlain{GreyRowPlain, BrightnessThresholdRowPlain, GreyThresholdRowPlain};
inline constexpr BINARIZEROWS kBinarizeRowsAvx2{GreyRowAvx2, BrightnessThresholdRowAvx2, ByteThresholdRowAvx2};
