#pragma once
// Why a picture file did not load, as far as its bytes tell: for telling
// the user after LoadImageFile failed. Reads the file.
#include <cstdint>

// In this order (the program's texts of the problems follow it).
enum class IMAGEFILEPROBLEM : int32_t {
    Unreadable,   // missing, not a file, or not to be read
    Empty,        // 0 bytes
    UnknownType,  // an extension of no type that LoadImageFile reads
    NotItsType,   // its bytes do not begin as its extension's type does
    TooLarge,     // more pixels than a picture may hold (kDibMaxPixels)
    Damaged,      // of its type, but it did not read
    CutShort,     // of its type, but it ends before its picture's data do
};

struct IMAGEFILEDIAGNOSIS {
    IMAGEFILEPROBLEM Problem = IMAGEFILEPROBLEM::Damaged;
    // The size its header claims, when it was read (0 otherwise).
    int64_t Width = 0;
    int64_t Height = 0;
};

IMAGEFILEDIAGNOSIS DiagnoseImageFile(const char16_t* path);
