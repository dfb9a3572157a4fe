// The two-output row rebuild: every kernel this processor runs writes the
// plain kernel's bytes, at any width and at any buffer address (the vector
// kernels stream from their own boundaries), and nothing outside the frame;
// the plain kernel undoes the cameras' interleaving.
#include "drivers/disk/TwoOutputRows.h"
#include "imaging/CpuInfo.h"
#include "tests/support/SimDiskCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t kGuard = 0xEE;
constexpr size_t kMargin = 64;

// A picture whose bytes differ along and across the rows.
std::vector<uint8_t> Picture(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

// The rebuild of raw by one kernel into a buffer `shift` bytes past a
// 64-byte boundary, the frame with the margins around it.
std::vector<uint8_t> Rebuilt(int32_t features, const std::vector<uint8_t>& raw, int32_t width, int32_t height,
                             size_t shift)
{
    std::vector<uint8_t> out(raw.size() + 3 * kMargin, kGuard);
    const size_t start = (kMargin - reinterpret_cast<uintptr_t>(out.data()) % kMargin) % kMargin + shift;
    RebuildTwoOutputRowsFor(features, raw.data(), out.data() + start, width, height);
    return std::vector<uint8_t>(out.begin() + std::ptrdiff_t(start - shift),
                                out.begin() + std::ptrdiff_t(start + raw.size() + kMargin));
}

}  // namespace

TEST(TwoOutputRows, EveryKernelWritesThePlainBytesAtAnyWidthAndAddress)
{
    std::vector<int32_t> levels = {CPU_SSE2};
    if (NativeCpuFeatures() & CPU_AVX2)
        levels.push_back(CPU_AVX2 | CPU_SSE2);
    for (const int32_t width : {1, 2, 3, 31, 32, 33, 63, 64, 65, 66, 127, 129, 1024, 1025, 4896, 6576, 6577}) {
        const int32_t height = width > 1000 ? 3 : 5;
        const std::vector<uint8_t> raw = Picture(width, height);
        for (const size_t shift : {size_t(0), size_t(1), size_t(16), size_t(17), size_t(31)}) {
            const std::vector<uint8_t> plain = Rebuilt(0, raw, width, height, shift);
            for (const int32_t features : levels) {
                SCOPED_TRACE("width " + std::to_string(width) + ", shift " + std::to_string(shift) + ", features " +
                             std::to_string(features));
                EXPECT_EQ(Rebuilt(features, raw, width, height, shift), plain);
            }
        }
    }
}

TEST(TwoOutputRows, ThePlainKernelUndoesTheInterleavingAndStaysInsideTheFrame)
{
    for (const int32_t width : {1, 2, 7, 64, 1024, 1025}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const std::vector<uint8_t> picture = Picture(width, 4);
        const std::vector<uint8_t> out = Rebuilt(0, zmtest::TwoOutputBytes(picture, width, 4), width, 4, 3);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.end() - std::ptrdiff_t(kMargin)), picture);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), std::vector<uint8_t>(3, kGuard));
        EXPECT_EQ(std::vector<uint8_t>(out.end() - std::ptrdiff_t(kMargin), out.end()),
                  std::vector<uint8_t>(kMargin, kGuard));
    }
}
