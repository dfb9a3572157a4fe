/*
 * Stores each row as whole 64-bit words, with the left edge at bit 0 of the row's first word.
 * Setters clip to the rectangle, so the spare bits after the right edge stay zero and Count can
 * sum entire words.
 */
#include "measure/PixelMask.h"

#include <algorithm>
#include <bit>

// Rounds the row up to whole words: 64 pixels take one word, 65 take two.
CPixelMask::CPixelMask(int64_t left, int64_t top, int64_t right, int64_t bottom)
    : m_Left(left), m_Top(top), m_Right(right), m_Bottom(bottom), m_Words((right - left + 64) / 64),
      m_Bits(size_t(m_Words * (bottom - top + 1)), 0)
{
}

void CPixelMask::SetSpan(int64_t y, int64_t x0, int64_t x1)
{
    x0 = std::max(x0, m_Left) - m_Left;
    x1 = std::min(x1, m_Right + 1) - m_Left;
    if (x0 >= x1)
        return;
    uint64_t* row = &m_Bits[size_t((y - m_Top) * m_Words)];
    const int64_t w0 = x0 / 64, w1 = (x1 - 1) / 64;
    // For offsets 3 up to 70, first drops bits 0 to 2 of word 0 and last keeps bits 0 to 5 of word
    // 1.
    const uint64_t first = ~uint64_t(0) << (x0 % 64);
    const uint64_t last = ~uint64_t(0) >> (63 - (x1 - 1) % 64);
    if (w0 == w1) {
        row[w0] |= first & last;
        return;
    }
    row[w0] |= first;
    std::fill(row + w0 + 1, row + w1, ~uint64_t(0));
    row[w1] |= last;
}

namespace {

// The set bits of the words, counted in software or by the processor's
// population count instruction (same sum).
int64_t CountBitsPlain(const uint64_t* words, size_t count)
{
    int64_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += std::popcount(words[i]);
    return total;
}

#if defined(__x86_64__) || defined(__i386__)
// The attribute enables the instruction for this function alone, so it may run only after
// HasPopcnt returned true.
__attribute__((target("popcnt"))) int64_t CountBitsPopcnt(const uint64_t* words, size_t count)
{
    int64_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += __builtin_popcountll(words[i]);
    return total;
}

bool HasPopcnt()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}
#endif

}  // namespace

int64_t CPixelMask::Count() const
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasPopcnt())
        return CountBitsPopcnt(m_Bits.data(), m_Bits.size());
#endif
    return CountBitsPlain(m_Bits.data(), m_Bits.size());
}
