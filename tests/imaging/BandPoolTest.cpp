// The operations that run in row bands on a CBandPool give the pixels of
// one band: odd sizes, every Bayer phase, flipped and partial areas, both
// depths; and the defect pass against its rule applied pixel by pixel.
#include "imaging/BandPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/DefectCorrect.h"
#include "imaging/Demosaic.h"
#include "imaging/ReduceTo8.h"
#include "tests/support/RawImage.h"

namespace {

// Sizes that do not divide into equal bands, with areas that start on odd
// rows and columns, and rows of several runs of the defect pass.
struct SHAPE {
    int32_t width, height;
    IMGRECT roi;
};
const SHAPE kShapes[] = {
    {37, 29, {0, 0, 37, 29}},
    {101, 203, {0, 0, 101, 203}},
    {101, 203, {3, 7, 96, 190}},
    {64, 131, {1, 0, 63, 131}},
    {2101, 9, {1, 1, 2100, 9}},  // rows longer than the defect pass's runs
};

// Band pools to compare with one band: helpers 0 (one band by rule) to 3.
class BandPoolTest : public ::testing::Test {
protected:
    CBandPool m_Pool{3};
};

TEST_F(BandPoolTest, DefectPassMatchesTheRuleInBands)
{
    for (const SHAPE& shape : kShapes)
        for (int32_t bits : {8, 16})
            for (int32_t bayer : {0, 1})
                for (int32_t threshold : {0, 1, 20, 50, 300, INT32_MAX}) {
                    const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                             " bits " + std::to_string(bits) + " d " + std::to_string(bayer + 1) +
                                             " T " + std::to_string(threshold);
                    CRawImage source(shape.width, shape.height, bits);
                    source.Randomize(uint32_t(shape.width * 7 + bits + bayer + threshold % 97));
                    // The rule, pixel by pixel in scan order, in place.
                    CRawImage expected = source;
                    const int32_t d = bayer ? 2 : 1;
                    const int64_t t = bits == 8 ? threshold : int64_t(threshold) * 16;
                    const int32_t w = shape.roi.right - shape.roi.left, h = shape.roi.bottom - shape.roi.top;
                    int32_t replaced = 0;
                    auto at = [&](int32_t x, int32_t y) -> int64_t {
                        x += shape.roi.left;
                        y += shape.roi.top;
                        return bits == 8 ? int64_t(expected.At(x, y)) : int64_t(expected.At<uint16_t>(x, y));
                    };
                    for (int32_t y = d; y < h - d; ++y)
                        for (int32_t x = d; x < w - d; ++x) {
                            const int64_t m = (at(x - d, y) + at(x + d, y) + at(x, y - d) + at(x, y + d)) >> 2;
                            if (std::llabs(at(x, y) - m) < t)
                                continue;
                            ++replaced;
                            if (bits == 8)
                                expected.At(x + shape.roi.left, y + shape.roi.top) = uint8_t(m);
                            else
                                expected.At<uint16_t>(x + shape.roi.left, y + shape.roi.top) = uint16_t(m);
                        }
                    for (CBandPool* pool : {static_cast<CBandPool*>(nullptr), &m_Pool}) {
                        CRawImage image = source;
                        IMGCORRPARAM block;
                        block.threshold = threshold;
                        block.thresholdScale = 0;
                        block.bayerNeighbours8 = 0;
                        block.bayerNeighbours = bayer;
                        IMGDESC desc = image.Describe(shape.roi);
                        ASSERT_EQ(ImgCorrectDefectsBands(pool, &desc, &desc, AsParam(block)), IMG_OK) << what;
                        EXPECT_EQ(FirstDifference(image, expected), "") << what << (pool ? " in bands" : "");
                        EXPECT_EQ(block.count, replaced) << what;
                    }
                }
}

TEST_F(BandPoolTest, DemosaicInBandsGivesOneBandsPixels)
{
    for (const SHAPE& shape : kShapes)
        for (int32_t phase = 0; phase < 4; ++phase)
            for (int32_t flip : {0, 1})
                for (int32_t method : {DEMOSAIC_PLAIN, DEMOSAIC_VEC256})
                    for (int32_t bits : {8, 16}) {
                        if (bits == 16 && method != DEMOSAIC_PLAIN)
                            continue;
                        const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                                 " phase " + std::to_string(phase) + " flip " +
                                                 std::to_string(flip) + " method " + std::to_string(method) +
                                                 " bits " + std::to_string(bits);
                        CRawImage raw(shape.width, shape.height, bits);
                        raw.Randomize(uint32_t(phase * 31 + flip + shape.height), 0x0FFF);
                        IMGBAYERPARAM b;
                        b.phase = phase;
                        b.flipVertical = flip;
                        b.method = method;
                        b.fillBorder = 1;
                        b.dataBits = 12;
                        b.gainR = 130;
                        const int32_t outBits = bits == 8 ? 24 : 48;
                        CRawImage one(shape.width, shape.height, outBits), banded(shape.width, shape.height, outBits);
                        IMGDESC s = raw.Describe(shape.roi);
                        IMGDESC d1 = one.Describe(shape.roi), d2 = banded.Describe(shape.roi);
                        ASSERT_EQ(ImgDemosaicFor(NativeCpuFeatures(), &d1, &s, AsParam(b)), IMG_OK) << what;
                        ASSERT_EQ(ImgDemosaicFor(NativeCpuFeatures(), &d2, &s, AsParam(b), &m_Pool), IMG_OK) << what;
                        EXPECT_EQ(FirstDifference(banded, one), "") << what;
                    }
}

TEST_F(BandPoolTest, TonesAndReductionInBandsGiveOneBandsPixels)
{
    for (const SHAPE& shape : kShapes) {
        for (int32_t bits : {8, 16, 24}) {
            CRawImage source(shape.width, shape.height, bits);
            source.Randomize(uint32_t(bits + shape.width));
            CRawImage one(shape.width, shape.height, bits), banded(shape.width, shape.height, bits);
            IMGLUTPARAM p;
            InitImgLutParam(&p);
            p.mode = LUT_GAMMA;
            p.gamma = 150;
            p.dataBits = 16;
            IMGDESC s = source.Describe(shape.roi);
            IMGDESC d1 = one.Describe(shape.roi), d2 = banded.Describe(shape.roi);
            ASSERT_EQ(ImgApplyLutFor(NativeCpuFeatures(), &d1, &s, AsParam(p)), IMG_OK) << bits;
            ASSERT_EQ(ImgApplyLutFor(NativeCpuFeatures(), &d2, &s, AsParam(p), &m_Pool), IMG_OK) << bits;
            EXPECT_EQ(FirstDifference(banded, one), "") << "tones, bits " << bits;
        }
        for (int32_t flip : {0, 1}) {
            CRawImage source(shape.width, shape.height, 16);
            source.Randomize(uint32_t(flip + shape.height));
            CRawImage one(shape.width, shape.height, 8), banded(shape.width, shape.height, 8);
            IMGFLIPPARAM b;
            b.flipVertical = flip;
            b.dataBits = 12;
            b.rightAligned = 0;
            IMGDESC s = source.Describe(shape.roi);
            IMGDESC d1 = one.Describe(shape.roi), d2 = banded.Describe(shape.roi);
            ASSERT_EQ(ImgReduceTo8For(NativeCpuFeatures(), &d1, &s, AsParam(b)), IMG_OK) << flip;
            ASSERT_EQ(ImgReduceTo8For(NativeCpuFeatures(), &d2, &s, AsParam(b), &m_Pool), IMG_OK) << flip;
            EXPECT_EQ(FirstDifference(banded, one), "") << "reduction, flip " << flip;
        }
    }
}

TEST(BandPool, CoversEveryItemOnceInBandsOfAtLeastTheMinimum)
{
    for (int32_t helpers : {0, 1, 3})
        for (auto [items, minItems] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{1000, 32}, std::pair{33, 32}}) {
            CBandPool pool(helpers);
            std::vector<int32_t> seen(size_t(items), 0);
            std::mutex lock;
            int32_t smallest = INT32_MAX, bands = 0;
            pool.Run(items, minItems, [&](int32_t from, int32_t to) {
                std::lock_guard guard(lock);
                for (int32_t i = from; i < to; ++i)
                    ++seen[size_t(i)];
                ++bands;
                if (to < items)
                    smallest = std::min(smallest, to - from);
            });
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), items) << helpers << " " << items;
            if (bands > 1)
                EXPECT_GE(smallest, minItems) << helpers << " " << items;
            if (helpers == 0)
                EXPECT_EQ(bands, 1);
        }
}

}  // namespace
