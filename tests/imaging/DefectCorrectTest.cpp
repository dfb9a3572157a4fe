// ImgCorrectDefects: the worked images, thresholds of both depths, recording
// and replaying, and the checks.
#include "imaging/DefectCorrect.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/RawImage.h"

namespace {

IMGRESULT Correct(CRawImage& f, IMGCORRPARAM& b, IMGRECT roi)
{
    IMGDESC d = f.Describe(roi);
    return ImgCorrectDefects(&d, &d, AsParam(b), nullptr, 0);
}

IMGRESULT Correct(CRawImage& f, IMGCORRPARAM& b)
{
    return Correct(f, b, {0, 0, f.width, f.height});
}

struct Change {
    int32_t x, y, value;
};

// One bright pixel in a flat 8-bit frame, recorded.
TEST(DefectCorrect, WorkedImages)
{
    struct Case {
        const char* what;
        int32_t size, defect;
        bool bayer8;
        std::vector<Change> changes;
        std::vector<POINT> recorded;
    } cases[] = {
        {"7x7, d = 1", 7, 3, false, {{3, 2, 71}, {2, 3, 71}, {3, 3, 40}}, {{3, 2}, {2, 3}, {3, 3}}},
        {"7x7, d = 2", 7, 3, true, {{3, 3, 10}}, {{3, 3}}},
        {"9x9, d = 2", 9, 4, true, {{4, 2, 71}, {2, 4, 71}, {4, 4, 40}}, {{4, 2}, {2, 4}, {4, 4}}},
    };
    for (const Case& c : cases) {
        CRawImage f(c.size, c.size, 8);
        f.FillSamples<uint8_t>(10);
        f.At(c.defect, c.defect) = 255;
        CRawImage expected = f;
        for (const Change& ch : c.changes)
            expected.At(ch.x, ch.y) = uint8_t(ch.value);
        IMGCORRPARAM b;
        b.bayerNeighbours8 = c.bayer8;
        b.listMode = DEFECT_LIST_RECORD;
        b.count = 5;
        b.defects = {{99, 99}};  // emptied by recording
        ASSERT_EQ(Correct(f, b), IMG_OK) << c.what;
        EXPECT_EQ(FirstDifference(f, expected), "") << c.what;
        EXPECT_EQ(b.count, 5 + int32_t(c.changes.size())) << c.what;
        ASSERT_EQ(b.defects.size(), c.recorded.size()) << c.what;
        for (size_t i = 0; i < c.recorded.size(); ++i) {
            EXPECT_EQ(b.defects[i].x, c.recorded[i].x) << c.what;
            EXPECT_EQ(b.defects[i].y, c.recorded[i].y) << c.what;
        }
    }
}

TEST(DefectCorrect, SixteenBitThresholdUnits)
{
    // Threshold 50: 12,800 with thresholdScale 1, 800 with 0; d = 1 unless
    // bayerNeighbours (bayerNeighbours8 does not count at 16 bits).
    struct Case {
        int32_t scale, bayer8, bayer, jump;
        bool replaced;
    } cases[] = {
        {1, 1, 0, 12800, true}, {1, 1, 0, 12799, false}, {0, 0, 0, 800, true},
        {0, 0, 0, 799, false},  {0, 0, 1, 800, true},
    };
    for (const Case& c : cases) {
        CRawImage f(9, 9, 16);
        f.FillSamples<uint16_t>(1000);
        f.At<uint16_t>(4, 4) = uint16_t(1000 + c.jump);
        IMGCORRPARAM b;
        b.thresholdScale = c.scale;
        b.bayerNeighbours8 = c.bayer8;
        b.bayerNeighbours = c.bayer;
        ASSERT_EQ(Correct(f, b), IMG_OK);
        // With d = 1 the pixels above and to the left see a quarter of the
        // jump and stay; the defect itself becomes the mean, 1000.
        EXPECT_EQ(f.At<uint16_t>(4, 4), c.replaced ? 1000 : 1000 + c.jump) << c.jump;
        EXPECT_EQ(b.count, c.replaced ? 1 : 0) << c.jump;
    }
}

TEST(DefectCorrect, ThresholdZeroSmallRoisAndReplay)
{
    CRawImage f(6, 5, 8);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            f.At(x, y) = uint8_t(x * 7 + y * 3);
    {
        // Threshold 0 replaces every tested pixel (d = 1: columns and rows 1
        // to 3 of the 5 x 4 ROI at (1, 1)) and counts each.
        CRawImage g = f;
        IMGCORRPARAM b;
        b.threshold = 0;
        b.bayerNeighbours8 = 0;
        ASSERT_EQ(Correct(g, b, {1, 1, 6, 5}), IMG_OK);
        EXPECT_EQ(b.count, 3 * 2);
    }
    for (auto [height, bayer8] : {std::pair{2, 0}, std::pair{4, 1}}) {
        CRawImage g = f;
        IMGCORRPARAM b;
        b.threshold = 0;
        b.bayerNeighbours8 = bayer8;
        ASSERT_EQ(Correct(g, b, {0, 0, 6, height}), IMG_OK);
        EXPECT_EQ(g.bytes, f.bytes);
        EXPECT_EQ(b.count, 0);
    }
    {
        // Replay: exactly the listed pixels, without testing, count kept;
        // an empty list changes nothing; entries not at least d inside the
        // ROI (a list of another ROI) are skipped.
        CRawImage g = f;
        IMGCORRPARAM b;
        b.listMode = DEFECT_LIST_REPLAY;
        b.bayerNeighbours8 = 0;
        b.count = INT32_MAX;
        ASSERT_EQ(Correct(g, b), IMG_OK);
        EXPECT_EQ(g.bytes, f.bytes);
        b.defects = {{2, 2}, {0, 2}, {5, 1}, {3, 4}, {-7, 100}};
        ASSERT_EQ(Correct(g, b), IMG_OK);
        CRawImage expected = f;
        expected.At(2, 2) = uint8_t((f.At(1, 2) + f.At(3, 2) + f.At(2, 1) + f.At(2, 3)) >> 2);
        EXPECT_EQ(FirstDifference(g, expected), "");
        EXPECT_EQ(b.count, INT32_MAX);
    }
}

TEST(DefectCorrect, CountSaturates)
{
    CRawImage f(5, 5, 8);
    f.At(2, 2) = 200;
    IMGCORRPARAM b;
    b.bayerNeighbours8 = 0;
    b.count = INT32_MAX - 1;
    b.threshold = 0;
    ASSERT_EQ(Correct(f, b), IMG_OK);  // 9 pixels replaced
    EXPECT_EQ(b.count, INT32_MAX);
}

TEST(DefectCorrect, RecordedListReplaysOnTheNextFrame)
{
    CRawImage first(12, 10, 16), second(12, 10, 16);
    // Threshold 800; the neighbours of each defect see a quarter of it only.
    first.FillSamples<uint16_t>(1000);
    second.FillSamples<uint16_t>(500);
    first.At<uint16_t>(5, 4) = 3000;
    first.At<uint16_t>(8, 7) = 0;
    second.At<uint16_t>(5, 4) = 501;  // the defect is less visible now
    IMGCORRPARAM b;
    b.bayerNeighbours = 1;
    b.thresholdScale = 0;
    b.listMode = DEFECT_LIST_RECORD;
    const IMGRECT roi{1, 1, 12, 10};
    ASSERT_EQ(Correct(first, b, roi), IMG_OK);
    ASSERT_EQ(b.defects.size(), 2u);
    EXPECT_EQ(b.defects[0].x, 4);
    EXPECT_EQ(b.defects[0].y, 3);
    EXPECT_EQ(b.defects[1].x, 7);
    EXPECT_EQ(b.defects[1].y, 6);
    EXPECT_EQ(first.At<uint16_t>(5, 4), 1000);
    EXPECT_EQ(first.At<uint16_t>(8, 7), 1000);
    b.listMode = DEFECT_LIST_REPLAY;
    ASSERT_EQ(Correct(second, b, roi), IMG_OK);
    EXPECT_EQ(second.At<uint16_t>(5, 4), 500);
    EXPECT_EQ(b.count, 2);
}

TEST(DefectCorrect, Checks)
{
    CRawImage f(8, 8, 8), rgb(8, 8, 24);
    IMGDESC d = f.Describe(), d24 = rgb.Describe();
    IMGCORRPARAM b;
    IMGCORRPARAM small;
    small.size = 87;
    IMGPARAM convert{24, IMGPARAM_CONVERT};
    IMGPARAM defaults = DefaultParam();
    IMGDESC shortDesc = d;
    shortDesc.size = 47;
    IMGDESC noBits = d;
    noBits.bits = nullptr;
    ExpectResults(ImgCorrectDefects, {
        {"missing source, never read", &d, nullptr, AsParam(b), IMG_ERR_NULL},
        {"missing block", &d, &d, nullptr, IMG_ERR_NULL},
        {"short destination", &shortDesc, &d, AsParam(b), IMG_ERR_SIZE},
        {"short source", &d, &shortDesc, AsParam(b), IMG_ERR_SIZE},
        {"block of type 5", &d, &d, &convert, IMG_ERR_PARAMTYPE},
        {"block of 87 bytes", &d, &d, AsParam(small), IMG_ERR_SIZE},
        {"source not checked", &d, &noBits, AsParam(b), IMG_OK},
        {"24-bit", &d24, &d24, AsParam(b), IMG_ERR_FORMAT},
        {"defaults", &d, &d, &defaults, IMG_OK},
    });
}

}  // namespace
