#include "imaging/TiffFile.h"

#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"
#include "imaging/ImageFile.h"
#include "imaging/OrientationDepth.h"

#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// libtiff's input and output over a file descriptor that stays its owner's:
// the close procedure leaves it open.
int Fd(thandle_t handle)
{
    return int(reinterpret_cast<intptr_t>(handle));
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(Fd(handle), static_cast<uint8_t*>(buffer) + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    return WriteAllToFile(Fd(handle), buffer, size_t(size)) ? size : -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    return toff_t(::lseek(Fd(handle), off_t(offset), whence));
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    struct stat info = {};
    return ::fstat(Fd(handle), &info) == 0 ? toff_t(info.st_size) : 0;
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Bits per sample, photometric interpretation and samples per pixel of a
// layout by bytes per pixel; false for layouts without them.
bool TiffLayout(int bytesPerPixel, uint16_t* bits, uint16_t* photometric, uint16_t* samples)
{
    switch (bytesPerPixel) {
    case 1: *bits = 8, *photometric = PHOTOMETRIC_MINISBLACK, *samples = 1; return true;
    case 2: *bits = 16, *photometric = PHOTOMETRIC_MINISBLACK, *samples = 1; return true;
    case 3: *bits = 8, *photometric = PHOTOMETRIC_RGB, *samples = 3; return true;
    case 4: *bits = 8, *photometric = PHOTOMETRIC_RGB, *samples = 4; return true;
    case 6: *bits = 16, *photometric = PHOTOMETRIC_RGB, *samples = 3; return true;
    case 8: *bits = 16, *photometric = PHOTOMETRIC_RGB, *samples = 4; return true;
    default: return false;
    }
}

// True when the samples mean what the image holds: one grey sample with
// black at zero, or red, green, blue and perhaps a fourth. JPEG-compressed
// YCbCr is asked of libtiff as RGB; palette, min-is-white, separated (CMYK),
// other YCbCr, CIE Lab and the like are refused rather than shown wrong.
bool ReadableColours(TIFF* tif, uint16_t bits, uint16_t samples)
{
    uint16_t photometric = 0, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
        return samples == 1;
    case PHOTOMETRIC_RGB:
        return samples == 3 || samples == 4;
    case PHOTOMETRIC_YCBCR:
        return compression == COMPRESSION_JPEG && bits == 8 && samples == 3
               && TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    default:
        return false;
    }
}

// The layout the reader takes: one plane of 8- or 16-bit grey or RGB
// samples, one, three or four per pixel, in strips whose scanlines fit the
// image's rows.
bool ReadableLayout(TIFF* tif, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples)
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    return width > 0 && height > 0 && uint64_t(width) * height <= uint64_t(kDibMaxPixels)
           && (bits == 8 || bits == 16) && (samples == 1 || samples == 3 || samples == 4)
           && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif) && ReadableColours(tif, bits, samples)
           && TIFFScanlineSize64(tif) <= uint64_t(width) * (bits / 8) * samples;
}

// libtiff on an open handle.
TIFF* OpenOnHandle(FILEHANDLE handle, const char* mode)
{
    return TIFFClientOpen("tiff", mode, reinterpret_cast<thandle_t>(intptr_t(handle)), ReadProc, WriteProc, SeekProc,
                          CloseProc, SizeProc, MapProc, UnmapProc);
}

// The conversion below exchanges red and blue of 16-bit colour samples only
// while it shifts them down to N data bits; samples of 16 data bits, already
// full range, it refuses, so their red and blue are exchanged here.
void SwapRedBlueWords(CDibImage& image)
{
    const int32_t samples = image.BytesPerPixel() / 2;
    for (int32_t r = 0; r < image.m_Height; ++r) {
        auto* p = reinterpret_cast<uint16_t*>(image.Row(r));
        for (int32_t x = 0; x < image.m_Width; ++x, p += samples)
            std::swap(p[0], p[2]);
    }
}

int ReadTiff(TIFF* tif, CDibImage* image, int32_t dataBits)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (!ReadableLayout(tif, width, height, bits, samples)
        || !image->Create(int32_t(width), int32_t(height), bits * samples))
        return 0;
    if (image->m_BitCount == 8)
        image->SetPalette(0, nullptr, 0, 0);
    for (uint32_t r = 0; r < height; ++r)
        if (TIFFReadScanline(tif, image->PictureRow(int32_t(r)), r, 0) < 0)
            return 0;
    if (image->m_BitCount > 32 && !ImgIsShiftedDataBits(dataBits)) {
        SwapRedBlueWords(*image);
        return 1;
    }
    IMGFORMATPARAM block = MakeImgFormatParam(dataBits, 1);
    image->ApplyOperation(ImgShiftToDataBitsSwapRB, nullptr, &block.header);
    return 1;
}

bool SetTags(TIFF* tif, const CDibImage& image)
{
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.m_Width))
              && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.m_Height))
              && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
              && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
              && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(image.m_Height));
    uint16_t bits = 0, photometric = 0, samples = 0;
    if (ok && TiffLayout(image.BytesPerPixel(), &bits, &photometric, &samples)) {
        ok = TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric)
             && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        // The fourth sample is the alpha that the PNG writer also writes.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        if (ok && samples == 4)
            ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    return ok;
}

// Writes the top-down, R,G,B, full-range copy as one strip of unpadded rows.
bool WriteTiff(TIFF* tif, const CDibImage& converted)
{
    const size_t rowBytes = size_t(converted.m_BitCount) * size_t(converted.m_Width) / 8;
    const size_t total = rowBytes * size_t(converted.m_Height);
    const uint8_t* data = converted.m_pBits;
    std::vector<uint8_t> packed;
    if (rowBytes != size_t(converted.m_Stride)) {
        packed.resize(total);
        for (int32_t r = 0; r < converted.m_Height; ++r)
            std::memcpy(packed.data() + rowBytes * size_t(r), converted.Row(r), rowBytes);
        data = packed.data();
    }
    return TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(data), tmsize_t(total)) >= 0 && TIFFFlush(tif) == 1;
}

}  // namespace

int LoadTiffFile(const char16_t* path, CDibImage* image, int32_t dataBits)
{
    if (!path || !image)
        return 0;
    const bool wasEmpty = image->IsEmpty();
    CFileBuffer file;
    if (file.OpenRead(path) == INVALID_FILE)
        return 0;
    TIFF* tif = OpenOnHandle(file.m_hFile, "r");
    if (!tif)
        return 0;
    const int result = ReadTiff(tif, image, dataBits);
    TIFFClose(tif);
    return FinishRead(image, wasEmpty, result);
}

int SaveTiffFile(const char16_t* path, const CDibImage* image, int32_t dataBits, int32_t rightAligned)
{
    if (!path || !image || !image->m_pBits)
        return 0;
    // The copy that is written: rows top-down, R,G,B, full-range samples.
    CDibImage converted;
    IMGFORMATPARAM block = MakeImgFormatParam(dataBits, rightAligned);
    if (!converted.CreateMemory(image->m_Width, image->m_Height, image->m_BitCount)
        || converted.ApplyOperation(ImgShiftFromDataBitsSwapRBFlip, image, &block.header) != IMG_OK)
        return 0;
    CFileBuffer file;
    if (file.OpenReplace(path) == INVALID_FILE)
        return 0;
    TIFF* tif = OpenOnHandle(file.m_hFile, "w");
    if (!tif)
        return 0;
    const bool written = SetTags(tif, *image) && WriteTiff(tif, converted);
    TIFFClose(tif);
    return written && file.Commit() ? 1 : 0;
}
