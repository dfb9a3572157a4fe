/*
 * Maps rows of bytes, colour pixels and 16-bit words through lookup tables. The CByteLut
 * constructor picks the path once: from 262144 total bytes up it fills a table of byte pairs and
 * Row maps four pairs per step, otherwise Row hands the whole row to LutRowBytesPlain, which also
 * maps the tail of the pair path. Successive objects on a thread reuse t_PairTable, whose inUse
 * flag tells whether a live object holds it.
 */
#include "imaging/kernels/LutKernels.h"

#include <algorithm>
#include <cstring>

#include <bit>

void LutRowBytesPlain(const uint8_t* src, uint8_t* dst, size_t n, const uint8_t* lut)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        uint64_t out = 0;
        // The byte taken at bit 8k goes back to bit 8k, so the result does not depend on byte
        // order.
        for (int k = 0; k < 8; ++k)
            out |= uint64_t(lut[(v >> (8 * k)) & 0xFF]) << (8 * k);
        std::memcpy(dst + i, &out, 8);
    }
    for (; i < n; ++i)
        dst[i] = lut[src[i]];
}

namespace {

constexpr size_t kPairTableFrom = size_t(1) << 18;
constexpr size_t kPairEntries = 65536;

// The pair table memory of a thread, kept between calls.
struct PAIRTABLE {
    std::vector<uint16_t> entries;
    bool inUse = false;
};
thread_local PAIRTABLE t_PairTable;

}  // namespace

// Only the pointer to lut is kept and Row still reads through it, so the table must outlive the
// object.
CByteLut::CByteLut(const uint8_t* lut, size_t totalBytes) : m_Lut(lut)
{
    if (totalBytes < kPairTableFrom)
        return;
    std::vector<uint16_t>* table = &m_OwnPairs;
    if (!t_PairTable.inUse) {
        t_PairTable.inUse = m_ThreadTable = true;
        table = &t_PairTable.entries;
    }
    table->resize(kPairEntries);
    // Entry (high << 8 | low) holds the two mapped bytes in the same order
    // (little-endian words).
    uint16_t* pairs = table->data();
    // Low 2 and high 1 fill entry 258, with lut[2] in its low byte and lut[1] in its high byte.
    for (uint32_t high = 0; high < 256; ++high)
        for (uint32_t low = 0; low < 256; ++low)
            pairs[high << 8 | low] = uint16_t(lut[low] | lut[high] << 8);
    m_Pairs = pairs;
}

CByteLut::~CByteLut()
{
    // The flag is that of the thread running the destructor, so an object holding the kept table
    // must be destroyed on the thread that built it.
    if (m_ThreadTable)
        t_PairTable.inUse = false;
}

void CByteLut::Row(const uint8_t* src, uint8_t* dst, size_t n) const
{
    if (!m_Pairs) {
        LutRowBytesPlain(src, dst, n, m_Lut);
        return;
    }
    static_assert(std::endian::native == std::endian::little);
    const uint16_t* pairs = m_Pairs;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        const uint64_t out = uint64_t(pairs[v & 0xFFFF]) | uint64_t(pairs[(v >> 16) & 0xFFFF]) << 16
                             | uint64_t(pairs[(v >> 32) & 0xFFFF]) << 32 | uint64_t(pairs[v >> 48]) << 48;
        std::memcpy(dst + i, &out, 8);
    }
    LutRowBytesPlain(src + i, dst + i, n - i, m_Lut);
}

void LutRowBgr(const uint8_t* src, uint8_t* dst, size_t pixels, int32_t pixelBytes, const uint8_t* blue,
               const uint8_t* green, const uint8_t* red)
{
    for (size_t x = 0; x < pixels; ++x, src += pixelBytes, dst += pixelBytes) {
        const uint8_t b = blue[src[0]], g = green[src[1]], r = red[src[2]];
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}

void LutRowWords(const uint16_t* src, uint16_t* dst, size_t pixels, int32_t pixelSamples, const uint16_t* lut,
                 uint32_t entries)
{
    // entries must be at least 1; zero would wrap last to 0xFFFFFFFF and the clamp would no longer
    // bound the index.
    const uint32_t last = entries - 1;
    auto map = [&](uint16_t s) { return lut[std::min<uint32_t>(s, last)]; };
    if (pixelSamples != 4) {
        const size_t n = pixels * size_t(pixelSamples);
        for (size_t i = 0; i < n; ++i)
            dst[i] = map(src[i]);
        return;
    }
    for (size_t x = 0; x < pixels; ++x, src += 4, dst += 4) {
        const uint16_t b = map(src[0]), g = map(src[1]), r = map(src[2]);
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}
