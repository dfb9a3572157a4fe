// BMP reader: whole files in memory and packed bitmaps, into a new image and
// into a drawable one; and the check of a file cut short.
#include "imaging/DibImage.h"
#include "imaging/ImageFileEnd.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDibImage fresh;
    fresh.LoadBmpMemory(data, size);
    CDibImage packed;
    packed.LoadPackedDib(data, size);
    CDibImage drawable;
    if (drawable.Create(8, 8, 24))
        drawable.LoadBmpMemory(data, size);
    BmpEndsEarly(FILEBYTES(data, data + size));
    return 0;
}
