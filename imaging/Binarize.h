#pragma once
// Binarisation and grey conversion. ImgBinarize turns an image into a
// two-level picture (0 or 255) by comparing each pixel with a level: by one
// colour channel, by its brightness, or by how much darker it is than the
// mean of its four diagonal neighbours. ImgConvertFromRgb turns a colour
// image into its brightness.
//
// Brightness of a colour pixel is (30 red + 59 green + 11 blue) / 100; the
// binarisation compares the undivided sum with 100 x level, the grey
// conversion drops the remainder. Both write one byte into an 8-bit
// destination and the same byte into blue, green and red of a 24- or 32-bit
// one (a fourth byte is left as it is).
//
// Elsewhere the program calls ImgBinarize by the name ImgConvertFormat; the
// alias below keeps that name working.
#include <cstdint>

#include "imaging/ImageOp.h"

// Parameter block of type IMGPARAM_CONVERT.
struct IMGCONVPARAM {
    uint32_t size;  // 24
    int32_t type;   // IMGPARAM_CONVERT
    int32_t reserved;
    int32_t level;     // binarisation level, 128
    int32_t method;    // BINMETHOD, 3
    int32_t distance;  // neighbour distance of BIN_DIFFERENCE, 2
};
static_assert(sizeof(IMGCONVPARAM) == IMGPARAM_CONVERT_SIZE);

// What ImgBinarize compares with the level. The popup lists brightness, red,
// green, blue and brightness difference, which map to 3, 2, 1, 0 and 4.
enum BINMETHOD : int32_t {
    BIN_BLUE = 0,
    BIN_GREEN = 1,
    BIN_RED = 2,
    BIN_BRIGHTNESS = 3,
    BIN_DIFFERENCE = 4,  // white unless darker than the neighbours' mean by more than the level
};

IMGCONVPARAM* InitImgConvParam(IMGCONVPARAM* block);

// dst 8, 24 or 32 bits; src 8 bits (brightness and difference), 16 bits
// (white when the sample > 4 x level, whatever the method) or 24/32 bits (all
// methods). dst and src may be the same image except with BIN_DIFFERENCE.
IMGRESULT ImgBinarize(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                      intptr_t user);

// ImgBinarize with the kernels of a processor feature word (CpuInfo.h).
IMGRESULT ImgBinarizeFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param);

// The name under which other parts of the program call ImgBinarize.
inline constexpr IMGOPFUNC ImgConvertFormat = ImgBinarize;

// src 24 or 32 bits, dst 8, 24 or 32 bits. The block's type is checked, its
// fields are not read.
IMGRESULT ImgConvertFromRgb(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                            intptr_t user);

// ImgConvertFromRgb with the kernels of a processor feature word.
IMGRESULT ImgConvertFromRgbFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param);
