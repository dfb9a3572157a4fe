/*
 * Makes pictures and picture files for tests. The sample functions turn a pixel and a channel in
 * file order into a place in the image's memory, where colours lie as B,G,R; MakePattern and
 * FileView work through them. The file makers build headers as strings, with LittleEndian for the
 * numbers. DamagedPictures gives files that are bad from the start, while WriteCutPictures first
 * writes whole files, then reads each back and keeps a third. Sample values are computed, not
 * random, so the same arguments give the same picture.
 */
#include "tests/support/ImageFixtures.h"

#include "imaging/ImageFile.h"
#include "platform/WideText.h"

#include "tests/support/ReferenceImage.h"

#include <algorithm>
#include <iterator>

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
    // Colours are mirrored and a fourth sample keeps its place. In a 48-bit picture, red of x = 2
    // is sample 2 * 3 + 2 = 8, at byte 16.
    const int spp = SamplesPerPixel(image.m_BitCount);
    const int memoryIndex = spp >= 3 && c < 3 ? 2 - c : c;  // R,G,B -> B,G,R
    return (size_t(x) * spp + memoryIndex) * BytesPerSample(image.m_BitCount);
}

}  // namespace

int PictureSample(const CDibImage& image, int x, int y, int c)
{
    const uint8_t* p = image.PictureRow(y) + SampleOffset(image, x, c);
    // Two-byte samples lie low byte first: 0x34, 0x12 reads as 0x1234.
    return BytesPerSample(image.m_BitCount) == 2 ? p[0] | (p[1] << 8) : p[0];
}

void SetPictureSample(CDibImage& image, int x, int y, int c, int value)
{
    uint8_t* p = image.PictureRow(y) + SampleOffset(image, x, c);
    // For one-byte samples only the low eight bits of value are kept.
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
    // The unsigned product wraps and the remainder keeps its low bits. With 8 bits, the first
    // sample of x = 1, y = 0 is 42 * 2654435761 % 256 = 10.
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
    // The shift moves samples of fewer bits to the top of 16, and the mask drops what passes
    // beyond: 0xABC shifted by 4 gives 0xABC0.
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
    // Each byte of a pixel gets the same value, which keeps a 24-bit picture grey. Lines fall at
    // 20, 60, 100 and so on.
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
    // Lowest byte first: 60000 (0xEA60) in 4 bytes gives 60 EA 00 00.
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
    // Its first directory holds no entry.
    const std::string header = std::string("II*\0", 4) + LittleEndian(8, 4) + LittleEndian(0, 2) + std::string(32, '\x11');
    // The BMP has only 66 bytes, though the size it claims would need 10.8 billion bytes of
    // pixels.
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

std::string FirstThird(const std::string& bytes)
{
    // The division rounds down: 10 bytes leave 3, and fewer than 3 leave none.
    return bytes.substr(0, bytes.size() / 3);
}

std::vector<CUTPICTURE> WriteCutPictures(const CTempFolder& folder, int width, int height)
{
    const struct {
        const char* Stem;
        const char* Extension;
        int BitCount;
    } kinds[] = {
        {"photo", ".jpg", 24}, {"photo", ".png", 24}, {"deep", ".png", 16}, {"photo", ".tif", 24},
        {"deep", ".tif", 16},  {"photo", ".bmp", 24},
    };
    std::vector<CUTPICTURE> pictures;
    for (const auto& kind : kinds) {
        const std::string whole = std::string(kind.Stem) + kind.Extension;
        // The 16-bit kinds hold 12-bit values, so their samples stay below 4096.
        const CDibImage picture = MakePattern(width, height, kind.BitCount, kind.BitCount == 16 ? 12 : 8);
        SaveImageFile(WidePath(folder, whole).c_str(), &picture, 90, 12, 1);
        pictures.push_back({whole, "cut-" + whole});
    }
    WriteFileBytes(folder / "strips.tif", DirectoryFirstTiff(width, height, 8, false));
    pictures.push_back({"strips.tif", "cut-strips.tif"});
    for (const CUTPICTURE& picture : pictures)
        WriteFileBytes(folder / picture.Cut, FirstThird(ReadFileBytes(folder / picture.Whole)));
    return pictures;
}

std::string DirectoryFirstTiff(int width, int height, int bits, bool tiled)
{
    constexpr int kRowsPerStrip = 8, kTile = 16;
    // Piece counts round up and each piece is stored in full, even past the picture's edge. For 20
    // x 20 at 8 bits, strips give 3 pieces of 160 bytes (24 rows), tiles 2 x 2 pieces of 256.
    const int bytes = bits / 8;
    const int across = tiled ? (width + kTile - 1) / kTile : 1;
    const int down = tiled ? (height + kTile - 1) / kTile : (height + kRowsPerStrip - 1) / kRowsPerStrip;
    const int pieces = across * down;
    const int pieceWidth = tiled ? kTile : width, pieceHeight = tiled ? kTile : kRowsPerStrip;
    const uint32_t pieceBytes = uint32_t(pieceWidth * pieceHeight * bytes);
    // Entries in tag order: SHORT (3) or LONG (4), one value or where they are.
    struct ENTRY {
        uint16_t Tag, Type;
        uint32_t Count, Value;
    };
    constexpr uint32_t kEntries = 10;
    // The directory ends at 8 + 2 + 120 + 4 = 134. With 3 strips the offsets start there, the byte
    // counts at 146 and the pixels at 158; the appends below must keep this order.
    const uint32_t arrays = 8 + 2 + 12 * kEntries + 4;
    const uint32_t offsets = arrays, counts = arrays + 4 * pieces, pixels = counts + 4 * pieces;
    ENTRY entries[kEntries] = {
        {256, 4, 1, uint32_t(width)},
        {257, 4, 1, uint32_t(height)},
        {258, 3, 1, uint32_t(bits)},
        {259, 3, 1, 1},  // no compression
        {262, 3, 1, 1},  // black is zero
        {uint16_t(tiled ? 322 : 273), 4, uint32_t(tiled ? 1 : pieces), tiled ? uint32_t(kTile) : offsets},
        {uint16_t(tiled ? 323 : 277), 3, 1, tiled ? uint32_t(kTile) : 1u},
        {uint16_t(tiled ? 324 : 278), 4, uint32_t(tiled ? pieces : 1), tiled ? offsets : uint32_t(kRowsPerStrip)},
        {uint16_t(tiled ? 325 : 279), 4, uint32_t(pieces), counts},
        {284, 3, 1, 1},  // one plane
    };
    // TIFF wants ascending tags, and the tile tags (322 to 325) stand before 284 in the table.
    std::sort(std::begin(entries), std::end(entries), [](const ENTRY& a, const ENTRY& b) { return a.Tag < b.Tag; });
    // The length is given because the fourth byte is zero, where a plain literal would end.
    std::string file = std::string("II*\0", 4) + LittleEndian(8, 4) + LittleEndian(kEntries, 2);
    // A SHORT value written as four little-endian bytes still lies in the first two, where readers
    // look for it.
    for (const ENTRY& e : entries)
        file += LittleEndian(e.Tag, 2) + LittleEndian(e.Type, 2) + LittleEndian(e.Count, 4) + LittleEndian(e.Value, 4);
    file += LittleEndian(0, 4);  // no next directory
    // With 158 as the start and strips of 160 bytes, these are 158, 318 and 478.
    for (int i = 0; i < pieces; ++i)
        file += LittleEndian(pixels + pieceBytes * uint32_t(i), 4);
    for (int i = 0; i < pieces; ++i)
        file += LittleEndian(pieceBytes, 4);
    // Takes the top byte of the wrapped product, so neighbouring bytes differ widely: 0 for i = 0,
    // 158 for i = 1.
    for (uint32_t i = 0; i < pieceBytes * uint32_t(pieces); ++i)
        file += char((i * 2654435761u) >> 24);
    return file;
}
