/*
 * Exercises ImgResize and ImgReduceHalf from the outside, and their kernels directly, on small
 * images whose results can be worked out by hand or compared with a plain routine. The helpers
 * describe fresh regions for each call, because both entry points turn the regions in the
 * descriptors from picture rows into memory rows in place. Checks and refusals come first, then
 * nearest neighbour, area average, interpolation and halving, and last the path through CDibImage
 * and the kernel levels. The randomized tests use fixed seeds and print the case number, so that a
 * failure can be found again.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/BandPool.h"
#include "imaging/DibImage.h"
#include "imaging/Resize.h"
#include "imaging/kernels/ResizeInterp.h"
#include "imaging/kernels/ResizeKernels.h"
#include "imaging/CpuInfo.h"
#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

// Starts from what InitResizeParam sets and replaces the mode and the flip alone. A test that
// needs another data width, alignment or opacity changes that field in the returned block before
// the call.
IMGRESIZEPARAM Param(int32_t mode = IMGRESIZE_NEAREST, bool flip = false)
{
    IMGRESIZEPARAM p;
    InitResizeParam(&p);
    p.mode = mode;
    p.flipVertical = flip ? 1 : 0;
    return p;
}

// The right and bottom edges are exclusive, so the width and height serve as they are.
IMGRECT Whole(const CRawImage& image) { return {0, 0, image.width, image.height}; }

// Regions are given in picture rows, as the caller of ImgResize gives them.
IMGRESULT Resize(CRawImage& dst, CRawImage& src, IMGRESIZEPARAM p, IMGRECT dstRoi, IMGRECT srcRoi)
{
    // The descriptors are built anew on every call. ImgResize overwrites their regions with memory
    // rows, so a descriptor used twice would have its region turned over twice.
    IMGDESC d = dst.Describe(dstRoi), s = src.Describe(srcRoi);
    return ImgResize(&d, &s, AsParam(p), nullptr, 0);
}

IMGRESULT Resize(CRawImage& dst, CRawImage& src, const IMGRESIZEPARAM& p)
{
    return Resize(dst, src, p, Whole(dst), Whole(src));
}

// Uses both images in full, so the source must hold at least twice the destination's columns and
// rows. The parameter block carries the nearest mode, and the flip is the setting that the callers
// vary.
IMGRESULT Halve(CRawImage& dst, CRawImage& src, bool flip = false)
{
    IMGDESC d = dst.Describe(), s = src.Describe();
    IMGRESIZEPARAM p = Param(IMGRESIZE_NEAREST, flip);
    return ImgReduceHalf(&d, &s, AsParam(p), nullptr, 0);
}

// One row of 8-bit samples.
CRawImage GreyRow(const std::vector<int>& values)
{
    CRawImage image(int32_t(values.size()), 1, 8);
    for (size_t x = 0; x < values.size(); ++x)
        image.Pixel(int32_t(x), 0)[0] = uint8_t(values[x]);
    return image;
}

// Reads the first channel only, which stands for the whole pixel just where a test gave all
// channels the same value. The row counts in memory order, not picture order.
std::vector<int> GreyValues(CRawImage& image, int32_t memoryRow = 0)
{
    std::vector<int> v;
    for (int32_t x = 0; x < image.width; ++x)
        v.push_back(image.Pixel(x, memoryRow)[0]);
    return v;
}

// ---------------------------------------------------------------------------
// Checks, the routine table and the conversion of the regions.

TEST(ResizeChecks, RefusalsComeInTheFixedOrder)
{
    CRawImage dst(4, 4, 24);
    CRawImage src(4, 4, 24);
    IMGDESC d = dst.Describe(), s = src.Describe();
    IMGRESIZEPARAM good = Param();
    // Each call below breaks one rule, or several at once to show which one is reported. Together
    // they fix the order: null pointers, then the descriptor sizes, then the parameter type, then
    // the size of the parameter block.
    EXPECT_EQ(ImgResize(nullptr, nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    EXPECT_EQ(ImgResize(&d, nullptr, AsParam(good), nullptr, 0), IMG_ERR_NULL);
    EXPECT_EQ(ImgReduceHalf(&d, &s, nullptr, nullptr, 0), IMG_ERR_NULL);

    IMGDESC small = d;
    small.size = 47;
    // The header has the right size but the type of another operation. Passed along with the short
    // descriptor it must still give IMG_ERR_SIZE, since the descriptors are looked at before the
    // type.
    IMGPARAM wrongType{IMGPARAM_RESIZE_SIZE, IMGPARAM_CONVERT};
    EXPECT_EQ(ImgResize(&small, &s, &wrongType, nullptr, 0), IMG_ERR_SIZE);
    EXPECT_EQ(ImgResize(&d, &small, AsParam(good), nullptr, 0), IMG_ERR_SIZE);
    EXPECT_EQ(ImgResize(&d, &s, &wrongType, nullptr, 0), IMG_ERR_PARAMTYPE);
    IMGRESIZEPARAM shortBlock = good;
    // The type is right here and only the block's own size is wrong, so this refusal is the last
    // of the block checks.
    shortBlock.size = 27;
    EXPECT_EQ(ImgReduceHalf(&d, &s, AsParam(shortBlock), nullptr, 0), IMG_ERR_SIZE);

    // A defaults header of size 0 is accepted; no descriptor check runs, so a
    // width of 0 is not refused by the checks (mode 0 then writes nothing).
    IMGPARAM defaults{0, IMGPARAM_DEFAULT};
    EXPECT_EQ(ImgResize(&d, &s, &defaults, nullptr, 0), IMG_OK);
    IMGDESC noWidth = dst.Describe();
    noWidth.width = 0;
    EXPECT_EQ(ImgResize(&noWidth, &s, &defaults, nullptr, 0), IMG_OK);
}

TEST(ResizeChecks, RoutineTable)
{
    struct Case {
        int32_t dstBits, srcBits, mode;
        bool flip;
        int32_t dataBits;
        IMGRESULT expected;
    };
    // The columns are destination depth, source depth, mode, flip, data bits and result. The same
    // mode can pass without the flip and fail with it: 8 into 8 takes mode 2 plain but gives
    // IMG_ERR_MODE when flipped. For 16-bit sources the data width decides instead of the mode, so
    // mode 9 passes with 16 bits, while mode 99 with 11 bits is a format error and not a mode
    // error.
    const Case cases[] = {
        {8, 8, 0, false, 10, IMG_OK},           {8, 8, 2, false, 10, IMG_OK},
        {8, 8, 4, false, 10, IMG_OK},           {8, 8, 1, true, 10, IMG_OK},
        {8, 8, 3, true, 10, IMG_ERR_MODE},      {8, 8, 2, true, 10, IMG_ERR_MODE},
        {8, 8, 5, false, 10, IMG_ERR_MODE},     {8, 8, -1, false, 10, IMG_ERR_MODE},
        {8, 24, 0, false, 10, IMG_ERR_FORMAT},  {8, 16, 0, false, 10, IMG_ERR_FORMAT},
        {24, 8, 1, true, 10, IMG_OK},           {24, 8, 3, false, 10, IMG_ERR_MODE},
        {24, 16, 4, false, 12, IMG_OK},         {24, 16, 9, true, 16, IMG_OK},
        {24, 16, 0, false, 11, IMG_ERR_FORMAT}, {24, 16, 99, false, 11, IMG_ERR_FORMAT},
        {24, 24, 3, false, 10, IMG_OK},         {24, 24, 4, true, 10, IMG_ERR_MODE},
        {24, 32, 1, false, 10, IMG_OK},         {24, 32, 1, true, 10, IMG_OK},
        {24, 32, 2, false, 10, IMG_ERR_MODE},   {24, 48, 0, false, 10, IMG_ERR_FORMAT},
        {32, 32, 0, false, 10, IMG_ERR_FORMAT}, {16, 16, 0, false, 10, IMG_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        // Both regions are the whole images, so no case can fail on its region and the result
        // depends on depths, mode, flip and data bits alone.
        CRawImage dst(6, 5, c.dstBits);
        CRawImage src(9, 7, c.srcBits);
        IMGRESIZEPARAM p = Param(c.mode, c.flip);
        p.dataBits = c.dataBits;
        EXPECT_EQ(Resize(dst, src, p), c.expected)
            << c.dstBits << " <- " << c.srcBits << " mode " << c.mode << " flip " << c.flip;
    }
}

TEST(ResizeChecks, RegionsAreConvertedAfterTheBlockChecksOnly)
{
    CRawImage dst(8, 10, 24);
    CRawImage src(8, 6, 24);
    const IMGRECT dstRoi{1, 2, 5, 7}, srcRoi{0, 1, 8, 4};
    // The destination has 10 rows, so picture rows 2 to 7 become 10 - 7 = 3 to 10 - 2 = 8. The
    // source has 6, so 1 to 4 become 2 to 5. Columns stay as they are.
    const IMGRECT dstMem{1, 3, 5, 8}, srcMem{0, 2, 8, 5};  // height - bottom, height - top
    struct Case {
        int32_t mode, dataBits, srcBits;
        IMGRESULT expected;
    };
    // Codes 7 and 12 come after the conversion, 0 too.
    for (const Case& c : {Case{0, 10, 24, IMG_OK}, Case{7, 10, 24, IMG_ERR_MODE}, Case{0, 10, 48, IMG_ERR_FORMAT}}) {
        // The source is made per case because the last case needs a depth of 48 to be refused for
        // its format. The descriptors are new as well, so every pass starts from picture rows.
        CRawImage s(8, 6, c.srcBits);
        IMGDESC d = dst.Describe(dstRoi), sd = s.Describe(srcRoi);
        IMGRESIZEPARAM p = Param(c.mode);
        EXPECT_EQ(ImgResize(&d, &sd, AsParam(p), nullptr, 0), c.expected);
        EXPECT_EQ(std::vector<int32_t>({d.roi.left, d.roi.top, d.roi.right, d.roi.bottom}),
                  std::vector<int32_t>({dstMem.left, dstMem.top, dstMem.right, dstMem.bottom}));
        EXPECT_EQ(sd.roi.top, srcMem.top);
        EXPECT_EQ(sd.roi.bottom, srcMem.bottom);
    }
    // Codes 1 to 3 leave both regions as they were.
    IMGDESC d = dst.Describe(dstRoi), s = src.Describe(srcRoi);
    IMGPARAM wrongType{IMGPARAM_RESIZE_SIZE, IMGPARAM_LUT};
    IMGRESIZEPARAM shortBlock = Param();
    shortBlock.size = 20;
    EXPECT_EQ(ImgReduceHalf(&d, &s, &wrongType, nullptr, 0), IMG_ERR_PARAMTYPE);
    EXPECT_EQ(ImgResize(&d, &s, AsParam(shortBlock), nullptr, 0), IMG_ERR_SIZE);
    // Now the descriptor fails before the parameter block is reached. The regions of d and s have
    // been through three refused calls by the checks below, and one conversion among them would
    // show as a changed top or bottom.
    d.size = 12;
    EXPECT_EQ(ImgResize(&d, &s, AsParam(shortBlock), nullptr, 0), IMG_ERR_SIZE);
    EXPECT_EQ(d.roi.top, dstRoi.top);
    EXPECT_EQ(d.roi.bottom, dstRoi.bottom);
    EXPECT_EQ(s.roi.top, srcRoi.top);
    EXPECT_EQ(s.roi.bottom, srcRoi.bottom);
    // ImgReduceHalf converts too, also when it then refuses the depths.
    CRawImage dst24(4, 3, 24);
    // The top picture row of a 3-row image is memory row 2, so the region 0 to 1 must come back as
    // 2 to 3 even though the call is refused.
    IMGDESC d24 = dst24.Describe({0, 0, 4, 1});
    IMGDESC s24 = src.Describe({0, 0, 8, 2});
    IMGRESIZEPARAM def = Param();
    EXPECT_EQ(ImgReduceHalf(&d24, &s24, AsParam(def), nullptr, 0), IMG_ERR_FORMAT);
    EXPECT_EQ(d24.roi.top, 2);
    EXPECT_EQ(d24.roi.bottom, 3);
}

// Routines that rely on their regions refuse regions that would take them
// outside the pixels; mode 0 without the flip takes any region.
TEST(ResizeChecks, RegionsOutsideTheImagesAreRefusedWhereTheRoutineReliesOnThem)
{
    CRawImage dst(6, 6, 24);
    CRawImage src(6, 6, 24);
    // The first region runs three columns past the 6-pixel width. The second has equal left and
    // right edges and so holds no pixels, although its rows are valid.
    const IMGRECT beyond{3, 0, 9, 6}, empty{2, 2, 2, 5};
    EXPECT_EQ(Resize(dst, src, Param(IMGRESIZE_NEAREST), beyond, beyond), IMG_OK);
    EXPECT_EQ(Resize(dst, src, Param(IMGRESIZE_NEAREST), empty, Whole(src)), IMG_OK);
    // For these modes a destination reaching outside, a source reaching outside and an empty
    // source are each enough for a refusal. The other region is the whole image each time, which
    // pins the cause to one side.
    for (int mode : {2, 3, 4}) {
        EXPECT_EQ(Resize(dst, src, Param(mode), beyond, Whole(src)), IMG_ERR_ROI) << mode;
        EXPECT_EQ(Resize(dst, src, Param(mode), Whole(dst), beyond), IMG_ERR_ROI) << mode;
        EXPECT_EQ(Resize(dst, src, Param(mode), Whole(dst), empty), IMG_ERR_ROI) << mode;
    }
    // The flip takes away the tolerance that plain nearest neighbour has for a source region past
    // the edge.
    EXPECT_EQ(Resize(dst, src, Param(IMGRESIZE_NEAREST, true), Whole(dst), beyond), IMG_ERR_ROI);
    // Area averaging is strict about the destination only. Its windows leave out samples that lie
    // outside the source image, so a source region past the edge is accepted.
    EXPECT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA), beyond, Whole(src)), IMG_ERR_ROI);
    EXPECT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA), Whole(dst), beyond), IMG_OK);

    IMGDESC d = dst.Describe(), s = src.Describe();
    // The regions are valid here, so the missing pixel pointer is the one thing left to refuse.
    s.bits = nullptr;
    IMGRESIZEPARAM p = Param();
    EXPECT_EQ(ImgResize(&d, &s, AsParam(p), nullptr, 0), IMG_ERR_NOBITS);

    CRawImage half(3, 3, 8);

    CRawImage grey(6, 5, 8);
    EXPECT_EQ(Halve(half, grey), IMG_ERR_ROI);  // 5 rows cannot give 3
    // Two destination rows need four source rows. The fifth is left over, and a source larger than
    // needed is no error.
    CRawImage half2(3, 2, 8);
    EXPECT_EQ(Halve(half2, grey), IMG_OK);
}

// ---------------------------------------------------------------------------
// Nearest neighbour.

TEST(ResizeNearest, ColumnsAndRowsFollowTheTruncatedProduct)
{
    struct Case {
        int srcW, dstW;
        std::vector<int> columns;
    };
    // Column x reads trunc(x * srcW / dstW). For 10 into 3 the step is 3.33, which gives 0, 3.33
    // and 6.67, cut to 0, 3 and 6. For 3 into 2 the second column maps to 1.5 and takes column 1,
    // where rounding would have taken 2.
    const Case cases[] = {
        {10, 3, {0, 3, 6}}, {3, 2, {0, 1}}, {4, 2, {0, 2}}, {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}}, {5, 5, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases)
        for (int mode : {IMGRESIZE_NEAREST, IMGRESIZE_NEAREST_UNCHECKED}) {
            // Each sample holds its own column number, so the output values are the list of source
            // columns that were read.
            std::vector<int> ramp;
            for (int x = 0; x < c.srcW; ++x)
                ramp.push_back(x);
            CRawImage src = GreyRow(ramp), dst(c.dstW, 1, 8);
            ASSERT_EQ(Resize(dst, src, Param(mode)), IMG_OK);
            EXPECT_EQ(GreyValues(dst), c.columns) << c.srcW << " -> " << c.dstW << " mode " << mode;
        }
    // Rows: 10 into 3 take rows 0, 3 and 6 of the region in memory order.
    CRawImage column(1, 10, 8);
    CRawImage out(1, 3, 8);
    for (int y = 0; y < 10; ++y)
        column.Pixel(0, y)[0] = uint8_t(y);
    ASSERT_EQ(Resize(out, column, Param()), IMG_OK);
    EXPECT_EQ(std::vector<int>({out.Pixel(0, 0)[0], out.Pixel(0, 1)[0], out.Pixel(0, 2)[0]}), std::vector<int>({0, 3, 6}));
}

TEST(ResizeNearest, EnlargingRepeatsEachPixelInBothDirections)
{
    CRawImage src(4, 4, 24);
    CRawImage dst(8, 8, 24);
    src.Randomize(3);
    ASSERT_EQ(Resize(dst, src, Param()), IMG_OK);
    // At a step of one half, output positions 2k and 2k + 1 both cut down to source position k,
    // hence the integer division by 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst.Pixel(x, y)[c], src.Pixel(x / 2, y / 2)[c]) << x << "," << y;
}

TEST(ResizeNearest, RegionReachingBeyondTheDestinationWritesOnlyInside)
{
    CRawImage src(4, 4, 24);
    CRawImage dst = CRawImage::Filled(4, 4, 24, 200);
    src.Randomize(5);
    // Picture rows 1 and 2 are memory rows 1 and 2 of a 4-row image; columns
    // 2 to 5 reach two columns past the right edge.
    ASSERT_EQ(Resize(dst, src, Param(), {2, 1, 6, 3}, {0, 1, 4, 3}), IMG_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Both regions are 4 columns by 2 rows, so the step is 1 and output column x takes
            // source column x - 2. Source columns 2 and 3 would land on columns 4 and 5 and are
            // dropped. The fill value 200 must survive everywhere else.
            const bool written = y >= 1 && y <= 2 && x >= 2;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst.Pixel(x, y)[c], written ? src.Pixel(x - 2, y)[c] : 200) << x << "," << y;
        }
}

// With a pool the nearest routines write the destination's rows in bands:
// the same pixels as one band, for every depth, with and without the flip,
// for regions reaching past both images (skipped there) and within them.
TEST(ResizeNearest, BandsOnAPoolWriteTheSamePixels)
{
    CBandPool pool(3);
    std::mt19937 rng(128);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The depth goes by n modulo 5 and the flip by n modulo 4, so 60 cases run through all 20
    // pairings three times. Each depth is tested flipped in 3 cases and unflipped in 9.
    const int depths[][2] = {{8, 8}, {24, 24}, {24, 8}, {24, 16}, {24, 32}};
    for (int n = 0; n < 60; ++n) {
        const int dstBits = depths[n % 5][0], srcBits = depths[n % 5][1];
        CRawImage src(pick(1, 300), pick(1, 300), srcBits);
        src.Randomize(uint32_t(n));
        CRawImage one = CRawImage::Filled(pick(1, 200), pick(100, 400), dstBits, 7);
        // Both outputs start with the same fill, so the comparison of the buffers also catches a
        // band that writes outside its region or leaves out rows that one band would write.
        CRawImage banded(one);
        const bool flip = n % 4 == 0;
        // The flipped routine refuses regions outside the images, so only unflipped cases may
        // reach past the edges, here by up to 40 pixels.
        const int reach = flip ? 0 : 40;
        const int sl = pick(0, src.width - 1), st = pick(0, src.height - 1);
        const int dl = pick(-reach, one.width - 1), dt = pick(-reach, one.height - 1);
        // The right and bottom edges are drawn from one past the left and top, so a region has at
        // least one column and one row. An unflipped destination region can still lie wholly left
        // of or above the image.
        const IMGRECT srcRoi{sl, st, pick(sl + 1, src.width + reach), pick(st + 1, src.height + reach)};
        const IMGRECT dstRoi{dl, dt, pick(dl + 1, one.width + reach), pick(dt + 1, one.height + reach)};
        IMGRESIZEPARAM p = Param(IMGRESIZE_NEAREST, flip);
        IMGDESC d1 = one.Describe(dstRoi), s1 = src.Describe(srcRoi);
        IMGDESC d2 = banded.Describe(dstRoi), s2 = src.Describe(srcRoi);
        // The result code is kept and compared as well, so that the pool cannot change whether a
        // call is accepted. Each call has its own pair of descriptors, since the first one
        // converts the regions it is given.
        const IMGRESULT single = ImgResizeFor(NativeCpuFeatures(), &d1, &s1, AsParam(p));
        ASSERT_EQ(ImgResizeFor(NativeCpuFeatures(), &d2, &s2, AsParam(p), &pool), single) << "case " << n;
        ASSERT_TRUE(one.bytes == banded.bytes) << "case " << n << ", " << srcBits << " into " << dstBits;
    }
}

TEST(ResizeNearest, FlipTurnsTheResultUpsideDown)
{
    for (int bits : {8, 24}) {
        CRawImage src(5, 4, bits);
        // The height stays at 4 while the width goes from 5 to 3. Rows therefore map one to one,
        // and the flipped output must be the plain one with row y at 3 - y.
        CRawImage plain(3, 4, bits);
        CRawImage flipped(3, 4, bits);
        src.Randomize(11);
        ASSERT_EQ(Resize(plain, src, Param()), IMG_OK);
        ASSERT_EQ(Resize(flipped, src, Param(IMGRESIZE_NEAREST, true)), IMG_OK);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(plain.Row(y), flipped.Row(3 - y), size_t(3 * bits / 8)), 0) << bits << " row " << y;
    }
}

// 8 into 8 gathers bytes by vector where it can; 8 into 24 writes the same
// samples pixel by pixel.
TEST(ResizeNearest, GreyGatherAgreesWithGreyIntoColour)
{
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 200; ++n) {
        CRawImage src(pick(1, 200), pick(1, 20), 8), grey(pick(1, 160), pick(1, 12), 8);
        src.Randomize(uint32_t(n));
        CRawImage colour(grey.width, grey.height, 24);
        const bool flip = n % 3 == 0;
        // Without the flip the regions may reach past the images.
        const int reach = flip ? 0 : 5;
        const int sl = pick(0, src.width - 1), dl = pick(0, grey.width - 1);
        const IMGRECT srcRoi{sl, 0, pick(sl + 1, src.width + reach), src.height};
        const IMGRECT dstRoi{dl, 0, pick(dl + 1, grey.width + reach), grey.height};
        ASSERT_EQ(Resize(grey, src, Param(IMGRESIZE_NEAREST, flip), dstRoi, srcRoi), IMG_OK);
        ASSERT_EQ(Resize(colour, src, Param(IMGRESIZE_NEAREST, flip), dstRoi, srcRoi), IMG_OK);
        // The loop covers the whole images, including columns outside the region that neither call
        // writes, so it relies on both new images starting with equal contents. One colour channel
        // is enough, as grey input gives all three the same value.
        for (int y = 0; y < grey.height; ++y)
            for (int x = 0; x < grey.width; ++x)
                ASSERT_EQ(grey.Pixel(x, y)[0], colour.Pixel(x, y)[2]) << "case " << n << " at " << x << "," << y;
    }
}

TEST(ResizeNearest, GreyAndWordsBecomeGreyColour)
{
    CRawImage grey = GreyRow({77}), out(1, 1, 24);
    ASSERT_EQ(Resize(out, grey, Param()), IMG_OK);
    EXPECT_EQ(std::vector<int>({out.Pixel(0, 0)[0], out.Pixel(0, 0)[1], out.Pixel(0, 0)[2]}), std::vector<int>({77, 77, 77}));

    struct Case {
        int32_t dataBits, rightAligned;
        uint16_t word;
        int expected;
    };
    // Right-aligned words are shifted down by the data width less 8: 4095 >> 4 is 255 and 0x2000
    // >> 6 is 128. Left-aligned words give their high byte whatever the width, so 0xFFF0 gives
    // 255. A word too large for its width is not clamped: 1024 at 10 bits shifts to 256, of which
    // the low eight bits, 0, remain.
    const Case cases[] = {{12, 1, 4095, 255}, {12, 1, 2048, 128}, {12, 0, 0xFFF0, 255}, {10, 1, 1023, 255},
                          {10, 1, 512, 128},  {10, 1, 1024, 0},    {10, 0, 0x8000, 128}, {13, 1, 8191, 255},
                          {14, 1, 0x2000, 128}, {16, 1, 0xABCD, 0xAB}, {16, 0, 0x1234, 0x12}};
    for (const Case& c : cases)
        for (bool flip : {false, true}) {
            CRawImage words(1, 1, 16);
            CRawImage dst(1, 1, 24);
            words.SetWord(0, 0, c.word);
            IMGRESIZEPARAM p = Param(IMGRESIZE_BICUBIC, flip);  // the mode is not read for 16-bit sources
            p.dataBits = c.dataBits;
            p.rightAligned = c.rightAligned;
            ASSERT_EQ(Resize(dst, words, p), IMG_OK);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(dst.Pixel(0, 0)[ch], c.expected) << c.dataBits << "/" << c.rightAligned << " " << c.word;
        }
}

TEST(ResizeNearest, ThirtyTwoBitSourcesAreLaidOverTheDestination)
{
    struct Case {
        int32_t opacity;
        uint8_t alpha, source, before, expected;
        bool flip;
    };
    // The columns are opacity, alpha, source, previous destination value, result and flip. Alpha 0
    // keeps the destination whatever the source colour. At opacity 50 and alpha 255 the two meet
    // halfway: (200 + 100) / 2 = 150. The flipped row with the same numbers gives 200, because
    // opacity plays no part there.
    const Case cases[] = {
        {100, 0, 255, 77, 77, false},  {100, 255, 200, 77, 200, false}, {100, 128, 255, 0, 128, false},
        {50, 255, 200, 100, 150, false}, {50, 0, 200, 100, 100, false},  {0, 255, 200, 100, 100, false},
        // Without the tables: the flipped routine mixes by alpha alone.
        {50, 255, 200, 100, 200, true}, {50, 128, 255, 0, 128, true},    {50, 0, 200, 100, 100, true},
    };
    for (const Case& c : cases) {
        CRawImage src(1, 1, 32);
        CRawImage dst = CRawImage::Filled(1, 1, 24, c.before);
        // The three colour bytes come first and alpha is the fourth. The destination is filled
        // beforehand, since the result depends on what it held.
        uint8_t* p = src.Pixel(0, 0);
        p[0] = p[1] = p[2] = c.source;
        p[3] = c.alpha;
        IMGRESIZEPARAM param = Param(IMGRESIZE_NEAREST, c.flip);
        param.opacity = c.opacity;
        ASSERT_EQ(Resize(dst, src, param), IMG_OK);
        EXPECT_EQ(dst.Pixel(0, 0)[1], c.expected) << "opacity " << c.opacity << " alpha " << int(c.alpha);
    }
}

// ---------------------------------------------------------------------------
// Mode 1, area average.

TEST(ResizeArea, WindowsAreCentredAndLeaveOutPositionsOutsideTheImage)
{
    struct Case {
        std::vector<int> src;
        IMGRECT srcRoi;
        int dstW;
        int srcBits;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // sx = 2 at the left edge: column -1 is outside, so output 0 is column
        // 0 alone and output 1 averages columns 1 and 2.
        {{10, 20, 30, 40}, {0, 0, 4, 1}, 2, 8, {10, 25}},
        {{10, 20, 30, 40}, {0, 0, 4, 1}, 2, 24, {10, 25}},
        // Further right only 24 into 24 reads the column left of the region.
        {{5, 10, 20, 30, 40, 50}, {1, 0, 5, 1}, 2, 8, {10, 25}},
        {{5, 10, 20, 30, 40, 50}, {1, 0, 5, 1}, 2, 24, {7, 25}},
        // Enlarging: still two columns, the second left out at the right edge;
        // 1 and 2 give trunc(1.5).
        {{10, 20}, {0, 0, 2, 1}, 4, 8, {15, 15, 20, 20}},
        {{1, 2}, {0, 0, 2, 1}, 3, 24, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        CRawImage src(int32_t(c.src.size()), 1, c.srcBits), dst(c.dstW, 1, c.srcBits);
        // All bytes of a pixel get the same value, so one expected list serves both the 8-bit and
        // the 24-bit cases.
        for (size_t x = 0; x < c.src.size(); ++x)
            std::memset(src.Pixel(int32_t(x), 0), c.src[x], size_t(src.BytesPerPixel()));
        ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA), Whole(dst), c.srcRoi), IMG_OK);
        EXPECT_EQ(GreyValues(dst), c.expected) << c.srcBits;
        if (c.srcBits == 24) {
            EXPECT_EQ(dst.Pixel(0, 0)[2], c.expected[0]);
        }
    }
}

TEST(ResizeArea, ReducesTwoByTwoBlocksAndEnlargesGreyIntoColour)
{
    // 4 x 4 into 2 x 2 (sy = 2): rows are centred like columns.
    CRawImage src(4, 4, 8);
    CRawImage dst(2, 2, 24);
    // The value names its position: 21 is row 2, column 1. The sums checked below thus show which
    // samples entered each window.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Pixel(x, y)[0] = uint8_t(10 * y + x);
    ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA)), IMG_OK);
    // Row and column windows start one before the mapped position; the
    // positions before the region are left out.
    EXPECT_EQ(dst.Pixel(0, 0)[0], 0);                        // row 0, column 0 alone
    EXPECT_EQ(dst.Pixel(1, 0)[2], (1 + 2) / 2);              // row 0, columns 1 and 2
    EXPECT_EQ(dst.Pixel(0, 1)[1], (10 + 20) / 2);            // rows 1 and 2, column 0
    // The sum is 66, and 66 / 4 is cut to 16.
    EXPECT_EQ(dst.Pixel(1, 1)[0], (11 + 12 + 21 + 22) / 4);  // rows 1 and 2, columns 1 and 2
}

// With the flip the relative rows count from the region's last memory row.
TEST(ResizeArea, FlippedRowsCountFromTheLastRow)
{
    for (int bits : {8, 24})
        for (bool flip : {false, true}) {
            CRawImage src(1, 4, bits);
            CRawImage dst(1, 2, bits);
            for (int y = 0; y < 4; ++y)
                std::memset(src.Pixel(0, y), 10 * (y + 1), size_t(bits / 8));
            ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA, flip)), IMG_OK);
            // sy = 2: windows of two rows starting one before the mapped row.
            const std::vector<int> expected = flip ? std::vector<int>{40, 25} : std::vector<int>{10, 25};
            EXPECT_EQ(std::vector<int>({dst.Pixel(0, 0)[0], dst.Pixel(0, 1)[0]}), expected) << bits << " flip " << flip;
        }
}

TEST(ResizeArea, ThirtyTwoBitSamplesAreCompositedBeforeAveraging)
{
    // Two samples, alpha 255 and 0, over a destination of 100 at opacity 100:
    // (200 + 100) / 2 = 150. The window begins at the mapped sample.
    CRawImage src(2, 1, 32);
    CRawImage dst = CRawImage::Filled(1, 1, 24, 100);
    uint8_t* a = src.Pixel(0, 0);
    uint8_t* b = src.Pixel(1, 0);
    a[0] = a[1] = a[2] = 200, a[3] = 255;
    b[0] = b[1] = b[2] = 50, b[3] = 0;
    // The order matters for the number. Averaging colour and alpha first would give colour 125 at
    // about half alpha, and about 112 over the destination instead of 150.
    ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA)), IMG_OK);
    EXPECT_EQ(dst.Pixel(0, 0)[0], 150);
    CRawImage flipped = CRawImage::Filled(1, 1, 24, 100);
    ASSERT_EQ(Resize(flipped, src, Param(IMGRESIZE_AREA, true)), IMG_OK);
    EXPECT_EQ(flipped.Pixel(0, 0)[0], 150);
}

TEST(ResizeArea, WindowWithoutSamples)
{
    // A source region wholly right of the image: 24 into 24 without the flip
    // keeps the destination; 8 into 8 would write the mapped sample, which is
    // outside too, so it keeps it as well.
    for (int bits : {8, 24}) {
        CRawImage src = CRawImage::Filled(4, 2, bits, 9);
        CRawImage dst = CRawImage::Filled(2, 2, bits, 33);
        ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_AREA), Whole(dst), {10, 0, 14, 2}), IMG_OK);
        EXPECT_EQ(dst.Pixel(1, 1)[0], 33) << bits;
    }
}

// ---------------------------------------------------------------------------
// Modes 3 and 4.

TEST(ResizeInterp, BilinearExamples)
{
    for (int bits : {8, 24}) {
        CRawImage src(2, 1, bits);
        CRawImage dst(4, 1, bits);
        // Only the second pixel is set, and the expected 0 relies on a new image starting at zero.
        // The step is 0.5, so the positions are 0, 0.5, 1 and 1.5. The last has no right neighbour
        // and uses pixel 1 twice, which gives 100 again.
        std::memset(src.Pixel(1, 0), 100, size_t(src.BytesPerPixel()));
        ASSERT_EQ(Resize(dst, src, Param(IMGRESIZE_BILINEAR)), IMG_OK);
        EXPECT_EQ(GreyValues(dst), std::vector<int>({0, 50, 100, 100})) << bits;
    }
    CRawImage src(7, 5, 24);
    CRawImage same(7, 5, 24);
    src.Randomize(21);
    // With equal sizes the step is 1 and each position falls exactly on a pixel, so interpolation
    // must return the source unchanged.
    ASSERT_EQ(Resize(same, src, Param(IMGRESIZE_BILINEAR)), IMG_OK);
    EXPECT_TRUE(same.SamePixels(src));
}

TEST(ResizeInterp, BicubicTapsAndWeights)
{
    const InterpTaps half = BicubicTaps(1, 0.5, 8);  // x = 0.5: t = 0, f = 0.5
    // The taps are the positions t - 1 to t + 2. Position -1 does not exist and is replaced by 0.
    EXPECT_EQ(std::vector<int32_t>(half.index, half.index + 4), std::vector<int32_t>({0, 0, 1, 2}));
    // The weights add up to 1 and are exact in binary, so they can be compared without a
    // tolerance.
    EXPECT_EQ(std::vector<double>(half.weight, half.weight + 4), std::vector<double>({-0.125, 0.625, 0.625, -0.125}));
    const InterpTaps edge = BicubicTaps(3, 1.0, 5);  // t = 3 = count - 2
    // The fourth tap would be position 5 in a row of 5, and it is replaced by t = 3 and not by the
    // last position 4. The overshoot of 286.875 in the next test depends on this choice.
    EXPECT_EQ(std::vector<int32_t>(edge.index, edge.index + 4), std::vector<int32_t>({2, 3, 4, 3}));
    const InterpTaps last = BilinearTaps(3, 0.5, 2);  // x = 1.5: x1 clamped to x0
    // Both taps read pixel 1 while the weight stays at 0.5. The two halves add up to that pixel,
    // so the edge needs no weights of its own.
    EXPECT_EQ(last.index[0], 1);
    EXPECT_EQ(last.index[1], 1);
    EXPECT_EQ(last.weight[1], 0.5);
}

TEST(ResizeInterp, BicubicOvershootIsClampedAndUniformStaysUniform)
{
    // A step 0, 0, 255, 255 doubled: x = 0.5 sums to -31.875 and x = 2.5 to
    // 286.875, clamped to 0 and 255; x = 1.5 gives 127.5.
    CRawImage step = GreyRow({0, 0, 255, 255}), dst(8, 1, 8);
    ASSERT_EQ(Resize(dst, step, Param(IMGRESIZE_BICUBIC)), IMG_OK);
    // The even outputs fall on source pixels and repeat them. Output 3, at x = 1.5, is 0.625 * 255
    // - 0.125 * 255 = 127.5, cut to 127.
    EXPECT_EQ(GreyValues(dst), std::vector<int>({0, 0, 0, 127, 255, 255, 255, 255}));
    // At scales whose weights are exact a uniform image stays uniform.
    CRawImage uniform = CRawImage::Filled(6, 5, 24, 77);
    CRawImage big(12, 10, 24);
    ASSERT_EQ(Resize(big, uniform, Param(IMGRESIZE_BICUBIC)), IMG_OK);
    EXPECT_TRUE(big.SamePixels(CRawImage::Filled(12, 10, 24, 77)));
}

// The table-driven kernels, plain and vector, give the bytes of the plain
// per-pixel kernel on random images, sizes and regions.
TEST(ResizeInterp, TableKernelsEqualThePlainKernel)
{
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The plain passes run on every machine. The vector passes are added only where the processor
    // reports the feature, since running them elsewhere would stop on an unknown instruction.
    std::vector<const InterpPasses*> kernels{&kInterpPlain};
    if (NativeCpuFeatures() & CPU_AVX2)
        kernels.push_back(&kInterpAvx2);
    if (NativeCpuFeatures() & CPU_AVX512)
        kernels.push_back(&kInterpAvx512);
    for (int n = 0; n < 300; ++n) {
        const int bits = pick(0, 1) ? 24 : 8;
        CRawImage src(pick(1, 90), pick(1, 40), bits), ref(pick(1, 120), pick(1, 30), bits);
        src.Randomize(uint32_t(n));
        // Only left and top are used from this rectangle. The right and bottom edges are drawn in
        // the next statement, because their lower limits depend on these two.
        const IMGRECT srcRoi{pick(0, src.width - 1), pick(0, src.height - 1), 0, 0};
        IMGDESC s = src.Describe({srcRoi.left, srcRoi.top, pick(srcRoi.left + 1, src.width), pick(srcRoi.top + 1, src.height)});
        const int dl = pick(0, ref.width - 1), dt = pick(0, ref.height - 1);
        IMGDESC d = ref.Describe({dl, dt, pick(dl + 1, ref.width), pick(dt + 1, ref.height)});
        const int taps = pick(0, 1) ? 4 : 2;
        IMGRESIZEPARAM p = Param(taps == 4 ? IMGRESIZE_BICUBIC : IMGRESIZE_BILINEAR);
        // The job is built directly, without the checks and the conversion of ImgResize. The
        // regions are thus taken as memory rows and must lie inside the images, which the limits
        // of the draws above ensure.
        const ResizeJob refJob = MakeResizeJob(&d, &s, &p, 0);
        taps == 4 ? ResizeBicubicPlain(refJob) : ResizeBilinearPlain(refJob);

        InterpTapFunc tapFunc = taps == 4 ? BicubicTaps : BilinearTaps;
        for (size_t k = 0; k < kernels.size(); ++k) {
            CRawImage out(ref.width, ref.height, bits);
            // The same region goes to every kernel, and the images are compared in full, so a
            // write outside the region counts as a difference too.
            IMGDESC dk = out.Describe(d.roi);
            ResizeInterpTables(MakeResizeJob(&dk, &s, &p, 0), taps, tapFunc, *kernels[k]);
            ASSERT_TRUE(out.SamePixels(ref)) << "case " << n << " kernel " << k;
        }
    }
}

// ---------------------------------------------------------------------------
// ImgReduceHalf.

TEST(ResizeReduceHalf, AveragesTwoByTwoBlocksTruncating)
{
    CRawImage src(4, 4, 16);
    CRawImage dst(2, 2, 16);
    // The top left block sums to 7 and gives 1, the top right to 21 and gives 5. The lower ones
    // sum to 403 and 3, which give 100 and 0. Rounding to nearest would turn the first into 2, the
    // third into 101 and the last into 1.
    const int values[4][4] = {{1, 2, 5, 5}, {2, 2, 5, 6}, {100, 100, 0, 0}, {100, 103, 0, 3}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetWord(x, y, uint16_t(values[y][x]));
    ASSERT_EQ(Halve(dst, src), IMG_OK);
    EXPECT_EQ(dst.Word(0, 0), 1);  // 1, 2, 2, 2
    EXPECT_EQ(dst.Word(1, 0), 5);  // 5, 5, 5, 6
    EXPECT_EQ(dst.Word(0, 1), 100);
    EXPECT_EQ(dst.Word(1, 1), 0);
    // Four samples of 65535 add up to 262140, which does not fit in 16 bits. The result is right
    // only if the sum is held in a wider type.
    CRawImage bigDst(1, 1, 16);
    CRawImage bigSrc(2, 2, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            bigSrc.SetWord(x, y, 65535);
    ASSERT_EQ(Halve(bigDst, bigSrc), IMG_OK);
    EXPECT_EQ(bigDst.Word(0, 0), 65535);
}

// 8-bit images pair adjacent rows, as the 16-bit routine does, and the last
// destination row averages four samples like every other.
TEST(ResizeReduceHalf, EightBitPairsAdjacentRows)
{
    CRawImage src(2, 4, 8);
    CRawImage dst(1, 2, 8);
    CRawImage flipped(1, 2, 8);
    // Neighbouring pairs give (0 + 4) / 2 = 2 and (100 + 8) / 2 = 54. Pairing rows 1 and 2 would
    // give 52, so a pairing shifted by one row shows.
    const int rows[4] = {0, 4, 100, 8};
    for (int y = 0; y < 4; ++y)
        std::memset(src.Row(y), rows[y], 2);
    ASSERT_EQ(Halve(dst, src), IMG_OK);
    EXPECT_EQ(dst.Pixel(0, 0)[0], 2);   // memory rows 0 and 1
    EXPECT_EQ(dst.Pixel(0, 1)[0], 54);  // rows 2 and 3
    ASSERT_EQ(Halve(flipped, src, true), IMG_OK);
    EXPECT_EQ(flipped.Pixel(0, 0)[0], 54);
    EXPECT_EQ(flipped.Pixel(0, 1)[0], 2);
}

TEST(ResizeReduceHalf, DepthsAndVectorRows)
{
    CRawImage a24(2, 2, 24);
    CRawImage b24(4, 4, 24);
    CRawImage a8(2, 2, 8);
    CRawImage b16(4, 4, 16);
    // The sizes are exact halves in both calls, so only the depths can be the reason: 24 bits are
    // not halved, and the two images must have the same depth.
    EXPECT_EQ(Halve(a24, b24), IMG_ERR_FORMAT);
    EXPECT_EQ(Halve(a8, b16), IMG_ERR_FORMAT);

    std::mt19937 rng(99);
    for (int n = 0; n < 60; ++n) {
        const int bits = n % 2 ? 16 : 8;
        const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 9);
        // The source may be up to two columns and two rows larger than needed. The region below is
        // still exactly twice the destination, so the extra pixels must not enter the averages.
        CRawImage src(2 * w + int(rng() % 3), 2 * h + int(rng() % 3), bits), fast(w, h, bits), plain(w, h, bits);
        src.Randomize(uint32_t(n));
        const bool flip = rng() % 2;
        IMGRESIZEPARAM p = Param(IMGRESIZE_NEAREST, flip);
        IMGDESC d = fast.Describe(), s = src.Describe({0, 0, 2 * w, 2 * h});
        ASSERT_EQ(ImgReduceHalf(&d, &s, AsParam(p), nullptr, 0), IMG_OK);
        // The call above has left both regions in memory rows, which is what a directly built job
        // needs. A source with two spare rows, for example, now has its region starting at row 2.
        // Describing the source again here would bring back picture rows and average other pixels.
        IMGDESC dp = plain.Describe(d.roi);
        ReduceHalf(MakeResizeJob(&dp, &s, &p, 0));  // the plain rows
        ASSERT_TRUE(fast.SamePixels(plain)) << "case " << n;
    }
}

}  // namespace

// Through CDibImage::ApplyOperation, which describes fresh regions for every
// call: the window's fit-to-window drawing and software subsampling.
namespace {

TEST(ResizeBridge, DefaultsThroughTheImage)
{
    CDibImage frame, window, half;
    ASSERT_TRUE(frame.Create(8, 6, 8));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            frame.Row(y)[x] = uint8_t(10 * y + x);
    ASSERT_TRUE(window.Create(4, 3, 24));
    EXPECT_EQ(window.ApplyOperation(ImgResize, &frame), IMG_OK);
    // The step is 2 in both directions, so memory row 1, column 1 takes the frame's row 2, column
    // 2, which holds 22. The index 3 * 1 is the first byte of that column in a 24-bit row.
    EXPECT_EQ(window.Row(1)[3 * 1], frame.Row(2)[2]);
    // A visible region of the frame in picture rows: the top-left 4 x 3.
    const RECT visible{0, 0, 4, 3};
    // The region has the window's size, so pixels are copied one to one. Picture rows 0 to 3 of
    // the 6-row frame are memory rows 3 to 6, so without the conversion the lower half of the
    // picture would appear.
    EXPECT_EQ(window.ApplyOperation(ImgResize, &frame, nullptr, nullptr, &visible), IMG_OK);
    EXPECT_EQ(window.PictureRow(0)[0], frame.PictureRow(0)[0]);
    EXPECT_EQ(window.PictureRow(2)[3 * 3 + 2], frame.PictureRow(2)[3]);

    ASSERT_TRUE(half.Create(4, 3, 8));
    EXPECT_EQ(half.ApplyOperation(ImgReduceHalf, &frame), IMG_OK);
    // The samples are 22, 23, 32 and 33. Their sum of 110 over 4 is cut to 27.
    EXPECT_EQ(half.Row(1)[1], (frame.Row(2)[2] + frame.Row(2)[3] + frame.Row(3)[2] + frame.Row(3)[3]) / 4);
}

}  // namespace

// Through the feature word each kernel level (the AVX-512 passes where the
// processor has them) gives the plain routines' pixels.
TEST(Resize, EveryKernelLevelThroughTheFeatureWord)
{
    const std::vector<int32_t> words = KernelFeatureWords(false);
    for (int32_t bits : {8, 24})
        for (int32_t mode : {IMGRESIZE_NEAREST, IMGRESIZE_AREA, IMGRESIZE_BILINEAR, IMGRESIZE_BICUBIC}) {
            // Going from 97 x 41 to 60 x 70 reduces the columns and enlarges the rows, so one
            // image per mode covers both directions.
            CRawImage src(97, 41, bits);
            src.Randomize(uint32_t(bits + mode));
            IMGRESIZEPARAM p = Param(mode);
            CRawImage plain(60, 70, bits);
            IMGDESC d = plain.Describe(), s = src.Describe();
            // A feature word of 0 selects the plain routines, whose output is the reference for
            // the other words.
            ASSERT_EQ(ImgResizeFor(0, &d, &s, AsParam(p)), IMG_OK);
            for (int32_t features : words) {
                CRawImage out(60, 70, bits);
                // Both descriptors are filled in again because the previous call has converted
                // their regions.
                d = out.Describe(), s = src.Describe();
                ASSERT_EQ(ImgResizeFor(features, &d, &s, AsParam(p)), IMG_OK);
                EXPECT_TRUE(out.SamePixels(plain)) << bits << " mode " << mode << " features " << features;
            }
        }
    for (int32_t bits : {8, 16}) {
        CRawImage src(130, 50, bits);
        src.Randomize(uint32_t(bits));
        IMGRESIZEPARAM p = Param();
        // The sizes are exact halves. A row of 65 samples is one more than 64, so vectors of 8,
        // 16, 32 or 64 samples leave a remainder that has to agree with the plain routine too.
        CRawImage plain(65, 25, bits);
        IMGDESC d = plain.Describe(), s = src.Describe();
        ASSERT_EQ(ImgReduceHalfFor(0, &d, &s, AsParam(p)), IMG_OK);
        for (int32_t features : words) {
            CRawImage out(65, 25, bits);
            d = out.Describe(), s = src.Describe();
            ASSERT_EQ(ImgReduceHalfFor(features, &d, &s, AsParam(p)), IMG_OK);
            EXPECT_TRUE(out.SamePixels(plain)) << bits << " features " << features;
        }
    }
}
