#pragma once
// A pixel buffer described by an IMGDESC, for the tests of the image
// operations: rows of whole 32-bit words (plus optional padding), memory row
// 0 first (the bottom row of a bitmap picture), whole-image ROI by default;
// and the helpers that call operations with it.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/ImageOp.h"

class CRawImage {
public:
    CRawImage(int32_t w, int32_t h, int32_t bits, int32_t padding = 0)
        : width(w), height(h), bitCount(bits), stride(((w * bits + 31) / 32) * 4 + padding),
          bytes(size_t(stride) * h, 0)
    {
        m_Desc = Describe();
    }
    CRawImage(const CRawImage& other)
        : width(other.width), height(other.height), bitCount(other.bitCount), stride(other.stride),
          bytes(other.bytes), m_Desc(other.m_Desc)
    {
        m_Desc.bits = bytes.data();
    }
    CRawImage& operator=(const CRawImage&) = delete;

    // An image with every byte, padding included, set to v.
    static CRawImage Filled(int32_t w, int32_t h, int32_t bits, uint8_t v)
    {
        CRawImage image(w, h, bits);
        image.Fill(v);
        return image;
    }

    // The image's own descriptor, whose ROI SetRoi changes.
    IMGDESC* Desc() { return &m_Desc; }
    void SetRoi(int32_t left, int32_t top, int32_t right, int32_t bottom) { m_Desc.roi = {left, top, right, bottom}; }
    // A fresh descriptor of the whole image, or of a region.
    IMGDESC Describe(IMGRECT roi) { return IMGDESC{IMGDESC_SIZE, width, height, stride, bitCount, bytes.data(), roi}; }
    IMGDESC Describe() { return Describe(IMGRECT{0, 0, width, height}); }

    int32_t BytesPerPixel() const { return bitCount / 8; }
    uint8_t* Data() { return bytes.data(); }
    uint8_t* Row(int32_t y) { return bytes.data() + size_t(y) * stride; }
    // First byte of a pixel.
    uint8_t* Pixel(int32_t x, int32_t y) { return Row(y) + x * BytesPerPixel(); }
    uint8_t& Byte(int32_t x, int32_t y, int32_t c = 0) { return Pixel(x, y)[c]; }
    // Sample c of a pixel, as samples of type T.
    template <class T = uint8_t>
    T& At(int32_t x, int32_t y, int32_t c = 0)
    {
        const int32_t samples = bitCount / (8 * int32_t(sizeof(T)));
        return reinterpret_cast<T*>(Row(y))[x * samples + c];
    }
    uint16_t Word(int32_t x, int32_t y, int32_t c = 0) const
    {
        uint16_t v;
        std::memcpy(&v, bytes.data() + size_t(y) * stride + x * BytesPerPixel() + 2 * c, 2);
        return v;
    }
    void SetWord(int32_t x, int32_t y, int32_t c, uint16_t v) { std::memcpy(Pixel(x, y) + 2 * c, &v, 2); }
    void SetWord(int32_t x, int32_t y, uint16_t v) { SetWord(x, y, 0, v); }

    // Every byte, padding included, set to v.
    void Fill(uint8_t v) { std::memset(bytes.data(), v, bytes.size()); }
    // Every sample of every row set to v; the padding stays.
    template <class T>
    void FillSamples(T v)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width * bitCount / (8 * int32_t(sizeof(T))); ++x)
                reinterpret_cast<T*>(Row(y))[x] = v;
    }
    // Every byte random, padding included; 16-bit samples limited to `mask`
    // bits when given.
    void Randomize(uint32_t seed, uint16_t mask = 0xFFFF)
    {
        std::mt19937 rng(seed);
        Randomize(rng);
        if ((bitCount == 16 || bitCount >= 48) && mask != 0xFFFF)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t i = 0; i < width * bitCount / 16; ++i)
                    SetWord(0, y, i, uint16_t(Word(0, y, i) & mask));
    }
    void Randomize(std::mt19937& rng)
    {
        for (auto& b : bytes)
            b = uint8_t(rng());
    }

    // The pixel bytes of every row, without the row padding.
    std::vector<uint8_t> Pixels() const
    {
        const size_t rowBytes = size_t(width) * bitCount / 8;
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < height; ++y)
            out.insert(out.end(), bytes.begin() + ptrdiff_t(y) * stride,
                       bytes.begin() + ptrdiff_t(y) * stride + ptrdiff_t(rowBytes));
        return out;
    }
    bool SamePixels(const CRawImage& other) const { return Pixels() == other.Pixels(); }
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    std::vector<uint8_t>& Bytes() { return bytes; }

    const int32_t width;
    const int32_t height;
    const int32_t bitCount;
    const int32_t stride;
    std::vector<uint8_t> bytes;

private:
    IMGDESC m_Desc;
};

// Where two images of the same shape first differ ("" when they do not):
// pixel column, row and byte.
inline std::string FirstDifference(const CRawImage& a, const CRawImage& b)
{
    const int32_t pixel = a.bitCount / 8;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        if (a.bytes[i] == b.bytes[i])
            continue;
        const int32_t y = int32_t(i / a.stride), offset = int32_t(i % a.stride);
        return "pixel (" + std::to_string(offset / pixel) + ", " + std::to_string(y) + ") byte " +
               std::to_string(offset % pixel) + ": " + std::to_string(a.bytes[i]) + " vs " +
               std::to_string(b.bytes[i]);
    }
    return "";
}

// A parameter block as the interface takes it.
template <class Block>
IMGPARAM* AsParam(Block& block)
{
    return reinterpret_cast<IMGPARAM*>(&block);
}

inline IMGPARAM DefaultParam()
{
    return IMGPARAM{0, IMGPARAM_DEFAULT};
}

// One call of an operation and the result it must give.
struct CallCase {
    const char* what;
    IMGDESC* dst;
    IMGDESC* src;
    IMGPARAM* param;
    IMGRESULT expected;
};

inline void ExpectResults(IMGOPFUNC operation, std::initializer_list<CallCase> cases)
{
    for (const CallCase& c : cases)
        EXPECT_EQ(operation(c.dst, c.src, c.param, nullptr, 0), c.expected) << c.what;
}
