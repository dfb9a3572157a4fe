// ImgGradientFill.
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/DibImage.h"
#include "imaging/GradientFill.h"
#include "tests/support/RawImage.h"

namespace {

// Each colour repeats one value in its first three bytes, so the gradient is a grey ramp and a
// single expected number holds for all three channels.
IMGFILLPARAM FillBlock(uint8_t start, uint8_t end)
{
    return {IMGPARAM_FILL_SIZE, IMGPARAM_FILL, 0, {start, start, start, 0}, {end, end, end, 0}};
}

// The block comes in by value, so the operation gets a pointer to a copy that lives only for this
// call.
IMGRESULT Fill(CRawImage& img, IMGFILLPARAM p)
{
    return ImgGradientFill(img.Desc(), nullptr, reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
}

}  // namespace

TEST(GradientFill, DefaultBlockRunsBlackToWhite)
{
    CRawImage img(260, 2, 24);
    img.Fill(0x99);
    img.SetRoi(2, 1, 258, 2);  // 256 wide
    IMGPARAM header{0, IMGPARAM_DEFAULT};
    ASSERT_EQ(ImgGradientFill(img.Desc(), nullptr, &header, nullptr, 0), IMG_OK);
    EXPECT_EQ(img.Byte(2, 1, 0), 0);
    EXPECT_EQ(img.Byte(3, 1, 1), 0);
    // Over 256 pixels the step is 255/256, so pixel k gets trunc(k * 255 / 256), which is k - 1
    // for k from 1 to 255. The end colour itself is not reached: the last pixel is 254.
    for (int k = 1; k < 256; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(img.Byte(2 + k, 1, c), k - 1) << k;
    EXPECT_EQ(img.Byte(257, 1, 2), 254);
    EXPECT_EQ(img.Byte(1, 1, 0), 0x99);
    EXPECT_EQ(img.Byte(258, 1, 0), 0x99);
    EXPECT_EQ(img.Byte(100, 0, 0), 0x99);
}

TEST(GradientFill, WorkedExamples)
{
    CRawImage down(3, 1, 24);
    // The step is (100 - 200) / 3 = -33.33. The offset is cut towards zero before it is added:
    // -66.67 becomes -66 and gives 134, where rounding the sum down would give 133.
    ASSERT_EQ(Fill(down, FillBlock(200, 100)), IMG_OK);
    EXPECT_EQ(down.Byte(0, 0), 200);
    EXPECT_EQ(down.Byte(1, 0), 167);
    EXPECT_EQ(down.Byte(2, 0), 134);

    CRawImage one(5, 4, 24);
    // A region one pixel wide has room for the start colour only.
    one.SetRoi(2, 0, 3, 4);
    ASSERT_EQ(Fill(one, FillBlock(77, 255)), IMG_OK);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(one.Byte(2, y, 1), 77);

    // The options dialog's banner: 555 x 30, grey 128 towards 200.
    CRawImage banner(555, 30, 24);
    ASSERT_EQ(Fill(banner, FillBlock(128, 200)), IMG_OK);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 555; ++x)
            ASSERT_EQ(banner.Byte(x, y, 2), 128 + int(std::trunc(x * (72.0 / 555)))) << x;
    EXPECT_EQ(banner.Byte(554, 29, 0), 199);

    // Each channel runs on its own.
    IMGFILLPARAM mixed = {IMGPARAM_FILL_SIZE, IMGPARAM_FILL, 0, {0, 255, 10, 9}, {255, 0, 10, 9}};
    CRawImage two(2, 1, 24);
    ASSERT_EQ(Fill(two, mixed), IMG_OK);
    EXPECT_EQ(two.Byte(1, 0, 0), 127);
    EXPECT_EQ(two.Byte(1, 0, 1), 128);
    EXPECT_EQ(two.Byte(1, 0, 2), 10);
}

TEST(GradientFill, Checks)
{
    CRawImage grey(4, 4, 8);
    EXPECT_EQ(Fill(grey, FillBlock(0, 255)), IMG_ERR_FORMAT);
    // The picture is still 8-bit here, so this also fixes the order of the checks: absent pixels
    // are reported before a wrong format.
    grey.Desc()->bits = nullptr;
    EXPECT_EQ(Fill(grey, FillBlock(0, 255)), IMG_ERR_NOBITS);
    CRawImage img(4, 4, 24);
    IMGFILLPARAM p = FillBlock(0, 255);
    p.size = 19;
    EXPECT_EQ(Fill(img, p), IMG_ERR_SIZE);
    p.size = 20;
    p.type = IMGPARAM_STATS;
    EXPECT_EQ(Fill(img, p), IMG_ERR_PARAMTYPE);
    EXPECT_EQ(ImgGradientFill(img.Desc(), nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    img.SetRoi(0, 0, 0, 4);
    EXPECT_EQ(Fill(img, FillBlock(0, 255)), IMG_ERR_ROI);
}

TEST(GradientFill, BannerThroughTheImageClass)
{
    // The options dialog paints its banner through CDibImage; no block asks
    // for the defaults (black to white).
    CDibImage banner;
    ASSERT_TRUE(banner.Create(555, 30, 24));
    ASSERT_EQ(banner.ApplyOperation(ImgGradientFill), IMG_OK);
    EXPECT_EQ(banner.PictureRow(0)[0], 0);
    // The last pixel gets trunc(554 * 255 / 555) = 254.
    EXPECT_EQ(banner.PictureRow(29)[3 * 554 + 2], 254);
    IMGFILLPARAM grey = FillBlock(128, 200);
    ASSERT_EQ(banner.ApplyOperation(ImgGradientFill, nullptr, reinterpret_cast<IMGPARAM*>(&grey)), IMG_OK);
    EXPECT_EQ(banner.Row(5)[3 * 554 + 1], 199);
}
