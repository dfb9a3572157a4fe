// The reversed copy of a device frame into a bottom-up image.
#include "media/SampleCopy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows of 4 bytes, every byte of row r equal to r + 1.
std::vector<uint8_t> Sample(int rows, int stride, int extra = 0)
{
    std::vector<uint8_t> bytes(size_t(rows * stride + extra), 0xEE);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < stride; ++x)
            bytes[size_t(r * stride + x)] = uint8_t(r + 1);
    return bytes;
}

}  // namespace

TEST(SampleCopy, CopiesRowsUpsideDownWithinBothBuffers)
{
    struct Case {
        int sampleRows, sampleStride, lengthCut;
        const char* name;
        std::vector<uint8_t> expected;  // image rows from memory row 0, 4 bytes each, 3 rows
    } cases[] = {
        {3, 4, 0, "same size", {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
        {5, 4, 0, "longer sample is cut", {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
        {2, 4, 0, "shorter sample fills its rows", {0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1}},
        {3, 4, 6, "a part row fills its bytes", {3, 3, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1}},
        {3, 6, 0, "wider sample rows", {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> sample = Sample(c.sampleRows, c.sampleStride);
        const int64_t length = c.lengthCut ? 4 + c.lengthCut : int64_t(sample.size());
        std::vector<uint8_t> image(12, 0);
        CopySampleReversed(sample.data(), length, c.sampleStride, image.data(), 4, 3);
        EXPECT_EQ(image, c.expected) << c.name;
    }
}

TEST(SampleCopy, NarrowerSampleRowsLeaveTheRestOfEachImageRow)
{
    std::vector<uint8_t> sample = Sample(3, 2);
    std::vector<uint8_t> image(12, 9);
    CopySampleReversed(sample.data(), int64_t(sample.size()), 2, image.data(), 4, 3);
    EXPECT_EQ(image, (std::vector<uint8_t>{3, 3, 9, 9, 2, 2, 9, 9, 1, 1, 9, 9}));
}

// Rows long enough for the wide copy, at every alignment of the image and
// with a sample cut inside a row: the same bytes as a byte-by-byte copy,
// nothing written outside the rows.
TEST(SampleCopy, LongRowsAtEveryAlignmentMatchAByteCopy)
{
    const int rows = 5, sampleStride = 1203, imageStride = 1181;
    std::vector<uint8_t> sample(size_t(rows * sampleStride));
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = uint8_t(i * 7 + i / 251);
    for (const int64_t length : {int64_t(sample.size()), int64_t(3 * sampleStride + 700)}) {
        for (size_t offset = 0; offset < 16; ++offset) {
            std::vector<uint8_t> image(size_t(rows * imageStride) + 32, 0x5A);
            uint8_t* target = image.data() + offset;
            CopySampleReversed(sample.data(), length, sampleStride, target, imageStride, rows);
            std::vector<uint8_t> expected = image;
            std::fill(expected.begin(), expected.end(), 0x5A);
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < imageStride; ++x) {
                    const int64_t from = int64_t(r) * sampleStride + x;
                    if (from < length)
                        expected[offset + size_t((rows - 1 - r) * imageStride + x)] = sample[size_t(from)];
                }
            EXPECT_EQ(image, expected) << "offset " << offset << ", length " << length;
        }
    }
}
