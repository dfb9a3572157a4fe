// PNG reader from memory with two data-bit settings, and the check of a file
// cut short.
#include "imaging/DibImage.h"
#include "imaging/ImageFileEnd.h"
#include "imaging/PngFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDibImage image;
    LoadPngMemory(data, size, &image, 12);
    CDibImage other;
    LoadPngMemory(data, size, &other, 16);
    PngEndsEarly(FILEBYTES(data, data + size));
    return 0;
}
