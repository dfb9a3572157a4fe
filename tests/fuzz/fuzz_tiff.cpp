// TIFF reader, and the check of a file cut short.
#include "imaging/DibImage.h"
#include "imaging/ImageFileEnd.h"
#include "imaging/TiffFile.h"
#include "tests/fuzz/FuzzFile.h"

#include <tiffio.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The handlers are global to libtiff, so the static's initialiser silences them once, at the
    // first input.
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    const CFuzzFile file(data, size);
    CDibImage image;
    LoadTiffFile(file.Path(), &image, 10);
    // Runs on the bytes in memory, whether or not the load succeeded.
    TiffEndsEarly(FILEBYTES(data, data + size));
    return 0;
}
