// The in-memory image: layout, lifetime, drawing upright on bottom-up rows and
// the three bridges.
#include "imaging/DibImage.h"

#include "imaging/BandPool.h"

#include <QBrush>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Memory-row pixel pointer.
uint8_t* Pixel(const CDibImage& image, int x, int memoryRow)
{
    // x counts pixels, so it is scaled to bytes here. Memory rows run from the bottom of the
    // picture up: in a 4-high image memory row 3 is the top picture row, and at 24 bits its pixel
    // 3 starts 9 bytes in.
    return image.Row(memoryRow) + x * image.BytesPerPixel();
}

// An operation that records what it was given.
struct Seen {
    // The descriptors and the parameter block are held by value, so a test can still read them
    // after ApplyOperation has returned.
    IMGDESC dst;
    IMGDESC src;
    // Tells a missing source from one whose descriptor happens to be all zeros, since src is
    // zeroed when there is none.
    bool hasSrc;
    IMGPARAM param;
    void* reserved;
    intptr_t user;
};
Seen g_Seen;

// dst and param are read without a check, so ApplyOperation has to supply both even when its
// caller gave no parameters; only src may be null. The result differs from IMG_ERR_NULL, which
// shows that it came from here and was passed through.
IMGRESULT RecordingOp(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved, intptr_t user)
{
    g_Seen = {*dst, src ? *src : IMGDESC{}, src != nullptr, *param, reserved, user};
    return IMG_ERR_MODE;
}

// A blit procedure that records its arguments.
struct BlitSeen {
    // The only field that adds up over calls. It shows whether a blit that is clipped away reached
    // the procedure at all.
    int calls;
    RECT rect;
    int x;
    int row;
    uint16_t dstBpp;
    uint16_t srcBpp;
    int dstStride;
    int srcStride;
    intptr_t user1;
    intptr_t user2;
};
BlitSeen g_Blit;

intptr_t RecordingBlit(uint8_t*, const uint8_t*, RECT* rect, int x, int row, uint16_t dstBpp, uint16_t srcBpp,
                       int dstStride, int srcStride, intptr_t user1, intptr_t user2)
{
    // The new value is built in full before it is assigned, so the old count is still there to be
    // raised while every other field is replaced.
    g_Blit = {g_Blit.calls + 1, *rect, x, row, dstBpp, srcBpp, dstStride, srcStride, user1, user2};
    return 42;
}

// Packs the arguments into one number, weighted so that mixing up the rectangles shows: right 100
// and bottom 10 give 101000 from the first two terms, while swapped rectangles of 100 x 100 and 10
// x 10 would give 20000.
intptr_t RecordingStretch(uint8_t*, const uint8_t*, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                          uint16_t dstBpp, uint16_t srcBpp, int, int, intptr_t user1, intptr_t)
{
    return dstRect->right * 1000 + srcRect->bottom * 100 + dstSize.cx + srcSize.cy + dstBpp + srcBpp + user1;
}

}  // namespace

TEST(DibImage, StrideTable)
{
    // A stride is width * bitCount in bytes, rounded up to a multiple of 4. Three 16-bit pixels
    // take 6 bytes and get 8; 640 pixels of 24 bits fill 1920 exactly, while 641 need 1923 and get
    // 1924.
    struct {
        int32_t width;
        int32_t bitCount;
        int32_t stride;
    } const cases[] = {
        {1, 24, 4}, {3, 16, 8}, {5, 8, 8}, {4, 8, 4}, {1, 8, 4}, {3, 24, 12},
        {7, 32, 28}, {3, 48, 20}, {1, 64, 8}, {2, 48, 12}, {640, 24, 1920}, {641, 24, 1924},
    };
    for (const auto& c : cases) {
        CDibImage image;
        ASSERT_TRUE(image.Create(c.width, 2, c.bitCount)) << c.width << "x" << c.bitCount;
        EXPECT_EQ(image.m_Stride, c.stride) << c.width << "x" << c.bitCount;
        EXPECT_EQ(DibStride(c.width, c.bitCount), c.stride);
        // A memory-only image must have the same row layout as a drawable one, because bytes are
        // compared and copied between the two kinds by stride.
        CDibImage memory;
        ASSERT_TRUE(memory.CreateMemory(c.width, 2, c.bitCount));
        EXPECT_EQ(memory.m_Stride, c.stride);
    }
}

TEST(DibImage, HeaderAndKindsByBitCount)
{
    // Create also succeeds for 48 and 64 bits, but the image then has no drawing context and no
    // bitmap. A caller must therefore test m_hDC before drawing, not just the result of Create.
    struct {
        int32_t bitCount;
        bool drawable;
    } const cases[] = {{8, true}, {16, true}, {24, true}, {32, true}, {48, false}, {64, false}};
    for (const auto& c : cases) {
        CDibImage image;
        ASSERT_TRUE(image.Create(5, 3, c.bitCount));
        EXPECT_EQ(image.m_Header.biSize, 40u);
        EXPECT_EQ(image.m_Header.biWidth, 5);
        EXPECT_EQ(image.m_Header.biHeight, 3);
        EXPECT_EQ(image.m_Header.biPlanes, 1);
        EXPECT_EQ(image.m_Header.biBitCount, c.bitCount);
        // Zero is allowed here for uncompressed bitmaps, so the byte count has to come from
        // ImageSize() and not from the header.
        EXPECT_EQ(image.m_Header.biSizeImage, 0u);
        EXPECT_EQ(image.m_hDC != nullptr, c.drawable) << c.bitCount;
        EXPECT_EQ(image.m_hBitmap != nullptr, c.drawable) << c.bitCount;
        const std::vector<uint8_t> zero(image.ImageSize(), 0);
        EXPECT_EQ(std::memcmp(image.m_pBits, zero.data(), zero.size()), 0);
    }
}

TEST(DibImage, RefusedCreationLeavesImageIntact)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    // The address and the marked byte are checked together at the end: a refused call may neither
    // replace the block nor clear it.
    uint8_t* bits = image.m_pBits;
    bits[0] = 7;
    EXPECT_FALSE(image.Create(0, 4, 24));
    EXPECT_FALSE(image.Create(4, -1, 24));
    EXPECT_FALSE(image.Create(4, 4, 0));
    EXPECT_FALSE(image.CreateMemory(4, 0, 8));
    EXPECT_FALSE(image.CreateFromInfo(nullptr));
    // A negative biHeight is how this header asks for top-down rows. The image keeps its rows
    // bottom-up, so the request is refused although 4 x 4 at 24 bits is otherwise fine.
    BITMAPINFOHEADER topDown = {40, 4, -4, 1, 24, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(image.CreateFromInfo(&topDown));
    // Larger than 2^28 pixels: refused before anything is allocated.
    EXPECT_FALSE(image.Create(1 << 15, (1 << 13) + 1, 8));
    // This asks for 2^29 pixels. The call before it is over the limit by a single row: 2^15 *
    // (2^13 + 1) is 2^28 + 2^15.
    EXPECT_FALSE(image.CreateMemory(1 << 28, 2, 64));
    EXPECT_EQ(image.m_pBits, bits);
    EXPECT_EQ(image.m_Width, 4);
    EXPECT_EQ(bits[0], 7);
}

TEST(DibImage, DestroyReturnsToEmpty)
{
    CDibImage image;
    // Destroying an image that was never created is allowed and leaves biSize at 40, just as it
    // stands after a real Destroy.
    EXPECT_EQ(image.Destroy(), 0);
    EXPECT_EQ(image.m_Header.biSize, 40u);
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_TRUE(image.Create(3, 3, 8));
    // Fills the pen slot, so that Destroy has something to put back; afterwards both the pen and
    // the remembered old pen must be null.
    ASSERT_TRUE(image.SetSolidPen(2, RGB(255, 0, 0)));
    image.Destroy();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.m_hDC, nullptr);
    EXPECT_EQ(image.m_hPen, nullptr);
    EXPECT_EQ(image.m_hOldPen, nullptr);
    // The OR is zero only if all four fields are zero.
    EXPECT_EQ(image.m_Width | image.m_Height | image.m_Stride | image.m_BitCount, 0);
    EXPECT_EQ(image.m_Header.biSize, 40u);
    EXPECT_EQ(image.m_Header.biWidth, 0);
}

TEST(DibImage, ColourTables)
{
    CDibImage grey;
    // A new 8-bit image starts with a grey ramp, entry i being (i, i, i), so its pixel values read
    // as brightness until a palette is set.
    ASSERT_TRUE(grey.Create(2, 2, 8));
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD e = grey.ColorTable()[i];
        ASSERT_TRUE(e.rgbRed == i && e.rgbGreen == i && e.rgbBlue == i && e.rgbReserved == 0) << i;
    }
    RGBQUAD red[256];
    // RGBQUAD lists blue first, so the 200 in third place is red.
    for (auto& e : red)
        e = RGBQUAD{0, 0, 200, 0};
    // Mode 2 takes the given entries, from a start index and for a count; CreateLike below must
    // carry the changed table over, not start again from the grey ramp.
    EXPECT_TRUE(grey.SetPalette(2, red, 0, 256));
    CDibImage like;
    ASSERT_TRUE(like.CreateLike(grey));
    EXPECT_EQ(like.ColorTable()[17].rgbRed, 200);
    EXPECT_EQ(like.ColorTable()[17].rgbBlue, 0);
    // Mode 0 brings the grey ramp back and needs no entries, hence the null pointer and the zero
    // count.
    EXPECT_TRUE(like.SetPalette(0, nullptr, 0, 0));
    EXPECT_EQ(like.ColorTable()[17].rgbBlue, 17);
    EXPECT_TRUE(like.SetPalette(7, red, 0, 256));  // other modes do nothing
    EXPECT_EQ(like.ColorTable()[17].rgbBlue, 17);
}

TEST(DibImage, CopyKeepsKindAndBytes)
{
    for (const bool memoryOnly : {false, true}) {
        CDibImage source;
        ASSERT_TRUE(memoryOnly ? source.CreateMemory(5, 3, 24) : source.Create(5, 3, 24));
        // The factor 7 is odd, so the byte pattern repeats only after 256 bytes and a row copied
        // to the wrong place would show.
        for (size_t i = 0; i < source.ImageSize(); ++i)
            source.m_pBits[i] = uint8_t(i * 7 + 1);
        CDibImage copy(source);
        ASSERT_FALSE(copy.IsEmpty());
        // The copy has a drawing context exactly when the source has one; copying never turns a
        // memory-only image into a drawable one.
        EXPECT_EQ(copy.m_hDC == nullptr, memoryOnly);
        EXPECT_NE(copy.m_pBits, source.m_pBits);
        EXPECT_EQ(std::memcmp(copy.m_pBits, source.m_pBits, source.ImageSize()), 0);
    }
    CDibImage wide;  // 48-bit images are memory-only and copy as such
    ASSERT_TRUE(wide.Create(3, 2, 48));
    wide.m_pBits[5] = 9;
    CDibImage copy;
    ASSERT_TRUE(copy.Copy(&wide));
    EXPECT_EQ(copy.m_BitCount, 48);
    EXPECT_EQ(copy.m_pBits[5], 9);
    EXPECT_FALSE(copy.Copy(nullptr));
}

// CopyInPlace needs the same width, height, bit count and kind. On a mismatch it returns false
// instead of allocating, so callers can rely on the target's block staying where it is.
TEST(DibImage, CopyInPlaceOnlyIntoTheSameLayoutAndKind)
{
    CDibImage source;
    ASSERT_TRUE(source.Create(5, 3, 8));
    source.SetPalette(2, std::vector<RGBQUAD>(256, RGBQUAD{1, 2, 3, 0}).data(), 0, 256);
    std::memset(source.m_pBits, 7, source.ImageSize());
    struct CASE {
        int32_t width, height, bits;
        bool memoryOnly, copied;
    };
    // The first case is the only match. The next four each change one property, and the last
    // leaves the target empty.
    const CASE cases[] = {
        {5, 3, 8, false, true}, {5, 3, 8, true, false}, {6, 3, 8, false, false},
        {5, 4, 8, false, false}, {5, 3, 16, false, false}, {0, 0, 0, false, false},
    };
    for (const CASE& c : cases) {
        CDibImage copy;
        if (c.width > 0) {
            ASSERT_TRUE(c.memoryOnly ? copy.CreateMemory(c.width, c.height, c.bits) : copy.Create(c.width, c.height, c.bits));
        }
        const uint8_t* bits = copy.m_pBits;
        EXPECT_EQ(copy.CopyInPlace(source), c.copied) << c.width << "x" << c.height << "x" << c.bits;
        // Holds for the refused cases too: pointers into the target stay valid whatever the
        // result.
        EXPECT_EQ(copy.m_pBits, bits);
        if (c.copied) {
            EXPECT_EQ(std::memcmp(copy.m_pBits, source.m_pBits, source.ImageSize()), 0);
            // The colour table travels with the pixels: green is the second byte of the {1, 2, 3,
            // 0} set on the source.
            EXPECT_EQ(copy.ColorTable()[200].rgbGreen, 2);
        }
    }
    // An image is refused as its own source, although layout and kind match by definition.
    EXPECT_FALSE(source.CopyInPlace(source));
}

// A heap block is aligned for the vector kernels and cleared, small or large,
// also when it takes the place of a written one (the sanitizer builds check
// that each goes back the way it came).
TEST(DibImage, HeapBlocksAreAlignedAndClearedAtAnySize)
{
    // One object goes through all sizes, so each new block replaces one filled with 0xA5. The
    // second round also steps from 4000 x 3000 back down to 1 x 1, where a reused block would
    // still show the old bytes.
    CDibImage image;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{4000, 3000}}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", round " << round);
            ASSERT_TRUE(image.CreateMemory(width, height, 8));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(image.m_pBits) % 64, 0u);
            EXPECT_EQ(std::count(image.m_pBits, image.m_pBits + image.ImageSize(), 0), ptrdiff_t(image.ImageSize()));
            std::memset(image.m_pBits, 0xA5, image.ImageSize());
        }
    }
}

// A mapped block behaves as a heap block: zeros at first, drawing, copying
// and swapping alike, and each kind goes back the way it came (the
// sanitizer builds check the heap side).
TEST(DibImage, MappedBlocksReadAsZerosDrawAndSwapWithHeapBlocks)
{
    for (const int32_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        CDibImage mapped;
        // The block kind is asked for explicitly here; a mapped image is drawable like any other
        // made by Create.
        ASSERT_TRUE(mapped.Create(1000, 700, bits, DIBBLOCK::Mapped));
        EXPECT_EQ(std::count(mapped.m_pBits, mapped.m_pBits + mapped.ImageSize(), 0), ptrdiff_t(mapped.ImageSize()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mapped.m_pBits) % 64, 0u);
        RECT top = {0, 0, 1000, 1};
        EXPECT_NE(mapped.Fill(&top, RGB(255, 255, 255)), 0);
        // Looks at the first byte of the last pixel, offset 999 at 8 bits and 2997 at 24, to show
        // that the fill reached the right edge. The next row must still be zero.
        EXPECT_EQ(mapped.PictureRow(0)[999 * (bits / 8)], 255);
        EXPECT_EQ(mapped.PictureRow(1)[0], 0);
        CDibImage heap;
        ASSERT_TRUE(heap.CreateMemory(5, 5, bits));
        // The names are crossed from here on: heap owns the mapped 1000 x 700 block and mapped
        // owns the 5 x 5 heap block. The kind has to move with the pointer, or each block would
        // later be released the wrong way.
        heap.Swap(mapped);
        EXPECT_EQ(heap.m_Width, 1000);
        EXPECT_EQ(heap.PictureRow(0)[0], 255);
        EXPECT_EQ(mapped.m_Width, 5);
        CDibImage copy(heap);
        EXPECT_EQ(std::memcmp(copy.m_pBits, heap.m_pBits, heap.ImageSize()), 0);
        // Replaces one mapped block by another, so the old one is released as a mapping, through
        // an object that began with heap memory.
        ASSERT_TRUE(heap.CreateMemory(3, 3, bits, DIBBLOCK::Mapped));
        mapped.Destroy();
        EXPECT_TRUE(mapped.IsEmpty());
    }
}

TEST(DibImage, DrawingIsUprightOnBottomUpRows)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    // The top picture row is the last memory row.
    RECT top = {0, 0, 4, 1};
    // Fill takes picture coordinates with right and bottom exclusive, so {0, 0, 4, 1} is one row
    // of four pixels. Memory row 2, the next picture row down, must stay black.
    EXPECT_NE(image.Fill(&top, RGB(255, 0, 0)), 0);
    EXPECT_EQ(Pixel(image, 0, 3)[0], 0);    // blue
    EXPECT_EQ(Pixel(image, 0, 3)[2], 255);  // red
    EXPECT_EQ(Pixel(image, 3, 3)[2], 255);
    EXPECT_EQ(Pixel(image, 0, 2)[2], 0);
}

TEST(DibImage, DrawingMatchesATopDownSurface)
{
    // Every primitive lands on the pixels it covers on an ordinary top-down
    // image: memory row height - 1 - y holds picture row y.
    const auto draw = [](QPainter& p) {
        // A pen of width 0 is cosmetic in Qt and draws lines one pixel wide.
        p.setPen(QPen(QColor(255, 0, 0), 0));
        p.drawLine(1, 1, 9, 1);
        p.drawLine(2, 3, 2, 12);
        p.drawRect(4, 4, 6, 3);
        // A 3-wide pen covers pixels on both sides of its line, so a flip that is off by one row
        // would show in the comparison.
        p.setPen(QPen(QColor(0, 255, 0), 3));
        p.drawLine(3, 14, 12, 14);
        p.drawRect(6, 8, 7, 5);
        p.fillRect(QRect(11, 0, 4, 2), QColor(0, 0, 255));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(9, 9, 9));
        p.drawRect(13, 12, 2, 3);
    };
    CDibImage image;
    ASSERT_TRUE(image.Create(16, 16, 24));
    draw(*image.m_hDC);
    // BGR888 has the byte order of the 24-bit image, so rows can be compared directly. The
    // reference is filled with black because a created image starts as zeros.
    QImage reference(16, 16, QImage::Format_BGR888);
    reference.fill(Qt::black);
    {
        // The painter ends with this block, before the reference's rows are read.
        QPainter p(&reference);
        draw(p);
    }
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        differing += std::memcmp(image.PictureRow(y), reference.constScanLine(y), 16 * 3) != 0;
    EXPECT_EQ(differing, 0);
}

TEST(DibImage, UprightRgb32TurnsThePictureUprightThroughItsColourTable)
{
    // An odd width, so that the rows' padding shows if it were taken for pixels.
    for (const int32_t bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        CDibImage image;
        ASSERT_TRUE(image.CreateMemory(5, 3, bits));
        // Blue falls while green and red rise at different rates, so swapped channels cannot pass.
        // Picture pixel (3, 2) has v = 23: at 8 bits the table gives red 11, green 23, blue 232;
        // at 24 and 32 bits the stored bytes give 23, 123, 177.
        for (int i = 0; i < 256; ++i)
            image.m_ColorTable[i] = {uint8_t(255 - i), uint8_t(i), uint8_t(i / 2), 0};  // blue, green, red
        const auto expected = [&](int32_t x, int32_t y) {
            const int v = 10 * y + x;
            return bits == 8 ? qRgb(v / 2, v, 255 - v) : qRgb(v, 100 + v, 200 - v);
        };
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint8_t* pixel = image.PictureRow(y) + x * image.BytesPerPixel();
                const int v = 10 * y + x;
                if (bits == 8) {
                    pixel[0] = uint8_t(v);
                } else {
                    pixel[0] = uint8_t(200 - v);
                    pixel[1] = uint8_t(100 + v);
                    pixel[2] = uint8_t(v);
                }
            }
        QImage picture;
        image.UprightRgb32(picture);
        ASSERT_EQ(picture.format(), QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(5, 3));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(picture.pixel(x, y), expected(x, y)) << x << "," << y;
        // A picture that fits keeps its memory.
        const uchar* bitsBefore = picture.constBits();
        image.UprightRgb32(picture);
        EXPECT_EQ(picture.constBits(), bitsBefore);
    }
    // Layouts Qt cannot show give a null picture.
    CDibImage deep;
    ASSERT_TRUE(deep.CreateMemory(4, 4, 48));
    // Starts as a valid picture, so a null result shows that the call cleared it and did not
    // merely leave it alone.
    QImage picture(4, 4, QImage::Format_RGB32);
    deep.UprightRgb32(picture);
    EXPECT_TRUE(picture.isNull());
}

// With a pool the rows are made in bands: the same picture.
TEST(DibImage, UprightRgb32InBandsIsTheSamePicture)
{
    CBandPool pool(3);
    for (const int32_t bits : {8, 24, 32}) {
        CDibImage image;
        // 301 rows do not divide evenly by 2, 3 or 4, and 37 pixels leave row padding at 8 and 24
        // bits, so uneven bands and padded rows both get their turn.
        ASSERT_TRUE(image.CreateMemory(37, 301, bits));
        for (size_t i = 0; i < image.ImageSize(); ++i)
            image.m_pBits[i] = uint8_t(i * 7 + i / 5);
        QImage one, banded;
        image.UprightRgb32(one);
        image.UprightRgb32(banded, &pool);
        // Two null pictures would also compare equal, hence the check that the first one was made.
        EXPECT_TRUE(!one.isNull() && one == banded) << bits;
    }
}

TEST(DibImage, TextIsDrawnUpright)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(40, 40, 8));
    LOGFONTW font = {};
    font.lfHeight = -30;
    font.lfCharSet = 128;
    const char16_t face[] = u"MS UI Gothic";
    // sizeof counts the closing null too: 13 characters of two bytes, which fits the 32 characters
    // of lfFaceName.
    std::memcpy(font.lfFaceName, face, sizeof(face));
    ASSERT_TRUE(image.SetFont(font));
    // Qt draws text in the pen's colour, so a white pen makes ink readable as high values in the
    // 8-bit image.
    ASSERT_TRUE(image.SetSolidPen(1, RGB(255, 255, 255)));
    // "T": its bar is at the top of the glyph box, so the upper picture half
    // (high memory rows) holds more ink than the lower.
    image.m_hDC->drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("T"));
    int upper = 0, lower = 0;
    for (int row = 0; row < 40; ++row)
        for (int x = 0; x < 40; ++x)
            (row >= 20 ? upper : lower) += image.Row(row)[x] > 128;
    EXPECT_GT(upper, 0);
    EXPECT_GT(upper, lower);
}

// Pen, brush and font live in the drawing context. Without one each setter returns false, and Fill
// returns 0.
TEST(DibImage, SlotsNeedADrawingSurface)
{
    CDibImage memory;
    ASSERT_TRUE(memory.CreateMemory(4, 4, 24));
    LOGFONTW font = {};
    EXPECT_FALSE(memory.SetFont(font));
    EXPECT_EQ(memory.m_hFont, nullptr);
    EXPECT_FALSE(memory.SetPen(PS_DASH, 1, 0));
    EXPECT_FALSE(memory.SetBrush(QBrush(Qt::black)));
    EXPECT_EQ(memory.Fill(nullptr, 0), 0);

    CDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 32));
    ASSERT_TRUE(image.SetSolidPen(3, RGB(1, 2, 3)));
    ASSERT_TRUE(image.SetPen(PS_DOT, 1, RGB(4, 5, 6)));  // replaces; the old one is put back first
    EXPECT_EQ(image.m_hDC->pen().style(), Qt::DotLine);
    EXPECT_EQ(image.m_hDC->pen().color(), QColor(4, 5, 6));
    ASSERT_TRUE(image.SetBrush(QBrush(Qt::NoBrush)));
    EXPECT_EQ(image.m_hDC->brush().style(), Qt::NoBrush);
}

TEST(DibImage, BltCopiesBetweenLayouts)
{
    CDibImage source;
    ASSERT_TRUE(source.Create(3, 2, 24));
    uint8_t* p = Pixel(source, 1, 1);  // picture row 0, column 1
    p[0] = 10, p[1] = 20, p[2] = 30;
    CDibImage same;
    ASSERT_TRUE(same.Create(5, 5, 24));
    // Blt takes its rectangle in picture coordinates: column 1 of row 0, a single pixel.
    RECT one = {1, 0, 2, 1};
    EXPECT_NE(same.Blt(&source, &one, 4, 0), 0);
    EXPECT_EQ(Pixel(same, 4, 4)[2], 30);  // picture (4, 0) is memory row 4
    CDibImage wider;
    ASSERT_TRUE(wider.Create(3, 2, 32));
    // A null rectangle means the whole source. Going from 24 to 32 bits keeps blue, green and red
    // in bytes 0 to 2.
    EXPECT_NE(wider.Blt(&source, nullptr, 0, 0), 0);
    EXPECT_EQ(Pixel(wider, 1, 1)[0], 10);
    EXPECT_EQ(Pixel(wider, 1, 1)[2], 30);
    // A colour-table 8-bit source draws with its table.
    CDibImage indexed;
    ASSERT_TRUE(indexed.Create(2, 1, 8));
    RGBQUAD entry = {0, 0, 255, 0};
    // Sets entry 5 alone. Pixel 0 keeps index 0, which is still black from the grey ramp, so only
    // pixel 1 may turn red.
    indexed.SetPalette(2, &entry, 5, 1);
    indexed.m_pBits[1] = 5;
    CDibImage colour;
    ASSERT_TRUE(colour.Create(2, 1, 24));
    EXPECT_NE(colour.Blt(&indexed, nullptr, 0, 0), 0);
    EXPECT_EQ(Pixel(colour, 1, 0)[2], 255);
    EXPECT_EQ(Pixel(colour, 0, 0)[2], 0);
}

TEST(DibImage, BltBitsCountsSourceRowsFromTheBottom)
{
    CDibImage source;
    ASSERT_TRUE(source.CreateMemory(2, 4, 8));
    for (int row = 0; row < 4; ++row)
        source.Row(row)[0] = uint8_t(100 + row);
    CDibImage target;
    ASSERT_TRUE(target.Create(2, 4, 8));
    RECT rows = {0, 1, 1, 3};  // memory rows 1 and 2
    // Unlike Blt, top and bottom count memory rows here. Of rows 1 and 2 the higher one lies
    // higher in the picture, so 102 lands in picture row 0 and 101 below it.
    EXPECT_NE(target.BltBits(&source, &rows, 0, 0), 0);
    // The two rows land at the top of the picture, upper one first.
    EXPECT_EQ(target.PictureRow(0)[0], 102);
    EXPECT_EQ(target.PictureRow(1)[0], 101);
    EXPECT_EQ(target.PictureRow(2)[0], 0);
}

TEST(DibImage, StretchDoubles)
{
    CDibImage source;
    ASSERT_TRUE(source.Create(2, 2, 24));
    Pixel(source, 0, 1)[2] = 200;  // picture top-left
    CDibImage target;
    ASSERT_TRUE(target.Create(4, 4, 24));
    // Null rectangles stretch whole image to whole image. The one red pixel becomes a 2 x 2 block
    // at exactly 200, with 0 right beside and below it, so pixels are repeated and not blended.
    EXPECT_NE(target.Stretch(&source, nullptr, nullptr), 0);
    EXPECT_EQ(target.PictureRow(0)[2], 200);
    EXPECT_EQ(target.PictureRow(1)[3 + 2], 200);
    EXPECT_EQ(target.PictureRow(2)[2], 0);
    EXPECT_EQ(target.PictureRow(0)[6 + 2], 0);
}

TEST(DibImage, ApplyOperationDescribesBothImages)
{
    CDibImage image, second;
    ASSERT_TRUE(image.Create(6, 5, 16));
    ASSERT_TRUE(second.CreateMemory(3, 2, 48));
    EXPECT_EQ(image.ApplyOperation(nullptr), IMG_ERR_NULL);

    // With nothing but an operation given, it still receives a default parameter block and a
    // region covering the whole image.
    EXPECT_EQ(image.ApplyOperation(RecordingOp), IMG_ERR_MODE);
    EXPECT_FALSE(g_Seen.hasSrc);
    EXPECT_EQ(g_Seen.param.type, IMGPARAM_DEFAULT);
    EXPECT_EQ(g_Seen.param.size, 12u);
    EXPECT_EQ(g_Seen.dst.size, 48u);
    EXPECT_EQ(g_Seen.dst.width, 6);
    EXPECT_EQ(g_Seen.dst.height, 5);
    EXPECT_EQ(g_Seen.dst.stride, 12);
    EXPECT_EQ(g_Seen.dst.bitCount, 16);
    EXPECT_EQ(g_Seen.dst.bits, image.m_pBits);
    EXPECT_EQ(g_Seen.dst.roi.right, 6);
    EXPECT_EQ(g_Seen.dst.roi.bottom, 5);

    IMGPARAM block = {24, IMGPARAM_FORMAT};
    const RECT roi = {1, 2, 3, 4};
    int marker = 0;
    // The region applies to the destination only. The null after it leaves the source's region at
    // the full 3 x 2, and the marker and 77 pass through unchanged.
    image.ApplyOperation(RecordingOp, &second, &block, &roi, nullptr, &marker, 77);
    ASSERT_TRUE(g_Seen.hasSrc);
    EXPECT_EQ(g_Seen.param.type, IMGPARAM_FORMAT);
    EXPECT_EQ(g_Seen.dst.roi.left, 1);
    EXPECT_EQ(g_Seen.dst.roi.bottom, 4);
    EXPECT_EQ(g_Seen.src.roi.right, 3);
    EXPECT_EQ(g_Seen.src.roi.bottom, 2);
    EXPECT_EQ(g_Seen.src.stride, 20);
    EXPECT_EQ(g_Seen.src.bits, second.m_pBits);
    EXPECT_EQ(g_Seen.reserved, &marker);
    EXPECT_EQ(g_Seen.user, 77);
}

TEST(DibImage, ClipRectsTable)
{
    // Positions go in as picture coordinates and come out as memory rows. At (95, 95) 5 x 5 pixels
    // overlap: source picture rows 0 to 4 are memory rows 5 to 9, and destination rows 95 to 99
    // are memory rows 4 to 0, so y becomes 0. At (-3, -4) three columns and four top rows are
    // lost, leaving memory rows 0 to 5, placed at 94.
    struct {
        RECT src;
        int x, y;
        bool overlap;
        RECT out;
        int outX, outY;
    } const cases[] = {
        // A 10 x 10 source on a 100 x 100 destination.
        {{0, 0, 10, 10}, 95, 95, true, {0, 5, 5, 10}, 95, 0},
        {{0, 0, 10, 10}, 0, 0, true, {0, 0, 10, 10}, 0, 90},
        {{0, 0, 10, 10}, -3, -4, true, {3, 0, 10, 6}, 0, 94},
        {{2, 3, 6, 5}, 50, 60, true, {2, 5, 6, 7}, 50, 38},
        {{0, 0, 10, 10}, 100, 0, false, {0, 0, 0, 0}, 0, 0},
        {{0, 0, 10, 10}, -10, 0, false, {0, 0, 0, 0}, 0, 0},
        {{0, 0, 10, 10}, 0, 100, false, {0, 0, 0, 0}, 0, 0},
    };
    CDibImage dst, src;
    ASSERT_TRUE(dst.CreateMemory(100, 100, 8));
    ASSERT_TRUE(src.CreateMemory(10, 10, 8));
    for (const auto& c : cases) {
        // ClipRects writes its results through these pointers, so each case works on copies.
        // Without any overlap it zeroes the rectangle and both positions.
        RECT r = c.src;
        int x = c.x, y = c.y;
        EXPECT_EQ(dst.ClipRects(&src, &r, &x, &y), c.overlap) << c.x << "," << c.y;
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
    }
}

TEST(DibImage, BlitAndStretchBridges)
{
    CDibImage dst, src;
    ASSERT_TRUE(dst.Create(100, 100, 32));
    ASSERT_TRUE(src.Create(10, 10, 24));
    // Clears the count left by any earlier use, as the checks below rely on exact numbers of
    // calls.
    g_Blit = {};
    // The procedure gets the already clipped rectangle and a memory row, as in the first case of
    // the clip table. Bpp means bytes here: 4 and 3 for 32 and 24 bits. The source stride is 30
    // rounded up to 32.
    EXPECT_EQ(dst.ApplyBlitProc(RecordingBlit, &src, nullptr, 95, 95, 3, 4), 42);
    EXPECT_EQ(g_Blit.calls, 1);
    EXPECT_EQ(g_Blit.rect.top, 5);
    EXPECT_EQ(g_Blit.rect.bottom, 10);
    EXPECT_EQ(g_Blit.x, 95);
    EXPECT_EQ(g_Blit.row, 0);
    EXPECT_EQ(g_Blit.dstBpp, 4);
    EXPECT_EQ(g_Blit.srcBpp, 3);
    EXPECT_EQ(g_Blit.dstStride, 400);
    EXPECT_EQ(g_Blit.srcStride, 32);
    EXPECT_EQ(g_Blit.user1, 3);
    EXPECT_EQ(g_Blit.user2, 4);
    RECT outside = {0, 0, 10, 10};
    // Column 200 is beyond the 100-wide destination, so the result is 0 and the procedure is not
    // called: the count stays at 1.
    EXPECT_EQ(dst.ApplyBlitProc(RecordingBlit, &src, &outside, 200, 5, 0, 0), 0);
    EXPECT_EQ(g_Blit.calls, 1);
    EXPECT_EQ(dst.ApplyBlitProc(nullptr, &src, nullptr, 0, 0, 0, 0), 0);

    // Whole images when no rectangles: 100 * 1000 + 10 * 100 + 100 + 10 + 4 + 3 + 5.
    EXPECT_EQ(dst.ApplyStretchProc(RecordingStretch, &src, nullptr, nullptr, 5, 0), 101122);
    EXPECT_EQ(dst.ApplyStretchProc(nullptr, &src, nullptr, nullptr, 0, 0), 0);
}
