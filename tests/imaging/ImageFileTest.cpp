// Dispatch by extension, BMP, CSV and GIF files, and saves that fail.
#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"
#include "imaging/ImageFile.h"
#include "imaging/JpegFile.h"
#include "imaging/PngFile.h"
#include "imaging/TiffFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
// The classic interface needs stdio first.
#include <jpeglib.h>

namespace {

uint32_t U32(const std::string& data, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, data.data() + offset, 4);
    return v;
}

int32_t I32(const std::string& data, size_t offset)
{
    return int32_t(U32(data, offset));
}

// A BMP file in memory: file header, 40-byte header, colours, gap, pixels.
std::string MakeBmp(int32_t width, int32_t height, uint16_t bitCount, uint32_t colours, const std::string& pixels,
                    uint32_t gap = 0, uint32_t clrUsed = 0)
{
    std::string header(54, '\0');
    const uint32_t offBits = 54 + colours * 4 + gap;
    const uint32_t size = offBits + uint32_t(pixels.size());
    header[0] = 'B', header[1] = 'M';
    std::memcpy(&header[2], &size, 4);
    std::memcpy(&header[10], &offBits, 4);
    const uint32_t infoSize = 40;
    std::memcpy(&header[14], &infoSize, 4);
    std::memcpy(&header[18], &width, 4);
    std::memcpy(&header[22], &height, 4);
    header[26] = 1;
    std::memcpy(&header[28], &bitCount, 2);
    std::memcpy(&header[46], &clrUsed, 4);
    std::string table;
    for (uint32_t i = 0; i < colours; ++i)
        table += std::string{char(255 - i), char(i), char(i * 2), 0};
    return header + table + std::string(gap, '\x7F') + pixels;
}

}  // namespace

TEST(ImageFile, DispatchByExtension)
{
    CTempFolder folder;
    CDibImage image = MakePattern(4, 3, 24, 8);
    // Saved under an upper-case name, loaded under the same name.
    struct {
        const char* name;
        bool save;
        bool load;
    } const cases[] = {
        {"a.BMP", true, true},  {"b.Tiff", true, true}, {"c.JpEg", true, true}, {"d.png", true, true},
        {"e.TIF", true, true},  {"f.csv", true, false}, {"g.jpe", false, false}, {"noext", false, false},
        {"h.bmp.txt", false, false}, {"dir.png/i", false, false},
    };
    for (const auto& c : cases) {
        const std::u16string path = WidePath(folder, c.name);
        EXPECT_EQ(SaveImageFile(path.c_str(), &image, 90, 10, 1) != 0, c.save) << c.name;
        CDibImage loaded;
        EXPECT_EQ(LoadImageFile(path.c_str(), &loaded, 10, 0) != 0, c.load) << c.name;
        if (c.load)
            EXPECT_EQ(loaded.m_Width, 4) << c.name;
        else
            EXPECT_TRUE(loaded.IsEmpty()) << c.name;
    }
    EXPECT_EQ(std::u16string(PathExtension(u"/a.b/c")), u"");
    EXPECT_EQ(std::u16string(PathExtension(u"/x/y.TIFF")), u".TIFF");
    EXPECT_TRUE(HasExtension(u"Y.Tiff", u".tiff"));
    EXPECT_FALSE(HasExtension(u"Y.tif", u".tiff"));
}

TEST(ImageFile, BmpLayoutOnDisk)
{
    CTempFolder folder;
    // 24-bit: 54 + stride * height bytes, pixels as in memory.
    CDibImage colour = MakePattern(5, 3, 24, 8);
    ASSERT_NE(SaveImageFile(WidePath(folder, "c.bmp").c_str(), &colour, 0, 10, 1), 0);
    std::string file = ReadFileBytes(folder / "c.bmp");
    ASSERT_EQ(file.size(), 54u + 16 * 3);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(I32(file, 18), 5);
    EXPECT_EQ(I32(file, 22), 3);
    EXPECT_EQ(U32(file, 30), 0u);  // BI_RGB
    EXPECT_EQ(std::memcmp(file.data() + 54, colour.m_pBits, colour.ImageSize()), 0);

    // 8-bit: a grey ramp whatever table the image has.
    CDibImage grey;
    ASSERT_TRUE(grey.Create(5, 2, 8));
    RGBQUAD red[256];
    for (auto& e : red)
        e = RGBQUAD{0, 0, 255, 0};
    grey.SetPalette(2, red, 0, 256);
    ASSERT_NE(SaveImageFile(WidePath(folder, "g.bmp").c_str(), &grey, 0, 10, 1), 0);
    file = ReadFileBytes(folder / "g.bmp");
    ASSERT_EQ(file.size(), 1078u + 8 * 2);
    EXPECT_EQ(U32(file, 10), 1078u);
    EXPECT_EQ(U32(file, 54 + 4 * 200), 0x00C8C8C8u);
}

TEST(ImageFile, Bmp16BitShiftsOnlyFullRangeSamples)
{
    CTempFolder folder;
    CDibImage image;
    ASSERT_TRUE(image.CreateMemory(2, 1, 16));
    reinterpret_cast<uint16_t*>(image.m_pBits)[0] = 0xFFF0;
    for (const int flag : {0, 1}) {
        const std::u16string path = WidePath(folder, "s" + std::to_string(flag) + ".bmp");
        ASSERT_NE(SaveImageFile(path.c_str(), &image, 0, 12, flag), 0);
        const std::string file = ReadFileBytes(folder / ("s" + std::to_string(flag) + ".bmp"));
        uint16_t sample = 0;
        std::memcpy(&sample, file.data() + 54, 2);
        EXPECT_EQ(sample, flag ? 0xFFF0 : 0x0FFF);
    }
    EXPECT_EQ(reinterpret_cast<uint16_t*>(image.m_pBits)[0], 0xFFF0);
}

TEST(ImageFile, BmpReaderTakesWhatTheFileHolds)
{
    // 2 x 2 8-bit, rows of 4 bytes, bottom row first.
    const std::string pixels = std::string("\x01\x02\0\0\x03\x04\0\0", 8);
    CDibImage image;
    ASSERT_NE(image.LoadBmpMemory(reinterpret_cast<const uint8_t*>(MakeBmp(2, 2, 8, 256, pixels).data()),
                                  MakeBmp(2, 2, 8, 256, pixels).size()),
              0);
    EXPECT_EQ(image.m_BitCount, 8);
    EXPECT_EQ(image.Row(0)[1], 2);
    EXPECT_EQ(image.Row(1)[0], 3);
    EXPECT_EQ(image.ColorTable()[3].rgbGreen, 3);
    EXPECT_EQ(image.ColorTable()[3].rgbBlue, 252);

    // Pixels where bfOffBits says, past a gap after the colours.
    const std::string gapped = MakeBmp(2, 2, 8, 4, pixels, 10, 4);
    CDibImage withGap;
    ASSERT_NE(withGap.LoadBmpMemory(reinterpret_cast<const uint8_t*>(gapped.data()), gapped.size()), 0);
    EXPECT_EQ(withGap.Row(1)[1], 4);
    EXPECT_EQ(withGap.ColorTable()[5].rgbRed, 0);  // entries past the file's count are black

    // 4-bit indexes are spread to 8-bit pixels.
    const std::string nibbles = MakeBmp(3, 1, 4, 16, std::string("\x12\x30\0\0", 4));
    CDibImage indexed;
    ASSERT_NE(indexed.LoadBmpMemory(reinterpret_cast<const uint8_t*>(nibbles.data()), nibbles.size()), 0);
    EXPECT_EQ(indexed.m_BitCount, 8);
    EXPECT_EQ(indexed.Row(0)[0], 1);
    EXPECT_EQ(indexed.Row(0)[1], 2);
    EXPECT_EQ(indexed.Row(0)[2], 3);
}

TEST(ImageFile, BmpReaderRefusals)
{
    const std::string pixels(8, '\x11');
    struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"not BM", "XM" + MakeBmp(2, 2, 8, 256, pixels).substr(2)},
        {"top-down", MakeBmp(2, -2, 8, 256, pixels)},
        {"zero width", MakeBmp(0, 2, 8, 256, pixels)},
        {"300 colours", MakeBmp(2, 2, 8, 300, pixels, 0, 300)},
        {"truncated pixels", MakeBmp(2, 2, 8, 256, pixels).substr(0, 1078 + 6)},
        {"truncated header", MakeBmp(2, 2, 8, 256, pixels).substr(0, 40)},
        {"offset past the end", MakeBmp(2, 2, 8, 0, pixels, 100)},
        {"run-length coded", [&] {
             std::string f = MakeBmp(2, 2, 8, 256, pixels);
             f[30] = 1;
             return f;
         }()},
    };
    // The offset is past the end once the gap is cut off.
    cases[6].file.resize(60);
    for (const auto& c : cases) {
        CDibImage image;
        EXPECT_EQ(image.LoadBmpMemory(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()), 0) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
    }
    CDibImage image;
    EXPECT_EQ(image.LoadBmpFile(u"/nonexistent/file.bmp"), 0);
}

TEST(ImageFile, BmpIntoADrawableImageKeepsItsSize)
{
    const std::string pixels = std::string("\x10\x20\x30\0", 4);  // 1 x 1 24-bit
    const std::string file = MakeBmp(1, 1, 24, 0, pixels);
    CDibImage image;
    ASSERT_TRUE(image.Create(3, 3, 32));
    ASSERT_NE(image.LoadBmpMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 0);
    EXPECT_EQ(image.m_Width, 3);
    EXPECT_EQ(image.m_BitCount, 32);
    EXPECT_EQ(image.PictureRow(0)[0], 0x10);
    EXPECT_EQ(image.PictureRow(0)[2], 0x30);
    EXPECT_EQ(image.PictureRow(1)[0], 0);
}

TEST(ImageFile, CsvExample)
{
    CTempFolder folder;
    CDibImage image;
    ASSERT_TRUE(image.CreateMemory(2, 2, 16));
    uint16_t* bottom = reinterpret_cast<uint16_t*>(image.Row(0));
    uint16_t* top = reinterpret_cast<uint16_t*>(image.Row(1));
    bottom[0] = 1, bottom[1] = 2, top[0] = 3, top[1] = 4;
    EXPECT_EQ(SaveImageFile(WidePath(folder, "a.csv").c_str(), &image, 0, 10, 1), 1);
    EXPECT_EQ(ReadFileBytes(folder / "a.csv"), "3,4\r\n1,2\r\n");

    top[0] = 0xFFF0;
    EXPECT_EQ(SaveImageFile(WidePath(folder, "b.csv").c_str(), &image, 0, 12, 0), 1);
    EXPECT_EQ(ReadFileBytes(folder / "b.csv"), "4095,0\r\n0,0\r\n");

    // Colour images give the first width samples of each row, B,G,R order.
    CDibImage colour;
    ASSERT_TRUE(colour.CreateMemory(2, 1, 24));
    std::memcpy(colour.m_pBits, "\x01\x02\x03\x04\x05\x06", 6);
    EXPECT_EQ(SaveImageFile(WidePath(folder, "c.csv").c_str(), &colour, 0, 10, 1), 1);
    EXPECT_EQ(ReadFileBytes(folder / "c.csv"), "1,2\r\n");
}

TEST(ImageFile, CsvOfManyRowsIsComplete)
{
    CTempFolder folder;
    CDibImage image;
    ASSERT_TRUE(image.CreateMemory(3, 650, 8));
    for (int y = 0; y < 650; ++y)
        image.PictureRow(y)[2] = uint8_t(y);
    ASSERT_EQ(SaveImageFile(WidePath(folder, "m.csv").c_str(), &image, 0, 10, 1), 1);
    const std::string text = ReadFileBytes(folder / "m.csv");
    size_t lines = 0;
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 650u);
    EXPECT_NE(text.find("0,0,137\r\n"), std::string::npos);  // row 649 holds 649 % 256
}

TEST(ImageFile, GifLoadsUpright)
{
    CTempFolder folder;
    REFIMAGE gif = REFIMAGE::Make(100, 50, 3, 1);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            gif.SetSample(x, y, 2, 255);
    gif.SetSample(0, 0, 0, 255);
    gif.SetSample(0, 0, 2, 0);
    ASSERT_TRUE(WriteReferenceImage("pil", folder / "p.gif", gif));
    CDibImage image;
    ASSERT_NE(LoadImageFile(WidePath(folder, "p.gif").c_str(), &image, 10, 0), 0);
    EXPECT_EQ(image.m_Width, 100);
    EXPECT_EQ(image.m_Height, 50);
    EXPECT_EQ(image.m_BitCount, 24);
    EXPECT_EQ(PictureSample(image, 0, 0, 0), 255);
    EXPECT_EQ(PictureSample(image, 0, 0, 2), 0);
    EXPECT_EQ(PictureSample(image, 1, 49, 2), 255);
    CDibImage broken;
    WriteFileBytes(folder / "bad.gif", "GIF89a\x01");
    EXPECT_EQ(LoadImageFile(WidePath(folder, "bad.gif").c_str(), &broken, 10, 0), 0);
}

// A GIF of the given picture size holding a single white pixel at its top
// left corner (the rest is the black background).
std::string MakeGifOfOnePixel(uint16_t width, uint16_t height)
{
    std::string gif = "GIF89a";
    const auto put16 = [&gif](uint16_t v) { gif += {char(v & 0xFF), char(v >> 8)}; };
    put16(width);
    put16(height);
    gif += {'\x80', 0, 0, 0, 0, 0, '\xFF', '\xFF', '\xFF', ','};  // two colours, one frame
    put16(0), put16(0), put16(1), put16(1);
    gif += {0, 2, 2, 'L', 1, 0, ';'};  // the pixel (colour 1), the trailer
    return gif;
}

// Pictures read through Qt's readers stop at kPictureMaxPixels: a file of
// a few bytes may declare a picture of 65,535 x 65,535 pixels. A refused
// file leaves an image it was read into as it was.
TEST(ImageFile, GifPicturesAboveTheSizeLimitAreRefused)
{
    static_assert(4096 * 4096 == kPictureMaxPixels);
    struct CASE {
        uint16_t width, height;
        bool loads;
    };
    const CASE cases[] = {{4096, 4096, true}, {4097, 4096, false}, {65535, 257, false}, {65535, 65535, false}};
    CTempFolder folder;
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::string path = folder / "big.gif";
        WriteFileBytes(path, MakeGifOfOnePixel(c.width, c.height));
        CDibImage image;
        ASSERT_EQ(LoadImageFile(WidePath(folder, "big.gif").c_str(), &image, 10, 0), c.loads ? 1 : 0);
        if (c.loads) {
            EXPECT_EQ(image.m_Width, c.width);
            EXPECT_EQ(image.m_Height, c.height);
            EXPECT_EQ(PictureSample(image, 0, 0, 1), 255);
            EXPECT_EQ(PictureSample(image, 1, 0, 1), 0);
            continue;
        }
        EXPECT_TRUE(image.IsEmpty());
        CDibImage drawn = MakePattern(8, 6, 24, 8);
        const CDibImage before = MakePattern(8, 6, 24, 8);
        EXPECT_EQ(LoadImageFile(WidePath(folder, "big.gif").c_str(), &drawn, 10, 0), 0);
        EXPECT_EQ(std::memcmp(drawn.m_pBits, before.m_pBits, drawn.ImageSize()), 0);
    }
}

// Read into a drawable image smaller than the picture, the image keeps its
// size and shows the picture's top left part upright.
TEST(ImageFile, GifIntoASmallerImageShowsItsTopLeftPart)
{
    CTempFolder folder;
    REFIMAGE gif = REFIMAGE::Make(100, 50, 3, 1);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            gif.SetSample(x, y, x < 20 && y < 10 ? 0 : 2, 255);
    ASSERT_TRUE(WriteReferenceImage("pil", folder / "p.gif", gif));
    CDibImage image;
    ASSERT_TRUE(image.Create(30, 12, 24));
    ASSERT_EQ(LoadImageFile(WidePath(folder, "p.gif").c_str(), &image, 10, 0), 1);
    ASSERT_EQ(image.m_Width, 30);
    ASSERT_EQ(image.m_Height, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inPart = x < 20 && y < 10;
            ASSERT_EQ(PictureSample(image, x, y, 0), inPart ? 255 : 0) << x << ", " << y;
            ASSERT_EQ(PictureSample(image, x, y, 2), inPart ? 0 : 255) << x << ", " << y;
        }
    }
}

// A save that cannot write everything answers 0, leaves the old file as it
// was and leaves no stray file; the process goes on.
TEST(ImageFile, FailedSavesKeepTheOldFile)
{
    CTempFolder folder;
    const CDibImage big = MakePattern(300, 200, 24, 8);
    const char* names[] = {"x.bmp", "x.jpg", "x.png", "x.tif", "x.csv"};
    for (const char* name : names)
        WriteFileBytes(folder / name, "old contents");
    // Files may not grow beyond 1000 bytes: every write past that fails as
    // on a full disk.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int results[5];
    for (int i = 0; i < 5; ++i)
        results[i] = SaveImageFile(WidePath(folder, names[i]).c_str(), &big, 90, 10, 1);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(results[i], 0) << names[i];
        EXPECT_EQ(ReadFileBytes(folder / names[i]), "old contents") << names[i];
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 5u);
}

TEST(ImageFile, SavesToAFullDeviceFail)
{
    const CDibImage image = MakePattern(64, 64, 24, 8);
    for (const char16_t* ext : {u".bmp", u".jpg", u".png", u".tif", u".csv"}) {
        // /dev/full takes no bytes; it is written in place, never replaced.
        // The extension decides the writer; a link gives the device a name.
        CTempFolder folder;
        const std::string link = (folder / "full") + ToUtf8(ext);
        ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
        EXPECT_EQ(SaveImageFile(FromUtf8(link).c_str(), &image, 90, 10, 1), 0) << ToUtf8(ext);
        struct stat info = {};
        ASSERT_EQ(::stat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

TEST(ImageFile, RefusedConversionsWriteNothing)
{
    CTempFolder folder;
    const CDibImage wide = MakePattern(4, 4, 48, 12);
    // 11 data bits are no layout the conversions know.
    for (const char* name : {"r.png", "r.tif", "r.jpg"}) {
        EXPECT_EQ(SaveImageFile(WidePath(folder, name).c_str(), &wide, 90, 11, 1), 0) << name;
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    CDibImage odd;
    ASSERT_TRUE(odd.CreateMemory(4, 4, 40));
    for (const char* name : {"o.png", "o.tif", "o.jpg"})
        EXPECT_EQ(SaveImageFile(WidePath(folder, name).c_str(), &odd, 90, 10, 1), 0) << name;
}

TEST(ImageFile, JpegBranchReducesDepth)
{
    CTempFolder folder;
    struct {
        const char* name;
        int bitCount;
        int dataBits;
        int rightAligned;
        int sample;    // every sample of the image
        int expected;  // what the JPEG holds
        int loadedChannels;
    } const cases[] = {
        {"10-bit", 16, 10, 1, 800, 200, 1},     {"16 data bits", 16, 16, 0, 0xABCD, 0xAB, 1},
        {"full range", 16, 12, 0, 0x8000, 0x80, 1}, {"32-bit", 32, 8, 1, 77, 77, 3},
        {"48-bit", 48, 12, 1, 2048, 128, 3},    {"64-bit", 64, 14, 1, 8192, 128, 3},
        // Colour samples of 16 data bits keep their high bytes.
        {"48-bit 16 data bits", 48, 16, 1, 0xABCD, 0xAB, 3},
        {"64-bit 16 data bits", 64, 16, 0, 0x3456, 0x34, 3},
    };
    for (const auto& c : cases) {
        CDibImage image;
        ASSERT_TRUE(image.CreateMemory(16, 16, c.bitCount));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int k = 0; k < SamplesPerPixel(c.bitCount); ++k)
                    SetPictureSample(image, x, y, k, c.sample);
        const std::string name = std::string(c.name) + ".jpg";
        ASSERT_EQ(SaveImageFile(WidePath(folder, name).c_str(), &image, 95, c.dataBits, c.rightAligned), 1) << c.name;
        CDibImage loaded;
        ASSERT_EQ(ReadJpegFile(WidePath(folder, name).c_str(), &loaded, 0), 1) << c.name;
        EXPECT_EQ(SamplesPerPixel(loaded.m_BitCount), c.loadedChannels) << c.name;
        EXPECT_NEAR(PictureSample(loaded, 8, 8, 0), c.expected, 2) << c.name;
    }
}

// The wide layouts the BMP writer stores as they are come back byte for byte.
TEST(ImageFile, BmpWideLayoutsReadBack)
{
    CTempFolder folder;
    for (int bitCount : {48, 64}) {
        const CDibImage image = MakePattern(5, 3, bitCount, 16);
        const std::string name = "w" + std::to_string(bitCount) + ".bmp";
        ASSERT_EQ(SaveImageFile(WidePath(folder, name).c_str(), &image, 90, 12, 1), 1) << bitCount;
        CDibImage back;
        ASSERT_EQ(LoadImageFile(WidePath(folder, name).c_str(), &back, 12, 0), 1) << bitCount;
        ASSERT_EQ(back.m_BitCount, bitCount);
        ASSERT_EQ(back.m_Width, 5);
        ASSERT_EQ(back.m_Height, 3);
        ASSERT_EQ(back.m_Stride, image.m_Stride);
        EXPECT_EQ(std::memcmp(back.m_pBits, image.m_pBits, image.ImageSize()), 0) << bitCount;
    }
    // Compressed wide layouts stay refused.
    std::string coded = ReadFileBytes(folder / "w48.bmp");
    coded[30] = 3;
    WriteFileBytes(folder / "coded.bmp", coded);
    CDibImage image;
    EXPECT_EQ(LoadImageFile(WidePath(folder, "coded.bmp").c_str(), &image, 12, 0), 0);
    EXPECT_TRUE(image.IsEmpty());
}

namespace {

// A JPEG of four CMYK components, written with the classic library.
std::string CmykJpeg(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * 4, 0x40);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// A TIFF as the writer makes it (header, one strip of stripBytes, then the
// directory) with the strip cut out: the directory still points at it.
std::string WithoutStrip(const std::string& tif, uint32_t stripBytes)
{
    std::string cut = tif.substr(0, 8) + tif.substr(8 + stripBytes);
    const uint32_t directory = U32(tif, 4) - stripBytes;
    std::memcpy(&cut[4], &directory, 4);
    return cut;
}

}  // namespace

// Whatever a reader refuses, and wherever it stops, an empty image stays
// empty: no half-made picture is left behind.
TEST(ImageFile, RefusedLoadsLeaveTheImageEmpty)
{
    CTempFolder folder;
    const CDibImage picture = MakePattern(16, 16, 24, 8);
    ASSERT_EQ(SaveImageFile(WidePath(folder, "whole.png").c_str(), &picture, 90, 10, 1), 1);
    ASSERT_EQ(SaveImageFile(WidePath(folder, "whole.tif").c_str(), &picture, 90, 10, 1), 1);
    const std::string png = ReadFileBytes(folder / "whole.png");
    const std::string tif = ReadFileBytes(folder / "whole.tif");
    struct {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"cmyk.jpg", CmykJpeg(16, 16)},
        {"junk.jpg", "\xFF\xD8 and no more of a JPEG"},
        // The header is read and the image made before the data runs out.
        {"cut.png", png.substr(0, png.find("IDAT") + 8)},
        // The strip reaches past the end of the file.
        {"cut.tif", WithoutStrip(tif, 16 * 16 * 3)},
        {"junk.gif", "GIF89a and nothing that makes a picture"},
        {"junk.bmp", "BM and nothing that makes a bitmap"},
        {"text.txt", "a file of no known kind"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(folder / c.name, c.bytes);
        CDibImage image;
        EXPECT_EQ(LoadImageFile(WidePath(folder, c.name).c_str(), &image, 10, 0), 0) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
        EXPECT_EQ(image.m_Width, 0) << c.name;
    }
    // The readers themselves, past the dispatch.
    CDibImage image;
    EXPECT_EQ(LoadJpegFile(WidePath(folder, "cmyk.jpg").c_str(), &image, 0), 0);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(LoadPngFile(WidePath(folder, "cut.png").c_str(), &image, 10), 0);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(LoadPngMemory(reinterpret_cast<const uint8_t*>(png.data()), png.find("IDAT") + 8, &image, 10), 0);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(LoadTiffFile(WidePath(folder, "cut.tif").c_str(), &image, 10), 0);
    EXPECT_TRUE(image.IsEmpty());
}
