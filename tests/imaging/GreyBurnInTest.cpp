// Drawings burnt into 16-bit samples: a wholly covered pixel takes the grey
// an 8-bit picture takes there, scaled to the data bits; an untouched pixel
// keeps its sample; a partly covered one lies between the two; no sample
// leaves the data bits, in either alignment.
#include "imaging/DibImage.h"
#include "imaging/GreyBurnIn.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int32_t kBurnWidth = 24;
constexpr int32_t kBurnHeight = 8;

// A white square at x 2-5, a red one at x 8-11, and a white one whose left
// edge lies half way into column 14 (antialiased), all rows 2-5.
void DrawSquares(QPainter& painter)
{
    painter.fillRect(QRect(2, 2, 4, 4), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawRect(QRect(8, 2, 4, 4));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(14.5, 2, 4, 4));
}

uint16_t& Word(CDibImage& image, int32_t x, int32_t y)
{
    return reinterpret_cast<uint16_t*>(image.PictureRow(y))[x];
}

}  // namespace

TEST(GreyBurnIn, WholeEdgeAndNoCoverageAtEachDepthAndAlignment)
{
    // The grey an 8-bit picture takes under the red square.
    CDibImage grey;
    ASSERT_TRUE(grey.Create(kBurnWidth, kBurnHeight, 8));
    DrawSquares(*grey.m_hDC);
    const int32_t red = grey.PictureRow(3)[9];
    ASSERT_GT(red, 0);
    ASSERT_LT(red, 255);

    const struct {
        int32_t bits, rightAligned;
    } cases[] = {{16, 1}, {12, 1}, {12, 0}, {10, 1}, {14, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.rightAligned ? " bits, low" : " bits, high"));
        const int32_t shift = c.rightAligned ? 0 : 16 - c.bits;
        const int32_t full = (1 << c.bits) - 1;
        const uint16_t picture = uint16_t((full / 4 * 3 | 1) << shift);
        CDibImage samples;
        ASSERT_TRUE(samples.Create(kBurnWidth, kBurnHeight, 16));
        for (int32_t y = 0; y < kBurnHeight; ++y)
            for (int32_t x = 0; x < kBurnWidth; ++x)
                Word(samples, x, y) = picture;
        CGreyBurnIn layers;
        ASSERT_TRUE(layers.Create(kBurnWidth, kBurnHeight));
        DrawSquares(*layers.OverBlack());
        DrawSquares(*layers.OverWhite());
        ASSERT_TRUE(layers.BurnInto(samples, c.bits, c.rightAligned));
        EXPECT_EQ(Word(samples, 3, 3), full << shift);
        EXPECT_EQ(Word(samples, 9, 4), ((red * full + 127) / 255) << shift);
        EXPECT_EQ(Word(samples, 0, 0), picture);
        EXPECT_EQ(Word(samples, 12, 3), picture);
        // Half of column 14 is white: between the picture and white.
        const int32_t edge = Word(samples, 14, 3) >> shift;
        EXPECT_GT(edge, picture >> shift);
        EXPECT_LT(edge, full);
        EXPECT_EQ(Word(samples, 16, 3), full << shift);
        for (int32_t y = 0; y < kBurnHeight; ++y)
            for (int32_t x = 0; x < kBurnWidth; ++x)
                ASSERT_EQ(Word(samples, x, y) >> shift << shift, Word(samples, x, y)) << x << ", " << y;
    }
}

TEST(GreyBurnIn, OtherPicturesAreRefusedUntouched)
{
    CGreyBurnIn layers;
    CDibImage samples;
    ASSERT_TRUE(samples.Create(kBurnWidth, kBurnHeight, 16));
    EXPECT_FALSE(layers.BurnInto(samples, 16, 1));  // no layers yet
    ASSERT_TRUE(layers.Create(kBurnWidth, kBurnHeight));
    DrawSquares(*layers.OverBlack());
    DrawSquares(*layers.OverWhite());
    CDibImage grey, wider;
    ASSERT_TRUE(grey.Create(kBurnWidth, kBurnHeight, 8));
    ASSERT_TRUE(wider.Create(kBurnWidth + 1, kBurnHeight, 16));
    EXPECT_FALSE(layers.BurnInto(grey, 16, 1));
    EXPECT_FALSE(layers.BurnInto(wider, 16, 1));
    EXPECT_EQ(grey.PictureRow(3)[3], 0);
    EXPECT_EQ(Word(wider, 3, 3), 0);
    EXPECT_TRUE(layers.BurnInto(samples, 16, 1));
    EXPECT_EQ(Word(samples, 3, 3), 65535);
}
