// Orientation and bit-depth operations between camera data and file samples.
#include "imaging/DibImage.h"
#include "imaging/OrientationDepth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The index counts 16-bit samples, not pixels, so a 48-bit pixel takes three. Memory row 0 is the
// bottom row of the picture. The pointer leads into the image's own buffer and is valid only while
// the image lives.
uint16_t* Samples(const CDibImage& image, int memoryRow = 0)
{
    return reinterpret_cast<uint16_t*>(image.Row(memoryRow));
}

// Tests of refused calls expect a destination that still holds 0, so they rely on new images
// starting out zeroed.
CDibImage Picture(int width, int height, int bitCount)
{
    CDibImage image;
    image.CreateMemory(width, height, bitCount);
    return image;
}

// A null src makes the operation work in place on dst. The parameter block lives only for this
// call.
IMGRESULT Convert(IMGOPFUNC op, CDibImage& dst, const CDibImage* src, int dataBits, int rightAligned,
              int orientation = 0)
{
    IMGFORMATPARAM block = MakeImgFormatParam(dataBits, rightAligned, orientation);
    return dst.ApplyOperation(op, src, &block.header);
}

// Copies the whole buffer, including the padding bytes at the end of each row, so comparing two
// results compares the padding as well.
std::vector<uint8_t> Bytes(const CDibImage& image)
{
    return std::vector<uint8_t>(image.m_pBits, image.m_pBits + image.ImageSize());
}

}  // namespace

TEST(OrientationDepth, DefaultBlock)
{
    IMGFORMATPARAM block;
    InitImgFormatParam(&block);
    EXPECT_EQ(block.header.size, 24u);
    EXPECT_EQ(block.header.type, IMGPARAM_FORMAT);
    EXPECT_EQ(block.reserved, 0);
    EXPECT_EQ(block.dataBits, 10);
    EXPECT_EQ(block.rightAligned, 1);
    EXPECT_EQ(block.orientation, 0);
    // Defaults: 10 data bits, so 0xFFC0 becomes 0x3FF.
    CDibImage image = Picture(1, 1, 16);
    Samples(image)[0] = 0xFFC0;
    // No parameter block is passed, so the defaults apply. The shift is 16 - 10 = 6 bits, and
    // 0xFFC0 >> 6 is 0x3FF.
    EXPECT_EQ(image.ApplyOperation(ImgShiftToDataBits), IMG_OK);
    EXPECT_EQ(Samples(image)[0], 0x3FF);
}

TEST(OrientationDepth, ShiftToDataBitsTable)
{
    // The shift is 16 - dataBits: 0xFFF0 becomes 0x1FFE at 13 bits. Counts of 16 and 11 are
    // refused and the samples must stay as they were.
    struct {
        int dataBits;
        uint16_t in;
        IMGRESULT result;
        uint16_t out;
    } const cases[] = {
        {12, 0xFFF0, IMG_OK, 0x0FFF}, {13, 0xFFF0, IMG_OK, 0x1FFE}, {14, 0x8000, IMG_OK, 0x2000},
        {10, 0xFFC0, IMG_OK, 0x03FF}, {16, 0xFFF0, IMG_ERR_MODE, 0xFFF0}, {11, 0xFFF0, IMG_ERR_MODE, 0xFFF0},
    };
    for (const auto& c : cases) {
        // One, three and four samples per pixel: the shift applies to each 16-bit sample, the
        // fourth included.
        for (const int bitCount : {16, 48, 64}) {
            CDibImage image = Picture(3, 2, bitCount);
            const int samples = bitCount / 16;
            // The second memory row is filled, so the operation must step by the stride. Rows of 3
            // pixels at 16 or 48 bits end in padding.
            for (int s = 0; s < 3 * samples; ++s)
                Samples(image, 1)[s] = c.in;
            EXPECT_EQ(Convert(ImgShiftToDataBits, image, nullptr, c.dataBits, 0), c.result) << c.dataBits;
            for (int s = 0; s < 3 * samples; ++s)
                ASSERT_EQ(Samples(image, 1)[s], c.out) << c.dataBits << " " << bitCount << " " << s;
        }
    }
}

TEST(OrientationDepth, ShiftToDataBitsCopiesAndRefusesMixedDepths)
{
    CDibImage src = Picture(2, 2, 24), dst = Picture(2, 2, 24);
    // 8-bit samples have nothing to shift, so a 24-bit image is copied unchanged.
    src.m_pBits[5] = 77;
    EXPECT_EQ(Convert(ImgShiftToDataBits, dst, &src, 10, 1), IMG_OK);
    EXPECT_EQ(dst.m_pBits[5], 77);
    // Source and destination must have the same depth; a 40-bit image is refused even when it is
    // converted in place.
    CDibImage wide = Picture(2, 2, 48);
    EXPECT_EQ(Convert(ImgShiftToDataBits, dst, &wide, 10, 1), IMG_ERR_FORMAT);
    CDibImage odd = Picture(2, 2, 40);
    EXPECT_EQ(Convert(ImgShiftToDataBits, odd, nullptr, 10, 1), IMG_ERR_FORMAT);
}

TEST(OrientationDepth, ShiftToDataBitsSwapRB)
{
    CDibImage rgb = Picture(1, 1, 24);
    rgb.m_pBits[0] = 10, rgb.m_pBits[1] = 20, rgb.m_pBits[2] = 30;
    EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, rgb, nullptr, 10, 1), IMG_OK);
    EXPECT_EQ(rgb.m_pBits[0], 30);
    EXPECT_EQ(rgb.m_pBits[2], 10);

    // Only the first and third bytes trade places; the fourth stays where it is.
    CDibImage rgbx = Picture(1, 1, 32);
    std::memcpy(rgbx.m_pBits, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, rgbx, nullptr, 10, 1), IMG_OK);
    EXPECT_EQ(std::memcmp(rgbx.m_pBits, "\x03\x02\x01\x04", 4), 0);

    // A grey image has no channels to swap, so the call is refused and the pixel is kept.
    CDibImage grey = Picture(2, 1, 8);
    grey.m_pBits[0] = 5;
    EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, grey, nullptr, 10, 1), IMG_ERR_MODE);
    EXPECT_EQ(grey.m_pBits[0], 5);

    // Runs in place and then into a second image. In place, the first sample must be kept aside
    // before the third overwrites it.
    for (const bool copying : {false, true}) {
        CDibImage wide = Picture(1, 1, 48), out = Picture(1, 1, 48);
        const uint16_t in[3] = {0x4000, 0x8000, 0xC000};
        std::memcpy(wide.m_pBits, in, 6);
        CDibImage& target = copying ? out : wide;
        // 14 data bits shift right by 2, so 0x4000, 0x8000 and 0xC000 become 0x1000, 0x2000 and
        // 0x3000 and then come out in reverse order. The samples are shifted down although
        // rightAligned is 1.
        EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, target, copying ? &wide : nullptr, 14, 1), IMG_OK);
        EXPECT_EQ(Samples(target)[0], 0x3000);
        EXPECT_EQ(Samples(target)[1], 0x2000);
        EXPECT_EQ(Samples(target)[2], 0x1000);
    }
    CDibImage four = Picture(1, 1, 64);
    const uint16_t in[4] = {0x4000, 0x8000, 0xC000, 0xFFFF};
    std::memcpy(four.m_pBits, in, 8);
    // The fourth sample is shifted like the others, 0xFFFF to 0x0FFF, but keeps its place.
    EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, four, nullptr, 12, 1), IMG_OK);
    EXPECT_EQ(Samples(four)[0], 0x0C00);
    EXPECT_EQ(Samples(four)[2], 0x0400);
    EXPECT_EQ(Samples(four)[3], 0x0FFF);
    EXPECT_EQ(Convert(ImgShiftToDataBitsSwapRB, four, nullptr, 16, 1), IMG_ERR_MODE);
}

TEST(OrientationDepth, ReduceDepthTable)
{
    // Right-aligned 16-bit samples lose dataBits - 8 low bits and keep the low byte of the rest,
    // so 1024 at 10 bits gives 256 and is stored as 0. Samples that are not right-aligned give
    // their high byte, 0xAB of 0xABCD, at either bit count. Colour sources use the dataBits - 8
    // shift even with the flag at 0: 16383 >> 6 is 255. The fourth sample of a 64-bit pixel is
    // dropped.
    struct {
        int srcBits, dstBits, dataBits, rightAligned;
        std::vector<uint16_t> in;
        IMGRESULT result;
        std::vector<uint8_t> out;
    } const cases[] = {
        {16, 8, 10, 1, {1023}, IMG_OK, {255}},
        {16, 8, 10, 1, {1024}, IMG_OK, {0}},
        {16, 8, 12, 1, {4095}, IMG_OK, {255}},
        {16, 8, 10, 0, {0xABCD}, IMG_OK, {0xAB}},
        {16, 8, 14, 0, {0xABCD}, IMG_OK, {0xAB}},
        {48, 24, 12, 1, {4095, 2048, 16}, IMG_OK, {255, 128, 1}},
        {48, 24, 14, 0, {16383, 0, 0}, IMG_OK, {255, 0, 0}},
        {64, 24, 13, 1, {8191, 4096, 32, 7}, IMG_OK, {255, 128, 1}},
        {16, 24, 10, 1, {1023}, IMG_ERR_FORMAT, {0, 0, 0}},
        {16, 8, 16, 1, {1023}, IMG_ERR_FORMAT, {0}},
        {48, 24, 16, 1, {1, 2, 3}, IMG_ERR_FORMAT, {0, 0, 0}},
        {48, 8, 10, 1, {1, 2, 3}, IMG_ERR_FORMAT, {0}},
    };
    for (const auto& c : cases) {
        CDibImage src = Picture(1, 1, c.srcBits), dst = Picture(1, 1, c.dstBits);
        std::memcpy(src.m_pBits, c.in.data(), c.in.size() * 2);
        EXPECT_EQ(Convert(ImgReduceDepth, dst, &src, c.dataBits, c.rightAligned), c.result) << c.srcBits;
        // For a refused pairing the expected bytes are 0, so this also checks that the destination
        // was not written.
        for (size_t k = 0; k < c.out.size(); ++k)
            EXPECT_EQ(dst.m_pBits[k], c.out[k]) << c.srcBits << " bits, N " << c.dataBits << ", sample " << k;
    }
    CDibImage rgbx = Picture(1, 1, 32), rgb = Picture(1, 1, 24);
    std::memcpy(rgbx.m_pBits, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(Convert(ImgReduceDepth, rgb, &rgbx, 10, 1), IMG_OK);
    EXPECT_EQ(std::memcmp(rgb.m_pBits, "\x01\x02\x03", 3), 0);
    CDibImage grey = Picture(3, 3, 8), grey2 = Picture(3, 3, 8);
    // Rows are padded to 4 bytes, so the last byte of a 3-pixel-wide grey image is padding. The
    // comparison below expects the copy to carry it over.
    grey.m_pBits[grey.ImageSize() - 1] = 9;
    EXPECT_EQ(Convert(ImgReduceDepth, grey2, &grey, 10, 1), IMG_OK);
    EXPECT_EQ(Bytes(grey2), Bytes(grey));
    EXPECT_EQ(Convert(ImgReduceDepth, rgb, &grey, 10, 1), IMG_ERR_FORMAT);
}

TEST(OrientationDepth, ShiftFromDataBits)
{
    CDibImage src = Picture(1, 1, 64), dst = Picture(1, 1, 64);
    Samples(src)[0] = 8191;
    Samples(src)[3] = 1;
    // A 64-bit image is shifted up by 16 - 13 = 3 bits although rightAligned is 0: 8191 becomes
    // 0xFFF8. Only the 16-bit layout obeys the flag, as the calls below show.
    EXPECT_EQ(Convert(ImgShiftFromDataBits, dst, &src, 13, 0), IMG_OK);
    EXPECT_EQ(Samples(dst)[0], 0xFFF8);
    EXPECT_EQ(Samples(dst)[3], 8);

    // 16-bit, 3 pixels wide (stride 8), not right-aligned: every sample of
    // every row copied as it is.
    CDibImage narrow = Picture(3, 3, 16), out = Picture(3, 3, 16);
    // Three samples take 6 bytes and the stride adds 2 of padding, so a copy that ignored the
    // stride would go wrong from the second row on.
    ASSERT_EQ(narrow.m_Stride, 8);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 3; ++x)
            Samples(narrow, r)[x] = uint16_t(0x1000 * r + x + 1);
    EXPECT_EQ(Convert(ImgShiftFromDataBits, out, &narrow, 12, 0), IMG_OK);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Samples(out, r)[x], Samples(narrow, r)[x]);
    EXPECT_EQ(Convert(ImgShiftFromDataBits, out, &narrow, 12, 1), IMG_OK);
    // 0x2003 << 4 is 0x20030, and only the low 16 bits, 0x0030, are stored.
    EXPECT_EQ(Samples(out, 2)[2], uint16_t((0x2000 + 3) << 4));
    // 16 data bits are accepted in this direction and mean a shift of 0, whereas
    // ImgShiftToDataBits refuses them.
    EXPECT_EQ(Convert(ImgShiftFromDataBits, out, &narrow, 16, 1), IMG_OK);
    EXPECT_EQ(Samples(out, 2)[2], 0x2003);
    EXPECT_EQ(Convert(ImgShiftFromDataBits, out, &narrow, 11, 1), IMG_ERR_MODE);
    CDibImage other = Picture(3, 3, 8);
    EXPECT_EQ(Convert(ImgShiftFromDataBits, out, &other, 10, 1), IMG_ERR_FORMAT);
}

TEST(OrientationDepth, ShiftFromDataBitsSwapRBFlip)
{
    // 24-bit 1 x 2: bottom pixel 1, 2, 3 and top pixel 4, 5, 6.
    CDibImage src = Picture(1, 2, 24), dst = Picture(1, 2, 24);
    std::memcpy(src.Row(0), "\x01\x02\x03", 3);
    std::memcpy(src.Row(1), "\x04\x05\x06", 3);
    EXPECT_EQ(Convert(ImgShiftFromDataBitsSwapRBFlip, dst, &src, 10, 1), IMG_OK);
    // Each pixel has its outer bytes swapped and the rows change places, so the former top pixel
    // lands in memory row 0.
    EXPECT_EQ(std::memcmp(dst.Row(0), "\x06\x05\x04", 3), 0);
    EXPECT_EQ(std::memcmp(dst.Row(1), "\x03\x02\x01", 3), 0);

    // A 16-bit sample is shifted up only when right-aligned: 1023 << 6 is 0xFFC0. Colour is
    // shifted either way, so 1, 2, 3 at 12 bits become 0x30, 0x20, 0x10 after the swap. At 64 bits
    // the fourth sample is shifted but not moved.
    struct {
        int bitCount, dataBits, rightAligned;
        uint16_t in[4];
        IMGRESULT result;
        uint16_t out[4];
    } const cases[] = {
        {16, 10, 1, {1023}, IMG_OK, {0xFFC0}},
        {16, 10, 0, {1023}, IMG_OK, {1023}},
        {16, 16, 1, {1023}, IMG_OK, {1023}},
        {16, 9, 1, {1023}, IMG_ERR_MODE, {0}},
        {48, 12, 0, {1, 2, 3}, IMG_OK, {0x30, 0x20, 0x10}},
        {48, 16, 1, {1, 2, 3}, IMG_OK, {3, 2, 1}},
        {64, 14, 1, {1, 2, 3, 4}, IMG_OK, {12, 8, 4, 16}},
    };
    for (const auto& c : cases) {
        CDibImage in = Picture(1, 2, c.bitCount), out = Picture(1, 2, c.bitCount);
        // The input goes into the top row and is looked for in memory row 0 below, because the
        // operation flips the picture.
        std::memcpy(in.Row(1), c.in, size_t(c.bitCount / 8));
        EXPECT_EQ(Convert(ImgShiftFromDataBitsSwapRBFlip, out, &in, c.dataBits, c.rightAligned), c.result);
        for (int k = 0; k < c.bitCount / 16; ++k)
            EXPECT_EQ(Samples(out, 0)[k], c.out[k]) << c.bitCount << " N " << c.dataBits << " sample " << k;
    }
    CDibImage grey = Picture(5, 3, 8), flipped = Picture(5, 3, 8);
    // 8 bytes is the full stride of a 5-pixel-wide row, so the padding is filled too.
    for (int r = 0; r < 3; ++r)
        std::memset(grey.Row(r), 10 + r, 8);
    EXPECT_EQ(Convert(ImgShiftFromDataBitsSwapRBFlip, flipped, &grey, 10, 1), IMG_OK);
    EXPECT_EQ(flipped.Row(0)[4], 12);
    EXPECT_EQ(flipped.Row(2)[0], 10);
}

TEST(OrientationDepth, ApplyOrientationMapsThePicture)
{
    // A 4 x 2 picture, values = 10 * picture row + column.
    CDibImage src = Picture(4, 2, 8);
    // PictureRow counts from the top of the picture, unlike Row, so the values can be compared
    // with the listed pictures directly.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.PictureRow(y)[x] = uint8_t(10 * y + x);
    // Expected pictures, listed top row first.
    struct {
        int orientation;
        int width, height;
        std::vector<std::vector<uint8_t>> picture;
    } const cases[] = {
        {2, 4, 2, {{3, 2, 1, 0}, {13, 12, 11, 10}}},
        {3, 4, 2, {{13, 12, 11, 10}, {3, 2, 1, 0}}},
        {4, 4, 2, {{10, 11, 12, 13}, {0, 1, 2, 3}}},
        {5, 2, 4, {{0, 10}, {1, 11}, {2, 12}, {3, 13}}},
        {6, 2, 4, {{10, 0}, {11, 1}, {12, 2}, {13, 3}}},
        {7, 2, 4, {{13, 3}, {12, 2}, {11, 1}, {10, 0}}},
        {8, 2, 4, {{3, 13}, {2, 12}, {1, 11}, {0, 10}}},
    };
    for (const auto& c : cases) {
        // The operation does not resize its destination, so the caller has to create it in the
        // turned size beforehand.
        CDibImage dst = Picture(c.width, c.height, 8);
        ASSERT_EQ(Convert(ImgApplyOrientation, dst, &src, 10, 1, c.orientation), IMG_OK) << c.orientation;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(dst.PictureRow(y)[x], c.picture[size_t(y)][size_t(x)])
                    << "orientation " << c.orientation << " at " << x << "," << y;
    }
}

TEST(OrientationDepth, ApplyOrientationRefusals)
{
    CDibImage src = Picture(4, 2, 24), same = Picture(4, 2, 24), turned = Picture(2, 4, 24), tall = Picture(2, 5, 24);
    src.m_pBits[0] = 1;
    // Orientation 6 turns 4 x 2 into 2 x 4, so a 4-wide destination fails on the width; the 2 x 5
    // one passes that and fails on the height.
    EXPECT_EQ(Convert(ImgApplyOrientation, same, &src, 10, 1, 6), IMG_ERR_WIDTH);
    EXPECT_EQ(Convert(ImgApplyOrientation, tall, &src, 10, 1, 6), IMG_ERR_HEIGHT);
    EXPECT_EQ(Convert(ImgApplyOrientation, turned, &src, 10, 1, 2), IMG_ERR_WIDTH);
    // Orientation 1 would leave the picture as it is, yet it is refused like the out-of-range 0
    // and 9. A caller must handle the upright case itself.
    EXPECT_EQ(Convert(ImgApplyOrientation, same, &src, 10, 1, 1), IMG_ERR_FORMAT);
    EXPECT_EQ(Convert(ImgApplyOrientation, same, &src, 10, 1, 9), IMG_ERR_FORMAT);
    EXPECT_EQ(Convert(ImgApplyOrientation, same, &src, 10, 1, 0), IMG_ERR_FORMAT);
    CDibImage grey = Picture(4, 2, 8);
    EXPECT_EQ(Convert(ImgApplyOrientation, grey, &src, 10, 1, 3), IMG_ERR_FORMAT);
    // A separate source is required, since this operation does not work in place.
    EXPECT_EQ(same.ApplyOperation(ImgApplyOrientation, nullptr), IMG_ERR_NULL);
    // The source holds 1 in its first byte, so a 0 here shows that none of the refused calls
    // copied it.
    EXPECT_EQ(same.m_pBits[0], 0);
    // A source region smaller than the destination's: only what both reach.
    const RECT part = {1, 0, 3, 2};
    IMGFORMATPARAM block = MakeImgFormatParam(10, 1, 6);
    src.Row(0)[3 * 2] = 55;  // memory row 0, column 2
    EXPECT_EQ(turned.ApplyOperation(ImgApplyOrientation, &src, &block.header, nullptr, &part), IMG_OK);
}
