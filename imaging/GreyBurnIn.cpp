/*
 * Blends drawings made on two 8-bit layers into 16-bit grey samples. Create must come first, then
 * the same drawing through both painters, then BurnInto, which derives coverage and grey from each
 * pair of layer pixels.
 */
#include "imaging/GreyBurnIn.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kOpaque = 255;

// One sample under a drawing that leaves overBlack over black and
// overWhite over white; full is the largest sample of the data bits.
uint32_t BurntSample(uint32_t sample, int32_t overBlack, int32_t overWhite, uint32_t full)
{
    // Coverage runs from 0 to 255. With 100 over black and 227 over white it is 128; a 12-bit
    // sample of 1000 then becomes (1000 * 127 + 100 * 4095 + 127) / 255 = 2104.
    const int32_t coverage = std::clamp(kOpaque - (overWhite - overBlack), 0, kOpaque);
    const uint64_t kept = uint64_t(std::min(sample, full)) * uint64_t(kOpaque - coverage);
    const uint64_t laid = uint64_t(overBlack) * full;
    return uint32_t(std::min<uint64_t>((kept + laid + kOpaque / 2) / kOpaque, full));
}

bool MakeLayer(CDibImage& layer, int32_t width, int32_t height, uint8_t level)
{
    if (!layer.Create(width, height, 8) || !layer.m_hDC)
        return false;
    std::memset(layer.m_pBits, level, layer.ImageSize());
    return true;
}

}  // namespace

bool CGreyBurnIn::Create(int32_t width, int32_t height)
{
    return MakeLayer(m_OverBlack, width, height, 0) && MakeLayer(m_OverWhite, width, height, kOpaque);
}

bool CGreyBurnIn::BurnInto(CDibImage& samples, int32_t dataBits, int32_t rightAligned)
{
    if (samples.m_BitCount != 16 || samples.IsEmpty() || m_OverBlack.IsEmpty() ||
        samples.m_Width != m_OverBlack.m_Width || samples.m_Height != m_OverBlack.m_Height)
        return false;
    const int32_t bits = std::clamp(dataBits, 8, 16);
    const int32_t shift = rightAligned ? 0 : 16 - bits;
    const uint32_t full = (uint32_t(1) << bits) - 1;
    for (int32_t y = 0; y < samples.m_Height; ++y) {
        const uint8_t* black = m_OverBlack.Row(y);
        const uint8_t* white = m_OverWhite.Row(y);
        auto* row = reinterpret_cast<uint16_t*>(samples.Row(y));
        for (int32_t x = 0; x < samples.m_Width; ++x) {
            // Skipping untouched pixels keeps their words bit for bit; the shift down and back
            // would clear bits below the data bits.
            if (black[x] == 0 && white[x] == kOpaque)
                continue;
            row[x] = uint16_t(BurntSample(uint32_t(row[x]) >> shift, black[x], white[x], full) << shift);
        }
    }
    return true;
}
