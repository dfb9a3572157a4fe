#pragma once
// Kernels of the YUV 4:2:2 conversion of ImgSensorDecode. A source row holds
// one 16-bit sample per pixel: luma in the low byte, chroma in the high byte,
// U in even and V in odd columns (counted from the row's first pixel), each
// pair of columns sharing one U and one V. A row becomes blue-green-red
// pixels of three bytes.
#include <cstdint>

// One pixel from luma y and chroma u, v (already less 128), in double
// precision, truncated toward zero and clamped to 0..255.
void YuvPixel(int32_t y, int32_t u, int32_t v, uint8_t* bgr);

// n pixels of one row; a last column without partner uses V = 0.
void YuvRowPlain(const uint16_t* src, uint8_t* dst, int32_t n);
void YuvRowAvx2(const uint16_t* src, uint8_t* dst, int32_t n);
