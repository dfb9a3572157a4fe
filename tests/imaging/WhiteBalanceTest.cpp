// ImgWhiteBalance: the colour layouts, the order of the visit, the limits,
// channels without light and the checks.
#include "imaging/WhiteBalance.h"

#include <gtest/gtest.h>

#include "tests/support/RawImage.h"

namespace {

// A raw frame laid out as `phase` from its first memory row and column, with
// one value per colour.
CRawImage Mosaic(int32_t width, int32_t height, int32_t phase, int32_t green, int32_t blue, int32_t red)
{
    CRawImage f(width, height, 8);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const BayerColour c = BayerColourOf((phase ^ y) & 1, ((phase >> 1) ^ x) & 1);
            f.At(x, y) = uint8_t(c == BayerColour::Green ? green : c == BayerColour::Blue ? blue : red);
        }
    }
    return f;
}

struct Gains {
    int32_t b, g, r;
};

void ExpectGains(const Gains& g, const Gains& expected, const char* what)
{
    EXPECT_EQ(g.b, expected.b) << what;
    EXPECT_EQ(g.g, expected.g) << what;
    EXPECT_EQ(g.r, expected.r) << what;
}

Gains Balance(CRawImage& f, IMGBAYERPARAM b, IMGRECT roi)
{
    IMGDESC d = f.Describe(roi);
    EXPECT_EQ(ImgWhiteBalance(&d, nullptr, AsParam(b), nullptr, 0), IMG_OK);
    return {b.gainB, b.gainG, b.gainR};
}

TEST(WhiteBalance, LayoutsVisitOrderAndLimits)
{
    struct Case {
        const char* what;
        int32_t framePhase, width, height;
        IMGRECT roi;
        int32_t phase, flip, gainMin, gainMax;
        int32_t green, blue, red;
        Gains expected;
    } cases[] = {
        {"grey", 0, 8, 6, {0, 0, 8, 6}, 0, 0, 0, 600, 90, 90, 90, {100, 100, 100}},
        {"blue at half of green", 0, 8, 6, {0, 0, 8, 6}, 0, 0, 0, 600, 100, 50, 100, {200, 100, 100}},
        {"held at gainMax 150", 0, 8, 6, {0, 0, 8, 6}, 0, 0, 0, 150, 100, 50, 100, {150, 100, 100}},
        {"red at a quarter", 2, 8, 6, {0, 0, 8, 6}, 2, 0, 0, 600, 120, 120, 30, {100, 100, 400}},
        {"every layout: phase 3", 3, 8, 6, {0, 0, 8, 6}, 3, 0, 0, 600, 80, 40, 160, {200, 100, 50}},
        {"every layout: phase 1", 1, 8, 6, {0, 0, 8, 6}, 1, 0, 0, 600, 80, 40, 160, {200, 100, 50}},
        // Flipped, the first row visited is the last: an even number of ROI
        // rows laid out as phase 0 is measured with phase 1...
        {"flipped, phase 1", 0, 8, 6, {0, 0, 8, 6}, 1, 1, 0, 600, 100, 50, 100, {200, 100, 100}},
        // ...while phase 0 takes green for blue and red, and blue and red for
        // green (mean 75).
        {"flipped, phase 0", 0, 8, 6, {0, 0, 8, 6}, 0, 1, 0, 600, 100, 50, 100, {75, 100, 75}},
        {"gainMin raises green", 0, 8, 6, {0, 0, 8, 6}, 0, 0, 110, 600, 90, 90, 90, {110, 110, 110}},
        {"gainMin above gainMax", 0, 8, 6, {0, 0, 8, 6}, 0, 0, 300, 200, 90, 45, 90, {200, 200, 200}},
        // An odd ROI width: the column count restarts in every row, from the
        // ROI's first column (odd in memory: the layout shifts by one).
        {"odd width at column 1", 0, 9, 6, {1, 0, 8, 6}, 2, 0, 0, 600, 100, 50, 25, {200, 100, 400}},
        // The row count starts at the first ROI row (odd in memory).
        {"ROI at row 1", 0, 8, 7, {0, 1, 8, 7}, 1, 0, 0, 600, 100, 50, 25, {200, 100, 400}},
    };
    for (const Case& c : cases) {
        CRawImage f = Mosaic(c.width, c.height, c.framePhase, c.green, c.blue, c.red);
        const std::vector<uint8_t> before = f.bytes;
        IMGBAYERPARAM b;
        b.phase = c.phase;
        b.flipVertical = c.flip;
        b.gainMin = c.gainMin;
        b.gainMax = c.gainMax;
        ExpectGains(Balance(f, b, c.roi), c.expected, c.what);
        EXPECT_EQ(f.bytes, before) << c.what << ": the frame is only read";
    }
}

TEST(WhiteBalance, ChannelsWithoutLightGiveFiniteGains)
{
    struct Case {
        const char* what;
        int32_t width, height;
        int32_t green, blue, red;
        Gains expected;
    } cases[] = {
        // One column of phase 0 holds green and red only: without a blue
        // sample the sum of the means, and so both quotients, are undefined.
        {"no blue sample", 1, 6, 100, 50, 50, {100, 100, 100}},
        {"black blue", 8, 6, 100, 0, 50, {600, 100, 200}},
        {"black green", 8, 6, 0, 50, 50, {0, 100, 0}},
        {"black frame", 8, 6, 0, 0, 0, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        CRawImage f = Mosaic(c.width, c.height, 0, c.green, c.blue, c.red);
        IMGBAYERPARAM b;
        ExpectGains(Balance(f, b, {0, 0, c.width, c.height}), c.expected, c.what);
    }
}

TEST(WhiteBalance, RefusalsLeaveTheBlock)
{
    CRawImage f8(8, 8, 8), f16(8, 8, 16), f24(8, 8, 24);
    IMGDESC d8 = f8.Describe(), d16 = f16.Describe(), d24 = f24.Describe();
    IMGBAYERPARAM b;
    b.gainB = 123;
    b.gainG = 45;
    b.gainR = 67;
    IMGBAYERPARAM small = b;
    small.size = 71;
    IMGPARAM resize{28, IMGPARAM_RESIZE};
    IMGDESC shortDesc = d8;
    shortDesc.size = 47;
    struct Case {
        const char* what;
        IMGDESC* dst;
        IMGPARAM* param;
        IMGRESULT expected;
    } cases[] = {
        {"16-bit frame", &d16, AsParam(b), IMG_ERR_NOTIMPL}, {"24-bit frame", &d24, AsParam(b), IMG_ERR_FORMAT},
        {"no frame", nullptr, AsParam(b), IMG_ERR_NULL},     {"short descriptor", &shortDesc, AsParam(b), IMG_ERR_SIZE},
        {"block of type 3", &d8, &resize, IMG_ERR_PARAMTYPE}, {"block of 71 bytes", &d8, AsParam(small), IMG_ERR_SIZE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImgWhiteBalance(c.dst, nullptr, c.param, nullptr, 0), c.expected) << c.what;
        ExpectGains({b.gainB, b.gainG, b.gainR}, {123, 45, 67}, c.what);
    }
    EXPECT_EQ(ImgWhiteBalance(&d8, nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    // Defaults measure into the operation's own block; the source is not read.
    IMGPARAM defaults = DefaultParam();
    EXPECT_EQ(ImgWhiteBalance(&d8, &d24, &defaults, nullptr, 0), IMG_OK);
    EXPECT_EQ(ImgWhiteBalance(&d8, &d8, AsParam(b), nullptr, 0), IMG_OK);
}

}  // namespace
