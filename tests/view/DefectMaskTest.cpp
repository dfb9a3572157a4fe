// Mask sets at work: the hot and dead maps, the flat field between the
// references (against the 64-bit rule written out here) and the defect fill
// (against a literal search in four directions).
#include "camera/CameraKind.h"
#include "tests/view/MaskFixtures.h"
#include "view/DefectMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

// Reads a row as it lies in memory, without any flip. Every depth other than 8 is read as 16-bit,
// and the position is not checked.
int32_t Sample(const CDibImage& image, int32_t x, int32_t memoryRow)
{
    const uint8_t* row = image.Row(memoryRow);
    return image.m_BitCount == 8 ? row[x] : reinterpret_cast<const uint16_t*>(row)[x];
}

// The value is cut to the sample's width, not limited: 256 stored in an 8-bit image becomes 0.
void SetSample(CDibImage& image, int32_t x, int32_t memoryRow, int32_t value)
{
    uint8_t* row = image.Row(memoryRow);
    if (image.m_BitCount == 8)
        row[x] = uint8_t(value);
    else
        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(value);
}

// The maximum is included in the range. The same seed and size repeat the same image, so a failing
// case can be run again.
CDibImage Random(int32_t width, int32_t height, int32_t bits, int32_t maximum, uint32_t seed)
{
    CDibImage image;
    image.CreateMemory(width, height, bits);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> value(0, maximum);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            SetSample(image, x, y, value(rng));
    return image;
}

CDibImage Uniform(int32_t width, int32_t height, int32_t bits, int32_t value)
{
    CDibImage image;
    image.CreateMemory(width, height, bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            SetSample(image, x, y, value);
    return image;
}

// The flat field of one pixel as the rule says, in 64-bit integers.
int32_t FlatFieldRule(int64_t p, int64_t d, int64_t b, int32_t dataBits, int32_t shift)
{
    // Kept before the shift, because a pixel without a usable reference pair must come back with
    // its low bits intact.
    const int64_t original = p;
    p >>= shift;
    d >>= shift;
    b >>= shift;
    // Compared after the shift, so references within one step count as equal: with shift 4, 0x101
    // and 0x10F both become 0x10. It also keeps the division below from a zero divisor.
    if (b == d)
        return int32_t(original);
    const int64_t scale = int64_t(1) << dataBits;
    // Multiplied first and divided after, with truncation toward zero. For p = 100, d = 10, b =
    // 200 at 8 bits: 90 * 256 / 190 = 121. With b < d the divisor is negative, so a pixel darker
    // than d gives a positive result.
    int64_t q = ((p - d) * scale) / (b - d);
    // A pixel equal to its bright reference gives exactly the scale, one too many, and is limited
    // to scale - 1. Pixels on the far side of the dark reference would be negative and become 0.
    q = std::clamp<int64_t>(q, 0, scale - 1);
    return int32_t(q << shift);
}

// Offsets, mirrors and margin are all 0, so each frame pixel meets the reference pixel at its own
// position.
FLATFIELDPARAM PlainFrame(int32_t dataBits = 8, int32_t shift = 0)
{
    return {0, 0, 0, 0, 0, dataBits, shift};
}

// The defect fill written literally: for each flagged pixel, walk each way
// to the first unflagged pixel, reading the frame as it was.
CDibImage NaiveFill(const CDibImage& frame, const CDibImage& flags)
{
    // Fills go into a copy while the search reads the untouched frame, so an already filled pixel
    // never feeds its neighbour.
    CDibImage result(frame);
    for (int32_t y = 0; y < frame.m_Height; ++y) {
        for (int32_t x = 0; x < frame.m_Width; ++x) {
            if (!Sample(flags, x, y))
                continue;
            int64_t sum = 0;
            int32_t found = 0;
            const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& step : steps) {
                // Starts one step away from the pixel and stops at the first unflagged one or at
                // the image edge; a direction that runs off the edge adds nothing to the average.
                for (int32_t cx = x + step[0], cy = y + step[1];
                     cx >= 0 && cy >= 0 && cx < frame.m_Width && cy < frame.m_Height; cx += step[0], cy += step[1]) {
                    if (!Sample(flags, cx, cy)) {
                        sum += Sample(frame, cx, cy);
                        ++found;
                        break;
                    }
                }
            }
            // The average is over the directions that found something and is truncated: 10, 11 and
            // 13 give 34 / 3 = 11. With none found the pixel keeps its value, which also avoids
            // dividing by zero.
            if (found)
                SetSample(result, x, y, int32_t(sum / found));
        }
    }
    return result;
}

// Set 0 is for 8-bit and set 1 for 16-bit images, the order in which ApplyFlatField expects them.
struct MaskPair {
    DEFECTMASK sets[2];
};

}  // namespace

// ---- maps --------------------------------------------------------------------

TEST(DefectMaskMaps, LimitsByDepth)
{
    struct LIMITCASE {
        int32_t bits, depth, hot, dead;
    };
    // The 8-bit limits ignore the depth. The 16-bit ones are three quarters and one quarter of a
    // range that grows in steps: 4096 for depths 10 and 12, 16384 for 13 and 14, 65536 for 16.
    const LIMITCASE cases[] = {{8, 12, 192, 64},      {8, 16, 192, 64},        {16, 10, 3072, 1024},
                               {16, 12, 3072, 1024},  {16, 13, 0x3000, 4096},  {16, 14, 0x3000, 4096},
                               {16, 16, 0xC000, 0x4000}};
    for (const LIMITCASE& c : cases) {
        const DEFECTLIMITS limits = GetDefectLimits(c.bits, c.depth);
        EXPECT_EQ(limits.hot, c.hot) << c.bits << "/" << c.depth;
        EXPECT_EQ(limits.dead, c.dead) << c.bits << "/" << c.depth;
    }
}

TEST(DefectMaskMaps, InteriorPixelsPastTheLimitAreFlaggedAndTheMeanTaken)
{
    DEFECTMASK set;
    const CDibImage dark = Uniform(7, 6, 8, 10);
    ASSERT_TRUE(set.DarkFrame.Copy(&dark));
    SetSample(set.DarkFrame, 2, 2, 193);  // above 192: hot
    SetSample(set.DarkFrame, 3, 2, 192);  // at the limit: not hot
    SetSample(set.DarkFrame, 1, 3, 255);  // too near the edge
    SetSample(set.DarkFrame, 4, 3, 200);
    // The mean takes in flagged pixels as well, but not the 255 near the edge: 615 / 6 = 102.5.
    ASSERT_TRUE(BuildDefectMap(set, DEFECTMAP_HOT, 12));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(Sample(set.HotMap, x, y), (x == 2 && y == 2) || (x == 4 && y == 3) ? 1 : 0) << x << "," << y;
    // Interior: columns 2-4 of rows 2-3.
    EXPECT_DOUBLE_EQ(set.DarkMean, (193.0 + 192 + 10 + 10 + 10 + 200) / 6.0);

    // 5000 lies above both dead limits used here, 4096 and 1024, so the background is never
    // flagged.
    const CDibImage bright = Uniform(7, 6, 16, 5000);
    ASSERT_TRUE(set.BrightFrame.Copy(&bright));
    SetSample(set.BrightFrame, 3, 3, 4095);  // below 4096 at depth 14: dead, and reads 1
    SetSample(set.BrightFrame, 0, 0, 0);
    ASSERT_TRUE(BuildDefectMap(set, DEFECTMAP_DEAD, 14));
    EXPECT_EQ(Sample(set.DeadMap, 3, 3), 1);
    EXPECT_EQ(Sample(set.DeadMap, 0, 0), 0);
    // The map takes the depth of its reference, not that of the dark map built before.
    EXPECT_EQ(set.DeadMap.m_BitCount, 16);
    // Built again from the same reference: 4095 is no longer below the limit, so the flag of the
    // first build must be gone.
    ASSERT_TRUE(BuildDefectMap(set, DEFECTMAP_DEAD, 12));  // limit 1024
    EXPECT_EQ(Sample(set.DeadMap, 3, 3), 0);
}

TEST(DefectMaskMaps, MissingOrOddReferencesBuildNoMap)
{
    DEFECTMASK set;
    // A leftover mean, to show that a failed build resets it and does not leave the old figure
    // standing.
    set.DarkMean = 3.0;
    EXPECT_FALSE(BuildDefectMap(set, DEFECTMAP_HOT, 12));
    EXPECT_TRUE(set.HotMap.IsEmpty());
    EXPECT_EQ(set.DarkMean, 0.0);
    ASSERT_TRUE(set.BrightFrame.CreateMemory(8, 8, 24));
    EXPECT_FALSE(BuildDefectMap(set, DEFECTMAP_DEAD, 12));
    // A reference too small for an interior gives an empty map and mean 0.
    ASSERT_TRUE(set.DarkFrame.CreateMemory(4, 3, 8));
    // No column and no row is two pixels from both edges, so the mean has zero samples. The build
    // still counts as done, unlike the two refusals above.
    EXPECT_TRUE(BuildDefectMap(set, DEFECTMAP_HOT, 12));
    EXPECT_EQ(set.DarkMean, 0.0);
}

// ---- flat field ------------------------------------------------------------

namespace {

// The expected frame: each pixel whose reference position lies inside the
// references follows the rule, the others keep their value.
CDibImage ExpectedFlatField(const CDibImage& frame, const CDibImage& dark, const CDibImage& bright,
                            const FLATFIELDPARAM& param)
{
    CDibImage result(frame);
    // The margin is taken off all four sides; pixels in it keep the copied value.
    for (int32_t y = param.margin; y < frame.m_Height - param.margin; ++y) {
        for (int32_t x = param.margin; x < frame.m_Width - param.margin; ++x) {
            // Widened before adding, because the tests pass offsets up to INT32_MAX and down to
            // INT32_MIN, where a 32-bit sum would overflow.
            int64_t ry = int64_t(y) + param.offsetY;
            int64_t rx = int64_t(x) + param.offsetX;
            // Tested before mirroring. Mirroring maps the range 0 to size - 1 onto itself, so a
            // position that passes here stays inside.
            if (ry < 0 || ry >= dark.m_Height || rx < 0 || rx >= dark.m_Width)
                continue;
            // The mirror turns about the full reference, not about the frame: in a reference 5
            // rows high, row 1 becomes 5 - 1 - 1 = 3.
            if (param.mirrorV)
                ry = dark.m_Height - 1 - ry;
            if (param.mirrorH)
                rx = dark.m_Width - 1 - rx;
            // 8-bit frames use a scale of 256 whatever depth the parameters name.
            const int32_t bits = frame.m_BitCount == 8 ? 8 : param.dataBits;
            SetSample(result, x, y,
                      FlatFieldRule(Sample(frame, x, y), Sample(dark, int32_t(rx), int32_t(ry)),
                                    Sample(bright, int32_t(rx), int32_t(ry)), bits, param.shift));
        }
    }
    return result;
}

// The dark image's depth alone picks the set, and sizes are not compared, which lets a test
// install a pair that does not match. A failed ASSERT here leaves this helper but not the calling
// test.
void SetReferences(DEFECTMASK* sets, const CDibImage& dark, const CDibImage& bright)
{
    DEFECTMASK& set = sets[dark.m_BitCount == 8 ? 0 : 1];
    ASSERT_TRUE(set.DarkFrame.Copy(&dark));
    ASSERT_TRUE(set.BrightFrame.Copy(&bright));
}

}  // namespace

TEST(DefectMaskFlatField, BrightGivesFullScaleDarkerGivesZeroEqualReferencesKeepThePixel)
{
    MaskPair m;
    CDibImage dark = Uniform(4, 3, 8, 10);
    CDibImage bright = Uniform(4, 3, 8, 200);
    SetSample(bright, 3, 2, 10);  // b = d there
    SetReferences(m.sets, dark, bright);
    CDibImage frame = Uniform(4, 3, 8, 100);
    SetSample(frame, 0, 0, 200);  // equal to its bright reference: 256 limited to 255
    SetSample(frame, 1, 0, 5);    // darker than its dark reference
    SetSample(frame, 2, 0, 10);   // equal to its dark reference
    SetSample(frame, 3, 2, 77);
    // The correction is made in place, so the checks below read the same frame that went in.
    ASSERT_EQ(ApplyFlatField(frame, m.sets, PlainFrame()), 1);
    EXPECT_EQ(Sample(frame, 0, 0), 255);
    EXPECT_EQ(Sample(frame, 1, 0), 0);
    EXPECT_EQ(Sample(frame, 2, 0), 0);
    EXPECT_EQ(Sample(frame, 3, 2), 77);
    // 23040 / 190 = 121.26, truncated to 121.
    EXPECT_EQ(Sample(frame, 3, 0), (90 * 256) / 190);

    // 16 bits at depth 16: the bright reference gives 65535.
    CDibImage dark16 = Uniform(4, 3, 16, 1000);
    CDibImage bright16 = Uniform(4, 3, 16, 60000);
    // Fills set 1 and leaves the 8-bit pair in set 0; the frame's own depth has to choose between
    // them.
    SetReferences(m.sets, dark16, bright16);
    // Here (p - d) * scale is 59000 * 65536 = 3866624000, more than a signed 32-bit integer can
    // hold, so a narrower product would show up.
    CDibImage frame16 = Uniform(4, 3, 16, 60000);
    SetSample(frame16, 1, 1, 999);
    ASSERT_EQ(ApplyFlatField(frame16, m.sets, PlainFrame(16)), 1);
    EXPECT_EQ(Sample(frame16, 0, 0), 65535);
    EXPECT_EQ(Sample(frame16, 1, 1), 0);
}

TEST(DefectMaskFlatField, RandomFramesFollowTheSixtyFourBitRule)
{
    struct RULECASE {
        const char* name;
        int32_t bits, dataBits, shift, maximum;
    };
    // The last column is the largest sample. The shifted cases run up to 65535 because their data
    // sits in the upper bits: depth and shift add up to 16.
    const RULECASE cases[] = {
        {"8-bit", 8, 8, 0, 255},
        {"16-bit depth 16", 16, 16, 0, 65535},
        {"16-bit depth 10", 16, 10, 0, 1023},
        {"16-bit depth 12, right-aligned data", 16, 12, 0, 4095},
        {"USB3-J5 depth 12", 16, 12, 4, 65535},
        {"USB3-J5 depth 13", 16, 13, 3, 65535},
        {"USB3-J5 depth 14", 16, 14, 2, 65535},
    };
    uint32_t seed = 1;
    for (const RULECASE& c : cases) {
        MaskPair m;
        // Small value ranges for the references, so that b = d, b < d and
        // wide ranges all occur.
        const CDibImage dark = Random(61, 17, c.bits, c.maximum / 3, seed++);
        // Bright covers the full range while dark stays in the lowest third, and neither is
        // ordered against the other, so reversed pairs occur.
        const CDibImage bright = Random(61, 17, c.bits, c.maximum, seed++);
        SetReferences(m.sets, dark, bright);
        CDibImage frame = Random(61, 17, c.bits, c.maximum, seed++);
        const FLATFIELDPARAM param = PlainFrame(c.dataBits, c.shift);
        // Must be computed before the call, which overwrites the frame.
        const CDibImage expected = ExpectedFlatField(frame, dark, bright, param);
        ASSERT_EQ(ApplyFlatField(frame, m.sets, param), 1) << c.name;
        EXPECT_EQ(Bytes(frame), Bytes(expected)) << c.name;
    }
}

// Every 16-bit value over a wide reference range: many quotients lie a
// hair below an integer, where a quotient of too little precision rounds up.
TEST(DefectMaskFlatField, QuotientsJustBelowAnIntegerAreTruncated)
{
    MaskPair m;
    // With these references the quotient is p * 65536 / 65521. For p = 4368 it is 4368 + 65520 /
    // 65521, which must give 4368; single precision would round it to 4369.
    SetReferences(m.sets, Uniform(4096, 16, 16, 0), Uniform(4096, 16, 16, 65521));
    CDibImage frame = Uniform(4096, 16, 16, 0);
    // 16 rows of 4096 hold each value from 0 to 65535 exactly once.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 4096; ++x)
            SetSample(frame, x, y, y * 4096 + x);
    const CDibImage expected = ExpectedFlatField(frame, m.sets[1].DarkFrame, m.sets[1].BrightFrame, PlainFrame(16));
    ASSERT_EQ(ApplyFlatField(frame, m.sets, PlainFrame(16)), 1);
    EXPECT_EQ(Bytes(frame), Bytes(expected));
}

TEST(DefectMaskFlatField, TwelveBitUsb3J5FramesComeOutInSteps)
{
    constexpr int32_t kind = CAMKIND_Q26REDE_J5;
    // The test depends on these two properties of the kind: they lead to the shift of 16 - 12 = 4
    // checked below.
    ASSERT_TRUE(CamKind::IsJ5Kind(kind));
    ASSERT_EQ(CamKind::GetSensorBitDepth(kind), 12);
    const FLATFIELDPARAM param = MakeFlatFieldParam(kind, 40, 30, 12, 0, 0, 0, 0);
    EXPECT_EQ(param.shift, 4);
    EXPECT_EQ(param.dataBits, 12);
    MaskPair m;
    // Dark ends at 0x3FFF, so adding 16 to it below still fits in 16 bits.
    CDibImage dark = Random(40, 30, 16, 0x3FFF, 7);
    CDibImage bright = Random(40, 30, 16, 0xFFFF, 8);
    // References at least 16 apart, so that every pixel is stretched.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            SetSample(bright, x, y, std::max(Sample(bright, x, y), Sample(dark, x, y) + 16));
    // A gap of 16 is one whole step after the shift by 4, so b > d holds at every pixel. An equal
    // pair would keep the original sample, whose low bits need not be 0, and break the check for
    // multiples of 16.
    SetReferences(m.sets, dark, bright);
    CDibImage frame = Random(40, 30, 16, 0xFFFF, 9);
    const CDibImage expected = ExpectedFlatField(frame, dark, bright, param);
    ASSERT_EQ(ApplyFlatField(frame, m.sets, param), 1);
    EXPECT_EQ(Bytes(frame), Bytes(expected));
    // Results are shifted back up by 4, so the low four bits are 0 and the brightest value is 4095
    // * 16 = 65520.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(Sample(frame, x, y) % 16, 0) << x << "," << y;
}

TEST(DefectMaskFlatField, OffsetsAndMirrorsPickTheReferencePixel)
{
    // References 6 x 5 and a frame 3 x 2 placed at (2, 1) on the sensor.
    const CDibImage dark = Random(6, 5, 8, 50, 21);
    const CDibImage bright = Random(6, 5, 8, 255, 22);
    const CDibImage original = Random(3, 2, 8, 255, 23);
    // Bit 0 of the counter is the horizontal and bit 1 the vertical mirror, which gives all four
    // combinations.
    for (int32_t mirror = 0; mirror < 4; ++mirror) {
        MaskPair m;
        SetReferences(m.sets, dark, bright);
        FLATFIELDPARAM param = PlainFrame();
        param.offsetX = 2;
        param.offsetY = 1;
        param.mirrorH = mirror & 1;
        param.mirrorV = mirror >> 1;
        // A new copy for each round, since the previous call changed its frame.
        CDibImage frame(original);
        ASSERT_EQ(ApplyFlatField(frame, m.sets, param), 1);
        // Frame pixel (0, 0) meets reference (2, 1); mirrored, (3, 3).
        const int32_t rx = param.mirrorH ? 3 : 2, ry = param.mirrorV ? 3 : 1;
        // One pixel is checked against positions worked out by hand, so a mistake shared with
        // ExpectedFlatField would not go unseen.
        EXPECT_EQ(Sample(frame, 0, 0),
                  FlatFieldRule(Sample(original, 0, 0), Sample(dark, rx, ry), Sample(bright, rx, ry), 8, 0))
            << mirror;
        EXPECT_EQ(Bytes(frame), Bytes(ExpectedFlatField(original, dark, bright, param))) << mirror;
    }
}

TEST(DefectMaskFlatField, PositionsOutsideTheReferencesStayUncorrected)
{
    struct OFFSETCASE {
        int32_t offsetX, offsetY, mirrorH, mirrorV, margin;
    };
    // On references 6 wide, a 4-wide frame at offset 4 has two columns inside and two outside.
    // Offset (5, 4) leaves just pixel (0, 0) on the last reference pixel, and the INT32 limits
    // would wrap round in 32-bit sums.
    const OFFSETCASE cases[] = {
        {4, 0, 0, 0, 0},     {4, 0, 1, 0, 0},    {-2, 0, 0, 0, 0},          {-2, -1, 1, 1, 0},
        {0, 3, 0, 0, 0},     {0, 3, 0, 1, 0},    {100, 100, 0, 0, 0},       {-100, -100, 1, 1, 0},
        {INT32_MAX, 0, 1, 0, 0}, {INT32_MIN, INT32_MIN, 1, 1, 0}, {1, 1, 0, 0, 1}, {5, 4, 1, 1, 0},
    };
    // Each frame row and column may reach past the references, never a byte beyond them.
    const CDibImage dark = Random(6, 5, 16, 9000, 31);
    const CDibImage bright = Random(6, 5, 16, 65535, 32);
    const CDibImage original = Random(4, 3, 16, 65535, 33);
    for (const OFFSETCASE& c : cases) {
        MaskPair m;
        SetReferences(m.sets, dark, bright);
        FLATFIELDPARAM param = PlainFrame(16);
        param.offsetX = c.offsetX;
        param.offsetY = c.offsetY;
        param.mirrorH = c.mirrorH;
        param.mirrorV = c.mirrorV;
        param.margin = c.margin;
        CDibImage frame(original);
        // The result is 1 even where no pixel meets a reference: it tells that frame and
        // references fit, not that something changed.
        ASSERT_EQ(ApplyFlatField(frame, m.sets, param), 1);
        EXPECT_EQ(Bytes(frame), Bytes(ExpectedFlatField(original, dark, bright, param)))
            << c.offsetX << "," << c.offsetY << " mirror " << c.mirrorH << c.mirrorV;
    }
    // Wholly outside: nothing changes.
    MaskPair m;
    SetReferences(m.sets, dark, bright);
    FLATFIELDPARAM far = PlainFrame(16);
    // Equal to the reference width, so it is the first offset at which not even column 0 is
    // inside.
    far.offsetX = 6;
    CDibImage frame(original);
    ASSERT_EQ(ApplyFlatField(frame, m.sets, far), 1);
    EXPECT_EQ(Bytes(frame), Bytes(original));
}

TEST(DefectMaskFlatField, MarginsByKindAndFrame)
{
    const KINDSIZE sensor3 = CamKind::GetSensorSize(CAMKIND_Y26ZELT);
    ASSERT_TRUE(CamKind::SupportsRoi(CAMKIND_Y26ZELT));
    // A kind with region support gets the margin of 2 for a frame of full sensor size and loses it
    // when the frame is 8 columns narrower.
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Y26ZELT, sensor3.width, sensor3.height, 12, 0, 0, 0, 0).margin, 2);
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Y26ZELT, sensor3.width - 8, sensor3.height, 12, 0, 0, 0, 0).margin, 0);
    ASSERT_FALSE(CamKind::SupportsRoi(CAMKIND_Q87ZELT_J5));
    // Without region support the margin is 2 for this 100 x 80 frame too.
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Q87ZELT_J5, 100, 80, 16, 0, 0, 0, 0).margin, 2);
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_PK74ZELT, 100, 80, 14, 0, 0, 0, 0).margin, 0);
    // Only USB3-J5 kinds of 12 to 14 bits shift their samples.
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Q87ZELT_J5, 100, 80, 16, 0, 0, 0, 0).shift, 0);
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Y26ZELT, 100, 80, 12, 0, 0, 0, 0).shift, 0);
    // The shift fills the sample up to 16 bits: 16 - 13 = 3.
    EXPECT_EQ(MakeFlatFieldParam(CAMKIND_Y87REDE_J5, 100, 80, 13, 0, 0, 0, 0).shift, 3);
    // The mirror arguments 2 and 5 count as plain yes or no and come out as 1. The position
    // formula tests them as flags.
    const FLATFIELDPARAM mirrored = MakeFlatFieldParam(CAMKIND_Y26ZELT, 10, 10, 12, 3, 4, 2, 5);
    EXPECT_EQ(mirrored.offsetX, 3);
    EXPECT_EQ(mirrored.offsetY, 4);
    EXPECT_EQ(mirrored.mirrorV, 1);
    EXPECT_EQ(mirrored.mirrorH, 1);

    // A margin of 2 leaves the outer two rings alone.
    MaskPair m;
    // Dark 0 and bright 128 double a pixel: 64 * 256 / 128 = 128, so corrected and untouched
    // pixels are easy to tell apart.
    SetReferences(m.sets, Uniform(8, 7, 8, 0), Uniform(8, 7, 8, 128));
    CDibImage frame = Uniform(8, 7, 8, 64);
    FLATFIELDPARAM param = PlainFrame();
    param.margin = 2;
    ASSERT_EQ(ApplyFlatField(frame, m.sets, param), 1);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // In an 8 x 7 frame this leaves columns 2 to 5 and rows 2 to 4.
            const bool inner = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(Sample(frame, x, y), inner ? 128 : 64) << x << "," << y;
        }
}

TEST(DefectMaskFlatField, OtherDepthsAndUnmatchedReferencesAreLeftAlone)
{
    MaskPair m;
    // The helpers write 24-bit rows as 16-bit samples, so four columns fill 8 of the 12 bytes.
    // That is enough here, as only the refusal counts.
    CDibImage colour = Random(4, 4, 24, 255, 1);
    EXPECT_EQ(ApplyFlatField(colour, m.sets, PlainFrame()), 0);
    CDibImage frame = Random(4, 4, 8, 255, 2);
    const std::string before = Bytes(frame);
    EXPECT_EQ(ApplyFlatField(frame, m.sets, PlainFrame()), 0);  // no references
    // Both are 8-bit but 4 and 5 pixels wide, so one position could not serve both references.
    SetReferences(m.sets, Uniform(4, 4, 8, 0), Uniform(5, 4, 8, 100));
    EXPECT_EQ(ApplyFlatField(frame, m.sets, PlainFrame()), 0);  // references of two sizes
    EXPECT_EQ(Bytes(frame), before);
}

// ---- defect fill ---------------------------------------------------------------

TEST(DefectMaskFill, PixelWithWholeRowAndColumnFlaggedKeepsItsValue)
{
    for (int32_t bits : {8, 16}) {
        const CDibImage original = Random(6, 5, bits, bits == 8 ? 255 : 65535, 41);
        CDibImage frame(original);
        const CDibImage flags = Uniform(6, 5, bits, 1);
        std::vector<uint32_t> work;
        // Succeeds although no pixel finds a source; the result does not say that anything was
        // filled.
        ASSERT_TRUE(FillFlaggedPixels(frame, flags, work));
        EXPECT_EQ(Bytes(frame), Bytes(original)) << bits;
    }
    // A cross of flags through the middle pixel: it has nowhere to look.
    const CDibImage original = Random(5, 5, 8, 255, 42);
    CDibImage frame(original);
    CDibImage flags = Uniform(5, 5, 8, 0);
    // Flags of 255 where the loop above used 1: any value but 0 marks a pixel.
    for (int32_t i = 0; i < 5; ++i) {
        SetSample(flags, i, 2, 255);
        SetSample(flags, 2, i, 255);
    }
    std::vector<uint32_t> work;
    ASSERT_TRUE(FillFlaggedPixels(frame, flags, work));
    EXPECT_EQ(Sample(frame, 2, 2), Sample(original, 2, 2));
    // The arms of the cross are filled all the same: (0, 2) has its whole row flagged but finds
    // (0, 1) and (0, 3) in its column.
    EXPECT_EQ(Bytes(frame), Bytes(NaiveFill(original, flags)));
}

TEST(DefectMaskFill, RandomMasksMatchTheLiteralSearch)
{
    struct FILLCASE {
        int32_t width, height, bits, percent;
    };
    // 1 x 1 fully flagged has no source, 5 x 1 and 1 x 7 can search along one axis only, and the
    // high percentages force long walks. Sizes and depths change from case to case while the work
    // buffer stays, so its old contents must not matter.
    const FILLCASE cases[] = {{1, 1, 8, 100},  {5, 1, 8, 50},   {1, 7, 16, 50},  {13, 11, 8, 10},
                              {13, 11, 8, 50}, {13, 11, 8, 90}, {29, 23, 16, 10}, {29, 23, 16, 60},
                              {29, 23, 16, 95}, {64, 3, 16, 70}};
    uint32_t seed = 100;
    std::vector<uint32_t> work;  // kept between calls, as a mask set keeps it
    for (const FILLCASE& c : cases) {
        const CDibImage original = Random(c.width, c.height, c.bits, c.bits == 8 ? 255 : 65535, seed++);
        CDibImage flags;
        flags.CreateMemory(c.width, c.height, c.bits);
        // The flags get their own generator, so they do not follow the pixel values. Marked pixels
        // take values from 1 to 200, not just 1.
        std::mt19937 rng(seed++);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                SetSample(flags, x, y, int32_t(rng() % 100) < c.percent ? 1 + int32_t(rng() % 200) : 0);
        CDibImage frame(original);
        ASSERT_TRUE(FillFlaggedPixels(frame, flags, work));
        EXPECT_EQ(Bytes(frame), Bytes(NaiveFill(original, flags)))
            << c.width << "x" << c.height << " " << c.bits << " bits " << c.percent << "%";
    }
}

TEST(DefectMaskFill, MapsFlagOnlyInsideTheBorder)
{
    struct BORDERCASE {
        int32_t bits, border;
    };
    // The border is 1 pixel for 8-bit and 4 pixels for 16-bit frames.
    for (const BORDERCASE c : {BORDERCASE{8, 1}, BORDERCASE{16, 4}}) {
        DEFECTMASK set;
        const int32_t w = 12, h = 11;
        ASSERT_TRUE(set.HotMap.CreateMemory(w, h, c.bits));
        ASSERT_TRUE(set.DeadMap.CreateMemory(w, h, c.bits));
        SetSample(set.HotMap, c.border - 1, 5, 1);  // in the border: never filled
        SetSample(set.HotMap, c.border, 5, 1);
        // One flag comes from each map and both lie on the first position inside the border, so
        // the test shows that the maps are joined and that the border ends where it should.
        SetSample(set.DeadMap, 6, c.border, 1);
        const CDibImage original = Random(w, h, c.bits, 200, 51);
        CDibImage frame(original);
        const int32_t result = c.bits == 8 ? FillDefectPixels8(frame, set) : FillDefectPixels16(frame, set);
        ASSERT_EQ(result, 1);
        // The joined map marks pixels with all bits set, not with the 1 found in the hot and dead
        // maps.
        const int32_t flag = c.bits == 8 ? 0xFF : 0xFFFF;
        EXPECT_EQ(Sample(set.DefectMap, c.border, 5), flag);
        EXPECT_EQ(Sample(set.DefectMap, 6, c.border), flag);
        EXPECT_EQ(Sample(set.DefectMap, c.border - 1, 5), 0);
        // Expected flags without the one in the border. That pixel counts as good, so it also
        // serves as the left source for its neighbour at the border column.
        CDibImage flags = Uniform(w, h, c.bits, 0);
        SetSample(flags, c.border, 5, 1);
        SetSample(flags, 6, c.border, 1);
        EXPECT_EQ(Bytes(frame), Bytes(NaiveFill(original, flags))) << c.bits;
        // The wrong depth for the function is refused.
        EXPECT_EQ(c.bits == 8 ? FillDefectPixels16(frame, set) : FillDefectPixels8(frame, set), 0);
    }
}

TEST(DefectMaskFill, FrameLargerThanTheMapsIsSkipped)
{
    DEFECTMASK set;
    ASSERT_TRUE(set.HotMap.CreateMemory(8, 8, 8));
    ASSERT_TRUE(set.DeadMap.CreateMemory(8, 8, 8));
    // Byte 64 - 10 = 54 is memory row 6, column 6, inside the 8-bit border. If the frame were
    // processed after all, this flag could change a pixel.
    set.HotMap.m_pBits[set.HotMap.ImageSize() - 10] = 1;
    // One row more than the maps: 72 bytes against 64.
    const CDibImage original = Random(8, 9, 8, 255, 61);
    CDibImage frame(original);
    EXPECT_EQ(FillDefectPixels8(frame, set), 0);
    EXPECT_EQ(Bytes(frame), Bytes(original));
    // 16-bit frames of the same size are twice the bytes of 8-bit maps.
    CDibImage frame16 = Random(8, 8, 16, 255, 62);
    const std::string before16 = Bytes(frame16);
    EXPECT_EQ(FillDefectPixels16(frame16, set), 0);
    EXPECT_EQ(Bytes(frame16), before16);
    // Maps larger than the frame are read at the frame's own row length.
    CDibImage small = Random(4, 4, 8, 255, 63);
    // The small frame covers 16 bytes of the maps, so the flag at byte 54 is out of its reach.
    EXPECT_EQ(FillDefectPixels8(small, set), 1);
    // The joined map takes the size of the frame, not that of the maps.
    EXPECT_EQ(set.DefectMap.m_Width, 4);
    EXPECT_EQ(set.DefectMap.m_Height, 4);
    // Missing maps: nothing to do.
    DEFECTMASK empty;
    EXPECT_EQ(FillDefectPixels8(small, empty), 0);
}
