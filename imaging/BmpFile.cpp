// BMP reading and writing of CDibImage. Every count and offset of a file is
// checked against the bytes that are there before anything is read.
#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"
constexpr uint32_t BI_BITFIELDS = 3;
constexpr size_t kInfoSize = sizeof(BITMAPINFOHEADER);
constexpr int64_t kPixelsAfterColours = -1;

// Bytes per row of a bitmap file: whole 32-bit words.
int64_t FileStride(int32_t width, int32_t bitCount)
{
    return (int64_t(width) * bitCount + 31) / 32 * 4;
}

// Where the parts of a packed bitmap lie, all inside the data given.
struct DIBPARTS {
    BITMAPINFOHEADER header;
    const uint8_t* colours;
    uint32_t colourCount;
    const uint8_t* pixels;
    int64_t stride;
};

// 48 and 64 bits: the layouts of 16-bit colour samples that the writer
// stores as they are in memory.
bool IsSupportedBitCount(uint16_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32
           || bitCount == 48 || bitCount == 64;
}

// 32-bit bit fields in the plain B,G,R,X order are read as BI_RGB.
bool HasPlainMasks(const uint8_t* masks)
{
    uint32_t m[3];
    std::memcpy(m, masks, sizeof m);
    return m[0] == 0x00FF0000 && m[1] == 0x0000FF00 && m[2] == 0x000000FF;
}

// Parses a packed bitmap of size bytes. pixelOffset is where the pixels
// start counted from dib, or kPixelsAfterColours.
bool ParseDib(const uint8_t* dib, size_t size, int64_t pixelOffset, DIBPARTS* parts)
{
    if (!dib || size < kInfoSize)
        return false;
    BITMAPINFOHEADER& h = parts->header;
    std::memcpy(&h, dib, kInfoSize);
    if (h.biSize < kInfoSize || h.biSize > size || h.biWidth < 1 || h.biHeight < 1
        || !IsSupportedBitCount(h.biBitCount) || int64_t(h.biWidth) * h.biHeight > kDibMaxPixels)
        return false;
    int64_t colourStart = h.biSize;
    if (h.biCompression == BI_BITFIELDS && h.biBitCount == 32) {
        // The three masks follow a 40-byte header, or lie inside a longer one.
        if (h.biSize == kInfoSize)
            colourStart += 12;
        if (int64_t(size) < int64_t(kInfoSize) + 12 || !HasPlainMasks(dib + kInfoSize))
            return false;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    uint32_t count = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
    if (h.biSize >= 36 && h.biClrUsed != 0)
        count = h.biClrUsed;
    if (count > 256)
        return false;
    const int64_t colourEnd = colourStart + 4 * int64_t(count);
    const int64_t pixelStart = pixelOffset == kPixelsAfterColours ? colourEnd : pixelOffset;
    parts->stride = FileStride(h.biWidth, h.biBitCount);
    if (colourEnd > int64_t(size) || pixelStart < 0 || pixelStart + parts->stride * h.biHeight > int64_t(size))
        return false;
    parts->colours = dib + colourStart;
    parts->colourCount = count;
    parts->pixels = dib + pixelStart;
    return true;
}

// Row of 1- or 4-bit indexes spread to one byte per pixel.
void ExpandIndexes(uint8_t* dst, const uint8_t* src, int32_t width, int bitCount)
{
    const int perByte = 8 / bitCount;
    const int mask = (1 << bitCount) - 1;
    for (int32_t x = 0; x < width; ++x) {
        const int shift = 8 - bitCount * (x % perByte + 1);
        dst[x] = uint8_t((src[x / perByte] >> shift) & mask);
    }
}

// Fills image (made from the parts' header) with the parts' colours and rows.
bool FillFromDib(CDibImage& image, const DIBPARTS& parts)
{
    BITMAPINFOHEADER h = parts.header;
    const uint16_t fileBits = h.biBitCount;
    h.biSize = kInfoSize;
    h.biCompression = BI_RGB;
    if (fileBits < 8) {
        h.biBitCount = 8;
        h.biClrUsed = 0;
        h.biSizeImage = 0;
    }
    if (h.biSizeImage == 0)
        h.biSizeImage = uint32_t(FileStride(h.biWidth, h.biBitCount) * h.biHeight);
    if (!image.CreateFromInfo(&h))
        return false;
    if (parts.colourCount > 0) {
        RGBQUAD table[256] = {};
        std::memcpy(table, parts.colours, size_t(parts.colourCount) * sizeof(RGBQUAD));
        image.SetPalette(2, table, 0, 256);
    }
    const size_t rowBytes = size_t(std::min<int64_t>(parts.stride, image.m_Stride));
    for (int32_t r = 0; r < h.biHeight; ++r) {
        const uint8_t* src = parts.pixels + parts.stride * r;
        if (fileBits < 8)
            ExpandIndexes(image.Row(r), src, h.biWidth, fileBits);
        else
            std::memcpy(image.Row(r), src, rowBytes);
    }
    return true;
}

int LoadParts(CDibImage& image, const DIBPARTS& parts)
{
    // An image that can already be drawn on keeps its size and gets the
    // bitmap drawn at its top-left corner.
    if (image.m_hDC) {
        CDibImage bitmap;
        if (!FillFromDib(bitmap, parts))
            return 0;
        return image.BltBits(&bitmap, nullptr, 0, 0);
    }
    return FillFromDib(image, parts) ? 1 : 0;
}

}  // namespace

int CDibImage::LoadBmpFile(const char16_t* path)
{
    CFileBuffer file;
    const uint8_t* data = file.Load(path);
    if (!data)
        return 0;
    return LoadBmpMemory(data, file.m_Size);
}

int CDibImage::LoadBmpMemory(const uint8_t* data, size_t size)
{
    if (!data || size < sizeof(BITMAPFILEHEADER) + kInfoSize)
        return 0;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, data, sizeof fh);
    if (fh.bfType != kBmpMagic || fh.bfOffBits < sizeof fh + kInfoSize)
        return 0;
    DIBPARTS parts;
    if (!ParseDib(data + sizeof fh, size - sizeof fh, int64_t(fh.bfOffBits) - int64_t(sizeof fh), &parts))
        return 0;
    return LoadParts(*this, parts);
}

int CDibImage::LoadPackedDib(const uint8_t* data, size_t size)
{
    DIBPARTS parts;
    if (!ParseDib(data, size, kPixelsAfterColours, &parts))
        return 0;
    return LoadParts(*this, parts);
}

int CDibImage::SaveBmpFile(const char16_t* path) const
{
    if (!m_pBits)
        return 0;
    const bool withTable = m_BitCount <= 8;
    const uint32_t offBits = uint32_t(sizeof(BITMAPFILEHEADER) + kInfoSize + (withTable ? 1024 : 0));
    const uint64_t fileSize = offBits + uint64_t(ImageSize());
    if (fileSize > UINT32_MAX)
        return 0;
    const BITMAPFILEHEADER fh = {kBmpMagic, uint32_t(fileSize), 0, 0, offBits};
    // The header as the image holds it, made to describe what is written:
    // uncompressed rows and, for 8 bits, a full table.
    BITMAPINFOHEADER h = m_Header;
    h.biSize = kInfoSize;
    h.biWidth = m_Width;
    h.biHeight = m_Height;
    h.biPlanes = 1;
    h.biBitCount = m_BitCount;
    h.biCompression = BI_RGB;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (h.biSizeImage != 0)
        h.biSizeImage = uint32_t(ImageSize());
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};

    CFileBuffer file;
    if (file.OpenReplace(path) == INVALID_FILE)
        return 0;
    if (!file.Write(&fh, sizeof fh) || !file.Write(&h, sizeof h) || (withTable && !file.Write(grey, sizeof grey))
        || !file.Write(m_pBits, ImageSize()))
        return 0;
    return file.Commit() ? 1 : 0;
}
