#include "imaging/JpegFile.h"

#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/OrientationDepth.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
// The classic interface needs stdio first.
#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>

namespace {

// The error manager of every classic decompressor and compressor: the
// standard manager with the jump point of the call that owns it right after,
// and whether the data ended before the picture did.
struct JPEGERROR {
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*standardMessage)(j_common_ptr, int);
    bool endedEarly;
};

// libjpeg's own error exit would end the process; this one reports the
// message and returns to the owner's jump point.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JPEGERROR*>(cinfo->err)->jump, 1);
}

// The source manager meets the file's end before its end-of-image marker:
// it warns, and the decoder makes up the rest of the picture in grey. The
// warning is noted so that such a picture is not passed off as whole.
void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JPEGERROR*>(cinfo->err);
    if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF)
        err->endedEarly = true;
    err->standardMessage(cinfo, level);
}

// ---- fast path ------------------------------------------------------------

bool DecodeFast(const uint8_t* data, uint32_t size, CDibImage* image)
{
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // Rows arrive bottom-up straight into the image.
    // CMYK and YCCK pictures have no B,G,R form: refused before the image
    // is made. TurboJPEG answers a warning with failure: a file that ends
    // before its data ("Premature end of JPEG file") goes to the classic
    // path, which refuses it as well.
    const bool ok = tjDecompressHeader3(tj, data, size, &width, &height, &subsampling, &colourspace) == 0
                    && colourspace != TJCS_CMYK && colourspace != TJCS_YCCK
                    && int64_t(width) * height <= kDibMaxPixels && image->Create(width, height, 24)
                    && tjDecompress2(tj, data, size, image->m_pBits, width, image->m_Stride, height, TJPF_BGR,
                                     TJFLAG_FASTDCT | TJFLAG_BOTTOMUP)
                           == 0;
    tjDestroy(tj);
    return ok;
}

bool EncodeFast(const CDibImage& image, int32_t quality, CFileBuffer& file)
{
    tjhandle tj = tjInitCompress();
    if (!tj)
        return false;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int format = image.m_BitCount == 24 ? TJPF_BGR : TJPF_GRAY;
    bool ok = tjCompress2(tj, image.m_pBits, image.m_Width, image.m_Stride, image.m_Height, format, &jpeg, &size,
                          TJSAMP_444, quality, TJFLAG_FASTDCT | TJFLAG_BOTTOMUP)
              == 0;
    ok = ok && file.Write(jpeg, size) && file.Commit();
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}

// ---- classic decoding -------------------------------------------------------

// The orientation of the first qualifying APP1 marker, else 1.
int KeptOrientation(jpeg_saved_marker_ptr marker)
{
    for (; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        const int orientation = FindExifOrientation(marker->data, marker->data_length);
        if (orientation >= 0)
            return orientation;
    }
    return 1;
}

// Decodes one JPEG from stream into image: 8-bit grey or 24-bit B,G,R (24
// always with alwaysColour). With exif, an EXIF orientation of 2 to 8 is
// applied; work then holds the decoded picture.
int DecodeClassic(FILE* stream, CDibImage* image, CDibImage* work, bool exif, bool alwaysColour)
{
    jpeg_decompress_struct cinfo;
    JPEGERROR err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.standardMessage = err.pub.emit_message;
    err.pub.emit_message = JpegEmitMessage;
    err.endedEarly = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, stream);
    if (exif)
        jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    const int orientation = exif ? KeptOrientation(cinfo.marker_list) : 1;
    CDibImage* target = orientation >= 2 && orientation <= 8 ? work : image;
    // Three components come out as B,G,R; other colour spaces (CMYK) are not
    // read.
    if (cinfo.out_color_space == JCS_RGB || (alwaysColour && cinfo.out_color_space == JCS_GRAYSCALE))
        cinfo.out_color_space = JCS_EXT_BGR;
    if ((cinfo.out_color_space != JCS_EXT_BGR && cinfo.out_color_space != JCS_GRAYSCALE)
        || int64_t(cinfo.image_width) * cinfo.image_height > kDibMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_start_decompress(&cinfo);
    if (!target->Create(int32_t(cinfo.output_width), int32_t(cinfo.output_height), 8 * cinfo.output_components)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Picture rows go bottom-up; the row padding stays zero.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = target->PictureRow(int32_t(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.endedEarly)
        return 0;
    if (target == image)
        return 1;
    const bool turned = orientation >= 5;
    const bool made = turned ? image->Create(work->m_Height, work->m_Width, work->m_BitCount) : image->CreateLike(*work);
    if (!made)
        return 0;
    IMGFORMATPARAM block = MakeImgFormatParam(10, 1, orientation);
    image->ApplyOperation(ImgApplyOrientation, work, &block.header);
    return 1;
}

// ---- classic encoding -----------------------------------------------------

constexpr size_t kDestBufferSize = 4096;

struct HANDLEDEST {
    jpeg_destination_mgr pub;
    FILEHANDLE handle;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<HANDLEDEST*>(cinfo->dest);
    dest->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kDestBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kDestBufferSize;
}

// A failed write ends the compression through the error exit instead of
// asking the library to try again.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<HANDLEDEST*>(cinfo->dest);
    if (!WriteAllToFile(dest->handle, dest->buffer, kDestBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kDestBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<HANDLEDEST*>(cinfo->dest);
    const size_t pending = kDestBufferSize - dest->pub.free_in_buffer;
    if (pending > 0 && !WriteAllToFile(dest->handle, dest->buffer, pending))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

int EncodeClassic(FILEHANDLE handle, const CDibImage& image, int32_t quality, int32_t progressive)
{
    if (image.m_BitCount != 8 && image.m_BitCount != 24)
        return 0;
    jpeg_compress_struct cinfo;
    JPEGERROR err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    JpegHandleDest(&cinfo, handle);
    cinfo.image_width = JDIMENSION(image.m_Width);
    cinfo.image_height = JDIMENSION(image.m_Height);
    cinfo.input_components = image.m_BitCount / 8;
    cinfo.in_color_space = image.m_BitCount == 8 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.PictureRow(int32_t(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

}  // namespace

uint16_t ReadExifWord(const uint8_t* p, bool littleEndian)
{
    return littleEndian ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}

int FindExifOrientation(const uint8_t* data, uint32_t length)
{
    // "Exif", two zero bytes, the byte order mark, 42 and the directory
    // offset: 14 bytes at least.
    if (!data || length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return -1;
    const bool little = data[6] == 'I' && data[7] == 'I';
    if (!little && !(data[6] == 'M' && data[7] == 'M'))
        return -1;
    const uint8_t* tiff = data + 6;
    const uint64_t tiffLength = length - 6;
    const uint64_t offset = little ? uint64_t(ReadExifWord(tiff + 4, true)) | uint64_t(ReadExifWord(tiff + 6, true)) << 16
                                   : uint64_t(ReadExifWord(tiff + 4, false)) << 16 | ReadExifWord(tiff + 6, false);
    if (offset + 2 > tiffLength)
        return -1;
    const uint16_t count = ReadExifWord(tiff + offset, little);
    for (uint64_t k = 0; k < count; ++k) {
        const uint64_t entry = offset + 2 + 12 * k;
        if (entry + 12 > tiffLength)
            break;
        if (ReadExifWord(tiff + entry, little) == 0x112)
            return ReadExifWord(tiff + entry + 8, little);
    }
    return 1;
}

void JpegHandleDest(jpeg_compress_struct* cinfo, FILEHANDLE handle)
{
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(HANDLEDEST)));
    auto* dest = reinterpret_cast<HANDLEDEST*>(cinfo->dest);
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    dest->handle = handle;
}

int LoadJpegFile(const char16_t* path, CDibImage* image, int32_t exifFlag)
{
    if (!path || !image)
        return 0;
    const bool wasEmpty = image->IsEmpty();
    // Only the classic reader turns the picture by its EXIF orientation.
    if (!exifFlag) {
        CFileBuffer file;
        const uint8_t* data = file.Load(path);
        if (data && DecodeFast(data, file.m_Size, image))
            return 1;
    }
    return FinishRead(image, wasEmpty, ReadJpegFile(path, image, exifFlag));
}

int ReadJpegFile(const char16_t* path, CDibImage* image, int32_t exifFlag)
{
    if (!path || !image)
        return 0;
    FILE* file = std::fopen(PathToUtf8(path).c_str(), "rb");
    if (!file)
        return 0;
    const bool wasEmpty = image->IsEmpty();
    uint8_t magic[2] = {};
    int result = 0;
    if (std::fread(magic, 1, 2, file) == 2 && magic[0] == 0xFF && magic[1] == 0xD8) {
        std::rewind(file);
        CDibImage work;
        result = DecodeClassic(file, image, &work, exifFlag != 0, false);
    }
    std::fclose(file);
    return FinishRead(image, wasEmpty, result);
}

int ReadJpegStream(FILE* stream, CDibImage* image)
{
    if (!stream || !image)
        return 0;
    const bool wasEmpty = image->IsEmpty();
    return FinishRead(image, wasEmpty, DecodeClassic(stream, image, nullptr, false, true));
}

int SaveJpegFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t progressive)
{
    if (!path || !image || (image->m_BitCount != 8 && image->m_BitCount != 24) || !image->m_pBits)
        return 0;
    {
        CFileBuffer file;
        if (file.OpenReplace(path) != INVALID_FILE && EncodeFast(*image, quality, file))
            return 1;
    }
    return WriteJpegFile(path, image, quality, progressive);
}

int WriteJpegFile(const char16_t* path, const CDibImage* image, int32_t quality, int32_t progressive)
{
    if (!path || !image || !image->m_pBits)
        return 0;
    CFileBuffer file;
    if (file.OpenReplace(path) == INVALID_FILE)
        return 0;
    if (!EncodeClassic(file.m_hFile, *image, quality, progressive))
        return 0;
    return file.Commit() ? 1 : 0;
}

int WriteJpegStream(FILEHANDLE handle, const CDibImage* image, int32_t quality, int32_t progressive)
{
    if (handle == INVALID_FILE || !image || !image->m_pBits)
        return 0;
    return EncodeClassic(handle, *image, quality, progressive);
}
