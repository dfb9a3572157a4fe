// The vector row kernels of the USB2 frame path give the plain kernels'
// bytes: the 8- and 10-bit demosaic (each phase, odd sizes, regions, gains
// inside and outside the vector range), grey from 8- and 16-bit transfers, and the
// extraction through each unpack rule, the converter boxes' lines.
#include "drivers/usb2/kernels/Usb2RowKernels.h"
#include "imaging/CpuInfo.h"
#include "tests/support/SkipReason.h"
#include "tests/support/Usb2BareCamera.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zmtest {
namespace {

bool HasAvx2()
{
    return (NativeCpuFeatures() & CPU_AVX2) != 0;
}

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> data(bytes);
    for (uint8_t& b : data)
        b = uint8_t(random());
    return data;
}

struct MOSAICCASE {
    int32_t rawWidth, offsetX, width, lines, offsetY;
    int32_t region[4];
    double red, blue;
};

TEST(Usb2RowKernels, TheVectorDemosaicGivesThePlainPixels)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    const MOSAICCASE cases[] = {
        {64, 0, 64, 40, 0, {0, 0, 63, 39}, 1.0, 1.0},         // unit gains
        {101, 3, 97, 37, 2, {0, 0, 96, 34}, 1.37, 0.81},     // odd sizes
        {101, 3, 97, 37, 2, {1, 3, 70, 30}, 2.0, 1.5},       // a region with odd corners
        {80, 4, 70, 20, 1, {5, 2, 42, 12}, 511.0, 0.0},      // the largest vector factor, zero
        {80, 4, 70, 20, 1, {0, 0, 69, 18}, 600.0, 1.0},      // past the vector range: plain
        {40, 0, 40, 9, 0, {0, 0, 30, 8}, 1.0, 1.2},          // rows shorter than a vector step
    };
    uint32_t seed = 1;
    for (const MOSAICCASE& c : cases) {
        const std::vector<uint8_t> frame = Noise(size_t(c.rawWidth) * (c.offsetY + c.lines), seed++);
        const size_t out = size_t(c.region[2] - c.region[0] + 1) * size_t(c.region[3] - c.region[1] + 1) * 3;
        for (int32_t phase = 0; phase < 4; ++phase) {
            USB2_CONVERT_PARAMS p;
            p.offsetX = c.offsetX;
            p.activeWidth = c.width;
            p.rawWidth = c.rawWidth;
            p.offsetY = c.offsetY;
            p.activeLines = c.lines;
            p.rawLines = c.offsetY + c.lines;
            p.phase = phase;
            p.source = frame.data();
            p.red = c.red;
            p.blue = c.blue;
            std::copy(c.region, c.region + 4, p.region);
            std::vector<uint8_t> plain(out, 0xEE), vector(out, 0xEE);
            p.destination = plain.data();
            ASSERT_EQ(CZCMSdkLib::DemosaicToRgb8For(0, p), 1);
            p.destination = vector.data();
            ASSERT_EQ(CZCMSdkLib::DemosaicToRgb8For(CPU_SSE2 | CPU_AVX | CPU_AVX2, p), 1);
            ASSERT_EQ(plain, vector) << "width " << c.width << " phase " << phase << " red " << c.red;
        }
    }
}

// The whole colour path of a camera, both transfer depths (the 10-bit
// mosaic through its runs of output columns), each phase, set and
// estimated white balance, regions crossing a run's end.
TEST(Usb2RowKernels, ColourFramesOfBothDepthsGiveThePlainPixels)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    for (const int32_t width : {37, 300, 601}) {
        for (const int32_t depth16 : {0, 1}) {
            CUsb2BareCamera plain("ZA12"), vector("ZA12");
            for (CUsb2BareCamera* camera : {&plain, &vector}) {
                ASSERT_EQ(camera->SetGeometry(width + 6, 4, width, 24, 2, 20, 2), 0);
                camera->m_Transfer16Bit = depth16;
            }
            plain.m_CpuFeatures = 0;
            const std::vector<uint8_t> frame = Noise(size_t(plain.FrameBytes()), uint32_t(width + depth16));
            for (int32_t phase = 0; phase < 4; ++phase) {
                for (const int32_t autoWhite : {0, 1}) {
                    for (CUsb2BareCamera* camera : {&plain, &vector}) {
                        camera->m_BayerPhase = phase;
                        camera->m_GainRed = 1.7;
                        camera->m_GainBlue = 0.6;
                    }
                    std::vector<uint8_t> a(size_t(plain.m_RgbSize), 0xEE), b(a.size(), 0xEE);
                    ASSERT_EQ(plain.ConvertRoiToRgb24(a.data(), frame.data(), 1, autoWhite), 0);
                    ASSERT_EQ(vector.ConvertRoiToRgb24(b.data(), frame.data(), 1, autoWhite), 0);
                    EXPECT_EQ(a, b) << "width " << width << " depth16 " << depth16 << " phase " << phase;
                    const int32_t region[4] = {1, 3, width - 2, 18};
                    ASSERT_EQ(plain.ConvertRoiToRgb24Ex(a.data(), frame.data(), 1, 0, region), 0);
                    ASSERT_EQ(vector.ConvertRoiToRgb24Ex(b.data(), frame.data(), 1, 0, region), 0);
                    EXPECT_EQ(a, b) << "region, width " << width << " depth16 " << depth16 << " phase " << phase;
                }
            }
        }
    }
}

// Grey from both transfer depths and the extraction by each rule, at widths
// around the vector step, whole frames and regions.
TEST(Usb2RowKernels, GreyAndExtractionGiveThePlainBytes)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    for (const int32_t width : {1, 31, 32, 33, 70, 129}) {
        for (const int32_t depth16 : {0, 1}) {
            for (const USB2_UNPACK rule : {USB2_UNPACK::Identity, USB2_UNPACK::Ten, USB2_UNPACK::Twelve}) {
                CUsb2BareCamera plain("ZA12"), vector("ZA12");
                for (CUsb2BareCamera* camera : {&plain, &vector}) {
                    ASSERT_EQ(camera->SetGeometry(width + 5, 3, width, 12, 1, 9, 2), 0);
                    camera->m_Transfer16Bit = depth16;
                    camera->m_Unpack = rule;
                }
                plain.m_CpuFeatures = 0;
                const std::vector<uint8_t> frame = Noise(size_t(plain.FrameBytes()), uint32_t(width));
                const size_t rgb = size_t(plain.m_RgbSize);
                std::vector<uint8_t> a(rgb, 0xEE), b(rgb, 0xEE);
                ASSERT_EQ(plain.ConvertRoiToRgb24(a.data(), frame.data(), 0, 0), 0);
                ASSERT_EQ(vector.ConvertRoiToRgb24(b.data(), frame.data(), 0, 0), 0);
                EXPECT_EQ(a, b) << "grey, width " << width << " depth16 " << depth16;
                const int32_t region[4] = {width / 3, 2, width - 1, 7};
                ASSERT_EQ(plain.ConvertRoiToRgb24Ex(a.data(), frame.data(), 0, 0, region), 0);
                ASSERT_EQ(vector.ConvertRoiToRgb24Ex(b.data(), frame.data(), 0, 0, region), 0);
                EXPECT_EQ(a, b) << "grey region, width " << width;
                std::vector<uint8_t> ea(size_t(width) * 9 * 2, 0xEE), eb(ea.size(), 0xEE);
                plain.ExtractImage(ea.data(), frame.data());
                vector.ExtractImage(eb.data(), frame.data());
                EXPECT_EQ(ea, eb) << "extraction, width " << width << " rule " << int(rule);
            }
        }
    }
}

// The converter boxes' luma-chroma lines, both matrices, odd and even
// widths around the vector step, and every byte value in the samples.
TEST(Usb2RowKernels, LumaChromaGivesThePlainPixels)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    const std::vector<uint8_t> words = Noise(2 * 4096, 7);
    for (const bool fields : {false, true}) {
        for (const int64_t width : {1, 2, 3, 4, 5, 7, 8, 9, 30, 31, 4096}) {
            std::vector<uint8_t> plain(size_t(width) * 3 + 8, 0xEE), vector(plain.size(), 0xEE);
            Usb2LumaChromaRowPlain(plain.data(), words.data(), width, fields);
            Usb2LumaChromaRowAvx2(vector.data(), words.data(), width, fields);
            EXPECT_EQ(plain, vector) << "fields " << fields << " width " << width;
        }
    }
}

// Two-tap lines around the vector step (32 pairs), odd widths, both ways.
TEST(Usb2RowKernels, UnfoldGivesThePlainLine)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    const std::vector<uint8_t> row = Noise(4096, 11);
    for (const bool mirror : {false, true}) {
        for (const int64_t width : {1, 2, 3, 63, 64, 65, 127, 128, 129, 2456}) {
            std::vector<uint8_t> plain(row.begin(), row.begin() + width), vector = plain;
            std::vector<uint8_t> scratch(size_t(width), 0xEE);
            Usb2UnfoldRowPlain(plain.data(), scratch.data(), width, mirror);
            Usb2UnfoldRowAvx2(vector.data(), scratch.data(), width, mirror);
            EXPECT_EQ(plain, vector) << "mirror " << mirror << " width " << width;
        }
    }
}

// YCbCr pairs: every byte value in noise, and widths around the vector step
// (32 pixels).
TEST(Usb2RowKernels, YuvGivesThePlainPixels)
{
    if (!HasAvx2())
        ZM_SKIP(MachineLacks) << "256-bit vectors (AVX2)";
    const std::vector<uint8_t> pairs = Noise(2 * 4096, 13);
    for (const int64_t width : {1, 2, 31, 32, 33, 63, 64, 65, 1600, 4096}) {
        std::vector<uint8_t> plain(size_t(width) * 3 + 8, 0xEE), vector(plain.size(), 0xEE);
        Usb2YuvRowPlain(plain.data(), pairs.data(), width);
        Usb2YuvRowAvx2(vector.data(), pairs.data(), width);
        EXPECT_EQ(plain, vector) << "width " << width;
    }
}

// The colour terms are truncated from their exact values: where a term is a
// whole number (Cb = 125: 2.032 x 125 = 254; Cr = -50: 1.14 x -50 = -57;
// Cb = Cr = -100: -0.395 x -100 - 0.581 x -100 = 97.6) the pixel has it whole,
// and negative terms round down.
TEST(Usb2RowKernels, YuvTermsAreTruncatedFromTheirExactValues)
{
    struct YUVCASE {
        uint8_t cb, y, cr;
        uint8_t b, g, r;
    };
    const YUVCASE cases[] = {
        {128 + 125, 1, 128, 255, 0, 1},          // B = 1 + 254; G = 1 - 49.375 held to 0
        {128, 100, 128 - 50, 100, 129, 43},      // R = 100 - 57; G = 100 + 29.05
        {128 - 100, 10, 128 - 100, 0, 107, 0},   // G = 10 + 97.6
        {128 + 1, 50, 128 + 1, 52, 49, 51},      // 2.032; -0.976 rounds down to -1; 1.14
    };
    for (const YUVCASE& c : cases) {
        const uint8_t pair[4] = {c.cb, c.y, c.cr, c.y};
        uint8_t plain[6] = {};
        Usb2YuvRowPlain(plain, pair, 2);
        EXPECT_EQ(plain[0], c.b) << int(c.cb) << " " << int(c.y) << " " << int(c.cr);
        EXPECT_EQ(plain[1], c.g) << int(c.cb) << " " << int(c.y) << " " << int(c.cr);
        EXPECT_EQ(plain[2], c.r) << int(c.cb) << " " << int(c.y) << " " << int(c.cr);
        EXPECT_EQ(std::vector<uint8_t>(plain, plain + 3), std::vector<uint8_t>(plain + 3, plain + 6));
    }
}

}  // namespace
}  // namespace zmtest
