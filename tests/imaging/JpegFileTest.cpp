// JPEG reading and writing: fast and classic paths, EXIF orientation,
// streams inside other files, and writes that fail.
#include "imaging/DibImage.h"
#include "imaging/JpegFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// A 24-bit picture with a distinct colour in each quarter, top-left red, so
// that turns and mirrors show. Quarters are 8 x 8 blocks.
CDibImage Quarters(int width, int height)
{
    CDibImage image;
    image.CreateMemory(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            const int* colour = rgb[(bottom ? 2 : 0) + (right ? 1 : 0)];
            for (int c = 0; c < 3; ++c)
                SetPictureSample(image, x, y, c, colour[c]);
        }
    return image;
}

// Which quarter colour a pixel shows: 0 red, 1 green, 2 blue, 3 white.
int QuarterAt(const CDibImage& image, int x, int y)
{
    const int r = PictureSample(image, x, y, 0) > 128, g = PictureSample(image, x, y, 1) > 128,
              b = PictureSample(image, x, y, 2) > 128;
    return r && g && b ? 3 : r ? 0 : g ? 1 : 2;
}

// An APP1 EXIF segment holding one entry: the orientation, in the byte order
// asked for.
std::string ExifSegment(int orientation, bool little, bool withEntry = true)
{
    auto word = [&](uint16_t v) {
        return little ? std::string{char(v & 255), char(v >> 8)} : std::string{char(v >> 8), char(v & 255)};
    };
    auto dword = [&](uint32_t v) {
        return little ? word(uint16_t(v)) + word(uint16_t(v >> 16)) : word(uint16_t(v >> 16)) + word(uint16_t(v));
    };
    std::string tiff = (little ? std::string("II") : std::string("MM")) + word(42) + dword(8);
    tiff += word(1);
    tiff += word(withEntry ? 0x112 : 0x10F) + word(3) + dword(1) + word(uint16_t(orientation)) + word(0);
    tiff += dword(0);
    const std::string data = std::string("Exif\0\0", 6) + tiff;
    const uint16_t length = uint16_t(data.size() + 2);
    return std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 255) + data;
}

// The file with a segment inserted right after its start-of-image marker.
std::string WithSegment(const std::string& jpeg, const std::string& segment)
{
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace

TEST(JpegFile, ThreePixelsWideLoadsUpright)
{
    CTempFolder folder;
    CDibImage image = MakePattern(3, 4, 24, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                SetPictureSample(image, x, y, c, y < 2 ? (c == 0 ? 250 : 5) : 128);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "n.jpg").c_str(), &image, 100, 0), 1);
    CDibImage loaded;
    ASSERT_EQ(LoadJpegFile(WidePath(folder, "n.jpg").c_str(), &loaded, 0), 1);
    EXPECT_EQ(loaded.m_BitCount, 24);
    EXPECT_EQ(loaded.m_Stride, 12);
    for (int x = 0; x < 3; ++x) {
        EXPECT_NEAR(PictureSample(loaded, x, 0, 0), 250, 8);
        EXPECT_NEAR(PictureSample(loaded, x, 0, 2), 5, 8);
        EXPECT_NEAR(PictureSample(loaded, x, 3, 1), 128, 8);
    }
}

TEST(JpegFile, NotAJpegLeavesTheImage)
{
    CTempFolder folder;
    WriteFileBytes(folder / "x.jpg", "GIF89a and more bytes that are no JPEG");
    CDibImage image;
    ASSERT_TRUE(image.Create(2, 2, 8));
    image.m_pBits[0] = 9;
    EXPECT_EQ(LoadJpegFile(WidePath(folder, "x.jpg").c_str(), &image, 0), 0);
    EXPECT_EQ(image.m_Width, 2);
    EXPECT_EQ(image.m_pBits[0], 9);
    EXPECT_EQ(ReadJpegFile(WidePath(folder, "x.jpg").c_str(), &image, 1), 0);
    EXPECT_EQ(LoadJpegFile(WidePath(folder, "missing.jpg").c_str(), &image, 0), 0);
}

TEST(JpegFile, CorruptDataEndsWithoutEndingTheProcess)
{
    CTempFolder folder;
    const CDibImage image = MakePattern(64, 64, 24, 8);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "q.jpg").c_str(), &image, 90, 0), 1);
    std::string bytes = ReadFileBytes(folder / "q.jpg");
    // Only the start of the file (the half ends inside the coded data, which
    // the decoder would complete in grey), then a broken frame header.
    for (const size_t keep : {size_t(2), size_t(20), bytes.size() / 2}) {
        WriteFileBytes(folder / "t.jpg", bytes.substr(0, keep));
        CDibImage loaded;
        EXPECT_EQ(ReadJpegFile(WidePath(folder, "t.jpg").c_str(), &loaded, 0), 0) << keep;
    }
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    bytes[sof + 9] = 7;  // seven components
    WriteFileBytes(folder / "b.jpg", bytes);
    CDibImage loaded;
    EXPECT_EQ(LoadJpegFile(WidePath(folder, "b.jpg").c_str(), &loaded, 0), 0);
}

TEST(JpegFile, GreyPictures)
{
    CTempFolder folder;
    CDibImage grey;
    ASSERT_TRUE(grey.CreateMemory(16, 16, 8));
    for (int y = 0; y < 16; ++y)
        std::memset(grey.PictureRow(y), y < 8 ? 200 : 40, 16);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "g.jpg").c_str(), &grey, 95, 0), 1);
    // The fast path gives three equal channels; the classic path 8 bits with
    // the grey table.
    CDibImage fast, classic;
    ASSERT_EQ(LoadJpegFile(WidePath(folder, "g.jpg").c_str(), &fast, 0), 1);
    EXPECT_EQ(fast.m_BitCount, 24);
    EXPECT_NEAR(PictureSample(fast, 3, 0, 0), 200, 4);
    EXPECT_EQ(PictureSample(fast, 3, 0, 0), PictureSample(fast, 3, 0, 2));
    ASSERT_EQ(ReadJpegFile(WidePath(folder, "g.jpg").c_str(), &classic, 0), 1);
    EXPECT_EQ(classic.m_BitCount, 8);
    EXPECT_EQ(classic.ColorTable()[77].rgbGreen, 77);
    EXPECT_NEAR(PictureSample(classic, 3, 0, 0), 200, 4);
    EXPECT_NEAR(PictureSample(classic, 3, 15, 0), 40, 4);
    // Both writers make a one-component JPEG of it.
    ASSERT_EQ(WriteJpegFile(WidePath(folder, "w.jpg").c_str(), &grey, 95, 1), 1);
    CDibImage again;
    ASSERT_EQ(ReadJpegFile(WidePath(folder, "w.jpg").c_str(), &again, 0), 1);
    EXPECT_EQ(again.m_BitCount, 8);
    EXPECT_NEAR(PictureSample(again, 0, 0, 0), 200, 4);
}

TEST(JpegFile, ExifOrientationTable)
{
    CTempFolder folder;
    const CDibImage image = Quarters(32, 16);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "q.jpg").c_str(), &image, 95, 0), 1);
    const std::string jpeg = ReadFileBytes(folder / "q.jpg");
    // Quarter at the picture's top-left and top-right after the turn.
    struct {
        const char* name;
        std::string segment;
        int width, height;
        int topLeft, topRight;
    } const cases[] = {
        {"6 II", ExifSegment(6, true), 16, 32, 2, 0},
        {"6 MM", ExifSegment(6, false), 16, 32, 2, 0},
        {"8", ExifSegment(8, true), 16, 32, 1, 3},
        {"3", ExifSegment(3, true), 32, 16, 3, 2},
        {"2", ExifSegment(2, false), 32, 16, 1, 0},
        {"1", ExifSegment(1, true), 32, 16, 0, 1},
        {"9", ExifSegment(9, true), 32, 16, 0, 1},
        {"no entry", ExifSegment(6, true, false), 32, 16, 0, 1},
        {"first APP1 decides", ExifSegment(1, true, false) + ExifSegment(6, true), 32, 16, 0, 1},
        {"not EXIF, then 6", std::string("\xFF\xE1\x00\x08XMP\0\0\0", 10) + ExifSegment(6, true), 16, 32, 2, 0},
    };
    for (const auto& c : cases) {
        WriteFileBytes(folder / "e.jpg", WithSegment(jpeg, c.segment));
        CDibImage loaded;
        ASSERT_EQ(LoadJpegFile(WidePath(folder, "e.jpg").c_str(), &loaded, 1), 1) << c.name;
        EXPECT_EQ(loaded.m_Width, c.width) << c.name;
        EXPECT_EQ(loaded.m_Height, c.height) << c.name;
        EXPECT_EQ(QuarterAt(loaded, 1, 1), c.topLeft) << c.name;
        EXPECT_EQ(QuarterAt(loaded, loaded.m_Width - 2, 1), c.topRight) << c.name;
        // Without the flag the orientation is never looked at.
        CDibImage plain;
        ASSERT_EQ(LoadJpegFile(WidePath(folder, "e.jpg").c_str(), &plain, 0), 1);
        EXPECT_EQ(plain.m_Width, 32) << c.name;
        EXPECT_EQ(QuarterAt(plain, 1, 1), 0) << c.name;
    }
}

TEST(JpegFile, ExifParserStaysInsideTheMarker)
{
    const std::string whole = ExifSegment(6, true).substr(4);
    const auto* data = reinterpret_cast<const uint8_t*>(whole.data());
    EXPECT_EQ(FindExifOrientation(data, uint32_t(whole.size())), 6);
    // The entry needs all 12 bytes; shorter data leaves the default.
    EXPECT_EQ(FindExifOrientation(data, uint32_t(whole.size() - 6)), 1);
    EXPECT_EQ(FindExifOrientation(data, 13), -1);
    EXPECT_EQ(FindExifOrientation(data, 6), -1);
    EXPECT_EQ(FindExifOrientation(nullptr, 0), -1);
    // Directory offsets near 2^32 do not wrap around.
    std::string far = whole;
    far[10] = far[11] = far[12] = far[13] = '\xFF';
    EXPECT_EQ(FindExifOrientation(reinterpret_cast<const uint8_t*>(far.data()), uint32_t(far.size())), -1);
    far[10] = '\xFE';
    EXPECT_EQ(FindExifOrientation(reinterpret_cast<const uint8_t*>(far.data()), uint32_t(far.size())), -1);
    // A huge entry count reads only the entries that are there.
    std::string many = whole;
    many[14] = many[15] = '\xFF';
    EXPECT_EQ(FindExifOrientation(reinterpret_cast<const uint8_t*>(many.data()), uint32_t(many.size())), 6);
    const uint8_t word[2] = {0x12, 0x34};
    EXPECT_EQ(ReadExifWord(word, true), 0x3412);
    EXPECT_EQ(ReadExifWord(word, false), 0x1234);
}

TEST(JpegFile, StreamsInsideAnotherFile)
{
    CTempFolder folder;
    const CDibImage thumbnail = Quarters(40, 30);
    const std::string path = folder / "cache.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "HEAD", 4), 4);
    ASSERT_EQ(WriteJpegStream(fd, &thumbnail, 80, 1), 1);
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    ASSERT_EQ(::write(fd, "TAIL", 4), 4);
    ::close(fd);
    const std::string bytes = ReadFileBytes(path);
    // Short streams are written whole by the final flush.
    ASSERT_LT(end - 4, 4096);
    EXPECT_EQ(bytes.substr(4, 2), "\xFF\xD8");
    EXPECT_EQ(bytes.substr(size_t(end) - 2, 2), "\xFF\xD9");
    EXPECT_EQ(bytes.substr(size_t(end)), "TAIL");
    EXPECT_NE(bytes.find("\xFF\xC2"), std::string::npos);  // progressive frame

    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::fseek(stream, 4, SEEK_SET);
    CDibImage loaded;
    EXPECT_EQ(ReadJpegStream(stream, &loaded), 1);
    std::fclose(stream);
    EXPECT_EQ(loaded.m_Width, 40);
    EXPECT_EQ(loaded.m_BitCount, 24);
    EXPECT_EQ(QuarterAt(loaded, 2, 2), 0);
    EXPECT_EQ(QuarterAt(loaded, 38, 28), 3);

    // A grey stream still gives 24 bits.
    CDibImage grey;
    ASSERT_TRUE(grey.CreateMemory(8, 8, 8));
    std::memset(grey.m_pBits, 99, grey.ImageSize());
    FILE* out = std::fopen((folder / "g.bin").c_str(), "w+b");
    ASSERT_EQ(WriteJpegStream(::fileno(out), &grey, 80, 0), 1);
    std::rewind(out);
    CDibImage greyLoaded;
    EXPECT_EQ(ReadJpegStream(out, &greyLoaded), 1);
    std::fclose(out);
    EXPECT_EQ(greyLoaded.m_BitCount, 24);
    EXPECT_NEAR(PictureSample(greyLoaded, 4, 4, 1), 99, 3);
}

TEST(JpegFile, FailedHandleWritesEndTheStream)
{
    // /dev/full refuses every byte: the stream ends with 0 instead of asking
    // to write again and again.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    const CDibImage large = MakePattern(200, 200, 24, 8);  // more than one 4096-byte buffer
    EXPECT_EQ(WriteJpegStream(fd, &large, 95, 0), 0);
    const CDibImage small = Quarters(8, 8);  // written only by the final flush
    EXPECT_EQ(WriteJpegStream(fd, &small, 80, 1), 0);
    ::close(fd);
    EXPECT_EQ(WriteJpegStream(INVALID_FILE, &small, 80, 1), 0);
    const int null = ::open("/dev/null", O_WRONLY);
    const CDibImage wide = MakePattern(4, 4, 32, 8);  // only 8 and 24 bits are written
    EXPECT_EQ(WriteJpegStream(null, &wide, 80, 0), 0);
    ::close(null);
}

TEST(JpegFile, QualityAndLayoutsOfTheWriters)
{
    CTempFolder folder;
    const CDibImage image = MakePattern(64, 64, 24, 8);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "lo.jpg").c_str(), &image, 10, 0), 1);
    ASSERT_EQ(SaveJpegFile(WidePath(folder, "hi.jpg").c_str(), &image, 100, 0), 1);
    EXPECT_LT(ReadFileBytes(folder / "lo.jpg").size(), ReadFileBytes(folder / "hi.jpg").size());
    CDibImage wide = MakePattern(4, 4, 32, 8);
    EXPECT_EQ(SaveJpegFile(WidePath(folder, "w.jpg").c_str(), &wide, 90, 0), 0);
    EXPECT_EQ(WriteJpegFile(WidePath(folder, "w.jpg").c_str(), &wide, 90, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "w.jpg"));
    // Quality outside 1 to 100 is taken as the nearest (classic path).
    EXPECT_EQ(SaveJpegFile(WidePath(folder, "q.jpg").c_str(), &image, 0, 0), 1);
}
