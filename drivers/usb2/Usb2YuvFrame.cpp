/*
 * Turns a YCbCr 4:2:2 frame into packed three-byte pixels, line by line. The CPU bits pick one
 * colour and one grey row routine before the loop; each line converts the pixels the frame covers,
 * then blackens the rest.
 */
#include "drivers/usb2/Usb2YuvFrame.h"

#include "drivers/usb2/kernels/Usb2RowKernels.h"
#include "imaging/CpuInfo.h"

#include <algorithm>

namespace {

// The pixels of a line whose pairs lie wholly in the frame.
int64_t PixelsInFrame(const USB2YUVFRAME& source, size_t first)
{
    // Keeps the unsigned subtraction below from wrapping.
    if (first >= source.frameBytes)
        return 0;
    // Ten bytes left make two whole pairs, so four pixels; the odd two bytes are dropped.
    const int64_t pairs = int64_t((source.frameBytes - first) / 4);
    return std::min<int64_t>(source.width, pairs * 2);
}

}  // namespace

int32_t ConvertYuvFrameToBgr(const USB2YUVFRAME& source, uint8_t* output, int32_t color)
{
    constexpr int32_t kMissing = 14;
    if (!source.frame || !output)
        return kMissing;
    const bool avx2 = (source.cpuFeatures & CPU_AVX2) != 0;
    const auto colorRow = avx2 ? Usb2YuvRowAvx2 : Usb2YuvRowPlain;
    const auto greyRow = avx2 ? Usb2GreyRowAvx2 : Usb2GreyRowPlain;
    const size_t stride = size_t(source.width) * 2 + source.lineTail;
    for (int32_t line = 0; line < source.lines; ++line) {
        const size_t first = source.start + size_t(line) * stride;
        uint8_t* out = output + size_t(line) * size_t(source.width) * 3;
        const int64_t inside = PixelsInFrame(source, first);
        // Grey starts one byte in, at Y0, and steps two bytes from Y to Y.
        if (inside > 0 && color)
            colorRow(out, source.frame + first, inside);
        else if (inside > 0)
            greyRow(out, source.frame + first + 1, inside, 2);
        std::fill(out + 3 * inside, out + 3 * size_t(source.width), uint8_t(0));
    }
    return 0;
}
