#pragma once
// The shared raw image with the accessors the resizing, procedure and
// counter tests use: pixels by column and memory row (row 0 is the bottom
// row of the picture), descriptors with a chosen region, a fill value.
#include <cstdint>

#include "tests/support/RawImage.h"

struct TestImage : CRawImage {
    int32_t width, height, bits, stride;

    TestImage(int32_t w, int32_t h, int32_t bitCount, uint8_t fill = 0)
        : CRawImage(w, h, bitCount), width(w), height(h), bits(bitCount), stride(CRawImage::Desc()->stride)
    {
        Fill(fill);
    }

    int BytesPerPixel() const { return bits / 8; }
    uint8_t* Data() { return Bytes().data(); }
    uint8_t* At(int32_t x, int32_t memoryRow) { return Row(memoryRow) + x * BytesPerPixel(); }
    void SetWord(int32_t x, int32_t memoryRow, uint16_t v) { CRawImage::SetWord(x, memoryRow, 0, v); }

    // Descriptor of the whole image, or of a region.
    IMGDESC Describe() { return *CRawImage::Desc(); }
    IMGDESC Describe(IMGRECT roi)
    {
        IMGDESC d = *CRawImage::Desc();
        d.roi = roi;
        return d;
    }

    bool SamePixels(const TestImage& other) const { return Pixels() == other.Pixels(); }
};

inline IMGPARAM* AsParam(void* block) { return static_cast<IMGPARAM*>(block); }
