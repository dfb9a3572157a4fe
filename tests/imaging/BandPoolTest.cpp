// The operations that run in row bands on a CBandPool give the pixels of
// one band: odd sizes, every Bayer phase, flipped and partial areas, both
// depths; and the defect pass against its rule applied pixel by pixel, on
// noise and on frames with a few defects, with its list of positions.
#include "imaging/BandPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/DefectCorrect.h"
#include "imaging/Demosaic.h"
#include "imaging/ReduceTo8.h"
#include "tests/support/DefectFrames.h"
#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

// Sizes that do not divide into equal bands, with areas that start on odd
// rows and columns, and rows of several runs of the defect pass.
struct SHAPE {
    // The area is given as left, top, right, bottom, with right and bottom exclusive: {3, 7, 96,
    // 190} covers 93 x 183 pixels.
    int32_t width, height;
    IMGRECT roi;
};
const SHAPE kShapes[] = {
    {37, 29, {0, 0, 37, 29}},
    {101, 203, {0, 0, 101, 203}},
    {101, 203, {3, 7, 96, 190}},
    {64, 131, {1, 0, 63, 131}},
    {2101, 9, {1, 1, 2100, 9}},     // the defect pass in four strips
    {2101, 67, {3, 2, 2100, 67}},
};

// Band pools to compare with one band: helpers 0 (one band by rule) to 3.
class BandPoolTest : public ::testing::Test {
protected:
    // Runs op from source into an image of outBits on one band and on the
    // pool; both succeed and give the same pixels.
    template <class Op>
    void ExpectOneBandsPixels(CRawImage& source, int32_t outBits, const IMGRECT& roi, const std::string& what, Op op)
    {
        // Both targets are made alike and get the same area, so the only difference between the
        // two runs is the pool.
        CRawImage one(source.width, source.height, outBits), banded(source.width, source.height, outBits);
        IMGDESC s = source.Describe(roi);
        IMGDESC d1 = one.Describe(roi), d2 = banded.Describe(roi);
        // A null pool means one band on the calling thread. A failing ASSERT leaves only this
        // helper, so the calling test goes on with its next case.
        ASSERT_EQ(op(&d1, &s, nullptr), IMG_OK) << what;
        ASSERT_EQ(op(&d2, &s, &m_Pool), IMG_OK) << what;
        EXPECT_EQ(FirstDifference(banded, one), "") << what;
    }

    // Three helpers besides the calling thread. The fixture is built once per test, so the cases
    // of one test reuse the same pool.
    CBandPool m_Pool{3};
};

// One way of running the defect pass: the feature word that picks the kernel, whether it gets the
// pool, and whether it records the positions.
struct RUN {
    int32_t features;
    bool strips, record;
};

// Each feature word appears twice, without and with the pool, and one recording run on the native
// features follows, so three words would give seven runs.
std::vector<RUN> DefectRuns()
{
    std::vector<RUN> runs;
    for (int32_t features : KernelFeatureWords(false)) {
        runs.push_back({features, false, false});
        runs.push_back({features, true, false});
    }
    runs.push_back({NativeCpuFeatures(), false, true});
    return runs;
}

// The rule applied pixel by pixel gives the expected image and positions once per case; each run
// from DefectRuns is then held against the same result, so kernels and strips are compared with
// the rule and not with each other.
TEST_F(BandPoolTest, DefectPassMatchesTheRuleInBands)
{
    for (const SHAPE& shape : kShapes)
        for (int32_t bits : {8, 16})
            for (int32_t bayer : {0, 1})
                for (int32_t threshold : {0, 1, 20, 50, 300, INT32_MAX})
                    for (bool sparse : {false, true}) {
                        const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                                 " bits " + std::to_string(bits) + " d " + std::to_string(bayer + 1) +
                                                 " T " + std::to_string(threshold) + (sparse ? " sparse" : " noise");
                        CRawImage source(shape.width, shape.height, bits);
                        // The remainder keeps the sum small. Adding INT32_MAX itself would
                        // overflow the signed arithmetic before the cast.
                        const uint32_t seed = uint32_t(shape.width * 7 + bits + bayer + threshold % 97);
                        if (sparse)
                            zmtest::MakeSparseDefects(source, seed);
                        else
                            source.Randomize(seed);
                        CRawImage expected = source;
                        // Bayer images compare with pixels two steps away, since the direct
                        // neighbours have another colour. The product is widened first because
                        // INT32_MAX * 16 does not fit in 32 bits; a threshold of 20 becomes 320.
                        const std::vector<POINT> replaced = zmtest::ApplyDefectRule(expected, shape.roi, bayer ? 2 : 1,
                                                                 bits == 8 ? threshold : int64_t(threshold) * 16);
                        // Each kernel in one band, in strips, and recording
                        // the positions.
                        for (const RUN& run : DefectRuns()) {
                            CBandPool* pool = run.strips ? &m_Pool : nullptr;
                            // The pass changes its image in place, so each run starts from a new
                            // copy. The block is new as well, since the pass writes its count
                            // there.
                            CRawImage image = source;
                            IMGCORRPARAM block;
                            if (run.record)
                                block.listMode = DEFECT_LIST_RECORD;
                            block.threshold = threshold;
                            block.thresholdScale = 0;
                            block.bayerNeighbours8 = 0;
                            block.bayerNeighbours = bayer;
                            IMGDESC desc = image.Describe(shape.roi);
                            const std::string how = what + " features " + std::to_string(run.features) +
                                                    (run.strips ? " strips" : "") + (run.record ? " record" : "");
                            ASSERT_EQ(ImgCorrectDefectsFor(run.features, &desc, &desc, AsParam(block), pool), IMG_OK)
                                << how;
                            EXPECT_EQ(FirstDifference(image, expected), "") << how;
                            // The count is expected from each run, with or without recording; the
                            // list of positions is checked only where it was asked for.
                            EXPECT_EQ(block.count, int32_t(replaced.size())) << how;
                            if (run.record) {
                                EXPECT_TRUE(zmtest::SamePositions(block.defects, replaced)) << what;
                            }
                        }
                    }
}

// The Bayer pattern changes from row to row, so a band that starts on an odd row has to work out
// its phase from its place in the area, and with a flip from the other end. A mistake there gives
// different colours from one band's result.
TEST_F(BandPoolTest, DemosaicInBandsGivesOneBandsPixels)
{
    for (const SHAPE& shape : kShapes)
        for (int32_t phase = 0; phase < 4; ++phase)
            for (int32_t flip : {0, 1})
                for (int32_t method : {DEMOSAIC_PLAIN, DEMOSAIC_VEC256})
                    for (int32_t bits : {8, 16}) {
                        // The 16-bit depth is run with the plain method only, which leaves three
                        // combinations of method and depth for each shape, phase and flip.
                        if (bits == 16 && method != DEMOSAIC_PLAIN)
                            continue;
                        const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                                 " phase " + std::to_string(phase) + " flip " +
                                                 std::to_string(flip) + " method " + std::to_string(method) +
                                                 " bits " + std::to_string(bits);
                        CRawImage raw(shape.width, shape.height, bits);
                        // The limit matches the 12 data bits set in the block below.
                        raw.Randomize(uint32_t(phase * 31 + flip + shape.height), 0x0FFF);
                        IMGBAYERPARAM b;
                        b.phase = phase;
                        b.flipVertical = flip;
                        b.method = method;
                        b.fillBorder = 1;
                        b.dataBits = 12;
                        b.gainR = 130;
                        // Three channels come out for each raw sample, so 8 bits become 24 and 16
                        // bits become 48.
                        ExpectOneBandsPixels(raw, bits == 8 ? 24 : 48, shape.roi, what,
                                             [&](IMGDESC* d, IMGDESC* s, CBandPool* pool) {
                                                 return ImgDemosaicFor(NativeCpuFeatures(), d, s, AsParam(b), pool);
                                             });
                    }
}

TEST_F(BandPoolTest, TonesAndReductionInBandsGiveOneBandsPixels)
{
    for (const SHAPE& shape : kShapes) {
        for (int32_t bits : {8, 16, 24}) {
            CRawImage source(shape.width, shape.height, bits);
            source.Randomize(uint32_t(bits + shape.width));
            IMGLUTPARAM p;
            InitImgLutParam(&p);
            p.mode = LUT_GAMMA;
            p.gamma = 150;
            // The random 16-bit words use the full range, so the block declares 16 data bits. The
            // 8-bit and 24-bit depths do not depend on this field.
            p.dataBits = 16;
            ExpectOneBandsPixels(source, bits, shape.roi, "tones, bits " + std::to_string(bits),
                                 [&](IMGDESC* d, IMGDESC* s, CBandPool* pool) {
                                     return ImgApplyLutFor(NativeCpuFeatures(), d, s, AsParam(p), pool);
                                 });
        }
        // With a flip, a band's target rows come from the opposite end of the source area, so the
        // row mapping must use the height of the whole area and not of the band.
        for (int32_t flip : {0, 1}) {
            CRawImage source(shape.width, shape.height, 16);
            source.Randomize(uint32_t(flip + shape.height));
            IMGFLIPPARAM b;
            b.flipVertical = flip;
            b.dataBits = 12;
            b.rightAligned = 0;
            ExpectOneBandsPixels(source, 8, shape.roi, "reduction, flip " + std::to_string(flip),
                                 [&](IMGDESC* d, IMGDESC* s, CBandPool* pool) {
                                     return ImgReduceTo8For(NativeCpuFeatures(), d, s, AsParam(b), pool);
                                 });
        }
    }
}

TEST(BandPool, CoversEveryItemOnceInBandsOfAtLeastTheMinimum)
{
    // 0 helpers is the case without threads. Among the sizes, 33 items with a minimum of 32 cannot
    // make two full bands.
    for (int32_t helpers : {0, 1, 3})
        for (auto [items, minItems] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{1000, 32}, std::pair{33, 32}}) {
            CBandPool pool(helpers);
            std::vector<int32_t> seen(size_t(items), 0);
            // Bands run at the same time and share the plain counters, the smallest size and the
            // number of bands, so the lock covers the whole body.
            std::mutex lock;
            int32_t smallest = INT32_MAX, bands = 0;
            pool.Run(items, minItems, [&](int32_t from, int32_t to) {
                std::lock_guard guard(lock);
                for (int32_t i = from; i < to; ++i)
                    ++seen[size_t(i)];
                ++bands;
                // The band that ends at the last item may be a shorter rest, so it is left out of
                // the minimum.
                if (to < items)
                    smallest = std::min(smallest, to - from);
            });
            // Counts the entries that are exactly 1, so an item skipped or done twice makes the
            // number fall short.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), items) << helpers << " " << items;
            if (bands > 1) {
                EXPECT_GE(smallest, minItems) << helpers << " " << items;
            }
            if (helpers == 0) {
                EXPECT_EQ(bands, 1);
            }
        }
}

// Only the band that starts at item 0 throws, and there is one such band however the items are
// split.
TEST(BandPool, AnExceptionOfABandReachesTheCallerAfterEveryBand)
{
    CBandPool pool(3);
    std::atomic<int32_t> done{0};
    EXPECT_THROW(pool.Run(64, 1,
                          [&](int32_t from, int32_t to) {
                              // Added before the throw, so the failing band's items count too.
                              done.fetch_add(to - from);
                              if (from == 0)
                                  throw std::runtime_error("band");
                          }),
                 std::runtime_error);
    // The full 64 shows that the other bands still ran and that Run waited for them before passing
    // the exception on. The bands hold references to the caller's locals, so returning earlier
    // would leave those dangling.
    EXPECT_EQ(done.load(), 64);
}

}  // namespace
