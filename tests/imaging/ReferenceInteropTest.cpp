// Our files read by independent readers (Pillow, OpenCV) show our pixels,
// upright and in the right colours; their files load into our images with
// their pixels.
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/PngFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Counts the samples of ours (file order) that differ from ref's samples
// shifted right by more than tolerance; channels compared: as many as both
// have.
int CountDifferences(const CDibImage& ours, const REFIMAGE& ref, int shiftRight, int tolerance)
{
    // The callers expect 0, so a size mismatch fails them just as differing samples would, and no
    // sample is read out of range.
    if (ours.m_Width != ref.width || ours.m_Height != ref.height)
        return -1;
    // The channel counts can differ: a one-channel JPEG loads as 24 bits, and then only the first
    // channel is compared.
    const int channels = std::min(SamplesPerPixel(ours.m_BitCount), ref.channels);
    int differences = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            for (int c = 0; c < channels; ++c)
                differences += std::abs(PictureSample(ours, x, y, c) - (ref.Sample(x, y, c) >> shiftRight)) > tolerance;
    return differences;
}

// A picture JPEG keeps close: a red block at the top left on a smooth grey
// ramp, its edges on the coder's 16 x 16 units.
CDibImage SmoothPicture(int bitCount)
{
    CDibImage image;
    image.CreateMemory(32, 32, bitCount);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < SamplesPerPixel(bitCount); ++c) {
                const bool red = x < 16 && y < 16;
                // The block is 255, 0, 0 in 24 bits and plain 255 in grey. The ramp has equal
                // channels and runs from 60 at the left edge to 60 + 4 * 31 = 184, so it stays
                // clear of both ends of the range.
                SetPictureSample(image, x, y, c, red && bitCount == 24 ? (c == 0 ? 255 : 0) : red ? 255 : 60 + 4 * x);
            }
    return image;
}

}  // namespace

// Each image is written by our code and read back by another library, so an error that our writer
// and reader share cannot cancel itself out.
TEST(ReferenceInterop, OurFilesInOtherReaders)
{
    // For right-aligned samples in 16-bit channels shiftLeft is 16 - dataBits, for example 4 for
    // 12 bits and 3 for 13: the file holds them scaled to the full range. Samples that are not
    // right-aligned are stored as they are.
    struct {
        const char* name;
        int bitCount;
        int dataBits;
        int rightAligned;
        const char* reader;
        int shiftLeft;  // how our samples appear in the file
    } const cases[] = {
        {"8.bmp", 8, 8, 1, "pil", 0},        {"24.bmp", 24, 8, 1, "pil", 0},   {"32.bmp", 32, 8, 1, "cv", 0},
        {"8.png", 8, 8, 1, "pil", 0},        {"16.png", 16, 12, 1, "pil", 4}, {"24.png", 24, 8, 1, "pil", 0},
        {"32.png", 32, 8, 1, "pil", 0},      {"48.png", 48, 12, 1, "cv", 4},  {"64.png", 64, 10, 1, "cv", 6},
        {"16f.png", 16, 16, 0, "cv", 0},     {"8.tif", 8, 8, 1, "pil", 0},    {"16.tif", 16, 10, 1, "pil", 6},
        {"24.tif", 24, 8, 1, "pil", 0},      {"32.tif", 32, 8, 1, "pil", 0},  {"48.tif", 48, 14, 1, "cv", 2},
        {"64.tif", 64, 13, 1, "cv", 3},      {"16f.tif", 16, 12, 0, "cv", 0},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        // 7 x 5: rows with padding; the pattern's samples hold dataBits bits
        // (full range for images whose samples are not right-aligned).
        const int bits = c.bitCount == 16 && !c.rightAligned ? 16 : c.dataBits;
        // The bit count passed here sets the largest sample, which the check of the top-left pixel
        // relies on.
        const CDibImage image = MakePattern(7, 5, c.bitCount, bits);
        ASSERT_NE(SaveImageFile(WidePath(folder, c.name).c_str(), &image, 90, c.dataBits, c.rightAligned), 0)
            << c.name;
        REFIMAGE ref;
        std::string error;
        ASSERT_TRUE(ReadReferenceImage(c.reader, folder / c.name, &ref, &error)) << c.name << ": " << error;
        const REFIMAGE expected = FileView(image, c.shiftLeft);
        // Checked apart from the values: a file reduced to 8 bits per sample would be a different
        // kind of error from wrong pixels.
        EXPECT_EQ(ref.bytesPerSample, expected.bytesPerSample) << c.name;
        ASSERT_EQ(ref.width, 7) << c.name;
        ASSERT_EQ(ref.height, 5) << c.name;
        // A reader may return another number of channels than we wrote, so only the channels both
        // sides have are compared.
        const int channels = std::min(ref.channels, expected.channels);
        int differences = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < channels; ++k)
                    differences += ref.Sample(x, y, k) != expected.Sample(x, y, k);
        EXPECT_EQ(differences, 0) << c.name;
        // Red (the largest first sample, nothing else) at the top left.
        EXPECT_EQ(ref.Sample(0, 0, 0), ((1 << bits) - 1) << c.shiftLeft) << c.name;
        // Samples are not negative, so a sum of 0 means both are 0. A file with red and blue
        // swapped, or stored upside down, fails here.
        if (ref.channels >= 3) {
            EXPECT_EQ(ref.Sample(0, 0, 1) + ref.Sample(0, 0, 2), 0) << c.name;
        }
    }
}

// JPEG loses detail, so the smooth picture is compared within a tolerance instead of exactly.
TEST(ReferenceInterop, OurJpegInOtherReaders)
{
    CTempFolder folder;
    for (const int bitCount : {8, 24}) {
        const CDibImage image = SmoothPicture(bitCount);
        const std::string name = "p" + std::to_string(bitCount) + ".jpg";
        ASSERT_NE(SaveImageFile(WidePath(folder, name).c_str(), &image, 95, 10, 1), 0);
        for (const char* reader : {"pil", "cv"}) {
            REFIMAGE ref;
            ASSERT_TRUE(ReadReferenceImage(reader, folder / name, &ref));
            EXPECT_EQ(ref.channels, bitCount == 8 ? 1 : 3) << reader;
            // Samples are 8 bits on both sides, hence no shift; each may be off by up to 12.
            EXPECT_EQ(CountDifferences(image, ref, 0, 12), 0) << name << " " << reader;
            if (bitCount == 24) {
                // The pixel (2, 2) lies well inside the red block, away from its edges at 16. The
                // wide limits allow for coding loss but not for swapped channels.
                EXPECT_GT(ref.Sample(2, 2, 0), 230);
                EXPECT_LT(ref.Sample(2, 2, 1), 25);
                EXPECT_LT(ref.Sample(2, 2, 2), 25);
            }
        }
    }
}

// The opposite direction: another library writes the file and our loader reads it, so the expected
// samples do not come from our own writer.
TEST(ReferenceInterop, OtherFilesInOurReaders)
{
    // The loader may narrow what it reads: 48.png and 64.png become 24 and 32 bits with a shift of
    // 8, while 48.tif keeps 16-bit channels and is shifted by 16 - 10 = 6. A tolerance above 0
    // marks the JPEG files and also selects the smooth picture.
    struct {
        const char* name;
        const char* writer;
        int channels;
        int bytesPerSample;
        int dataBits;
        int bitCount;    // what we load
        int shiftRight;  // file sample to our sample
        int tolerance;
    } const cases[] = {
        {"8p.bmp", "pil", 1, 1, 10, 8, 0, 0},     {"8c.bmp", "cv", 1, 1, 10, 8, 0, 0},
        {"24p.bmp", "pil", 3, 1, 10, 24, 0, 0},   {"24c.bmp", "cv", 3, 1, 10, 24, 0, 0},
        {"32p.bmp", "pil", 4, 1, 10, 32, 0, 0},   {"32c.bmp", "cv", 4, 1, 10, 32, 0, 0},
        {"8.png", "pil", 1, 1, 10, 8, 0, 0},      {"16.png", "pil", 1, 2, 12, 16, 4, 0},
        {"48.png", "cv", 3, 2, 12, 24, 8, 0},     {"64.png", "cv", 4, 2, 12, 32, 8, 0},
        {"8.tif", "pil", 1, 1, 10, 8, 0, 0},      {"16.tif", "pil", 1, 2, 12, 16, 4, 0},
        {"16c.tif", "cv", 1, 2, 14, 16, 2, 0},    {"24.tif", "pil", 3, 1, 10, 24, 0, 0},
        {"48.tif", "cv", 3, 2, 10, 48, 6, 0},     {"24.gif", "pil", 3, 1, 10, 24, 0, 0},
        {"24.jpg", "pil", 3, 1, 10, 24, 0, 12},   {"8.jpg", "pil", 1, 1, 10, 24, 0, 12},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        const bool smooth = c.tolerance > 0;
        // The small size makes rows of odd length: 7 pixels of 3 bytes are 21 bytes, which BMP
        // pads to 24. JPEG gets 32 x 32 to hold whole 16 x 16 units.
        REFIMAGE ref = REFIMAGE::Make(smooth ? 32 : 7, smooth ? 32 : 5, c.channels, c.bytesPerSample);
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
                for (int k = 0; k < c.channels; ++k) {
                    const bool red = x == 0 && y == 0;
                    const int top = (1 << (8 * c.bytesPerSample)) - 1;
                    // The product wraps modulo 2^32 and the remainder keeps its low 8 or 16 bits,
                    // so neighbours differ strongly: with 8-bit samples (1, 0) gives 10 and (2, 0)
                    // gives 159 in the first channel. A shifted or swapped pixel therefore shows.
                    int value = smooth ? (x < 16 && y < 16 ? (k == 0 || c.channels == 1 ? 255 : 0) : 60 + 4 * x)
                                       : int((x * 37 + y * 71 + k * 13 + 5) * 2654435761u % unsigned(top + 1));
                    // The first pixel is pure red, and its fourth sample is set to the maximum so
                    // that the pixel is opaque.
                    if (red && !smooth)
                        value = k == 0 || k == 3 || c.channels == 1 ? top : 0;
                    // GIF holds a palette: two colours only.
                    if (std::string(c.name).ends_with(".gif"))
                        value = red ? (k == 0 ? 255 : 0) : (k == 2 ? 200 : 30);
                    ref.SetSample(x, y, k, value);
                }
        std::string error;
        ASSERT_TRUE(WriteReferenceImage(c.writer, folder / c.name, ref, &error)) << c.name << ": " << error;
        CDibImage ours;
        ASSERT_NE(LoadImageFile(WidePath(folder, c.name).c_str(), &ours, c.dataBits, 0), 0) << c.name;
        EXPECT_EQ(ours.m_BitCount, c.bitCount) << c.name;
        EXPECT_EQ(CountDifferences(ours, ref, c.shiftRight, c.tolerance), 0) << c.name;
        // JPEG only approximates its colours, and a grey file has no second or third channel to
        // test.
        if (!smooth && c.channels >= 3) {
            // For 48.tif this is 65535 >> 6 = 1023, for 48.png 65535 >> 8 = 255.
            EXPECT_EQ(PictureSample(ours, 0, 0, 0), ((1 << (8 * c.bytesPerSample)) - 1) >> c.shiftRight) << c.name;
            EXPECT_EQ(PictureSample(ours, 0, 0, 1) + PictureSample(ours, 0, 0, 2), 0) << c.name;
        }
    }
}

// Unlike the file loader above, which turns 48 and 64-bit PNG files into 24 and 32 bits, loading
// from memory must keep 16 bits per channel.
TEST(ReferenceInterop, SixteenBitPngFromMemoryKeepsSamples)
{
    CTempFolder folder;
    struct {
        const char* name;
        const char* writer;
        int channels;
        int bitCount;
    } const cases[] = {{"g.png", "pil", 1, 16}, {"c.png", "cv", 3, 48}, {"a.png", "cv", 4, 64}};
    for (const auto& c : cases) {
        REFIMAGE ref = REFIMAGE::Make(5, 3, c.channels, 2);
        // The mask clears the low four bits, so reducing the samples to 12 data bits loses nothing
        // and the comparison can be exact.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int k = 0; k < c.channels; ++k)
                    ref.SetSample(x, y, k, (x * 9001 + y * 3001 + k * 101) & 0xFFF0);
        // This is the largest value with its low four bits clear; shifted right by 4 it becomes
        // 0x0FFF, the top of the 12-bit range.
        ref.SetSample(0, 0, 0, 0xFFF0);
        ASSERT_TRUE(WriteReferenceImage(c.writer, folder / c.name, ref));
        const std::string bytes = ReadFileBytes(folder / c.name);
        CDibImage ours;
        ASSERT_NE(LoadPngMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &ours, 12), 0);
        EXPECT_EQ(ours.m_BitCount, c.bitCount);
        EXPECT_EQ(PictureSample(ours, 0, 0, 0), 0x0FFF);
        EXPECT_EQ(CountDifferences(ours, ref, 4, 0), 0) << c.name;
    }
}
