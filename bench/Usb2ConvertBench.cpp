// The USB2 cameras' frame conversions against OpenCV on one thread, the same
// pattern and size on both sides: the demosaic of 8-bit and 10-bit mosaics
// (OpenCV's 16-bit result scaled to 8 bits), grey to colour, the converter
// boxes' luma-chroma fields, the 12-bit extraction, the PK65's YCbCr frames
// (OpenCV's 4:2:2 to BGR) and the unfolding of two-tap lines (against a
// copy of the frame's bytes).
#include <benchmark/benchmark.h>

#include "drivers/usb2/Usb2YuvFrame.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "tests/support/Usb2BareCamera.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using zmtest::CUsb2BareCamera;

constexpr int kSmallW = 2592, kSmallH = 1944;
constexpr int kLargeW = 3488, kLargeH = 2616;

// Repeatable test bytes. Since 37 is odd, i * 37 passes through all 256 values before it repeats,
// and each block of 2048 bytes is shifted by a further 11: byte 0 is 0, byte 1 is 37, byte 7 is
// 259 - 256 = 3 and byte 2048 is 11.
std::vector<uint8_t> Pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = uint8_t(i * 37 + (i >> 11) * 11);
    return data;
}

USB2_CONVERT_PARAMS MosaicParams(int width, int height, const void* source, uint8_t* destination)
{
    USB2_CONVERT_PARAMS p;
    // Raw and active size are equal, so the mosaic has no border to skip.
    p.activeWidth = p.rawWidth = width;
    p.activeLines = p.rawLines = height;
    p.source = source;
    p.destination = destination;
    // Factors other than 1, so the colour scaling is part of the measured work. The OpenCV side
    // has no such step.
    p.red = 1.25;
    p.blue = 1.5;
    // The region names its last column and line, not the ones after them: 2591 and 1943 for a 2592
    // x 1944 mosaic.
    p.region[2] = width - 1;
    p.region[3] = height - 1;
    return p;
}

// A camera of one progressive or two-field geometry, without a unit.
std::unique_ptr<CUsb2BareCamera> Camera(int width, int height, bool wide, bool fields, USB2_UNPACK unpack)
{
    auto camera = std::make_unique<CUsb2BareCamera>("BENCH");
    camera->m_Interlaced = fields ? 1 : 0;
    camera->m_Unpack = unpack;
    // With two fields the geometry counts the lines of one field: 480 picture lines are set as
    // 240.
    const int lines = fields ? height / 2 : height;
    camera->SetGeometry(width, 0, width, lines, 0, lines, 2);
    // Set before the camera is handed out, because the callers size their raw buffers from
    // FrameBytes.
    camera->m_Transfer16Bit = wide ? 1 : 0;
    return camera;
}

// ---- demosaic ------------------------------------------------------------------------------

void Demosaic8Ours(benchmark::State& state, int width, int height)
{
    const std::vector<uint8_t> raw = Pattern(size_t(width) * height);
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    // The parameters hold bare pointers into both vectors, so neither may be resized while the
    // loop runs.
    const USB2_CONVERT_PARAMS p = MosaicParams(width, height, raw.data(), bgr.data());
    for (auto _ : state) {
        CZCMSdkLib::DemosaicToRgb8(p);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void Demosaic8Ref(benchmark::State& state, int width, int height)
{
    cv::setNumThreads(1);
    const std::vector<uint8_t> data = Pattern(size_t(width) * height);
    // Wraps the bytes without a copy. The const_cast only satisfies the constructor; cvtColor does
    // not write to its source.
    const cv::Mat raw(height, width, CV_8UC1, const_cast<uint8_t*>(data.data()));
    // Kept outside the loop: the first iteration allocates it, and later ones reuse the memory
    // because size and type stay the same.
    cv::Mat bgr;
    for (auto _ : state) {
        // OpenCV names a Bayer pattern after the second and third pixel of the second row, so
        // BayerBG is a mosaic that starts with R G above G B.
        cv::cvtColor(raw, bgr, cv::COLOR_BayerBG2BGR);
        benchmark::DoNotOptimize(bgr.data);
    }
}

// One plain function per size, so that each size is registered and reported under its own name.
void BM_usb2_demosaic8_2592_ours(benchmark::State& state) { Demosaic8Ours(state, kSmallW, kSmallH); }
void BM_usb2_demosaic8_2592_ref(benchmark::State& state) { Demosaic8Ref(state, kSmallW, kSmallH); }
void BM_usb2_demosaic8_3488_ours(benchmark::State& state) { Demosaic8Ours(state, kLargeW, kLargeH); }
void BM_usb2_demosaic8_3488_ref(benchmark::State& state) { Demosaic8Ref(state, kLargeW, kLargeH); }

// 10-bit samples as the camera sends them: upper 8 bits first, the low 2
// in the second byte.
std::vector<uint16_t> TenBitWords(size_t count)
{
    std::vector<uint16_t> words(count);
    // The words made here are ordinary numbers from 0 to 1023, for example 28 * 37 = 1036, masked
    // to 12. The camera's byte order is applied by BM_usb2_demosaic16_ours; the reference uses
    // them as they are.
    for (size_t i = 0; i < count; ++i)
        words[i] = uint16_t((i * 37 + (i >> 11) * 11) & 0x3FF);
    return words;
}

void BM_usb2_demosaic16_ours(benchmark::State& state)
{
    std::vector<uint16_t> samples = TenBitWords(size_t(kSmallW) * kSmallH);
    for (uint16_t& s : samples)
        s = uint16_t((s >> 2) | (s & 3) << 8);
    std::vector<uint8_t> bgr(size_t(kSmallW) * kSmallH * 3);
    const USB2_CONVERT_PARAMS p = MosaicParams(kSmallW, kSmallH, samples.data(), bgr.data());
    for (auto _ : state) {
        CZCMSdkLib::DemosaicToRgb16(p);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void BM_usb2_demosaic16_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<uint16_t> samples = TenBitWords(size_t(kSmallW) * kSmallH);
    const cv::Mat raw(kSmallH, kSmallW, CV_16UC1, samples.data());
    cv::Mat wide, bgr;
    for (auto _ : state) {
        cv::cvtColor(raw, wide, cv::COLOR_BayerBG2BGR);
        // Back from 10 to 8 bits: 1000 becomes 250, and 1023 / 4 = 255.75 rounds to 256 and is
        // clamped to 255. This second pass over the frame belongs to the reference's time, since
        // our side writes 8 bits directly.
        wide.convertTo(bgr, CV_8UC3, 1.0 / 4.0);
        benchmark::DoNotOptimize(bgr.data);
    }
}

// ---- grey ----------------------------------------------------------------------------------

void BM_usb2_grey_ours(benchmark::State& state)
{
    const auto camera = Camera(kSmallW, kSmallH, false, false, USB2_UNPACK::Identity);
    // Both buffers take their sizes from the camera, so they follow if its geometry is changed.
    const std::vector<uint8_t> raw = Pattern(size_t(camera->FrameBytes()));
    std::vector<uint8_t> bgr(size_t(camera->m_RgbSize));
    for (auto _ : state) {
        camera->ConvertRoiToRgb24(bgr.data(), raw.data(), 0, 0);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void BM_usb2_grey_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const std::vector<uint8_t> data = Pattern(size_t(kSmallW) * kSmallH);
    const cv::Mat grey(kSmallH, kSmallW, CV_8UC1, const_cast<uint8_t*>(data.data()));
    cv::Mat bgr;
    for (auto _ : state) {
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        benchmark::DoNotOptimize(bgr.data);
    }
}

// ---- converter boxes -----------------------------------------------------------------------------

void RegionOurs(benchmark::State& state, int width, int height)
{
    // 16 bits per pixel and two fields, so our side starts from a frame stored as fields.
    const auto camera = Camera(width, height, true, true, USB2_UNPACK::Identity);
    const std::vector<uint8_t> raw = Pattern(size_t(camera->FrameBytes()));
    std::vector<uint8_t> bgr(size_t(camera->m_RgbSize));
    // First column, first line, last column, last line, both ends included: 0, 0, 719, 479 for the
    // 720 x 480 picture.
    const int32_t region[4] = {0, 0, width - 1, height - 1};
    for (auto _ : state) {
        camera->ConvertRegionToRgb(bgr.data(), raw.data(), 1, 0, region);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void RegionRef(benchmark::State& state, int width, int height)
{
    cv::setNumThreads(1);
    const std::vector<uint8_t> data = Pattern(size_t(width) * height * 2);
    // Two bytes per pixel: each pixel has its own luma, and a pair shares the two chroma bytes, in
    // the order Y0, V, Y1, U. The lines are taken in stored order, so the reference does no work
    // to bring two fields together.
    const cv::Mat yvyu(height, width, CV_8UC2, const_cast<uint8_t*>(data.data()));
    cv::Mat bgr;
    for (auto _ : state) {
        cv::cvtColor(yvyu, bgr, cv::COLOR_YUV2BGR_YVYU);
        benchmark::DoNotOptimize(bgr.data);
    }
}

void BM_usb2_region_720_ours(benchmark::State& state) { RegionOurs(state, 720, 480); }
void BM_usb2_region_720_ref(benchmark::State& state) { RegionRef(state, 720, 480); }
void BM_usb2_region_768_ours(benchmark::State& state) { RegionOurs(state, 768, 576); }
void BM_usb2_region_768_ref(benchmark::State& state) { RegionRef(state, 768, 576); }

// ---- 12-bit extraction -----------------------------------------------------------------------------

void BM_usb2_extract12_ours(benchmark::State& state)
{
    // A progressive frame with two bytes per pixel; ExtractImage fills one 16-bit sample for each.
    const auto camera = Camera(kLargeW, kLargeH, true, false, USB2_UNPACK::Twelve);
    const std::vector<uint8_t> raw = Pattern(size_t(camera->FrameBytes()));
    std::vector<uint16_t> samples(size_t(kLargeW) * kLargeH);
    for (auto _ : state) {
        camera->ExtractImage(samples.data(), raw.data());
        benchmark::DoNotOptimize(samples.data());
    }
}

void BM_usb2_extract12_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<uint8_t> data = Pattern(size_t(kLargeW) * kLargeH * 2);
    const cv::Mat raw(kLargeH, kLargeW, CV_16UC1, data.data());
    cv::Mat samples;
    for (auto _ : state) {
        // The factor moves a 12-bit value to the top of the 16-bit range: 4095 becomes 65520.
        // Anything from 4096 up, which the pattern also contains, is clamped to 65535. With a
        // factor of 1 this would be a mere copy.
        raw.convertTo(samples, CV_16U, 16.0);
        benchmark::DoNotOptimize(samples.data);
    }
}

// ---- YCbCr frames ----------------------------------------------------------------------------

// The PK65's full frame: 1600 x 1200 pixels as Cb, Y0, Cr, Y1, the first
// line 4252 bytes in, lines 2 x 1600 + 1048 bytes apart.
constexpr int kYuvW = 1600, kYuvH = 1200;
constexpr size_t kYuvStart = 4252, kYuvTail = 1048;
// 3200 bytes of pixels and 1048 bytes of tail make 4248 bytes from line to line.
constexpr size_t kYuvStride = size_t(kYuvW) * 2 + kYuvTail;
// The tail after the last line is counted too: 4252 + 1200 * 4248 = 5,101,852 bytes.
constexpr size_t kYuvFrameBytes = kYuvStart + size_t(kYuvH) * kYuvStride;

void BM_usb2_yuv_1600_ours(benchmark::State& state)
{
    const std::vector<uint8_t> frame = Pattern(kYuvFrameBytes);
    std::vector<uint8_t> bgr(size_t(kYuvW) * kYuvH * 3);
    USB2YUVFRAME source;
    source.frame = frame.data();
    source.frameBytes = frame.size();
    source.width = kYuvW;
    source.lines = kYuvH;
    // The temporary camera is built only to read this field and is gone after the statement, all
    // before the timing starts.
    source.cpuFeatures = CUsb2BareCamera("BENCH").m_CpuFeatures;  // this processor's
    for (auto _ : state) {
        ConvertYuvFrameToBgr(source, bgr.data(), 1);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void BM_usb2_yuv_1600_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const std::vector<uint8_t> frame = Pattern(kYuvFrameBytes);
    // The explicit step makes OpenCV pass over the 1048 tail bytes of each line. The view starts
    // at the first line and its last pixel ends at byte 5,100,804, inside the buffer.
    const cv::Mat uyvy(kYuvH, kYuvW, CV_8UC2, const_cast<uint8_t*>(frame.data() + kYuvStart), kYuvStride);
    cv::Mat bgr;
    for (auto _ : state) {
        // UYVY is the same byte order as the frame's Cb, Y0, Cr, Y1.
        cv::cvtColor(uyvy, bgr, cv::COLOR_YUV2BGR_UYVY);
        benchmark::DoNotOptimize(bgr.data);
    }
}

// ---- two-tap lines ---------------------------------------------------------------------------

// The HN83's full window: 2456 x 2058 of 8-bit samples.
constexpr int kTapW = 2456, kTapH = 2058;

void BM_usb2_unfold_ours(benchmark::State& state)
{
    const auto camera = Camera(kTapW, kTapH, false, false, USB2_UNPACK::Identity);
    // Not const, because the lines are unfolded in place. From the second iteration on, the input
    // is the result of the one before; the amount of data stays the same.
    std::vector<uint8_t> frame = Pattern(size_t(camera->FrameBytes()));
    // Working space for a single line, allocated once so that the loop does not time the
    // allocation.
    std::vector<uint8_t> line(static_cast<size_t>(kTapW));
    for (auto _ : state) {
        camera->UnfoldDualTapLines(frame.data(), line.data());
        benchmark::DoNotOptimize(frame.data());
    }
}

// The yardstick is a memcpy of 2456 * 2058 = 5,054,448 bytes, which reads and writes each byte
// once. OpenCV is not involved, so its thread count is not set.
void BM_usb2_unfold_ref(benchmark::State& state)
{
    const std::vector<uint8_t> frame = Pattern(size_t(kTapW) * kTapH);
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

// Benchmarks run and are reported in the order of registration by default, so each pair of ours
// and ref stands together in the output.
BENCHMARK(BM_usb2_demosaic8_2592_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_demosaic8_2592_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_demosaic8_3488_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_demosaic8_3488_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_demosaic16_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_demosaic16_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_grey_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_grey_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_region_720_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_region_720_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_region_768_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_region_768_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_extract12_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_extract12_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_yuv_1600_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_yuv_1600_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_unfold_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_unfold_ref)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
