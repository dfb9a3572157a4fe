#pragma once
// Gathering single bytes from one source row by a table of offsets, as the
// nearest-neighbour resize of 8-bit images does: out[k] = src[off[k]].
#include <cstdint>

// Eight consecutive outputs read from one 16-byte window of the source row:
// window start and the byte of the window for each output; base < 0 when the
// eight do not fit one window that ends inside the row.
struct ByteGather8 {
    intptr_t base;
    uint8_t shuffle[16];
};

// Builds the groups of n offsets into groups[(n + 7) / 8]; rowBytes is the
// number of bytes of the source row that may be read.
void BuildByteGather(const intptr_t* off, int n, intptr_t rowBytes, ByteGather8* groups);

void GatherBytesPlain(const uint8_t* src, const intptr_t* off, int n, uint8_t* out);
void GatherBytesAvx2(const uint8_t* src, const ByteGather8* groups, const intptr_t* off, int n, uint8_t* out);
