#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/BlobLabel.h"
#include "imaging/DibImage.h"
#include "tests/support/RawImage.h"

namespace {

constexpr int kNoLimit = 1 << 30;

// A mark image with its frame; pixels are set by picture coordinates (row 0
// at the top), stored bottom-up as the mark image holds them.
struct MarkImage {
    int width, height;
    std::vector<uint32_t> marks;
    std::vector<uint32_t> labelled;  // the marks as the last labelling left them
    CRawImage frame;

    MarkImage(int w, int h, int frameBits = 8)
        : width(w), height(h), marks(size_t(w) * size_t(h), MARK_MISS), frame(w, h, frameBits)
    {
    }
    static uint32_t& At(std::vector<uint32_t>& m, int w, int h, int x, int y)
    {
        return m[size_t(h - 1 - y) * size_t(w) + size_t(x)];
    }
    uint32_t& At(int x, int y) { return At(marks, width, height, x, y); }
    uint32_t LabelledAt(int x, int y) { return At(labelled, width, height, x, y); }
    void Hit(int x, int y) { At(x, y) = MARK_HIT; }
    // Draws rows of text: '#' selected.
    void Draw(int x0, int y0, const std::vector<std::string>& rows)
    {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#')
                    Hit(x0 + int(c), y0 + int(r));
    }
    std::vector<BLOBINFO> Label(const RECT* region = nullptr, int minArea = 1, int maxArea = kNoLimit,
                                int maxElongation = kNoLimit)
    {
        // The counter makes fresh marks for every run; the labelling writes
        // into them.
        labelled = marks;
        std::vector<BLOBINFO> blobs;
        IMGDESC source = frame.Describe();
        const int n = LabelBlobs(labelled.data(), source, region, minArea, maxArea, maxElongation, blobs);
        EXPECT_EQ(n, int(blobs.size()));
        return blobs;
    }
};

using Box = std::tuple<int, int, int, int, int>;  // area, left, top, right, bottom

Box BoxOf(const BLOBINFO& b) { return {b.area, b.bounds.left, b.bounds.top, b.bounds.right, b.bounds.bottom}; }

TEST(BlobLabel, SinglePixelBarAndSquare)
{
    MarkImage image(12, 8);
    image.Hit(3, 2);
    auto blobs = image.Label(nullptr, 1, kNoLimit, 2);
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(BoxOf(blobs[0]), Box(1, 3, 2, 3, 2));
    EXPECT_EQ(blobs[0].centerX, 3);
    EXPECT_EQ(blobs[0].centerY, 2);
    EXPECT_TRUE(image.Label(nullptr, 2).empty());                    // below the minimum area
    EXPECT_TRUE(image.Label(nullptr, 1, kNoLimit, 1).empty());       // elongation 1 is not below 1

    MarkImage bar(12, 8);
    bar.Draw(2, 3, {"###"});  // w = 2, h = 0 counted as 1: elongation 2
    EXPECT_TRUE(bar.Label(nullptr, 1, kNoLimit, 2).empty());
    EXPECT_EQ(bar.Label(nullptr, 1, kNoLimit, 3).size(), 1u);
    EXPECT_TRUE(bar.Label(nullptr, 1, 2).empty());  // above the maximum area

    MarkImage square(12, 8);
    square.Draw(5, 4, {"##", "##"});
    const auto s = square.Label(nullptr, 4, 4, 2);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].centerX, 5);  // (5 + 6 + 5 + 6) / 4, truncated
    EXPECT_EQ(s[0].centerY, 4);
}

TEST(BlobLabel, CornersJoinAndAUShapeIsOneBlob)
{
    MarkImage image(20, 12);
    image.Draw(1, 1, {"#.", ".#"});
    // The two arms of the U get different labels; they meet in the bottom row.
    image.Draw(6, 2,
               {"#...#",
                "#...#",
                "#...#",
                "#####"});
    // A third arm starts between two others and is joined to the left one,
    // then, by a later pixel, to the right one: a table that keeps one
    // equivalence per label forgets the first join.
    image.Draw(12, 1,
               {"#...#",
                "#...#",
                "#.#.#",
                ".#.#."});
    const auto blobs = image.Label();
    ASSERT_EQ(blobs.size(), 3u);
    EXPECT_EQ(BoxOf(blobs[0]), Box(2, 1, 1, 2, 2));
    EXPECT_EQ(BoxOf(blobs[1]), Box(9, 12, 1, 16, 4));
    EXPECT_EQ(BoxOf(blobs[2]), Box(11, 6, 2, 10, 5));
}

// Blobs come in the order of their first pixel, rows from the top, whatever
// the labels their later runs got.
TEST(BlobLabel, OrderFollowsTheFirstPixel)
{
    MarkImage image(20, 12);
    image.Draw(2, 1,
               {"......#",
                "#.....#",
                "#.....#",
                "#######"});
    image.Draw(4, 2, {"#"});
    image.Draw(12, 1, {"#"});
    image.Draw(1, 8, {"##"});
    const auto blobs = image.Label();
    ASSERT_EQ(blobs.size(), 4u);
    EXPECT_EQ(std::get<1>(BoxOf(blobs[0])), 2);   // first pixel (8, 1)
    EXPECT_EQ(std::get<1>(BoxOf(blobs[1])), 12);  // (12, 1)
    EXPECT_EQ(std::get<1>(BoxOf(blobs[2])), 4);   // (4, 2)
    EXPECT_EQ(std::get<1>(BoxOf(blobs[3])), 1);   // (1, 8)
}

TEST(BlobLabel, RegionAndImageEdges)
{
    MarkImage image(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 3 || y >= 27 || (x >= 8 && x < 14 && y >= 12 && y < 15))
                image.Hit(x, y);
    // The outermost rows and columns are cleared first: the L along the left
    // and bottom edges keeps columns 1..2 and rows 27..28 only.
    auto all = image.Label();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(BoxOf(all[0]), Box(2 * 28 + 26 * 2, 1, 1, 28, 28));
    EXPECT_EQ(image.LabelledAt(0, 10), MARK_MISS);
    EXPECT_LT(image.LabelledAt(1, 10), MAX_BLOB_LABEL);  // left holding a label
    EXPECT_EQ(image.LabelledAt(20, 20), MARK_MISS);
    // The counter's region leaves out everything within 10 pixels of the
    // edges; a blob crossing the region's edge counts only inside.
    const RECT counter{10, 10, 20, 20};
    auto inner = image.Label(&counter);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(BoxOf(inner[0]), Box(4 * 3, 10, 12, 13, 14));
    // Regions reaching outside the image are clamped; empty ones find nothing.
    const RECT wide{-5, -5, 100, 100}, empty{10, 10, 10, 20}, inverted{20, 10, 10, 20};
    EXPECT_EQ(image.Label(&wide).size(), 2u);
    EXPECT_TRUE(image.Label(&empty).empty());
    EXPECT_TRUE(image.Label(&inverted).empty());
    std::vector<BLOBINFO> blobs(3);
    EXPECT_EQ(LabelBlobs(nullptr, image.frame.Describe(), nullptr, 1, 9, 9, blobs), 0);
    EXPECT_TRUE(blobs.empty());
}

TEST(BlobLabel, SumsOfTheSourceSamples)
{
    for (int bits : {8, 16, 24, 32}) {
        MarkImage image(10, 6, bits);
        image.Draw(2, 2, {"##", ".#"});
        // Samples of picture row y at memory row height - 1 - y.
        auto sample = [&](int x, int y) { return image.frame.Pixel(x, image.height - 1 - y); };
        const int values[3] = {7, 300, 1000};
        const int xs[3] = {2, 3, 3}, ys[3] = {2, 2, 3};
        for (int k = 0; k < 3; ++k) {
            if (bits == 16)
                image.frame.SetWord(xs[k], image.height - 1 - ys[k], uint16_t(values[k]));
            else if (bits == 32) {
                const float f = float(values[k]) + 0.5f;
                std::memcpy(sample(xs[k], ys[k]), &f, 4);
            } else
                std::memset(sample(xs[k], ys[k]), values[k] & 255, size_t(bits / 8));
        }
        const auto blobs = image.Label();
        ASSERT_EQ(blobs.size(), 1u);
        if (bits == 16)
            EXPECT_EQ(blobs[0].valueSum, 1307u);
        else if (bits == 32)
            EXPECT_EQ(blobs[0].floatSum, 1308.5);
        else
            EXPECT_EQ(blobs[0].valueSum, uint64_t(7 + (300 & 255) + (1000 & 255))) << bits;
    }
}

// More than 500,000 blobs: every one is counted.
TEST(BlobLabel, CountStaysRightBeyondHalfAMillionLabels)
{
    MarkImage image(2202, 1002);
    for (int y = 1; y < 1001; y += 2)
        for (int x = 1; x < 2201; x += 2)
            image.Hit(x, y);
    const auto blobs = image.Label();
    EXPECT_EQ(blobs.size(), 550000u);
    EXPECT_EQ(BoxOf(blobs.back()), Box(1, 2199, 999, 2199, 999));
}

// Blob areas, boxes and centres equal OpenCV's 8-connected components of the
// same selection (the outermost rows and columns left out, as the labelling
// clears them).
void ExpectSameAsOpenCv(MarkImage& image, const std::string& what)
{
    const int w = image.width, h = image.height;
    cv::Mat mask(h, w, CV_8U, cv::Scalar(0));
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            mask.at<uint8_t>(y, x) = image.At(x, y) == MARK_HIT;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<std::tuple<Box, double, double>> expected;
    for (int k = 1; k < count; ++k) {
        const int* s = stats.ptr<int>(k);
        expected.push_back({Box(s[cv::CC_STAT_AREA], s[cv::CC_STAT_LEFT], s[cv::CC_STAT_TOP],
                                s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH] - 1,
                                s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT] - 1),
                            centroids.at<double>(k, 0), centroids.at<double>(k, 1)});
    }
    const auto blobs = image.Label();
    ASSERT_EQ(blobs.size(), expected.size()) << what;
    std::vector<std::tuple<Box, double, double>> ours;
    for (const BLOBINFO& b : blobs)
        ours.push_back({BoxOf(b), b.centerX, b.centerY});
    std::sort(expected.begin(), expected.end());
    std::sort(ours.begin(), ours.end());
    for (size_t k = 0; k < ours.size(); ++k) {
        ASSERT_EQ(std::get<0>(ours[k]), std::get<0>(expected[k])) << what;
        // Our centres are the means truncated.
        EXPECT_NEAR(std::get<1>(ours[k]) + 0.5, std::get<1>(expected[k]), 0.5 + 1e-9) << what;
        EXPECT_NEAR(std::get<2>(ours[k]) + 0.5, std::get<2>(expected[k]), 0.5 + 1e-9) << what;
    }
}

TEST(BlobLabel, AgreesWithOpenCvConnectedComponents)
{
    std::mt19937 rng(2024);
    for (int n = 0; n < 24; ++n) {
        const int w = 3 + int(rng() % 300), h = 3 + int(rng() % 200);
        std::bernoulli_distribution hit((n % 4 + 1) * 0.2);
        MarkImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (hit(rng))
                    image.Hit(x, y);
        ExpectSameAsOpenCv(image, "mask " + std::to_string(n));
    }
    // The shapes whose arms join late, at several places of one image.
    MarkImage shapes(40, 20);
    for (int x0 : {1, 9, 20})
        shapes.Draw(x0, 3,
                    {"#...#.#",
                     "#...#.#",
                     "#.#.#.#",
                     ".#.#..#",
                     "......#",
                     "#######"});
    ExpectSameAsOpenCv(shapes, "shapes");
}

}  // namespace

// The counter's level method end to end: the mask procedure through the mark
// image's bridge, then the labelling within (10, 10, W - 10, H - 10).
namespace {

TEST(BlobLabelCounter, DarkSpotsOfAFrameAreFound)
{
    CDibImage frame, marks;
    ASSERT_TRUE(frame.Create(120, 80, 24));
    ASSERT_TRUE(frame.Fill(nullptr, RGB(200, 200, 200)));
    // Three dark squares; the one at the left edge lies outside the region.
    const RECT spots[] = {{30, 20, 34, 24}, {70, 50, 76, 53}, {2, 40, 6, 44}};
    for (const RECT& r : spots)
        ASSERT_TRUE(frame.Fill(&r, RGB(20, 20, 20)));
    ASSERT_TRUE(marks.Create(120, 80, 32));
    const MARKCONTRASTPARAM level{10, 40};
    const MARKCONTRASTPARAM* record = &level;
    EXPECT_EQ(marks.ApplyBlitProc(MarkContrast24Proc, &frame, nullptr, 0, 0, reinterpret_cast<intptr_t>(&record), 0),
              1);
    std::vector<BLOBINFO> blobs;
    const RECT region{10, 10, 110, 70};
    ASSERT_EQ(LabelBlobs(reinterpret_cast<uint32_t*>(marks.m_pBits), frame, &region, 1, 1000, 10000000, blobs), 2);
    EXPECT_EQ(BoxOf(blobs[0]), Box(16, 30, 20, 33, 23));
    EXPECT_EQ(blobs[0].centerX, 31);
    EXPECT_EQ(blobs[0].centerY, 21);
    EXPECT_EQ(BoxOf(blobs[1]), Box(18, 70, 50, 75, 52));
    EXPECT_EQ(blobs[1].valueSum, 18u * 20u);
}

}  // namespace
