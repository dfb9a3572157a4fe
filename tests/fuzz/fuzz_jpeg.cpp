// JPEG readers: the fast path with its fallback, the classic path with the
// EXIF orientation, the stream reader, the EXIF parser on its own, and the
// check of a file cut short.
#include "imaging/DibImage.h"
#include "imaging/ImageFileEnd.h"
#include "imaging/JpegFile.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CFuzzFile file(data, size);
    CDibImage fast;
    LoadJpegFile(file.Path(), &fast, 0);
    CDibImage turned;
    ReadJpegFile(file.Path(), &turned, 1);
    if (FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        CDibImage thumbnail;
        ReadJpegStream(stream, &thumbnail);
        std::fclose(stream);
    }
    if (size >= 4)
        FindExifOrientation(data + 4, uint32_t(size - 4));
    JpegEndsEarly(FILEBYTES(data, data + size));
    return 0;
}
