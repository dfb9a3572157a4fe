#include "tests/support/ImageFixtures.h"

#include "platform/WideText.h"

#include "tests/support/ReferenceImage.h"


std::u16string WidePath(const CTempFolder& folder, const std::string& name)
{
    return FromUtf8(folder / name);
}

int SamplesPerPixel(int bitCount)
{
    switch (bitCount) {
    case 24:
    case 48: return 3;
    case 32:
    case 64: return 4;
    default: return 1;
    }
}

int BytesPerSample(int bitCount)
{
    return bitCount == 16 || bitCount == 48 || bitCount == 64 ? 2 : 1;
}

namespace {

// Memory offset of sample c (file order) of a pixel.
size_t SampleOffset(const CDibImage& image, int x, int c)
{
    const int spp = SamplesPerPixel(image.m_BitCount);
    const int memoryIndex = spp >= 3 && c < 3 ? 2 - c : c;  // R,G,B -> B,G,R
    return (size_t(x) * spp + memoryIndex) * BytesPerSample(image.m_BitCount);
}

}  // namespace

int PictureSample(const CDibImage& image, int x, int y, int c)
{
    const uint8_t* p = image.PictureRow(y) + SampleOffset(image, x, c);
    return BytesPerSample(image.m_BitCount) == 2 ? p[0] | (p[1] << 8) : p[0];
}

void SetPictureSample(CDibImage& image, int x, int y, int c, int value)
{
    uint8_t* p = image.PictureRow(y) + SampleOffset(image, x, c);
    p[0] = uint8_t(value);
    if (BytesPerSample(image.m_BitCount) == 2)
        p[1] = uint8_t(value >> 8);
}

CDibImage MakePattern(int width, int height, int bitCount, int bits)
{
    CDibImage image;
    image.CreateMemory(width, height, bitCount);
    const int spp = SamplesPerPixel(bitCount);
    const int range = 1 << bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < spp; ++c)
                SetPictureSample(image, x, y, c, (x * 37 + y * 71 + c * 13 + 5) * 2654435761u % unsigned(range));
    // Red (or white) at the top left; a fourth sample stays opaque enough to
    // be seen.
    for (int c = 0; c < spp; ++c)
        SetPictureSample(image, 0, 0, c, c == 0 || spp == 1 || c == 3 ? range - 1 : 0);
    return image;
}

REFIMAGE FileView(const CDibImage& image, int shiftLeft)
{
    const int spp = SamplesPerPixel(image.m_BitCount);
    REFIMAGE view = REFIMAGE::Make(image.m_Width, image.m_Height, spp, BytesPerSample(image.m_BitCount));
    for (int y = 0; y < image.m_Height; ++y)
        for (int x = 0; x < image.m_Width; ++x)
            for (int c = 0; c < spp; ++c)
                view.SetSample(x, y, c, (PictureSample(image, x, y, c) << shiftLeft) & 0xFFFF);
    return view;
}

std::array<uint8_t, 3> PixelAt(const CDibImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.PictureRow(y) + x * 3;
    return {p[0], p[1], p[2]};
}

CDibImage GridPicture(int width, int height, int bitCount, uint8_t background, uint8_t line)
{
    CDibImage grid;
    if (!grid.Create(width, height, bitCount))
        return grid;
    const int bytes = bitCount / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes; ++c)
                grid.PictureRow(y)[x * bytes + c] = x % 40 == 20 || y % 40 == 20 ? line : background;
    return grid;
}

namespace {

std::string LittleEndian(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

std::vector<DAMAGEDPICTURE> DamagedPictures()
{
    // File header, then the 40-byte header of a 24-bit 60000 x 60000 bitmap
    // and a few bytes of pixels.
    const std::string huge = "BM" + LittleEndian(54 + 12, 4) + LittleEndian(0, 4) + LittleEndian(54, 4) +
                             LittleEndian(40, 4) + LittleEndian(60000, 4) + LittleEndian(60000, 4) +
                             LittleEndian(1, 2) + LittleEndian(24, 2) + std::string(24, '\0') + std::string(12, '\x80');
    // Its first directory lies far past the file's end.
    const std::string header = std::string("II*\0", 4) + LittleEndian(0x7FFFFFF0u, 4) + std::string(32, '\x11');
    return {{"empty.png", "", IMAGEFILEPROBLEM::Empty},
            {"header.tif", header, IMAGEFILEPROBLEM::Damaged},
            {"notes.jpg", "These are notes, not a picture.\n", IMAGEFILEPROBLEM::NotItsType},
            {"huge.bmp", huge, IMAGEFILEPROBLEM::TooLarge}};
}

void WriteDamagedPictures(const CTempFolder& folder)
{
    for (const DAMAGEDPICTURE& picture : DamagedPictures())
        WriteFileBytes(folder / picture.Name, picture.Bytes);
}
