#include "tests/support/LibraryRaceFilter.h"

#if defined(__SANITIZE_THREAD__)

#include <cstring>

// ThreadSanitizer's report interface: the hook a program may define to
// decide on each report, and the debugging calls that read a report.
namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* report, bool suppressed);
}  // namespace __tsan

extern "C" {
int __tsan_get_report_data(void* report, const char** description, int* count, int* stackCount, int* mopCount,
                           int* locationCount, int* mutexCount, int* threadCount, int* uniqueTidCount,
                           void** sleepTrace, unsigned long traceSize);
int __tsan_get_report_mop(void* report, unsigned long index, int* tid, void** address, int* size, int* write,
                          int* atomic, void** trace, unsigned long traceSize);
int __tsan_get_report_stack(void* report, unsigned long index, void** trace, unsigned long traceSize);
int __sanitizer_get_module_and_offset_for_pc(void* pc, char* modulePath, unsigned long modulePathSize,
                                             void** offset);
}

namespace {

// The start of the file name of each library whose own reports are left
// out, and what of theirs ThreadSanitizer sees without its order.
constexpr const char* kLibraries[] = {
    // Qt: the posted-event queue every thread posts to, the thread pool
    // QPainter spreads large fills over, the file dialog's gatherer thread.
    "libQt6",
    // GLib and GObject: allocation, queues, lazily made locks, signals
    // (whose closures are called through libffi).
    "libglib-2.0.",
    "libgobject-2.0.",
    "libffi.",
    // GStreamer's libraries and plugins (gst-libav and the audio plugins
    // among them): buffers, caps, messages and buffer pools handed between
    // streaming threads.
    "libgst",
    // The codecs of the MP4 recording and of the tests' video reader, with
    // their own frame threads.
    "libx264.",
    "libavcodec.",
    "libavutil.",
    "libswresample.",
    // GDAL, loaded through OpenCV: the order of its own mutexes.
    "libgdal.",
};

constexpr int kFrames = 16;
constexpr unsigned long kPathSize = 512;

// The file name of the module holding pc; "" when unknown.
const char* ModuleName(void* pc, char (&path)[kPathSize])
{
    void* offset = nullptr;
    if (!__sanitizer_get_module_and_offset_for_pc(pc, path, kPathSize, &offset))
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool SameModule(void* a, void* b)
{
    char pathA[kPathSize] = {};
    char pathB[kPathSize] = {};
    return std::strcmp(ModuleName(a, pathA), ModuleName(b, pathB)) == 0;
}

void* RuntimeCode()
{
    return reinterpret_cast<void*>(&__tsan_get_report_data);
}

enum class MAKER { Library, Other, Unknown };

// Who made the access or took the lock with this stack: the first frame
// outside the runtime is the caller of its interceptor, or our own code.
// Unknown when the runtime no longer had the stack.
MAKER MakerOf(void* const* trace)
{
    for (int i = 0; i < kFrames && trace[i]; ++i) {
        if (SameModule(trace[i], RuntimeCode()))
            continue;
        char path[kPathSize] = {};
        const char* name = ModuleName(trace[i], path);
        for (const char* library : kLibraries)
            if (std::strncmp(name, library, std::strlen(library)) == 0)
                return MAKER::Library;
        return MAKER::Other;
    }
    return MAKER::Unknown;
}

// A report lies wholly inside the libraries when every stack the runtime
// kept was made by one of them, and it kept at least one.
class CMakers {
public:
    void Add(MAKER maker)
    {
        m_Library += maker == MAKER::Library ? 1 : 0;
        m_Other += maker == MAKER::Other ? 1 : 0;
    }
    bool WhollyInsideLibraries() const { return m_Library > 0 && m_Other == 0; }

private:
    int m_Library = 0;
    int m_Other = 0;
};

bool IsRace(const char* description)
{
    return std::strncmp(description, "data-race", 9) == 0 || std::strncmp(description, "heap-use-after-free", 19) == 0;
}

// Races are judged by their accesses, lock-order reports by the stacks of
// their locks; any other report stays.
bool WhollyInsideLibraries(void* report)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep[1] = {};
    if (!__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
                                &tids, sleep, 1)
        || !description)
        return false;
    const bool race = IsRace(description);
    if (!race && std::strcmp(description, "lock-order-inversion") != 0)
        return false;
    CMakers makers;
    for (int i = 0; i < (race ? mops : stacks); ++i) {
        void* trace[kFrames] = {};
        int tid = 0, size = 0, write = 0, atomic = 0;
        void* address = nullptr;
        const int read = race ? __tsan_get_report_mop(report, i, &tid, &address, &size, &write, &atomic, trace, kFrames)
                              : __tsan_get_report_stack(report, i, trace, kFrames);
        if (!read)
            return false;
        makers.Add(MakerOf(trace));
    }
    return makers.WhollyInsideLibraries();
}

}  // namespace

bool __tsan::OnReport(const ReportDesc* report, bool suppressed)
{
    if (suppressed)
        return true;
    // A runtime linked into the program itself (clang's) cannot be told from
    // our own code: nothing is left out there.
    if (SameModule(RuntimeCode(), reinterpret_cast<void*>(&zmtest::UseLibraryRaceFilter)))
        return false;
    return WhollyInsideLibraries(const_cast<ReportDesc*>(report));
}

#endif

void zmtest::UseLibraryRaceFilter() {}
