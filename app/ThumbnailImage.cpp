#include "app/ThumbnailImage.h"

#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"
#include "imaging/ImageFile.h"
#include "imaging/PixelProcs.h"

#include <algorithm>
#include <turbojpeg.h>

namespace {

// True when the colour table of an 8-bit image is the grey ramp.
bool HasGreyTable(const CDibImage& image)
{
    const RGBQUAD* table = image.ColorTable();
    for (int i = 0; i < 256; ++i)
        if (table[i].rgbBlue != i || table[i].rgbGreen != i || table[i].rgbRed != i)
            return false;
    return true;
}

// A same-size 24-bit copy of an image that the stretching procedures do not
// take as it is.
bool To24Bits(const CDibImage& image, CDibImage* out)
{
    if (!out->CreateMemory(image.m_Width, image.m_Height, 24))
        return false;
    if (image.m_BitCount == 16)
        return out->ApplyBlitProc(Gray10ToRgbProc, &image, nullptr, 0, 0, 0, 0) != 0;
    const int bytes = image.BytesPerPixel();
    const RGBQUAD* table = image.ColorTable();
    for (int32_t y = 0; y < image.m_Height; ++y) {
        const uint8_t* s = image.Row(y);
        uint8_t* d = out->Row(y);
        for (int32_t x = 0; x < image.m_Width; ++x, s += bytes, d += 3) {
            if (bytes == 1) {
                d[0] = table[s[0]].rgbBlue;
                d[1] = table[s[0]].rgbGreen;
                d[2] = table[s[0]].rgbRed;
                continue;
            }
            // 48 and 64 bits: 16-bit samples of 10 data bits.
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t(((s[2 * c] | s[2 * c + 1] << 8) >> 2) & 255);
        }
    }
    return true;
}

// The smallest TurboJPEG scale of 1/8, 1/4, 1/2 whose picture still covers
// size; the full size otherwise.
tjscalingfactor CoveringScale(int width, int height, SIZE size)
{
    for (int denom : {8, 4, 2}) {
        const tjscalingfactor factor = {1, denom};
        if (TJSCALED(width, factor) >= size.cx && TJSCALED(height, factor) >= size.cy)
            return factor;
    }
    return {1, 1};
}

// The JPEG file decoded at a covering scale into image; false when the fast
// decoder refuses it (also for a warning, such as a file that ends before
// its data: the readers then refuse it too, and it gets no thumbnail).
bool DecodeJpegScaled(const char16_t* path, int32_t boxWidth, int32_t boxHeight, CDibImage* image)
{
    CFileBuffer file;
    const uint8_t* data = file.Load(path);
    if (!data)
        return false;
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(tj, data, file.m_Size, &width, &height, &subsampling, &colourspace) == 0
              && width > 0 && height > 0 && int64_t(width) * height <= kDibMaxPixels;
    if (ok) {
        const tjscalingfactor factor = CoveringScale(width, height, ThumbnailSize(width, height, boxWidth, boxHeight));
        const int scaledWidth = TJSCALED(width, factor), scaledHeight = TJSCALED(height, factor);
        ok = image->CreateMemory(scaledWidth, scaledHeight, 24)
             && tjDecompress2(tj, data, file.m_Size, image->m_pBits, scaledWidth, image->m_Stride, scaledHeight,
                              TJPF_BGR, TJFLAG_FASTDCT | TJFLAG_BOTTOMUP)
                    == 0;
    }
    tjDestroy(tj);
    if (!ok)
        image->Destroy();
    return ok;
}

}  // namespace

SIZE ThumbnailSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    SIZE size = {boxWidth, boxHeight};
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return size;
    if (float(width) / float(height) != float(boxWidth) / float(boxHeight)) {
        if (int64_t(height) * boxWidth < int64_t(width) * boxHeight)
            size = {boxWidth, int32_t(int64_t(boxWidth) * height / width)};
        else
            size = {int32_t(int64_t(boxHeight) * width / height), boxHeight};
    }
    size.cx = std::max<int32_t>(size.cx, 1);
    size.cy = std::max<int32_t>(size.cy, 1);
    return size;
}

bool MakeThumbnail(const CDibImage& image, int32_t boxWidth, int32_t boxHeight, CDibImage* thumbnail)
{
    if (!thumbnail || image.IsEmpty())
        return false;
    const bool direct = image.m_BitCount == 24 || image.m_BitCount == 32
                        || (image.m_BitCount == 8 && HasGreyTable(image));
    CDibImage converted;
    if (!direct && (image.m_BitCount < 8 || !To24Bits(image, &converted)))
        return false;
    const CDibImage& source = direct ? image : converted;
    const SIZE size = ThumbnailSize(source.m_Width, source.m_Height, boxWidth, boxHeight);
    if (!thumbnail->CreateMemory(size.cx, size.cy, 24))
        return false;
    return thumbnail->ApplyStretchProc(ResizeAverageTo24Proc, &source, nullptr, nullptr, 0, 0) != 0;
}

bool LoadThumbnail(const char16_t* path, int32_t boxWidth, int32_t boxHeight, CDibImage* thumbnail)
{
    if (!path || !thumbnail)
        return false;
    CDibImage image;
    const bool jpeg = HasExtension(path, u".jpg") || HasExtension(path, u".jpeg");
    if (!(jpeg && DecodeJpegScaled(path, boxWidth, boxHeight, &image)) && !LoadImageFile(path, &image, 10, 0))
        return false;
    return MakeThumbnail(image, boxWidth, boxHeight, thumbnail);
}
