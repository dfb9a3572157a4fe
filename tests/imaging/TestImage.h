#pragma once
// A bitmap in memory for the imaging tests: rows of a 4-byte aligned stride,
// counted in memory order (row 0 is the bottom row of the picture).
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/ImageOp.h"

struct TestImage {
    int32_t width = 0, height = 0, bits = 0, stride = 0;
    std::vector<uint8_t> pixels;

    TestImage(int32_t w, int32_t h, int32_t bitCount, uint8_t fill = 0)
        : width(w), height(h), bits(bitCount), stride((w * (bitCount / 8) + 3) / 4 * 4),
          pixels(size_t(stride) * size_t(h), fill)
    {
    }

    int Bytes() const { return bits / 8; }
    uint8_t* Row(int32_t memoryRow) { return pixels.data() + size_t(memoryRow) * size_t(stride); }
    const uint8_t* Row(int32_t memoryRow) const { return pixels.data() + size_t(memoryRow) * size_t(stride); }
    uint8_t* At(int32_t x, int32_t memoryRow) { return Row(memoryRow) + x * Bytes(); }
    const uint8_t* At(int32_t x, int32_t memoryRow) const { return Row(memoryRow) + x * Bytes(); }

    uint16_t Word(int32_t x, int32_t memoryRow) const
    {
        uint16_t v;
        std::memcpy(&v, At(x, memoryRow), 2);
        return v;
    }
    void SetWord(int32_t x, int32_t memoryRow, uint16_t v) { std::memcpy(At(x, memoryRow), &v, 2); }

    // Descriptor of the whole image, or of a region.
    IMGDESC Desc() { return Desc({0, 0, width, height}); }
    IMGDESC Desc(IMGRECT roi) { return {IMGDESC_SIZE, width, height, stride, bits, pixels.data(), roi}; }

    void Randomise(uint32_t seed, int maxValue = 255)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> dist(0, maxValue);
        if (bits == 16)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    SetWord(x, y, uint16_t(dist(rng)));
        else
            for (uint8_t& p : pixels)
                p = uint8_t(dist(rng));
    }

    // Pixel bytes only, stride padding left out.
    bool SamePixels(const TestImage& other) const
    {
        for (int32_t y = 0; y < height; ++y)
            if (std::memcmp(Row(y), other.Row(y), size_t(width) * size_t(Bytes())) != 0)
                return false;
        return true;
    }
};

inline const IMGPARAM* AsParam(const void* block) { return static_cast<const IMGPARAM*>(block); }
