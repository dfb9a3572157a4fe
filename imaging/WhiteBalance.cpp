#include "imaging/WhiteBalance.h"

#include <climits>
#include <cmath>

namespace {

struct ChannelSums {
    uint64_t sum[3] = {0, 0, 0};  // by BayerColour
    uint64_t count[3] = {0, 0, 0};

    double Mean(BayerColour c) const
    {
        const int i = int(c);
        return double(sum[i]) / double(count[i]);  // 0 / 0 when the channel is empty
    }
};

// Visits the ROI from its top row down, or from its bottom row up when
// flipped; the row bit counts from the first row visited and the column bit
// from the ROI's first column in every row.
ChannelSums Measure(const IMGDESC& d, const IMGBAYERPARAM& block)
{
    ChannelSums sums;
    const int32_t rows = ImgRoiHeight(d);
    const int32_t cols = ImgRoiWidth(d);
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t r = block.flipVertical ? d.roi.bottom - 1 - k : d.roi.top + k;
        const uint8_t* row = ImgRow(d, r) + d.roi.left;
        const int32_t rowBit = (block.phase & 1) ^ (k & 1);
        for (int32_t j = 0; j < cols; ++j) {
            const int i = int(BayerColourOf(rowBit, ((block.phase >> 1) & 1) ^ (j & 1)));
            sums.sum[i] += row[j];
            ++sums.count[i];
        }
    }
    return sums;
}

// A computed gain as an integer. A channel without samples or a black
// reference makes the quotient undefined (100 then); a black channel makes it
// infinite (the highest gain then). The limits are applied afterwards.
int32_t GainValue(double gain, int32_t gainMax)
{
    if (std::isnan(gain))
        return 100;
    if (gain >= double(INT32_MAX))
        return gainMax;
    return int32_t(gain);  // toward zero
}

int32_t Limit(int32_t gain, const IMGBAYERPARAM& block)
{
    if (gain < block.gainMin)
        gain = block.gainMin;
    if (gain > block.gainMax)
        gain = block.gainMax;
    return gain;
}

}  // namespace

IMGRESULT ImgWhiteBalance(IMGDESC* dst, IMGDESC*, IMGPARAM* param, void*, intptr_t)
{
    bool useDefaults = false;
    const IMGCALL call{dst, nullptr, param, ImgSource::None, IMGPARAM_BAYER, IMGPARAM_BAYER_SIZE};
    if (IMGRESULT r = ImgCheckCall(call, &useDefaults); r != IMG_OK)
        return r;
    if (dst->bitCount == 16)
        return IMG_ERR_NOTIMPL;
    if (dst->bitCount != 8)
        return IMG_ERR_FORMAT;
    IMGBAYERPARAM local;
    // The gains go back through the caller's block.
    IMGBAYERPARAM* block = useDefaults ? &local : reinterpret_cast<IMGBAYERPARAM*>(param);
    const ChannelSums sums = Measure(*dst, *block);
    const double mG = sums.Mean(BayerColour::Green);
    const double mB = sums.Mean(BayerColour::Blue);
    const double mR = sums.Mean(BayerColour::Red);
    // In this order, so that the last digit comes out as the balance has
    // always computed it.
    const double h = mG + mB + mR;
    const double q = h / mG / 3;
    const int32_t gainB = GainValue(h / mB / 3 * 100 / q, block->gainMax);
    const int32_t gainR = GainValue(h / mR / 3 * 100 / q, block->gainMax);
    block->gainB = Limit(gainB, *block);
    block->gainG = Limit(100, *block);
    block->gainR = Limit(gainR, *block);
    return IMG_OK;
}
