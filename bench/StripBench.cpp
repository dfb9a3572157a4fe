// The thumbnail strip on generated folders of 1,000, 10,000 and 100,000
// pictures of 640 x 480 (24-bit and 8-bit grey JPEG, PNG, BMP and TIFF and a
// 16-bit TIFF: eight pictures on disk, each name of the folder a link to one
// of them, so that the folder is made in moments and read from the page
// cache). The strip is 1920 pixels wide (12 cells a row). Each size reports:
//
//   first_row_s     opened without a cache, until the shown row is drawn
//   first_start_s   then until every thumbnail is made (with the pause
//                   after each new thumbnail, TNTime, at 0: the default
//                   10 ms adds 10 ms a picture); up to 10,000 pictures
//                   only: above, the rest of the cache is written from the
//                   eight pictures' thumbnails, as making them all would
//                   take many minutes
//   cached_row_s    opened again with the default options, until the shown
//                   row is drawn from the cache
//   second_start_s  opened again with the default options, until every
//                   entry has its thumbnail from the cache and the shown
//                   row is drawn
//   decode_all_s    then every row shown in turn, each until its thumbnails
//                   are decoded: every thumbnail read from the cache once
//   sweep_s         the same, each row also drawn (once its thumbnails are
//                   there): every thumbnail shown
//   scroll_ms       the longest of 40 jumps to rows anywhere, from the jump
//                   until the row's thumbnails are drawn
//   peak_mb         the heap's peak over all of it, above what was held
//                   before the first start
//   click_ms        the longest the window's thread took to answer a click
//                   on a cell (one every 20 ms) while the strip opened, and
//                   the longest of its other work between two clicks (the
//                   opening itself included), through both starts
//   entry_bytes     the file list's heap per picture, listed without
//                   thumbnails
//   idle_check_us   one look at the unchanged folder (CFolderFollow::Check
//                   with change notification), in processor time: the least
//                   mean of 20 rounds of 500
//   full_look_ms    one look at the whole folder, as without notification
//                   (the fallback, and the safety look once a minute)
//   scan_look_ms    for comparison, the look every FolderTime before change
//                   notification: each listed file looked for, the folder
//                   listed for new ones
//   idle_cpu_pct    the process's processor time while the strip sits idle
//                   for 3 s, in percent of one core
//   unnotified_cpu_pct  the same without change notification (a network
//                   folder): the strip opened again as for one, idle from
//                   one paced full look until a second past the next, at
//                   least 6 s
//   notice_ms       the longest of a picture added, removed and replaced,
//                   from the change until the strip's list shows it
//
// The summary prints a line per size and one of the ratios 10,000 / 1,000.
#include "app/FileList.h"
#include "app/FolderFollow.h"
#include "app/ThumbnailCache.h"
#include "app/ThumbnailImage.h"
#include "app/ZurazuzApp.h"
#include "bench/BenchFiles.h"
#include "bench/HeapCounter.h"
#include "bench/QtBenchMain.h"
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "view/ThumbnailDlg.h"

#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStripWidth = 1920;
constexpr int kStripHeight = 140;
constexpr double kLimitSeconds = 600;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The eight pictures every name of a folder links to.
class CSourcePictures {
public:
    CSourcePictures() : m_Folder(OnDiskBase(), "zm-strip-bench-sources-")
    {
        const CDibImage colour = CameraPicture(640, 480);
        CDibImage grey;
        grey.Create(640, 480, 8);
        CDibImage deep;
        deep.Create(640, 480, 16);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                grey.Row(y)[x] = uint8_t((x + 2 * y) & 255);
                const uint16_t sample = uint16_t((x * 1023 / 640 + y) & 1023);
                std::memcpy(deep.Row(y) + 2 * x, &sample, 2);
            }
        const struct {
            const char* name;
            const CDibImage* picture;
        } files[] = {{"c.jpg", &colour}, {"g.jpg", &grey}, {"c.png", &colour}, {"g.png", &grey},
                     {"c.bmp", &colour}, {"g.bmp", &grey}, {"c.tif", &colour}, {"d.tif", &deep}};
        for (const auto& f : files) {
            const std::string path = m_Folder.Path() + "/" + f.name;
            if (!SaveImageFile(FromUtf8(path).c_str(), f.picture, 90, 10, 1))
                std::abort();
            m_Paths.push_back(path);
        }
    }
    const std::vector<std::string>& Paths() const { return m_Paths; }

private:
    CBenchFolder m_Folder;
    std::vector<std::string> m_Paths;
};

const CSourcePictures& Sources()
{
    static const CSourcePictures sources;
    return sources;
}

std::string Extension(const std::string& path)
{
    return path.substr(path.rfind('.'));
}

// A folder of count pictures, img00000 to img<count - 1>.
class CPictureFolder {
public:
    explicit CPictureFolder(int count) : m_Folder(OnDiskBase(), "zm-strip-bench-")
    {
        const std::vector<std::string>& sources = Sources().Paths();
        for (int i = 0; i < count; ++i) {
            const std::string& source = sources[size_t(i) % sources.size()];
            if (::link(source.c_str(), NameOf(i, Extension(source)).c_str()) != 0)
                std::abort();
        }
    }
    std::string Path() const { return m_Folder.Path() + "/"; }
    std::string NameOf(int i, const std::string& extension) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "img%05d", i);
        return Path() + name + extension;
    }

private:
    CBenchFolder m_Folder;
};

const CPictureFolder& Folder(int count)
{
    static std::vector<std::pair<int, std::unique_ptr<CPictureFolder>>> folders;
    for (const auto& [n, folder] : folders)
        if (n == count)
            return *folder;
    folders.emplace_back(count, std::make_unique<CPictureFolder>(count));
    return *folders.back().second;
}

// Runs the event loop until done() holds; false after kLimitSeconds. done
// is asked every pollMs at most.
bool RunUntil(const std::function<bool()>& done, double pollMs = 0.2)
{
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > kLimitSeconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::microseconds(int(pollMs * 1000)));
    }
    return true;
}

// Every entry done. Entries are done in about their order and stay done
// while nothing changes: each call goes on from the first not done last
// time, so that the waits do not hold the list's lock long.
size_t g_DoneFrom = 0;
bool AllDone()
{
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    const CFileList& list = theApp.m_FileList;
    while (g_DoneFrom < size_t(list.GetCount()) && list.GetAt(int32_t(g_DoneFrom))->m_Done)
        ++g_DoneFrom;
    return g_DoneFrom == size_t(list.GetCount());
}

// The strip's folder is listed, and every cell of its shown row holds its
// thumbnail (or its picture could not be read).
bool RowReady(const CThumbnailDlg& strip)
{
    if (!strip.ListReady())
        return false;
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    const CFileList& list = theApp.m_FileList;
    for (int32_t k = 0; k < strip.Columns(); ++k) {
        const FILEENTRY* entry = list.GetAt(strip.Row() * strip.Columns() + k);
        if (entry && !(entry->m_Done && (entry->m_Failed || entry->HasThumbnail())))
            return false;
    }
    return true;
}

// How long the window's thread is kept from a click: each RunUntil round
// clicks a cell every 20 ms and times the click, and times its own work.
double g_LongestClickMs = 0;

void NoteWindowWork(Clock::time_point start)
{
    g_LongestClickMs = std::max(g_LongestClickMs, SecondsSince(start) * 1e3);
}

// The strip on folder with options, Japanese, at 96 DPI; with notify
// false, followed as a folder the system does not notify.
std::unique_ptr<CThumbnailDlg> OpenStrip(const CPictureFolder& folder, const THUMBNAILOPTIONS& options,
                                         bool notify = true)
{
    theApp.m_Language = 0;
    theApp.m_DpiX = theApp.m_DpiY = 96;
    theApp.m_FileList.m_ThumbWidth = 140;
    theApp.m_FileList.m_ThumbHeight = 105;
    theApp.m_ThumbNail = options;
    CopyText(theApp.m_CurDir[0], FromUtf8(folder.Path()));
    g_DoneFrom = 0;
    auto strip = std::make_unique<CThumbnailDlg>();
    strip->FolderFollow().UseNotification(notify);
    strip->resize(kStripWidth, kStripHeight);
    const Clock::time_point start = Clock::now();
    strip->Create(nullptr);
    strip->show();
    NoteWindowWork(start);
    return strip;
}

// Runs the event loop until done() holds, clicking the strip's first cell
// every 20 ms and noting how long the window's thread took.
bool RunClicking(CThumbnailDlg& strip, const std::function<bool()>& done)
{
    Clock::time_point lastClick = Clock::now();
    return RunUntil([&] {
        if (SecondsSince(lastClick) >= 0.02) {
            lastClick = Clock::now();
            strip.OnLButtonDown({40, 40}, false, false);
            NoteWindowWork(lastClick);
        }
        const Clock::time_point start = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        NoteWindowWork(start);
        return done();
    });
}

// Shows row and waits until its thumbnails are decoded, and drawn when
// draw is set (once, when they are); the seconds it took.
double ShowRow(CThumbnailDlg& strip, int row, bool draw = true)
{
    const Clock::time_point start = Clock::now();
    strip.ScrollBar()->setValue(row);
    while (!RowReady(strip)) {
        if (SecondsSince(start) > kLimitSeconds)
            return kLimitSeconds;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (draw)
        strip.repaint();
    return SecondsSince(start);
}

// The heap the file list holds per picture of folder, listed without
// thumbnails.
double EntryBytes(const CPictureFolder& folder, int count)
{
    const int64_t before = g_Live.load();
    CFileList list;
    list.ScanFolder(FromUtf8(folder.Path()));
    list.SortAndRenumber();
    return double(g_Live.load() - before) / count;
}

// Writes the cache of every picture of folder from the thumbnails of the
// eight pictures they link to, as the strip would have made them.
void FillCache(const CPictureFolder& folder, int count)
{
    const std::vector<std::string>& sources = Sources().Paths();
    std::vector<CDibImage> thumbnails(sources.size());
    for (size_t k = 0; k < sources.size(); ++k)
        LoadThumbnail(FromUtf8(sources[k]).c_str(), 140, 105, &thumbnails[k]);
    CThumbnailCache cache;
    const std::u16string path = FromUtf8(folder.Path() + "ThumbNail");
    cache.Open(path);
    for (int i = 0; i < count; ++i) {
        const size_t k = size_t(i) % sources.size();
        const std::string name = folder.NameOf(i, Extension(sources[k]));
        const std::u16string wide = FromUtf8(name.substr(name.rfind('/') + 1));
        THUMBSTAMP stamp;
        if (!ThumbStampOf(FromUtf8(name), &stamp))
            std::abort();
        if (cache.Find(ThumbNameKey(wide), wide, stamp) < 0 && !thumbnails[k].IsEmpty())
            cache.Append(wide, thumbnails[k], 0, stamp);
    }
}

double ProcessSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The event loop alone for ms.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double ThreadSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The cost of a look at the unchanged folder, in microseconds of this
// thread's processor time (the least mean of 20 rounds of 500 looks, so
// that other programs on the machine weigh least), and of a full look, in
// milliseconds.
void MeasureLooks(const CPictureFolder& folder, double* checkUs, double* fullMs, double* scanMs)
{
    CFileList list;
    CFolderFollow follow;
    follow.Start(FromUtf8(folder.Path()));
    list.ScanFolder(FromUtf8(folder.Path()));
    list.SortAndRenumber();
    follow.Check(list);
    *checkUs = 1e9;
    for (int round = 0; round < 20; ++round) {
        constexpr int kChecks = 500;
        const double start = ThreadSeconds();
        for (int i = 0; i < kChecks; ++i)
            follow.Check(list);
        *checkUs = std::min(*checkUs, (ThreadSeconds() - start) * 1e6 / kChecks);
    }
    // The first full look, due at once without a least gap: each file's
    // time and size are taken as at every look.
    CFolderFollow full;
    full.UseNotification(false);
    full.SetLeastGap(0);
    full.Start(FromUtf8(folder.Path()));
    Clock::time_point start = Clock::now();
    full.Check(list);
    *fullMs = SecondsSince(start) * 1e3;
    // What every look cost before notifications: each file looked for, and
    // the folder listed for new ones.
    start = Clock::now();
    list.RemoveVanished();
    list.RescanFolder(FromUtf8(folder.Path()), false);
    *scanMs = SecondsSince(start) * 1e3;
}

// The time from change() until ready() holds, in milliseconds.
double Notice(const std::function<void()>& change, const std::function<bool()>& ready)
{
    const Clock::time_point start = Clock::now();
    change();
    if (!RunUntil(ready, 1.0))
        return kLimitSeconds * 1e3;
    return SecondsSince(start) * 1e3;
}

bool ListHolds(const std::string& path, bool done)
{
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    const CFileList& list = theApp.m_FileList;
    const std::u16string wide = FromUtf8(path);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->m_Path == wide)
            return !done || list.GetAt(i)->m_Done;
    return false;
}

// A picture added, one removed and one replaced in the open strip's folder:
// the longest time until the list shows it.
double NoticeChanges(const CPictureFolder& folder)
{
    const std::vector<std::string>& sources = Sources().Paths();
    const std::string added = folder.Path() + "added.png";
    const std::string removed = folder.NameOf(1, Extension(sources[1]));
    const std::string replaced = folder.NameOf(2, Extension(sources[2]));
    double longest = Notice([&] { std::filesystem::copy_file(sources[2], added); },
                            [&] { return ListHolds(added, false); });
    longest = std::max(longest, Notice([&] { std::filesystem::remove(removed); },
                                       [&] { return !ListHolds(removed, false); }));
    // In place of a colour PNG, a grey one: the thumbnail is made again.
    int64_t stamp = 0;
    longest = std::max(longest, Notice(
                                    [&] {
                                        std::filesystem::copy_file(sources[3], replaced + ".new");
                                        std::filesystem::rename(replaced + ".new", replaced);
                                        FileStamp(FromUtf8(replaced), &stamp);
                                    },
                                    [&] {
                                        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
                                        const CFileList& list = theApp.m_FileList;
                                        for (int32_t i = 0; i < list.GetCount(); ++i)
                                            if (list.GetAt(i)->m_Path == FromUtf8(replaced))
                                                return list.GetAt(i)->m_Done && list.GetAt(i)->m_Stamp == stamp;
                                        return false;
                                    }));
    // The folder as it was, for the next run.
    std::filesystem::remove(added);
    std::filesystem::remove(replaced);
    ::link(sources[2].c_str(), replaced.c_str());
    ::link(sources[1].c_str(), removed.c_str());
    return longest;
}

void BM_strip(benchmark::State& state)
{
    const int count = int(state.range(0));
    const CPictureFolder& folder = Folder(count);
    const std::string cache = folder.Path() + "ThumbNail";
    double firstRow = 0, firstStart = 0, cachedRow = 0, secondStart = 0, decodeAll = 0, sweep = 0, scroll = 0,
           notice = 0, idleCpu = 0, unnotifiedCpu = 0, peak = 0;
    // Making every thumbnail above this many pictures takes many minutes.
    constexpr int kMadeAtMost = 10000;
    for (auto _ : state) {
        std::filesystem::remove(cache);
        g_LongestClickMs = 0;
        peak = PeakMiBOf([&] {
            Clock::time_point start = Clock::now();
            {
                const std::unique_ptr<CThumbnailDlg> strip = OpenStrip(folder, {0, 500, 0, 1});
                RunClicking(*strip, [&] { return RowReady(*strip); });
                strip->repaint();
                firstRow = SecondsSince(start);
                std::fprintf(stderr, "BM_strip/%d: first row %.3f s\n", count, firstRow);
                if (count <= kMadeAtMost) {
                    RunUntil(AllDone, 2);
                    firstStart = SecondsSince(start);
                }
            }
            theApp.m_FileList.Clear();
            if (count > kMadeAtMost)
                FillCache(folder, count);
            start = Clock::now();
            const std::unique_ptr<CThumbnailDlg> strip = OpenStrip(folder, {10, 500, 0, 1});
            RunClicking(*strip, [&] { return RowReady(*strip); });
            strip->repaint();
            cachedRow = SecondsSince(start);
            std::fprintf(stderr, "BM_strip/%d: cached row %.3f s, click %.1f ms\n", count, cachedRow, g_LongestClickMs);
            RunClicking(*strip, [&] { return RowReady(*strip) && AllDone(); });
            strip->repaint();
            secondStart = SecondsSince(start);

            const int rows = strip->ScrollBar()->maximum() + 1;
            start = Clock::now();
            for (int row = 0; row < rows; ++row)
                ShowRow(*strip, row, false);
            decodeAll = SecondsSince(start);
            start = Clock::now();
            for (int row = 0; row < rows; ++row)
                ShowRow(*strip, row);
            sweep = SecondsSince(start);

            scroll = 0;
            uint32_t jump = 12345;
            for (int i = 0; i < 40; ++i) {
                jump = jump * 1664525u + 1013904223u;
                scroll = std::max(scroll, ShowRow(*strip, int((jump >> 8) % uint32_t(rows))) * 1e3);
            }

            Idle(500);
            const double before = ProcessSeconds();
            Idle(3000);
            idleCpu = (ProcessSeconds() - before) / 3.0 * 100.0;

            notice = NoticeChanges(folder);
        });
        theApp.m_FileList.Clear();
        {
            const std::unique_ptr<CThumbnailDlg> strip = OpenStrip(folder, {10, 500, 0, 1}, false);
            RunUntil([&] { return strip->ListReady() && AllDone(); }, 2);
            // A full look learns the files' times and sizes, and its time
            // paces the next.
            const int64_t looks = strip->FolderFollow().FullLooks();
            RunUntil([&] { return strip->FolderFollow().FullLooks() > looks; }, 2);
            const int window = std::max(6000, int(strip->FolderFollow().PacedGap()) + 1000);
            std::fprintf(stderr, "BM_strip/%d: full look every %u ms without notification\n", count,
                         strip->FolderFollow().PacedGap());
            const double before = ProcessSeconds();
            Idle(window);
            unnotifiedCpu = (ProcessSeconds() - before) / (window / 1e3) * 100.0;
        }
        theApp.m_FileList.Clear();
    }
    double checkUs = 0, fullMs = 0, scanMs = 0;
    MeasureLooks(folder, &checkUs, &fullMs, &scanMs);
    state.counters["pictures"] = count;
    state.counters["first_row_s"] = firstRow;
    state.counters["first_start_s"] = firstStart;
    state.counters["cached_row_s"] = cachedRow;
    state.counters["second_start_s"] = secondStart;
    state.counters["click_ms"] = g_LongestClickMs;
    state.counters["entry_bytes"] = EntryBytes(folder, count);
    state.counters["decode_all_s"] = decodeAll;
    state.counters["sweep_s"] = sweep;
    state.counters["scroll_ms"] = scroll;
    state.counters["peak_mb"] = peak;
    state.counters["idle_check_us"] = checkUs;
    state.counters["full_look_ms"] = fullMs;
    state.counters["scan_look_ms"] = scanMs;
    state.counters["idle_cpu_pct"] = idleCpu;
    state.counters["unnotified_cpu_pct"] = unnotifiedCpu;
    state.counters["notice_ms"] = notice;
}

}  // namespace

// One run of each size: it is long, and its figures are its own; more as
// ZM_BENCH_REPETITIONS asks.
BENCHMARK(BM_strip)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithQt(argc, argv);
}
