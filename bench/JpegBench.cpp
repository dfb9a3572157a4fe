// JPEG save and load of a 10-Mpixel 24-bit picture: our file functions
// against plain TurboJPEG calls that write and read the same file.
#include "bench/BenchFiles.h"
#include "imaging/DibImage.h"
#include "imaging/JpegFile.h"
#include "platform/WideText.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A row is 3872 * 3 = 11616 bytes, already a multiple of 4, so at this width the rows need no
// padding.
constexpr int kWidth = 3872;  // 3872 x 2592: 10.04 Mpixel
constexpr int kHeight = 2592;
constexpr int kQuality = 90;

// Files go to memory-backed storage where there is one, so that the disk
// does not decide the times.
std::string BenchFolder()
{
    // Made on the first call and shared by the whole run, so files of different benchmarks meet in
    // one folder and are told apart by name alone.
    static const CBenchFolder folder(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp", "zm-jpeg-bench-");
    return folder.Path();
}

const CDibImage& Picture()
{
    // Built once; each benchmark that needs it asks for it before its loop, which keeps the making
    // of the picture out of the times.
    static const CDibImage image = CameraPicture(kWidth, kHeight);
    return image;
}

void WriteFile(const std::string& path, const unsigned char* data, unsigned long size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // The close counts as part of the write, since buffered bytes may fail only when they are
    // flushed. A failure ends the whole run.
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

// An empty result stands for a file that could not be opened or was read short.
std::vector<unsigned char> ReadFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> data;
    if (!f)
        return data;
    std::fseek(f, 0, SEEK_END);
    data.resize(size_t(std::ftell(f)));
    std::rewind(f);
    if (std::fread(data.data(), 1, data.size(), f) != data.size())
        data.clear();
    std::fclose(f);
    return data;
}

void BM_jpeg_save_ours(benchmark::State& state)
{
    const CDibImage& image = Picture();
    const std::u16string path = FromUtf8(BenchFolder() + "/ours.jpg");
    for (auto _ : state)
        if (!SaveJpegFile(path.c_str(), &image, kQuality, 0))
            state.SkipWithError("save failed");
}

void BM_jpeg_save_ref(benchmark::State& state)
{
    const CDibImage& image = Picture();
    const std::string path = BenchFolder() + "/ref.jpg";
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        // A null pointer and size 0 let TurboJPEG allocate the output itself, which is why tjFree
        // must release it on each pass.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(tj, image.m_pBits, kWidth, image.m_Stride, kHeight, TJPF_BGR, &jpeg, &size, TJSAMP_444,
                        kQuality, TJFLAG_FASTDCT | TJFLAG_BOTTOMUP)
            != 0)
            state.SkipWithError("compress failed");
        // Inside the timed loop, because the save it is compared with also ends in a file.
        WriteFile(path, jpeg, size);
        tjFree(jpeg);
    }
    tjDestroy(tj);
}

void BM_jpeg_load_ours(benchmark::State& state)
{
    const std::u16string path = FromUtf8(BenchFolder() + "/load.jpg");
    // Saved before the loop and so not timed. The reference saves with the same function, picture
    // and quality, so both sides decode equal files.
    if (!SaveJpegFile(path.c_str(), &Picture(), kQuality, 0))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        // Declared inside the loop so that no pixel memory carries over from one pass to the next.
        CDibImage image;
        if (!LoadJpegFile(path.c_str(), &image, 0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.m_pBits);
    }
}

void BM_jpeg_load_ref(benchmark::State& state)
{
    const std::string path = BenchFolder() + "/load.jpg";
    if (!SaveJpegFile(FromUtf8(path).c_str(), &Picture(), kQuality, 0))
        state.SkipWithError("save failed");
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        const std::vector<unsigned char> data = ReadFile(path);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        tjDecompressHeader3(tj, data.data(), data.size(), &width, &height, &subsampling, &colourspace);
        // Rounds a row up to 4 bytes: a width of 3871 gives 11613, which becomes 11616.
        const int pitch = (width * 3 + 3) & ~3;
        // The vector zero-fills its bytes before the decoder overwrites them, and that fill is
        // part of the reference time.
        std::vector<unsigned char> pixels(size_t(pitch) * size_t(height));
        if (tjDecompress2(tj, data.data(), data.size(), pixels.data(), width, pitch, height, TJPF_BGR,
                          TJFLAG_FASTDCT | TJFLAG_BOTTOMUP)
            != 0)
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(tj);
}

}  // namespace

// Wall-clock time also counts waiting for the file, which CPU time would leave out.
BENCHMARK(BM_jpeg_save_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_jpeg_save_ref)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_jpeg_load_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_jpeg_load_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
