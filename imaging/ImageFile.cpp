/*
 * Loading and saving both go by the path's extension, matched without regard to ASCII case. A load
 * hands the image to one reader and then clears it again if the read failed on an image that was
 * empty before. A save picks a writer by the extension and, where the file needs other sample
 * values or another depth, first builds a converted image in memory and writes that, so the
 * caller's image stays unchanged. CSV text is produced here directly, in blocks of rows. Failures
 * travel up as 0 through every step.
 */
#include "imaging/ImageFile.h"

#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"
#include "imaging/JpegFile.h"
#include "imaging/OrientationDepth.h"
#include "imaging/PngFile.h"
#include "imaging/TiffFile.h"
#include "platform/WideText.h"

#include <cstdio>
#include <string>

// Scans backwards, so the last dot wins and a slash met first ends the search. The answer points
// into path itself, or at its terminating zero when there is no dot: "/a.b/c" gives an empty
// extension, "/a/x.tar.gz" gives ".gz". It is valid only as long as path is.
const char16_t* PathExtension(const char16_t* path)
{
    if (!path)
        return u"";
    const size_t length = TextLength(path);
    for (size_t i = length; i > 0; --i) {
        if (path[i - 1] == u'/')
            break;
        if (path[i - 1] == u'.')
            return path + i - 1;
    }
    return path + length;
}

// Walks both strings in step, folding only A to Z. ext must include the dot and must not be null.
bool HasExtension(const char16_t* path, const char16_t* ext)
{
    const char16_t* own = PathExtension(path);
    for (;; ++own, ++ext) {
        char16_t a = *own, b = *ext;
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b - u'A' + u'a');
        if (a != b)
            return false;
        // Both characters are equal here, so a zero means both strings ended together; ".tif"
        // therefore does not match ".tiff".
        if (a == 0)
            return true;
    }
}

namespace {

// Only PNG and TIFF use dataBits and only JPEG uses exifFlag. An extension outside this list,
// ".csv" included, answers 0 without touching the image.
int LoadByExtension(const char16_t* path, CDibImage* image, int32_t dataBits, int32_t exifFlag)
{
    if (HasExtension(path, u".bmp"))
        return image->LoadBmpFile(path);
    if (HasExtension(path, u".jpg") || HasExtension(path, u".jpeg"))
        return LoadJpegFile(path, image, exifFlag);
    if (HasExtension(path, u".gif"))
        return image->LoadPictureFile(path);
    if (HasExtension(path, u".png"))
        return LoadPngFile(path, image, dataBits);
    if (HasExtension(path, u".tif") || HasExtension(path, u".tiff"))
        return LoadTiffFile(path, image, dataBits);
    return 0;
}

}  // namespace

int FinishRead(CDibImage* image, bool wasEmpty, int result)
{
    // An image that held a picture before the read is not destroyed here, whatever the reader did
    // to it.
    if (!result && wasEmpty)
        image->Destroy();
    return result;
}

int LoadImageFile(const char16_t* path, CDibImage* image, int32_t dataBits, int32_t exifFlag)
{
    if (!path || !image)
        return 0;
    // Taken in a statement of its own, before the reader runs; as an argument beside the load it
    // could be evaluated after the reader had created the image.
    const bool wasEmpty = image->IsEmpty();
    return FinishRead(image, wasEmpty, LoadByExtension(path, image, dataBits, exifFlag));
}

namespace {

// Converts image into a new memory-only image of bitCount with a format
// operation; false when the operation refuses.
bool ConvertInto(CDibImage& out, const CDibImage& image, int32_t bitCount, IMGOPFUNC op,
                 IMGFORMATPARAM block)
{
    if (!out.CreateMemory(image.m_Width, image.m_Height, bitCount))
        return false;
    return out.ApplyOperation(op, &image, &block.header) == IMG_OK;
}

int SaveBmp(const char16_t* path, const CDibImage& image, int32_t dataBits, int32_t rightAligned)
{
    // Only left-aligned 16-bit images with N other than 16 need the shift below; all others, 48
    // and 64 bits included, go out as they are.
    if (image.m_BitCount != 16 || rightAligned || dataBits == 16)
        return image.SaveBmpFile(path);
    // Full-range 16-bit samples are written as N-bit values.
    CDibImage shifted;
    // The shift works in place, with no source image, so it needs a copy to leave the caller's
    // const image alone.
    if (!shifted.Copy(&image))
        return 0;
    IMGFORMATPARAM block = MakeImgFormatParam(dataBits, rightAligned);
    if (shifted.ApplyOperation(ImgShiftToDataBits, nullptr, &block.header) != IMG_OK)
        return 0;
    return shifted.SaveBmpFile(path);
}

constexpr int kJpegProgressive = 1;

// 16 bits to 8, 32, 48 and 64 bits to 24 (ImgReduceDepth), then JPEG.
// Full-range 16-bit samples (16 data bits) keep their high bytes.
int SaveReducedJpeg(const char16_t* path, const CDibImage& image, int32_t quality, int32_t dataBits,
                    int32_t rightAligned)
{
    const bool fullRange = image.m_BitCount == 16 && dataBits == 16;
    // With 16 data bits the block always says 14 bits, left-aligned, whatever rightAligned holds:
    // what counts is the alignment, which makes the reduction take the high byte.
    IMGFORMATPARAM block = fullRange ? MakeImgFormatParam(14, 0) : MakeImgFormatParam(dataBits, rightAligned);
    CDibImage reduced;
    if (!ConvertInto(reduced, image, image.m_BitCount == 16 ? 8 : 24, ImgReduceDepth, block))
        return 0;
    return SaveJpegFile(path, &reduced, quality, kJpegProgressive);
}

// Colour samples of 16 data bits keep their high bytes: a copy is shifted
// down to 12 bits, which the reduction takes down by 4 more.
int SaveHighBytesJpeg(const char16_t* path, const CDibImage& image, int32_t quality)
{
    // For a sample of 0xABCD the shift leaves 0xABC and the later reduction 0xAB, its high byte.
    IMGFORMATPARAM block = MakeImgFormatParam(12, 1);
    CDibImage shifted;
    if (!shifted.Copy(&image) || shifted.ApplyOperation(ImgShiftToDataBits, nullptr, &block.header) != IMG_OK)
        return 0;
    // The copy now holds 12-bit right-aligned samples, so these values replace the caller's 16
    // data bits.
    return SaveReducedJpeg(path, shifted, quality, 12, 1);
}

int SaveJpeg(const char16_t* path, const CDibImage& image, int32_t quality, int32_t dataBits,
             int32_t rightAligned)
{
    switch (image.m_BitCount) {
    case 8:
    case 24:
        return SaveJpegFile(path, &image, quality, kJpegProgressive);
    case 16:
    case 32:
        return SaveReducedJpeg(path, image, quality, dataBits, rightAligned);
    case 48:
    case 64:
        // Full-range colour takes the route through 12 bits; 16-bit grey with 16 data bits is
        // handled inside SaveReducedJpeg instead.
        if (dataBits == 16)
            return SaveHighBytesJpeg(path, image, quality);
        return SaveReducedJpeg(path, image, quality, dataBits, rightAligned);
    default:
        return 0;
    }
}

int SavePng(const char16_t* path, const CDibImage& image, int32_t dataBits, int32_t rightAligned)
{
    switch (image.m_BitCount) {
    case 8:
    case 24:
    case 32:
        return SavePngFile(path, &image);
    case 16:
    case 48:
    case 64: {
        CDibImage full;
        // The bit count stays the same; only the sample values are spread from N bits to the full
        // range a PNG file holds.
        if (!ConvertInto(full, image, image.m_BitCount, ImgShiftFromDataBits,
                         MakeImgFormatParam(dataBits, rightAligned)))
            return 0;
        return SavePngFile(path, &full);
    }
    default:
        return 0;
    }
}

}  // namespace

int SaveImageFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t dataBits,
                  int32_t rightAligned)
{
    if (!path || !image || image->IsEmpty())
        return 0;
    if (HasExtension(path, u".bmp"))
        return SaveBmp(path, *image, dataBits, rightAligned);
    if (HasExtension(path, u".jpg") || HasExtension(path, u".jpeg"))
        return SaveJpeg(path, *image, quality, dataBits, rightAligned);
    if (HasExtension(path, u".png"))
        return SavePng(path, *image, dataBits, rightAligned);
    // The TIFF and CSV writers get the alignment settings themselves, so no converted copy is made
    // here.
    if (HasExtension(path, u".tif") || HasExtension(path, u".tiff"))
        return SaveTiffFile(path, image, dataBits, rightAligned);
    if (HasExtension(path, u".csv"))
        return SaveCsvFile(path, image, dataBits, rightAligned);
    return 0;
}

int SaveCsvFile(const char16_t* path, const CDibImage* image, int32_t dataBits, int32_t rightAligned)
{
    if (!image || image->IsEmpty())
        return 0;
    CFileBuffer file;
    if (file.OpenReplace(path) == INVALID_FILE)
        return 0;
    const bool wide = image->m_BitCount == 16 || image->m_BitCount == 48 || image->m_BitCount == 64;
    // For N = 12 and left-aligned samples the shift is 4: 0xABC0 becomes 0xABC and is written as
    // 2748.
    const int shift = !rightAligned && ImgIsShiftedDataBits(dataBits) ? 16 - dataBits : 0;
    const int32_t width = image->m_Width;
    std::string text;
    // A sample takes at most 6 characters ("65535,"), so 300 rows need width * 1800; CR LF is one
    // longer than the comma, 300 more per block, which the 3000 covers.
    text.reserve(size_t(width) * 1800 + 3000);
    char number[16];
    for (int32_t y = 0; y < image->m_Height; ++y) {
        const uint8_t* row = image->PictureRow(y);
        for (int32_t x = 0; x < width; ++x) {
            // x counts samples, not pixels: a 24-bit row of width 100 gives its first 100 bytes,
            // not 100 colours.
            const int value = wide ? reinterpret_cast<const uint16_t*>(row)[x] >> shift : row[x];
            const int n = std::snprintf(number, sizeof number, x + 1 < width ? "%d," : "%d\r\n", value);
            text.append(number, size_t(n));
        }
        // The text goes out every 300 rows and after the last.
        if ((y + 1) % 300 == 0 || y + 1 == image->m_Height) {
            // With 650 rows this writes after rows 300, 600 and 650. A failed write returns before
            // Commit, so the target is not replaced.
            if (!file.Write(text.data(), text.size()))
                return 0;
            text.clear();
        }
    }
    return file.Commit() ? 1 : 0;
}
