// The mask-file reader on any bytes. The expected size is the header's own
// when it is small, so that the planes are read too. A file that is taken
// holds exactly the bytes of its four planes after the header, and the sets
// it gives can be applied to frames of that size.
#include "tests/fuzz/FuzzFile.h"
#include "view/DefectMask.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kLargestSide = 64;

void ExpectedSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height)
{
    *width = 8;
    *height = 6;
    if (size < 24)
        return;
    int32_t w = 0, h = 0;
    std::memcpy(&w, data + 16, 4);
    std::memcpy(&h, data + 20, 4);
    if (w >= 1 && w <= kLargestSide && h >= 1 && h <= kLargestSide) {
        *width = w;
        *height = h;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t width = 0, height = 0;
    ExpectedSize(data, size, &width, &height);
    CFuzzFile file(data, size);
    DEFECTMASK sets[2];
    if (ReadMaskFile(file.Path(), width, height, 12, sets) != 1)
        return 0;
    size_t offset = sizeof(MASKFILEHEADER);
    for (int i = 0; i < 2; ++i) {
        for (const CDibImage* plane : {&sets[i].DarkFrame, &sets[i].BrightFrame}) {
            if (plane->m_Width != width || plane->m_Height != height || offset + plane->ImageSize() > size
                || std::memcmp(plane->m_pBits, data + offset, plane->ImageSize()) != 0)
                __builtin_trap();
            offset += plane->ImageSize();
        }
        if (sets[i].HotMap.IsEmpty() || sets[i].DeadMap.IsEmpty())
            __builtin_trap();
    }
    CDibImage frame8, frame16;
    frame8.CreateMemory(width, height, 8);
    frame16.CreateMemory(width, height, 16);
    const FLATFIELDPARAM param = MakeFlatFieldParam(3, width, height, 12, 0, 0, 1, 1);
    ApplyFlatField(frame8, sets, param);
    ApplyFlatField(frame16, sets, param);
    FillDefectPixels8(frame8, sets[0]);
    FillDefectPixels16(frame16, sets[1]);
    return 0;
}
