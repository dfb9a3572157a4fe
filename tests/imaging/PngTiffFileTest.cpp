// PNG and TIFF reading and writing: transforms of the readers, byte layout of
// the writers, and what the readers refuse.
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/PngFile.h"
#include "imaging/TiffFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// A PNG in memory, written by libpng from raw PNG rows.
struct PNGPLAN {
    // The tests below fill this struct by position, so the order of the fields is part of its use.
    // The defaults describe a 2 x 2 picture of 8-bit grey, whose rows need two bytes each.
    int width = 2;
    int height = 2;
    int depth = 8;
    int colour = PNG_COLOR_TYPE_GRAY;
    std::vector<std::string> rows;  // top row first, as PNG holds them
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;
    double gamma = 0;  // written when non-zero
};

// libpng hands over the file in pieces. The I/O pointer is the string that MakePng registered, so
// the pieces join up there in file order.
void AppendFn(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Writes the signature and IHDR, then the optional chunks, then the rows. The result is an empty
// string when libpng reports an error, which is why callers test it before they use it.
std::string MakePng(const PNGPLAN& plan)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. Both structures exist by then and are
    // released here, and a partly written string is not returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendFn, nullptr);
    png_set_IHDR(png, info, png_uint_32(plan.width), png_uint_32(plan.height), plan.depth, plan.colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE, tRNS and gAMA have to be set before png_write_info, which writes out what the info
    // structure holds at that moment.
    if (!plan.palette.empty())
        png_set_PLTE(png, info, plan.palette.data(), int(plan.palette.size()));
    if (!plan.transparency.empty())
        png_set_tRNS(png, info, plan.transparency.data(), int(plan.transparency.size()), nullptr);
    if (plan.gamma > 0)
        png_set_gAMA(png, info, plan.gamma);
    png_write_info(png, info);
    // Without rows no pixel data and no end chunk are written. ReaderRefusals uses this to
    // announce a huge picture without making its pixels.
    if (plan.rows.empty()) {  // the header only
        png_destroy_write_struct(&png, &info);
        return out;
    }
    // libpng takes a full row of bytes from each string whatever its length, so a row has to match
    // width, depth and colour type: 3 pixels of 1 bit need 1 byte, 2 grey pixels of 16 bits need
    // 4.
    for (const std::string& row : plan.rows)
        png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The I/O pointer is the address of the caller's cursor, not the data itself, so the advance made
// here is still there at libpng's next call.
void ReadFn(png_structp png, png_bytep dst, png_size_t length)
{
    auto* cursor = static_cast<const char**>(png_get_io_ptr(png));
    std::memcpy(dst, *cursor, length);
    *cursor += length;
}

// The first row of a PNG as the file holds it, without any transform.
std::string RawFirstRow(const std::string& bytes)
{
    // Bypasses the reader under test, so a writer's byte order can be checked by itself. With no
    // transform set, 16-bit samples come out high byte first, as PNG stores them.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::string();
    }
    const char* cursor = bytes.data();
    png_set_read_fn(png, &cursor, ReadFn);
    png_read_info(png, info);
    // The row size is known after png_read_info has read the header, so the buffer cannot be sized
    // earlier.
    row.resize(png_get_rowbytes(png, info));
    png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return row;
}

// The default of 10 data bits serves the tests whose files hold at most 8 bits per sample. Tests
// of 16-bit samples pass their own number.
int LoadPngBytes(const std::string& bytes, CDibImage* image, int dataBits = 10)
{
    return LoadPngMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, dataBits);
}

}  // namespace

// The file reader keeps the samples of a 16-bit grey file, shifted down to
// the data bits as a TIFF's are; other 16-bit files keep their high bytes.
// From memory every 16-bit file keeps 16-bit samples.
TEST(PngFile, SixteenBitFilesByTheirLayout)
{
    CTempFolder folder;
    // Two big-endian samples, 0xFFF0 and 0x1235. The last hex digit of the second is not zero, so
    // the case at 16 bits shows whether the low bits survive, and the case at 12 bits expects
    // 0x1235 >> 4 = 0x123. Read as one grey pixel with alpha, the same bytes are grey 0xFFF0 and
    // alpha 0x1235.
    const std::string grey = "\xFF\xF0\x12\x35";
    const struct {
        const char* name;
        PNGPLAN plan;
        int dataBits;
        int bitCount;
        // Left empty for the pictures one pixel wide, which have no pixel (1, 0). Their samples
        // are checked after the loop.
        std::vector<int> samples;  // of pixel (1, 0), in memory order
    } cases[] = {
        {"grey at 16 bits", {2, 1, 16, PNG_COLOR_TYPE_GRAY, {grey}, {}, {}, 0}, 16, 16, {0x1235}},
        {"grey at 12 bits", {2, 1, 16, PNG_COLOR_TYPE_GRAY, {grey}, {}, {}, 0}, 12, 16, {0x123}},
        {"grey with tRNS", {2, 1, 16, PNG_COLOR_TYPE_GRAY, {grey}, {}, {0, 0}, 0}, 16, 32, {0x12, 0x12, 0x12, 255}},
        {"grey with alpha", {1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {grey}, {}, {}, 0}, 16, 32, {}},
        {"RGB", {1, 1, 16, PNG_COLOR_TYPE_RGB, {std::string("\x01\x02\x03\x04\x05\x06", 6)}, {}, {}, 0}, 16, 24,
         {}},
        {"grey at 8 bits", {2, 1, 8, PNG_COLOR_TYPE_GRAY, {std::string("\x07\x08", 2)}, {}, {}, 0}, 16, 8, {0x08}},
    };
    for (const auto& c : cases) {
        const std::string bytes = MakePng(c.plan);
        ASSERT_FALSE(bytes.empty()) << c.name;
        WriteFileBytes(folder / "f.png", bytes);
        CDibImage image;
        ASSERT_EQ(LoadPngFile(WidePath(folder, "f.png").c_str(), &image, c.dataBits), 1) << c.name;
        EXPECT_EQ(image.m_BitCount, c.bitCount) << c.name;
        for (size_t k = 0; k < c.samples.size(); ++k)
            EXPECT_EQ(PictureSample(image, 1, 0, int(k)), c.samples[k]) << c.name << " sample " << k;
    }
    // Grey with alpha and RGB: the high bytes (samples in file order).
    CDibImage alpha, rgb;
    // The plans are picked by their place in the table: 3 is grey with alpha, 4 is RGB and 0,
    // further down, is plain grey. A new case belongs at the end, or these indices have to move
    // with it.
    WriteFileBytes(folder / "a.png", MakePng(cases[3].plan));
    ASSERT_EQ(LoadPngFile(WidePath(folder, "a.png").c_str(), &alpha, 16), 1);
    EXPECT_EQ(PictureSample(alpha, 0, 0, 0), 0xFF);
    EXPECT_EQ(PictureSample(alpha, 0, 0, 3), 0x12);
    WriteFileBytes(folder / "c.png", MakePng(cases[4].plan));
    ASSERT_EQ(LoadPngFile(WidePath(folder, "c.png").c_str(), &rgb, 16), 1);
    EXPECT_EQ(PictureSample(rgb, 0, 0, 0), 0x01);
    EXPECT_EQ(PictureSample(rgb, 0, 0, 2), 0x05);
    // From memory the grey file keeps its 16 bits too, shifted to 12.
    CDibImage fromMemory;
    // The same plan as the first case, now with 12 data bits: 0xFFF0 >> 4 = 0x0FFF.
    ASSERT_EQ(LoadPngBytes(MakePng(cases[0].plan), &fromMemory, 12), 1);
    EXPECT_EQ(fromMemory.m_BitCount, 16);
    EXPECT_EQ(PictureSample(fromMemory, 0, 0, 0), 0x0FFF);
    EXPECT_EQ(PictureSample(fromMemory, 1, 0, 0), 0x1235 >> 4);
}

// A 16-bit grey picture saved as PNG and read back at 16 bits: every
// sample as it was, odd values over the whole range, rows in their order.
TEST(PngFile, SixteenBitGreyRoundTripKeepsEverySample)
{
    CTempFolder folder;
    // Steps of 256 across and 85 down give neighbouring pixels different values, so swapped rows
    // or columns show up. Setting the lowest bit makes a lost low bit visible: (1, 2) gives 256 +
    // 170 = 426, stored as 427. In the last column 256 x 256 = 65536 would overflow 16 bits and is
    // held at 65535.
    const auto sample = [](int x, int y) { return std::min(x * 256 + y * 85, 65535) | 1; };
    CDibImage picture;
    ASSERT_TRUE(picture.Create(257, 3, 16));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 257; ++x)
            SetPictureSample(picture, x, y, 0, sample(x, y));
    ASSERT_EQ(SaveImageFile(WidePath(folder, "r.png").c_str(), &picture, 90, 16, 1), 1);
    CDibImage back;
    ASSERT_EQ(LoadImageFile(WidePath(folder, "r.png").c_str(), &back, 16, 0), 1);
    ASSERT_EQ(back.m_BitCount, 16);
    ASSERT_EQ(back.m_Width, 257);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 257; ++x)
            ASSERT_EQ(PictureSample(back, x, y, 0), sample(x, y)) << x << ", " << y;
}

// Each case runs one PNG layout through the memory reader and checks the resulting bit count and
// one pixel. A palette becomes 24-bit colour, or 32-bit with tRNS; grey of 1 bit is spread to 0
// and 255; grey with alpha becomes 32-bit with the grey repeated in three channels. In the 1-bit
// rows 0xA0 is binary 1010 0000, so the three pixels are white, black, white.
TEST(PngFile, ReaderTransformsTable)
{
    // Pixel 1 of the palette cases has index 1, hence the colour 200, 100, 50 and, from the tRNS
    // list {255, 7}, alpha 7. Index strings are built with an explicit length because they start
    // with a zero byte, which would end a plain literal.
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}};
    struct {
        const char* name;
        PNGPLAN plan;
        int bitCount;
        int x, y;               // a pixel to look at
        std::vector<int> file;  // its samples in file order
    } const cases[] = {
        {"palette", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, {std::string("\x00\x01", 2)}, palette, {}, 0}, 24, 1, 0,
         {200, 100, 50}},
        {"palette with tRNS",
         {2, 1, 8, PNG_COLOR_TYPE_PALETTE, {std::string("\x00\x01", 2)}, palette, {255, 7}, 0}, 32, 1, 0,
         {200, 100, 50, 7}},
        {"1-bit grey", {3, 1, 1, PNG_COLOR_TYPE_GRAY, {std::string("\xA0", 1)}, {}, {}, 0}, 8, 2, 0, {255}},
        {"1-bit grey, black", {3, 1, 1, PNG_COLOR_TYPE_GRAY, {std::string("\xA0", 1)}, {}, {}, 0}, 8, 1, 0, {0}},
        {"grey with alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {std::string("\x50\x90", 2)}, {}, {}, 0}, 32, 0, 0,
         {0x50, 0x50, 0x50, 0x90}},
        {"RGB", {1, 2, 8, PNG_COLOR_TYPE_RGB, {std::string("\x01\x02\x03", 3), std::string("\x04\x05\x06", 3)}, {},
                 {}, 0},
         24, 0, 1, {4, 5, 6}},
        {"gamma 1/2.2 keeps levels", {1, 1, 8, PNG_COLOR_TYPE_GRAY, {std::string("\x80", 1)}, {}, {}, 1 / 2.2}, 8, 0,
         0, {128}},
    };
    for (const auto& c : cases) {
        const std::string bytes = MakePng(c.plan);
        ASSERT_FALSE(bytes.empty()) << c.name;
        CDibImage image;
        ASSERT_EQ(LoadPngBytes(bytes, &image), 1) << c.name;
        EXPECT_EQ(image.m_BitCount, c.bitCount) << c.name;
        for (size_t k = 0; k < c.file.size(); ++k)
            EXPECT_EQ(PictureSample(image, c.x, c.y, int(k)), c.file[k]) << c.name << " sample " << k;
    }
    // Gamma 1.0 on a 2.2 screen brightens.
    PNGPLAN linear{1, 1, 8, PNG_COLOR_TYPE_GRAY, {std::string("\x80", 1)}, {}, {}, 1.0};
    CDibImage image;
    // The exponent is 1 / (1.0 x 2.2), about 0.45, which lifts 128 to roughly 186. The limit of
    // 150 leaves room for rounding. In the table, 1/2.2 x 2.2 = 1 leaves 128 as it is.
    ASSERT_EQ(LoadPngBytes(MakePng(linear), &image), 1);
    EXPECT_GT(PictureSample(image, 0, 0, 0), 150);
    // Sixteen-bit grey with alpha keeps 16-bit samples in memory.
    PNGPLAN wide{1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {std::string("\x12\x30\xFF\xF0", 4)}, {}, {}, 0};
    CDibImage wideImage;
    // Grey 0x1230 and alpha 0xFFF0 lose four bits each at 12 data bits, giving 0x123 and 0xFFF.
    // The bit count of 64 is four samples of 16 bits; the file reader gives 32 bits for this
    // layout.
    ASSERT_EQ(LoadPngBytes(MakePng(wide), &wideImage, 12), 1);
    EXPECT_EQ(wideImage.m_BitCount, 64);
    EXPECT_EQ(PictureSample(wideImage, 0, 0, 1), 0x123);
    EXPECT_EQ(PictureSample(wideImage, 0, 0, 3), 0xFFF);
}

// Starts from a sound 2 x 2 file and spoils one thing at a time, so that a refusal can be put down
// to that change. Missing files and null arguments have to return 0 as well.
TEST(PngFile, ReaderRefusals)
{
    CTempFolder folder;
    PNGPLAN plan;
    plan.rows = {std::string("\x01\x02", 2), std::string("\x03\x04", 2)};
    const std::string good = MakePng(plan);
    // The last signature byte is 0x0B instead of 0x0A; everything after the eight signature bytes
    // is the good file.
    WriteFileBytes(folder / "bad.png", "\x89PNG\r\n\x1A\x0B" + good.substr(8));
    CDibImage image;
    EXPECT_EQ(LoadPngFile(WidePath(folder, "bad.png").c_str(), &image, 10), 0);
    EXPECT_EQ(LoadPngFile(WidePath(folder, "none.png").c_str(), &image, 10), 0);
    EXPECT_EQ(LoadPngFile(nullptr, &image, 10), 0);
    EXPECT_EQ(LoadPngMemory(nullptr, 0, &image, 10), 0);
    // Cut anywhere, the memory reader stops at the end of its buffer.
    for (size_t keep = 0; keep < good.size(); keep += 7) {
        // The first cut leaves no bytes at all. The last one removes at most seven bytes and so
        // falls inside the 12-byte IEND chunk: complete pixel data without a complete end still
        // counts as a failure.
        CDibImage cut;
        EXPECT_EQ(LoadPngBytes(good.substr(0, keep), &cut), 0) << keep;
    }
    // A picture of more than 2^28 pixels is refused before its pixels are
    // made.
    // The header and the start of the data are all the reader sees first.
    const std::string big = MakePng(PNGPLAN{20000, 20000, 1, PNG_COLOR_TYPE_GRAY, {}, {}, {}, 0})
                            + std::string("\0\0\0\0IDAT", 8);
    CDibImage tooLarge;
    EXPECT_EQ(LoadPngBytes(big, &tooLarge), 0);
    EXPECT_TRUE(tooLarge.IsEmpty());
}

// Checks the writer both through the reader and, for 48 bits, against the raw bytes of the file,
// since a mistake made alike in writer and reader would cancel out in a round trip.
TEST(PngFile, WriterLayouts)
{
    CTempFolder folder;
    // 48 bits: B 0x0102, G 0x0304, R 0x0506 become the bytes 05 06 03 04 01 02.
    CDibImage wide;
    ASSERT_TRUE(wide.CreateMemory(1, 1, 48));
    const uint16_t bgr[3] = {0x0102, 0x0304, 0x0506};
    std::memcpy(wide.m_pBits, bgr, 6);
    ASSERT_EQ(SavePngFile(WidePath(folder, "w.png").c_str(), &wide), 1);
    CDibImage back;
    const std::string bytes = ReadFileBytes(folder / "w.png");
    ASSERT_EQ(LoadPngBytes(bytes, &back, 16), 1);
    // PictureSample counts channels in file order, so 0 is red and 2 is blue, although memory
    // holds blue first.
    EXPECT_EQ(PictureSample(back, 0, 0, 0), 0x0506);
    EXPECT_EQ(PictureSample(back, 0, 0, 2), 0x0102);
    EXPECT_EQ(RawFirstRow(bytes), std::string("\x05\x06\x03\x04\x01\x02", 6));

    // 16 bits, 3 pixels wide (stride 8): every row complete.
    CDibImage narrow;
    // A row has 6 bytes of samples and 2 of padding. Each pixel gets its own value, such as 1000 +
    // 200 + 1 = 1201 at (2, 1), so a row shifted by the padding would not match.
    ASSERT_TRUE(narrow.CreateMemory(3, 3, 16));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            SetPictureSample(narrow, x, y, 0, 1000 * y + 100 * x + 1);
    ASSERT_EQ(SavePngFile(WidePath(folder, "n.png").c_str(), &narrow), 1);
    CDibImage narrowBack;
    const std::string narrowBytes = ReadFileBytes(folder / "n.png");
    ASSERT_EQ(LoadPngBytes(narrowBytes, &narrowBack, 16), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PictureSample(narrowBack, x, y, 0), 1000 * y + 100 * x + 1);
    CDibImage odd;
    // 40 bits per pixel is a layout the writer does not take. It must return 0 and leave no file
    // behind.
    ASSERT_TRUE(odd.CreateMemory(2, 2, 40));
    EXPECT_EQ(SavePngFile(WidePath(folder, "o.png").c_str(), &odd), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "o.png"));
}

// Five pixels of 3 bytes make rows of 15 bytes in a stride of 16, so this width shows whether the
// padding byte gets into the file. The strip is read raw, past libtiff's decoding, and its 45
// bytes are 3 rows of 15.
TEST(TiffFile, TwentyFourBitsFivePixelsWide)
{
    CTempFolder folder;
    const CDibImage image = MakePattern(5, 3, 24, 8);
    ASSERT_EQ(image.m_Stride, 16);
    ASSERT_EQ(SaveTiffFile(WidePath(folder, "c.tif").c_str(), &image, 10, 1), 1);
    TIFF* tif = TIFFOpen((folder / "c.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
    std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
    ASSERT_EQ(TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())), 45);
    uint16_t bits = 0, samples = 0, photometric = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFClose(tif);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    // R, G, B of the top row first, rows 15 bytes apart.
    EXPECT_EQ(strip[0], 255);
    EXPECT_EQ(strip[1], 0);
    // Row 1 starts at byte 15, pixel 2 six bytes further, and its third byte is blue.
    EXPECT_EQ(strip[15 + 3 * 2 + 2], PictureSample(image, 2, 1, 2));
    CDibImage back;
    ASSERT_EQ(LoadTiffFile(WidePath(folder, "c.tif").c_str(), &back, 10), 1);
    ASSERT_EQ(back.m_BitCount, 24);
    // Compares 15 bytes of each row, leaving out the padding byte, which carries no picture data.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(back.Row(y), image.Row(y), 15), 0) << y;
}

// Ten data bits are moved to the top of the 16-bit file sample and back down on loading: 1023 x 64
// = 65472 = 0xFFC0 in the file, 1023 again in memory. Reading the scanline with libtiff proves the
// shift, which a round trip alone would not.
TEST(TiffFile, SixteenBitRoundTrip)
{
    CTempFolder folder;
    CDibImage image;
    ASSERT_TRUE(image.CreateMemory(3, 2, 16));
    SetPictureSample(image, 0, 0, 0, 1023);
    SetPictureSample(image, 2, 1, 0, 7);
    ASSERT_EQ(SaveTiffFile(WidePath(folder, "g.tif").c_str(), &image, 10, 1), 1);
    TIFF* tif = TIFFOpen((folder / "g.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t row[3] = {};
    ASSERT_EQ(TIFFReadScanline(tif, row, 0, 0), 1);
    TIFFClose(tif);
    EXPECT_EQ(row[0], 0xFFC0);
    CDibImage back;
    ASSERT_EQ(LoadTiffFile(WidePath(folder, "g.tif").c_str(), &back, 10), 1);
    EXPECT_EQ(PictureSample(back, 0, 0, 0), 1023);
    EXPECT_EQ(PictureSample(back, 2, 1, 0), 7);
    // The same picture was accepted with 10 data bits, so the refusal comes from the 11.
    EXPECT_EQ(SaveTiffFile(WidePath(folder, "bad.tif").c_str(), &image, 11, 1), 0);
}

// Samples of 16 data bits are full range already: only red and blue change
// places on the way to the file and back.
TEST(TiffFile, ColourRoundTripWithSixteenDataBits)
{
    CTempFolder folder;
    for (int bitCount : {48, 64}) {
        const CDibImage image = MakePattern(3, 2, bitCount, 16);
        ASSERT_EQ(SaveTiffFile(WidePath(folder, "w.tif").c_str(), &image, 16, 1), 1) << bitCount;
        TIFF* tif = TIFFOpen((folder / "w.tif").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        // Room for three pixels of four samples, enough for both bit counts.
        std::vector<uint16_t> row(3 * 4);
        ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
        TIFFClose(tif);
        // Without this check a writer and a reader that both left out the swap of red and blue
        // would still pass the comparison of rows below.
        EXPECT_EQ(row[0], PictureSample(image, 0, 0, 0)) << bitCount;  // red first in the file
        CDibImage back;
        ASSERT_EQ(LoadTiffFile(WidePath(folder, "w.tif").c_str(), &back, 16), 1) << bitCount;
        ASSERT_EQ(back.m_BitCount, bitCount);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(back.Row(y), image.Row(y), size_t(3 * bitCount / 8)), 0) << bitCount << " row " << y;
    }
}

// Each case differs from a plain layout in one respect. The case named "sound" is the control: it
// is written by the same steps and has to load, which shows that the others fail because of their
// layout and not because of how the test writes them.
TEST(TiffFile, ReaderRefusals)
{
    CTempFolder folder;
    // Written with libtiff in layouts the reader does not take.
    struct {
        const char* name;
        uint16_t bits, samples, planar;
        bool tiled;
    } const cases[] = {
        {"1 bit", 1, 1, PLANARCONFIG_CONTIG, false},   {"2 samples", 8, 2, PLANARCONFIG_CONTIG, false},
        {"32 bits", 32, 1, PLANARCONFIG_CONTIG, false}, {"planes", 8, 3, PLANARCONFIG_SEPARATE, false},
        {"tiles", 8, 1, PLANARCONFIG_CONTIG, true},     {"sound", 8, 3, PLANARCONFIG_CONTIG, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "r.tif";
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.planar);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        // 4096 bytes, more than the largest strip asked for here: 16 x 16 pixels of 32 bits take
        // 1024.
        std::vector<uint8_t> data(16 * 16 * 4 * 4, 0x55);
        if (c.tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
            TIFFWriteEncodedTile(tif, 0, data.data(), 256);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
            // With separate planes libtiff counts a strip per plane, three in that case; the
            // contiguous layouts have one.
            for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
                TIFFWriteEncodedStrip(tif, s, data.data(), TIFFStripSize(tif));
        }
        TIFFClose(tif);
        CDibImage image;
        EXPECT_EQ(LoadTiffFile(FromUtf8(path).c_str(), &image, 10), std::string(c.name) == "sound" ? 1 : 0)
            << c.name;
    }
    WriteFileBytes(folder / "junk.tif", "II*\0junk");
    CDibImage image;
    EXPECT_EQ(LoadTiffFile(WidePath(folder, "junk.tif").c_str(), &image, 10), 0);
    EXPECT_EQ(LoadTiffFile(WidePath(folder, "none.tif").c_str(), &image, 10), 0);
}

namespace {

// A TIFF of 16 x 16 pixels written with libtiff: one strip of contiguous
// samples, each sample TiffSample(x, y, c) at its bit depth.
struct TIFFPLAN {
    const char* name;
    uint16_t photometric;
    uint16_t bits;
    uint16_t samples;
    uint16_t compression;
    bool loads;  // grey (black at zero) and RGB(A) load, the rest is refused
};

// A multiple of eight, so the JPEG case consists of whole 8 x 8 blocks.
constexpr int kTiffSide = 16;

// The steps differ by column, row and channel, so an exchange of any of them changes the value.
// The largest level, 20 + 45 + 30 + 150 = 245, still fits 8 bits. At 16 bits the level fills the
// high byte and x the low one: 245 x 256 + 15 = 62735. Larger sides or more channels need new
// factors.
int TiffSample(int x, int y, int c, int bits)
{
    const int level = 20 + 3 * x + 2 * y + 50 * c;
    return bits == 8 ? level : level * 256 + x;
}

// Returns false when the file cannot be opened or a scanline is not written. Once opened, the file
// is closed in either case.
bool WritePlannedTiff(const std::string& path, const TIFFPLAN& plan)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kTiffSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kTiffSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, plan.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, plan.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, plan.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, plan.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kTiffSide);
    const uint16_t alpha[1] = {EXTRASAMPLE_UNASSALPHA};
    // RGB explains three of the four samples, so the fourth has to be declared as alpha. CMYK uses
    // its four samples as colours and needs no such tag.
    if (plan.photometric == PHOTOMETRIC_RGB && plan.samples == 4)
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), alpha);
    std::vector<uint16_t> map(size_t(1) << plan.bits);
    if (plan.photometric == PHOTOMETRIC_PALETTE) {
        // A falling ramp from 65535 at index 0 to 65535 - 255 x 257 = 0 at index 255. libtiff
        // expects 2^bits entries per channel and takes the bit depth from the tag set above.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(65535 - i * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    if (plan.photometric == PHOTOMETRIC_YCBCR) {
        // No subsampling, so a scanline holds three samples for each pixel, as the row buffer
        // below assumes.
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
        // Makes libtiff accept RGB scanlines and convert them to YCbCr itself, so TiffSample
        // stands for red, green and blue here too. The tag belongs to the JPEG codec and can be
        // set once the compression has been chosen.
        if (plan.compression == COMPRESSION_JPEG)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    bool ok = true;
    std::vector<uint8_t> row(size_t(kTiffSide) * plan.samples * plan.bits / 8);
    for (int y = 0; y < kTiffSide && ok; ++y) {
        for (int x = 0; x < kTiffSide; ++x)
            for (int c = 0; c < plan.samples; ++c) {
                const int v = TiffSample(x, y, c, plan.bits);
                const size_t at = size_t(x) * plan.samples + size_t(c);
                if (plan.bits == 8)
                    row[at] = uint8_t(v);
                else
                    std::memcpy(&row[2 * at], &v, 2);  // host order, as libtiff takes it
            }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace

// Grey with black at zero and RGB load with exact samples (JPEG-compressed
// YCbCr, which libtiff gives as RGB, within the JPEG error); every other
// photometric interpretation is refused and leaves the image empty.
TEST(TiffFile, PhotometricTable)
{
    CTempFolder folder;
    const TIFFPLAN plans[] = {
        {"min-is-black 8", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_NONE, true},
        {"min-is-black 16", PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_NONE, true},
        {"rgb 8", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, true},
        {"rgb 16", PHOTOMETRIC_RGB, 16, 3, COMPRESSION_NONE, true},
        {"rgba 8", PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, true},
        {"rgba 16", PHOTOMETRIC_RGB, 16, 4, COMPRESSION_LZW, true},
        {"jpeg ycbcr", PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, true},
        {"palette", PHOTOMETRIC_PALETTE, 8, 1, COMPRESSION_NONE, false},
        {"min-is-white", PHOTOMETRIC_MINISWHITE, 8, 1, COMPRESSION_NONE, false},
        {"separated cmyk", PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_NONE, false},
        {"ycbcr", PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_NONE, false},
        {"cie lab", PHOTOMETRIC_CIELAB, 8, 3, COMPRESSION_NONE, false},
        {"rgb of one sample", PHOTOMETRIC_RGB, 8, 1, COMPRESSION_NONE, false},
        {"grey of three samples", PHOTOMETRIC_MINISBLACK, 8, 3, COMPRESSION_NONE, false},
    };
    // Fewer than 16, so that the shift of 16-bit samples is tested; samples of 8 bits stay as they
    // are.
    const int dataBits = 12;
    for (const TIFFPLAN& plan : plans) {
        const std::string path = folder / "p.tif";
        ASSERT_TRUE(WritePlannedTiff(path, plan)) << plan.name;
        CDibImage image;
        const int result = LoadTiffFile(FromUtf8(path).c_str(), &image, dataBits);
        if (!plan.loads) {
            EXPECT_EQ(result, 0) << plan.name;
            EXPECT_TRUE(image.IsEmpty()) << plan.name;
            continue;
        }
        ASSERT_EQ(result, 1) << plan.name;
        ASSERT_EQ(image.m_BitCount, plan.bits * plan.samples) << plan.name;
        // For example sample 3 of pixel (2, 1) at 16 bits: level 20 + 6 + 2 + 150 = 178, stored as
        // 178 x 256 + 2 = 45570, and 45570 >> 4 = 2848.
        const int shift = plan.bits == 16 ? 16 - dataBits : 0;
        // JPEG is lossy, so its samples may be off by 6. The channels lie 50 apart, so exchanged
        // channels still fail.
        const int tolerance = plan.compression == COMPRESSION_JPEG ? 6 : 0;
        for (int y = 0; y < kTiffSide; ++y)
            for (int x = 0; x < kTiffSide; ++x)
                for (int c = 0; c < plan.samples; ++c)
                    ASSERT_NEAR(PictureSample(image, x, y, c), TiffSample(x, y, c, plan.bits) >> shift, tolerance)
                        << plan.name << " at " << x << "," << y << " sample " << c;
    }
}
