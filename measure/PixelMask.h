#pragma once
// One bit per pixel of a rectangle of an image (left to right and top to
// bottom, both included), zero at the start: the canvas of the polygon
// area count.
#include <cstddef>
#include <cstdint>
#include <vector>

class CPixelMask {
public:
    // Throws std::bad_alloc when the bits cannot be allocated.
    CPixelMask(int64_t left, int64_t top, int64_t right, int64_t bottom);

    // Sets pixel (x, y); nothing outside the rectangle.
    void Set(int64_t x, int64_t y)
    {
        if (x < m_Left || x > m_Right || y < m_Top || y > m_Bottom)
            return;
        const int64_t bit = x - m_Left;
        m_Bits[size_t((y - m_Top) * m_Words + bit / 64)] |= uint64_t(1) << (bit % 64);
    }
    // Sets pixels x0 up to x1 (not included) of row y, a row of the
    // rectangle; the part outside it is left out.
    void SetSpan(int64_t y, int64_t x0, int64_t x1);
    // The number of pixels set.
    int64_t Count() const;

    const int64_t m_Left, m_Top, m_Right, m_Bottom;

private:
    const int64_t m_Words;  // per row
    std::vector<uint64_t> m_Bits;
};
