// The raw-frame operations called as the program calls them: through
// CDibImage::ApplyOperation, with the image as destination and a second
// image as source.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/DibImage.h"
#include "imaging/Demosaic.h"
#include "imaging/ReduceTo8.h"

namespace {

TEST(RawFrameImage, RawColourFrameBecomesAPicture)
{
    CDibImage raw, colour;
    ASSERT_TRUE(raw.CreateMemory(40, 12, 8));
    ASSERT_TRUE(colour.Create(40, 12, 24));
    for (int32_t y = 0; y < 12; ++y)
        std::memset(raw.Row(y), 80, 40);
    IMGBAYERPARAM b;
    b.method = DEMOSAIC_VEC256;
    b.fillBorder = 1;
    ASSERT_EQ(colour.ApplyOperation(ImgDemosaic, &raw, reinterpret_cast<const IMGPARAM*>(&b)), IMG_OK);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 40 * 3; ++x)
            ASSERT_EQ(colour.Row(y)[x], 80) << x / 3 << "," << y;
}

TEST(RawFrameImage, SixteenBitFrameWithTheDefaultsAndMirrored)
{
    CDibImage data, display;
    ASSERT_TRUE(data.CreateMemory(33, 4, 16));
    ASSERT_TRUE(display.Create(33, 4, 8));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 33; ++x)
            reinterpret_cast<uint16_t*>(data.Row(y))[x] = uint16_t(4 * (x + 10 * y));
    // No block: the defaults, 10 data bits right-aligned.
    ASSERT_EQ(display.ApplyOperation(ImgReduceTo8, &data), IMG_OK);
    EXPECT_EQ(display.Row(2)[5], 25);
    IMGFLIPPARAM flip;
    flip.flipVertical = 1;
    ASSERT_EQ(display.ApplyOperation(ImgMirror, nullptr, reinterpret_cast<const IMGPARAM*>(&flip)), IMG_OK);
    EXPECT_EQ(display.Row(1)[5], 25);
}

}  // namespace
