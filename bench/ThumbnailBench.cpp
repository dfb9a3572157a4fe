// Thumbnails of a folder of 200 camera-size JPEG files (4000 x 3000, quality
// 90) on disk, in the page cache: the file list's scan and BuildNextThumbnail
// until none is left, without a cache file (cold: the cache is written) and
// with the one the cold run wrote (cached); against OpenCV reading each file
// at a quarter (IMREAD_REDUCED_COLOR_4) and resizing it to the same size, on
// one thread. The counter thumbnails_per_s gives the rate of each. The
// reduction alone, averaging a quarter-scale picture (1000 x 750) into its
// thumbnail, against OpenCV's area resize (INTER_AREA) of the same pixels.
#include "app/FileList.h"
#include "bench/BenchFiles.h"
#include "app/ThumbnailImage.h"
#include "imaging/DibImage.h"
#include "imaging/JpegFile.h"
#include "platform/WideText.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFiles = 200;
constexpr int kBoxWidth = 140;
constexpr int kBoxHeight = 105;

// The files are on disk (not in memory-backed storage) and go with the
// program.
class CThumbnailFolder {
public:
    CThumbnailFolder() : m_Folder(OnDiskBase(), "zm-thumbnail-bench-")
    {
        if (m_Folder.Made())
            MakeFiles();
    }
    std::string Path() const { return m_Folder.Path() + "/"; }
    const std::vector<std::string>& Files() const { return m_Files; }
    std::string CachePath() const { return Path() + "ThumbNail"; }
    // Reads every file once, so that they are in the page cache.
    void Warm() const
    {
        std::vector<char> buffer(1 << 20);
        for (const std::string& file : m_Files) {
            std::ifstream in(file, std::ios::binary);
            while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
            }
        }
    }

private:
    // One picture saved once and copied.
    void MakeFiles()
    {
        const CDibImage picture = CameraPicture(kWidth, kHeight);
        const std::string first = Path() + "img000.jpg";
        if (!SaveJpegFile(FromUtf8(first).c_str(), &picture, 90, 0))
            std::abort();
        m_Files.push_back(first);
        for (int i = 1; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "img%03d.jpg", i);
            m_Files.push_back(Path() + name);
            std::filesystem::copy_file(first, m_Files.back());
        }
    }

    CBenchFolder m_Folder;
    std::vector<std::string> m_Files;
};

const CThumbnailFolder& Folder()
{
    static const CThumbnailFolder folder;
    return folder;
}

// Scans the folder and builds every thumbnail; the number built.
int BuildAll(const CThumbnailFolder& folder)
{
    CFileList list;
    list.m_ThumbWidth = kBoxWidth;
    list.m_ThumbHeight = kBoxHeight;
    const std::u16string path = FromUtf8(folder.Path());
    list.OpenCache(path + u"ThumbNail");
    list.ScanFolder(path);
    list.SortAndRenumber();
    int built = 0;
    while (FILEENTRY* entry = list.BuildNextThumbnail(false))
        built += entry->HasThumbnail() ? 1 : 0;
    return built;
}

void SetRate(benchmark::State& state)
{
    state.counters["thumbnails_per_s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_thumbnails_cold_ours(benchmark::State& state)
{
    const CThumbnailFolder& folder = Folder();
    folder.Warm();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder.CachePath());
        state.ResumeTiming();
        if (BuildAll(folder) != kFiles)
            state.SkipWithError("a thumbnail failed");
    }
    SetRate(state);
}

void BM_thumbnails_cached_ours(benchmark::State& state)
{
    const CThumbnailFolder& folder = Folder();
    std::filesystem::remove(folder.CachePath());
    BuildAll(folder);
    folder.Warm();
    for (auto _ : state)
        if (BuildAll(folder) != kFiles)
            state.SkipWithError("a thumbnail failed");
    SetRate(state);
}

void ReferenceThumbnails(benchmark::State& state)
{
    const CThumbnailFolder& folder = Folder();
    folder.Warm();
    cv::setNumThreads(1);
    const SIZE size = ThumbnailSize(kWidth, kHeight, kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        for (const std::string& file : folder.Files()) {
            const cv::Mat reduced = cv::imread(file, cv::IMREAD_REDUCED_COLOR_4);
            cv::Mat thumbnail;
            cv::resize(reduced, thumbnail, cv::Size(size.cx, size.cy), 0, 0, cv::INTER_NEAREST);
            benchmark::DoNotOptimize(thumbnail.data);
        }
    }
    SetRate(state);
}

void BM_thumbnails_cold_ref(benchmark::State& state)
{
    ReferenceThumbnails(state);
}

void BM_thumbnails_cached_ref(benchmark::State& state)
{
    ReferenceThumbnails(state);
}

// The picture a JPEG of the folder decodes to at a quarter.
const CDibImage& QuarterPicture()
{
    static const CDibImage picture = CameraPicture(kWidth / 4, kHeight / 4);
    return picture;
}

void BM_thumbnail_average_ours(benchmark::State& state)
{
    const CDibImage& picture = QuarterPicture();
    for (auto _ : state) {
        CDibImage thumbnail;
        if (!MakeThumbnail(picture, kBoxWidth, kBoxHeight, &thumbnail))
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumbnail.m_pBits);
    }
}

void BM_thumbnail_average_ref(benchmark::State& state)
{
    const CDibImage& picture = QuarterPicture();
    cv::setNumThreads(1);
    const cv::Mat source(picture.m_Height, picture.m_Width, CV_8UC3, picture.m_pBits, size_t(picture.m_Stride));
    const SIZE size = ThumbnailSize(picture.m_Width, picture.m_Height, kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        cv::Mat thumbnail;
        cv::resize(source, thumbnail, cv::Size(size.cx, size.cy), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(thumbnail.data);
    }
}

}  // namespace

BENCHMARK(BM_thumbnail_average_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_thumbnail_average_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_thumbnails_cold_ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_thumbnails_cold_ref)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_thumbnails_cached_ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_thumbnails_cached_ref)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
