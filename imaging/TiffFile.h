#pragma once
// TIFF reading and writing through libtiff: one directory, contiguous 8- or
// 16-bit grey or RGB samples.
#include <cstdint>

class CDibImage;

// Grey (black at zero) or RGB(A), 8 or 16 bits per sample in one plane;
// 16-bit samples are shifted down to dataBits. Anything else answers 0 (an
// image that was empty stays empty).
int LoadTiffFile(const char16_t* path, CDibImage* image, int32_t dataBits);
// One uncompressed strip, top row first; 16-bit samples brought to the full
// range from dataBits (single samples only when rightAligned is set).
int SaveTiffFile(const char16_t* path, const CDibImage* image, int32_t dataBits, int32_t rightAligned);
