/*
 * Moves pictures between PNG data and CDibImage through libpng. Both load routes check the eight
 * signature bytes first and then share ReadPng, which takes either an open file or a memory cursor
 * and sets up the transforms that turn PNG colour types into image layouts. Saving derives depth
 * and colour type from the bit count, writes through a CFileBuffer and commits only after libpng
 * has finished. A libpng error jumps back to the setjmp point in ReadPng or WritePng, which frees
 * the row table and the libpng structures and returns 0.
 */
#include "imaging/PngFile.h"

#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/OrientationDepth.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The error function of every libpng structure: the message goes to the
// error stream and the call returns to the structure's jump point.
[[noreturn]] void PngErrorFn(png_structp png, png_const_charp message)
{
    if (png)
        std::fprintf(stderr, "libpng error: %s\n", message);
    png_longjmp(png, 1);
}

// The unread part of a caller's buffer; it does not own the bytes, which must stay valid until
// ReadPng returns.
struct PNGMEMORY {
    const uint8_t* cursor;
    const uint8_t* end;
};

// Reads from the memory image; asking past its end is an error.
void PngReadMemoryFn(png_structp png, png_bytep dst, png_size_t length)
{
    auto* source = static_cast<PNGMEMORY*>(png_get_io_ptr(png));
    // cursor never passes end, so the difference is not negative; a request for exactly the
    // remaining bytes succeeds.
    if (length > size_t(source->end - source->cursor))
        png_error(png, "LoadPngMemory : read past the end of the data");
    std::memcpy(dst, source->cursor, length);
    source->cursor += length;
}

void PngWriteFn(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<CFileBuffer*>(png_get_io_ptr(png));
    if (!file->Write(data, length))
        png_error(png, "SavePngFile : write failed");
}

// Must exist although it does nothing: given a null flush function, libpng installs its default,
// which would treat the CFileBuffer as a FILE*.
void PngFlushFn(png_structp) {}

constexpr char kNoMemory[] = "LoadPngFile : メモリ確保に失敗";
constexpr char kNoMemorySave[] = "SavePngFile : メモリ確保に失敗";

// Reads a PNG whose signature was checked and consumed: from the open file,
// or from memory. From memory 16-bit samples stay 16-bit; the file reader
// keeps them for plain grey files (a 16-bit grey image, as a TIFF gives it)
// and delivers 8 bits per sample for the others.
int ReadPng(FILE* file, PNGMEMORY* memory, CDibImage* image, int32_t dataBits)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, nullptr);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    // Volatile because it is assigned after setjmp: an ordinary local changed since then is
    // indeterminate after longjmp. Starting at null lets the error branch free it before the table
    // exists.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, memory, PngReadMemoryFn);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    // Widening first keeps the product from wrapping: 65536 x 65536 would be 0 in 32 bits and
    // pass.
    if (uint64_t(width) * height > uint64_t(kDibMaxPixels))
        png_error(png, "LoadPngFile : image too large");
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool keep16 = !file || (colour == PNG_COLOR_TYPE_GRAY && !transparency);
    if (depth == 16 && !keep16)
        png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE || depth < 8)
        png_set_expand(png);
    if (transparency)
        png_set_expand(png);
    // Grey with alpha becomes B,G,R,A: an image of two samples per pixel has
    // no layout in memory.
    if (colour == PNG_COLOR_TYPE_GRAY_ALPHA || (colour == PNG_COLOR_TYPE_GRAY && transparency))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // PNG stores 16-bit samples big-endian; the image holds them little-endian.
    if (keep16)
        png_set_swap(png);
    // Samples are converted for a display gamma of 2.2 only if the file states its own gamma. The
    // common 0.45455 times 2.2 is about 1, which leaves them as they are.
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.2, gamma);
    // From here info describes the transformed rows, so the layout is asked for again: a palette
    // file with tRNS entries now reports depth 8 and 4 channels, hence 32 bits per pixel.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    const int channels = png_get_channels(png, info);
    // libpng fills rowbytes per row without knowing the stride, so a longer row must be refused
    // before any pixel is read.
    if (png_get_rowbytes(png, info) > size_t(DibStride(int32_t(width), depth * channels))
        || !image->Create(int32_t(width), int32_t(height), depth * channels))
        png_error(png, kNoMemory);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows)
        png_error(png, kNoMemory);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = image->PictureRow(int32_t(i));
    // Reading through the whole table lets libpng make all passes of an interlaced file over the
    // same rows.
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    IMGFORMATPARAM block = MakeImgFormatParam(dataBits, 1);
    image->ApplyOperation(ImgShiftToDataBits, nullptr, &block.header);
    return 1;
}

// PNG bit depth and colour type of an image layout; false for other layouts.
bool PngLayout(int bitCount, int* depth, int* colour)
{
    switch (bitCount) {
    case 8: *depth = 8, *colour = PNG_COLOR_TYPE_GRAY; return true;
    case 16: *depth = 16, *colour = PNG_COLOR_TYPE_GRAY; return true;
    case 24: *depth = 8, *colour = PNG_COLOR_TYPE_RGB; return true;
    case 32: *depth = 8, *colour = PNG_COLOR_TYPE_RGB_ALPHA; return true;
    case 48: *depth = 16, *colour = PNG_COLOR_TYPE_RGB; return true;
    case 64: *depth = 16, *colour = PNG_COLOR_TYPE_RGB_ALPHA; return true;
    default: return false;
    }
}

int WritePng(CFileBuffer& file, const CDibImage& image, int depth, int colour)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, nullptr);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return 0;
    }
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &file, PngWriteFn, PngFlushFn);
    png_set_IHDR(png, info, png_uint_32(image.m_Width), png_uint_32(image.m_Height), depth, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must precede the transforms below: png_set_swap tests the depth held in the png structure,
    // which is set only when the header is written.
    png_write_info(png, info);
    png_set_bgr(png);
    // 16-bit samples are held little-endian; PNG stores them big-endian.
    if (depth == 16)
        png_set_swap(png);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(image.m_Height)));
    if (!rows)
        png_error(png, kNoMemorySave);
    for (int32_t i = 0; i < image.m_Height; ++i)
        rows[i] = image.PictureRow(i);
    png_write_image(png, rows);
    png_write_end(png, info);
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return 1;
}

}  // namespace

int LoadPngFile(const char16_t* path, CDibImage* image, int32_t dataBits)
{
    if (!path || !image)
        return 0;
    FILE* file = std::fopen(PathToUtf8(path).c_str(), "rb");
    if (!file)
        return 0;
    // Taken before ReadPng, whose Create call changes the answer.
    const bool wasEmpty = image->IsEmpty();
    png_byte signature[8] = {};
    int result = 0;
    if (std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0)
        result = ReadPng(file, nullptr, image, dataBits);
    std::fclose(file);
    return FinishRead(image, wasEmpty, result);
}

int LoadPngMemory(const uint8_t* data, size_t size, CDibImage* image, int32_t dataBits)
{
    // The size test comes before png_sig_cmp, which reads eight bytes; a refusal here leaves the
    // image untouched.
    if (!data || !image || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return 0;
    PNGMEMORY memory = {data + 8, data + size};
    const bool wasEmpty = image->IsEmpty();
    return FinishRead(image, wasEmpty, ReadPng(nullptr, &memory, image, dataBits));
}

int LoadPngFromResource(CDibImage* image, HMODULE module, uint32_t id, const char16_t* type)
{
    CFileBuffer resource;
    const uint8_t* data = resource.LoadFrom(id, module, type);
    if (!data)
        return 0;
    return LoadPngMemory(data, resource.m_Size, image, 10);
}

int CDibImage::LoadPngResource(int id, const char16_t* type)
{
    return LoadPngFromResource(this, GetProgramModule(), uint32_t(id), type);
}

int SavePngFile(const char16_t* path, const CDibImage* image)
{
    int depth = 0, colour = 0;
    if (!path || !image || !image->m_pBits || !PngLayout(image->m_BitCount, &depth, &colour))
        return 0;
    CFileBuffer file;
    // The layout was checked before the file is opened, so an unsupported image never gets this
    // far. If WritePng fails, the function returns without Commit.
    if (file.OpenReplace(path) == INVALID_FILE || !WritePng(file, *image, depth, colour))
        return 0;
    return file.Commit() ? 1 : 0;
}
