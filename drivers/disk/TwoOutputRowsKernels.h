#pragma once
// The row kernels behind RebuildTwoOutputRows: one row of width pixels from
// its raw bytes, each kernel writing what the plain one writes.
#include <cstdint>

using TwoOutputRowKernel = void (*)(const uint8_t* in, uint8_t* row, int32_t width);

void RebuildTwoOutputRowPlain(const uint8_t* in, uint8_t* row, int32_t width);
void RebuildTwoOutputRowSse2(const uint8_t* in, uint8_t* row, int32_t width);
// Stores past the caches (a frame is read again only by the next copy, long
// after it left them); RebuildTwoOutputRows fences once after the last row.
void RebuildTwoOutputRowAvx2(const uint8_t* in, uint8_t* row, int32_t width);
