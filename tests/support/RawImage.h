#pragma once
// A pixel buffer described by an IMGDESC, for tests of the image operations:
// 4-byte aligned rows (plus optional padding), whole-image ROI by default.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/ImageOp.h"

class CRawImage {
public:
    CRawImage(int32_t width, int32_t height, int32_t bitCount, int32_t padding = 0)
        : m_Stride(((width * bitCount + 31) / 32) * 4 + padding), m_Bits(size_t(m_Stride) * height)
    {
        m_Desc = {IMGDESC_SIZE, width, height, m_Stride, bitCount, m_Bits.data(), {0, 0, width, height}};
    }
    CRawImage(const CRawImage& other) : m_Stride(other.m_Stride), m_Bits(other.m_Bits), m_Desc(other.m_Desc)
    {
        m_Desc.bits = m_Bits.data();
    }
    CRawImage& operator=(const CRawImage&) = delete;

    IMGDESC* Desc() { return &m_Desc; }
    void SetRoi(int32_t left, int32_t top, int32_t right, int32_t bottom) { m_Desc.roi = {left, top, right, bottom}; }

    uint8_t* Row(int32_t y) { return m_Bits.data() + size_t(y) * m_Stride; }
    uint8_t& Byte(int32_t x, int32_t y, int32_t c = 0) { return Row(y)[x * m_Desc.bitCount / 8 + c]; }
    uint16_t Word(int32_t x, int32_t y, int32_t c = 0) const
    {
        uint16_t v;
        std::memcpy(&v, m_Bits.data() + size_t(y) * m_Stride + x * m_Desc.bitCount / 8 + 2 * c, 2);
        return v;
    }
    void SetWord(int32_t x, int32_t y, int32_t c, uint16_t v)
    {
        std::memcpy(Row(y) + x * m_Desc.bitCount / 8 + 2 * c, &v, 2);
    }
    void Fill(uint8_t v) { std::memset(m_Bits.data(), v, m_Bits.size()); }
    // Every byte random; 16-bit samples limited to `mask` bits when given.
    void Randomize(uint32_t seed, uint16_t mask = 0xFFFF)
    {
        std::mt19937 rng(seed);
        for (auto& b : m_Bits)
            b = uint8_t(rng());
        if ((m_Desc.bitCount == 16 || m_Desc.bitCount >= 48) && mask != 0xFFFF)
            for (int32_t y = 0; y < m_Desc.height; ++y)
                for (int32_t i = 0; i < m_Desc.width * m_Desc.bitCount / 16; ++i)
                    SetWord(0, y, i, uint16_t(Word(0, y, i) & mask));
    }
    // The pixel bytes of every row, without the row padding.
    std::vector<uint8_t> Pixels() const
    {
        const size_t rowBytes = size_t(m_Desc.width) * m_Desc.bitCount / 8;
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < m_Desc.height; ++y)
            out.insert(out.end(), m_Bits.begin() + ptrdiff_t(y) * m_Stride,
                       m_Bits.begin() + ptrdiff_t(y) * m_Stride + ptrdiff_t(rowBytes));
        return out;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bits; }
    std::vector<uint8_t>& Bytes() { return m_Bits; }

private:
    int32_t m_Stride;
    std::vector<uint8_t> m_Bits;
    IMGDESC m_Desc;
};
