#pragma once
// The copy of a USB3-J5 frame into the caller's buffer: rows in their
// order or reversed, each row as it is or mirrored, pixels of 1 or 2 bytes.
// The plain kernel is the reference; the vector kernel gives the same bytes.
#include <cstdint>

enum J5ROWORDER : int32_t {
    J5_ROWS_AS_READ = 0,
    J5_ROWS_REVERSED = 1,
    // Output row 0 is input row H - 2, row k (k >= 1) input row H - 1 - k.
    J5_ROWS_REVERSED_SHIFTED = 2,
};

struct J5ROWCOPY {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 1;
    J5ROWORDER order = J5_ROWS_AS_READ;
    bool mirror = false;
};

// The input row of an output row.
int32_t J5SourceRow(const J5ROWCOPY& copy, int32_t row);
void CopyJ5RowsPlain(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy);
void CopyJ5RowsVector(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy);
// The vector kernel where the processor has it, else the plain one.
void CopyJ5Rows(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy);
