#pragma once
// Row kernels of the point-wise lookup modes of ImgApplyLut. Each reads a row
// and writes a row of the same layout; source and destination may be the same
// row. The plain kernels are the reference; the vector ones compute the same.
#include <cstddef>
#include <cstdint>

#include <vector>

// n bytes, each through one 256-entry table.
void LutRowBytesPlain(const uint8_t* src, uint8_t* dst, size_t n, const uint8_t* lut);

// The same lookup for whole frames: two bytes at a time through a table of
// byte pairs (128 KB, built once per call), which halves the work per byte.
// Small images, where building the pair table would cost more than it
// saves, use the byte table alone. The pair table is built in memory the
// constructing thread keeps from call to call (a frame allocates nothing);
// a second table alive on that thread at once gets its own. Row may run on
// any thread while the object lives.
class CByteLut {
public:
    CByteLut(const uint8_t* lut, size_t totalBytes);
    ~CByteLut();
    CByteLut(const CByteLut&) = delete;
    CByteLut& operator=(const CByteLut&) = delete;
    void Row(const uint8_t* src, uint8_t* dst, size_t n) const;

private:
    const uint8_t* m_Lut;
    const uint16_t* m_Pairs = nullptr;  // null: the byte table alone
    bool m_ThreadTable = false;         // m_Pairs is the thread's kept table
    std::vector<uint16_t> m_OwnPairs;
};

// Colour pixels of 3 or 4 bytes: blue, green and red each through their own
// table; a fourth byte is left as the destination held it.
void LutRowBgr(const uint8_t* src, uint8_t* dst, size_t pixels, int32_t pixelBytes, const uint8_t* blue,
               const uint8_t* green, const uint8_t* red);

// 16-bit samples through one table of `entries` entries; a sample at or above
// the table size takes the last entry. With 4 samples per pixel the fourth is
// left as the destination held it; otherwise every sample is mapped.
void LutRowWords(const uint16_t* src, uint16_t* dst, size_t pixels, int32_t pixelSamples, const uint16_t* lut,
                 uint32_t entries);
