#pragma once
// Mode LUT_HSL of ImgApplyLut: turns the hue of colour pixels and changes
// their saturation and lightness.
//
// The byte rule (24- and 32-bit images) works on packed pixels through
// tables; its parameter tables are built for each call from that call's own
// saturation and lightness, so that the two image windows never share them.
// Lightness is clamped to -256..256 and saturation to -256 upwards before the
// tables are built, so every table index stays inside its table.
//
// The sample rule (48- and 64-bit images of 10-bit data) takes each pixel into
// hue, lightness and saturation, adds the settings and rebuilds it.
#include <cstddef>
#include <cstdint>

#include "imaging/ImageOp.h"

// The per-call tables of the byte rule.
struct HSLBYTETABLES {
    int32_t lightSum[512];   // HslLightnessTable: lightness-adjusted max + min
    int32_t lightRoom[512];  // HslLightnessTable: room left for the chroma
    int32_t lightPacked[512];  // sum | room << 16, for the vector kernel
    int32_t saturation[256];  // HslSaturationTable
    int32_t sectorShift;     // whole sixths of the hue turn, 0 to 5
    int32_t fractionShift;   // the remainder within a sixth, 0 to 254
};

// A row kernel of the byte rule (kernels/HslKernels.h): n pixels of 3 or 4
// bytes.
using HslByteRowFn = void (*)(const uint8_t* src, uint8_t* dst, size_t n, int32_t pixelBytes,
                              const HSLBYTETABLES& t);

void BuildHslByteTables(int32_t hue, int32_t saturation, int32_t lightness, HSLBYTETABLES* tables);

// One packed pixel (blue bits 0-7, green 8-15, red 16-23) by the byte rule.
uint32_t HslBytePixel(uint32_t b, uint32_t g, uint32_t r, const HSLBYTETABLES& t);

// The byte rule over the common region of the two images (pixelBytes 3 or 4).
void HslByteRule(const IMGDESC& dst, const IMGDESC& src, int32_t pixelBytes, int32_t hue, int32_t saturation,
                 int32_t lightness, HslByteRowFn row);

// The sample rule over the common region (pixelSamples 3 or 4).
void HslSampleRule(const IMGDESC& dst, const IMGDESC& src, int32_t pixelSamples, int32_t hue, int32_t saturation,
                   int32_t lightness);
