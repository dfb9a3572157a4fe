// The counter run on synthetic frames: marking by both methods, the closing
// passes against a literal per-pixel version, blob search and summary.
#include "imaging/DibImage.h"
#include "measure/AutoCounter.h"
#include "tests/support/SpotFrames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// Type 0 is the colour method and type 1 the level method. The default area limits let every spot
// through, since no frame here has anywhere near 1,000,000 pixels.
AUTOCOUNTPARAM Settings(int type, int minArea = 1, int maxArea = 1000000)
{
    return {type, RGB(kSpotValue, kSpotValue, kSpotValue), 20, minArea, maxArea};
}

// Marks and then labels with the same counter, because the marks are kept in it between the two
// calls. A failed Mark gives an empty list, just like a frame without spots, so tests that must
// tell the two apart call Mark themselves.
std::vector<BLOBINFO> Count(const CDibImage& frame, const AUTOCOUNTPARAM& param)
{
    CAutoCounter counter;
    std::vector<BLOBINFO> blobs;
    if (counter.Mark(frame, param))
        counter.Label(frame, param, blobs);
    return blobs;
}

// Keeps the list order, so comparing the result checks the order of the blobs as well as their
// sizes.
std::vector<int> Areas(const std::vector<BLOBINFO>& blobs)
{
    std::vector<int> areas;
    for (const BLOBINFO& b : blobs)
        areas.push_back(b.area);
    return areas;
}

struct RUNCASE {
    const char* name;
    // Each spot is x, y, width, height in picture coordinates, with y counted from the top.
    std::vector<SPOT> spots;
    int minArea, maxArea;
    std::vector<int> areas;  // expected, in list order
};

// The cases are built on the first call, so they are ready whenever the parameter generator, the
// name callback or a test asks. Other tests pick entries by position, 2 for OneSpot and 3 for
// TenThirtyThirty, so a new case belongs at the end.
const std::vector<RUNCASE>& RunCases()
{
    // The second case tries both limits: its spots have 49, 50, 51 and 50 pixels, and limits of 50
    // to 50 keep the two of exactly 50, so both limits are inclusive.
    static const std::vector<RUNCASE> cases = {
        {"SpotsWithinTheMarginAreNotFound", {{2, 2, 5, 5}, {112, 70, 5, 6}, {50, 1, 4, 4}}, 1, 1000000, {}},
        {"MinAndMaxFiftyKeepOnlyFiftyPixelSpots",
         {{15, 15, 7, 7}, {40, 15, 5, 10}, {70, 15, 3, 17}, {15, 50, 10, 5}},
         50,
         50,
         {50, 50}},
        {"OneSpot", {{40, 30, 4, 4}}, 1, 1000000, {16}},
        {"TenThirtyThirty", {{20, 15, 5, 6}, {60, 35, 2, 5}, {90, 55, 6, 5}}, 1, 1000000, {30, 10, 30}},
    };
    return cases;
}

// The parameters are the method, the bits per pixel and an index into RunCases.
class AutoCounterRunTest : public testing::TestWithParam<std::tuple<int, int, size_t>> {};

TEST_P(AutoCounterRunTest, FindsTheExpectedSpots)
{
    const auto [type, bits, index] = GetParam();
    const RUNCASE& c = RunCases()[index];
    const CDibImage frame = MakeSpotFrame(bits, 120, 80, c.spots);
    // One expected list serves both methods and both depths, so they must agree on every spot to
    // the pixel.
    EXPECT_EQ(Areas(Count(frame, Settings(type, c.minArea, c.maxArea))), c.areas) << c.name;
}

// Two methods, two depths and four cases make 16 tests; a case added to RunCases joins all four
// combinations by itself.
INSTANTIATE_TEST_SUITE_P(MethodsAndDepths, AutoCounterRunTest,
                         testing::Combine(testing::Values(0, 1), testing::Values(8, 24),
                                          testing::Range(size_t(0), RunCases().size())),
                         [](const auto& info) {
                             // Parameters (0, 24, 2) become Color24_OneSpot. GoogleTest wants
                             // unique names made of letters, digits and underscores, so the case
                             // names must keep to those.
                             return std::string(std::get<0>(info.param) ? "Level" : "Color") +
                                    std::to_string(std::get<1>(info.param)) + "_" +
                                    RunCases()[std::get<2>(info.param)].name;
                         });

TEST(AutoCounterTest, OtherDepthsMarkNothingAndFindNothing)
{
    for (int type : {0, 1})
        for (int bits : {16, 32}) {
            const CDibImage frame = MakeSpotFrame(bits, 60, 50, {{20, 20, 5, 5}});
            CAutoCounter counter;
            // A depth that the methods do not handle is not a failure: Mark succeeds and leaves
            // every pixel a miss.
            ASSERT_TRUE(counter.Mark(frame, Settings(type)));
            for (int i = 0; i < 60 * 50; ++i)
                ASSERT_EQ(counter.Marks()[i], MARK_MISS) << bits;
            // Starts with three leftover entries, so an empty list afterwards shows that Label
            // clears what it is given.
            std::vector<BLOBINFO> blobs(3);
            EXPECT_EQ(counter.Label(frame, Settings(type), blobs), 0);
            EXPECT_TRUE(blobs.empty());
        }
}

TEST(AutoCounterTest, SummaryAndTextOfTenThirtyThirty)
{
    const CDibImage frame = MakeSpotFrame(24, 120, 80, RunCases()[3].spots);
    const std::vector<BLOBINFO> blobs = Count(frame, Settings(0));
    const AUTOCOUNTSUMMARY s = CAutoCounter::Summarize(blobs);
    // The average is (30 + 10 + 30) / 3 = 23.33, shown with one decimal.
    EXPECT_EQ(CAutoCounter::ResultText(s), u"Count:\t3\r\nMax:\t30px\r\nMin:\t10px\r\nAvg:\t23.3px");
    // The first of the two largest: the spot at (20, 15), 5 x 6.
    EXPECT_EQ(s.MaxCenter.x, 22);
    // A centre lies midway between the first and last pixel with any half dropped: rows 15 to 20
    // give 17.5, hence 17, and columns 60 to 61 give 60.
    EXPECT_EQ(s.MaxCenter.y, 17);
    EXPECT_EQ(s.MinCenter.x, 60);
    EXPECT_EQ(s.MinCenter.y, 37);
    EXPECT_EQ(s.AreaSum, 70u);
}

TEST(AutoCounterTest, OneSpotSummaryHasEqualMaxAndMin)
{
    const AUTOCOUNTSUMMARY s = CAutoCounter::Summarize(Count(MakeSpotFrame(8, 120, 80, RunCases()[2].spots), Settings(1)));
    EXPECT_EQ(s.Count, 1);
    EXPECT_EQ(s.MaxArea, s.MinArea);
    // A single 4 x 4 spot is both largest and smallest, and its whole-number average still shows a
    // decimal.
    EXPECT_EQ(CAutoCounter::ResultText(s), u"Count:\t1\r\nMax:\t16px\r\nMin:\t16px\r\nAvg:\t16.0px");
}

// ---- closing passes -----------------------------------------------------------

std::vector<uint32_t> MaskWithHits(int width, int height, const std::vector<std::pair<int, int>>& hits)
{
    // Holds one element per pixel, row after row without padding, which is the layout the passes
    // read and write.
    std::vector<uint32_t> mask(size_t(width) * size_t(height), MARK_MISS);
    for (auto [x, y] : hits)
        mask[size_t(y) * size_t(width) + size_t(x)] = MARK_HIT;
    return mask;
}

TEST(AutoCounterTest, OnePixelGrowsToADiamondAndShrinksBack)
{
    // The hit sits 10 pixels from every edge, so the misses that the passes put on the border
    // cannot touch the shape.
    const int w = 21, h = 21;
    const std::vector<uint32_t> one = MaskWithHits(w, h, {{10, 10}});
    std::vector<uint32_t> a(one.size()), b(one.size());
    // A pass reads one buffer and writes another, since changing pixels in place would feed new
    // values to their neighbours. The two buffers therefore swap roles with each call.
    DilateMarkerMask(a.data(), one.data(), w, h);
    DilateMarkerMask(b.data(), a.data(), w, h);
    // Each pass adds the four direct neighbours, so two passes reach every pixel at most two steps
    // away, a diamond of 13 pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(b[size_t(y) * w + x] == MARK_HIT, std::abs(x - 10) + std::abs(y - 10) <= 2) << x << "," << y;
    // The first erosion leaves a plus of five pixels and the second its centre alone.
    ErodeMarkerMask(a.data(), b.data(), w, h);
    ErodeMarkerMask(b.data(), a.data(), w, h);
    EXPECT_EQ(b, one);
}

TEST(AutoCounterTest, ColourMethodKeepsAnIsolatedPixel)
{
    CDibImage frame = MakeSpotFrame(24, 40, 30, {{17, 12, 1, 1}});
    CAutoCounter counter;
    ASSERT_TRUE(counter.Mark(frame, Settings(0)));
    // Memory rows are bottom-up: picture row 12 is memory row 17.
    const std::vector<uint32_t> expected = MaskWithHits(40, 30, {{17, 30 - 1 - 12}});
    // Comparing the whole mask shows both that the pixel survives the closing and that nothing
    // around it stays marked.
    EXPECT_EQ(std::vector<uint32_t>(counter.Marks(), counter.Marks() + 40 * 30), expected);
}

// The passes written out pixel by pixel as they are described.
uint32_t LiteralPass(const std::vector<uint32_t>& in, int w, int h, int x, int y, bool dilate)
{
    // Border pixels are always misses, and a picture under 3 pixels in either direction has no
    // interior at all. This return also keeps the neighbour reads below within the mask.
    if (w < 3 || h < 3 || x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return MARK_MISS;
    auto hit = [&](int px, int py) { return in[size_t(py) * w + px] == MARK_HIT; };
    const bool around[5] = {hit(x, y), hit(x - 1, y), hit(x + 1, y), hit(x, y - 1), hit(x, y + 1)};
    bool any = false, all = true;
    // Growing needs one hit among the pixel and its four neighbours; shrinking needs all five.
    for (bool v : around)
        any = any || v, all = all && v;
    return (dilate ? any : all) ? MARK_HIT : MARK_MISS;
}

TEST(AutoCounterTest, PassesEqualALiteralPerPixelVersion)
{
    // The fixed seed repeats the same masks on every run, so a failure can be reproduced.
    std::mt19937 random(30);
    // Sizes such as 1 x 5 and 7 x 2 have no interior, and 3 x 3 has a single interior pixel.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {3, 7}, {7, 2}, {17, 13}, {64, 3}, {33, 40}};
    for (auto [w, h] : sizes)
        for (int density : {10, 50, 90}) {
            std::vector<uint32_t> in(size_t(w) * h);
            for (uint32_t& v : in)
                v = int(random() % 100) < density ? MARK_HIT : MARK_MISS;
            for (bool dilate : {true, false}) {
                std::vector<uint32_t> out(in.size(), 0), expected(in.size());
                (dilate ? DilateMarkerMask : ErodeMarkerMask)(out.data(), in.data(), w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        expected[size_t(y) * w + x] = LiteralPass(in, w, h, x, y, dilate);
                ASSERT_EQ(out, expected) << w << "x" << h << " density " << density << " dilate " << dilate;
            }
        }
}

// ---- a buffer that cannot be had ---------------------------------------------

class CFailingCounter : public CAutoCounter {
public:
    // failAt counts from 1, so 2 lets the first allocation through and refuses the second.
    explicit CFailingCounter(int failAt) : m_FailAt(failAt) {}

protected:
    std::unique_ptr<uint32_t[]> Allocate(size_t count) override
    {
        // The call is counted before the comparison; all calls but the chosen one get a real
        // buffer.
        return ++m_Calls == m_FailAt ? nullptr : CAutoCounter::Allocate(count);
    }

private:
    int m_FailAt;
    int m_Calls = 0;
};

TEST(AutoCounterTest, AFailedAllocationEndsTheRunWithoutACount)
{
    const CDibImage frame = MakeSpotFrame(24, 120, 80, RunCases()[3].spots);
    // 1: the mark image (either method); 2: the colour method's pass buffer.
    for (auto [type, failAt] : {std::pair{1, 1}, {0, 1}, {0, 2}}) {
        CFailingCounter counter(failAt);
        EXPECT_FALSE(counter.Mark(frame, Settings(type))) << type << " " << failAt;
        // This holds for a failure at the second buffer too: the mark image obtained before it is
        // not left visible half finished.
        EXPECT_EQ(counter.Marks(), nullptr);
        // Leftover entries again, so that Label must empty the list even when there are no marks
        // to work on.
        std::vector<BLOBINFO> blobs(2);
        EXPECT_EQ(counter.Label(frame, Settings(type), blobs), 0);
        EXPECT_TRUE(blobs.empty());
    }
}

}  // namespace

namespace {

// The level marks equal the image library's mark procedures run over the
// whole frame, edges and small frames included.
TEST(AutoCounterTest, LevelMarksEqualTheMarkProcedures)
{
    std::mt19937 random(110);
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 25}, {11, 11}, {12, 30}, {21, 22}, {22, 21}, {40, 33}, {97, 64}};
    for (int bits : {8, 24})
        for (auto [w, h] : sizes)
            for (int threshold : {-300, 0, 20}) {
                CDibImage frame;
                ASSERT_TRUE(frame.CreateMemory(w, h, bits));
                for (size_t i = 0; i < frame.ImageSize(); ++i)
                    frame.m_pBits[i] = uint8_t(random());
                CDibImage expected;
                // At 32 bits a pixel fills one uint32_t and rows have no padding, so the picture
                // can be compared below as one flat array in memory order.
                ASSERT_TRUE(expected.CreateMemory(w, h, 32));
                const MARKCONTRASTPARAM record = {10, threshold};
                // The procedure's settings travel as an integer holding the address of a pointer
                // to the record, hence this extra variable. Record and pointer must both live
                // until the call returns.
                const MARKCONTRASTPARAM* holder = &record;
                expected.ApplyBlitProc(bits == 8 ? MarkContrast8Proc : MarkContrast24Proc, &frame, nullptr, 0, 0,
                                       reinterpret_cast<intptr_t>(&holder), 0);
                CAutoCounter counter;
                // Runs the level method with the threshold given to the procedure above.
                ASSERT_TRUE(counter.Mark(frame, {1, 0, threshold, 1, 1}));
                const auto* want = reinterpret_cast<const uint32_t*>(expected.m_pBits);
                ASSERT_EQ(std::vector<uint32_t>(counter.Marks(), counter.Marks() + w * h),
                          std::vector<uint32_t>(want, want + w * h))
                    << bits << " bits, " << w << "x" << h << ", threshold " << threshold;
            }
}

}  // namespace
