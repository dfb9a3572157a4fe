#pragma once
// PNG reading and writing through libpng. Errors inside libpng end the read
// or write with 0; nothing is shown.
#include "imaging/FileBuffer.h"

#include <cstddef>
#include <cstdint>

class CDibImage;

// A 16-bit grey file (without transparency) gives a 16-bit image of its
// samples shifted down to dataBits (16 keeps them whole), as a TIFF does;
// every other file 8 bits per sample (other 16-bit files keep their high
// bytes): grey 8, grey with alpha and RGB with alpha 32, RGB 24 bits.
int LoadPngFile(const char16_t* path, CDibImage* image, int32_t dataBits);
// Keeps 16-bit samples, shifted down to dataBits; never reads past size.
int LoadPngMemory(const uint8_t* data, size_t size, CDibImage* image, int32_t dataBits);
// A picture of the module's resources with data bits 10.
int LoadPngFromResource(CDibImage* image, HMODULE module, uint32_t id, const char16_t* type);
// The image as it is (8, 16, 24, 32, 48 or 64 bits, samples full range).
int SavePngFile(const char16_t* path, const CDibImage* image);
