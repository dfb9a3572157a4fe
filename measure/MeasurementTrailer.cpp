/*
 * Recognises the trailer by its text alone, from at most the last 20 bytes of a file. The path
 * function reads that tail and leaves the decision to the buffer function, which tries the narrow
 * form before the wide one.
 */
#include "measure/MeasurementTrailer.h"

#include "platform/WideText.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kExpectedTrailerText[] = "_MES1200";
constexpr size_t kTrailerTextLength = 8;

// The text as UTF-16LE at p.
bool IsWideTrailerText(const uint8_t* p)
{
    for (size_t i = 0; i < kTrailerTextLength; ++i)
        if (p[2 * i] != uint8_t(kExpectedTrailerText[i]) || p[2 * i + 1] != 0)
            return false;
    return true;
}

}  // namespace

bool IsMeasurementTrailer(const uint8_t* tail, size_t size)
{
    if (!tail)
        return false;
    // In a 20-byte tail the narrow text is sought at offset 8, the wide one at offset 0.
    if (size >= 12 && std::memcmp(tail + size - 12, kExpectedTrailerText, kTrailerTextLength) == 0)
        return true;
    return size >= 20 && IsWideTrailerText(tail + size - 20);
}

bool HasMeasurementTrailer(const char16_t* path)
{
    if (!path)
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then turns away
    // whatever is not a regular file.
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    uint8_t tail[kMeasurementTrailerTail] = {};
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t want = info.st_size < off_t(sizeof tail) ? info.st_size : off_t(sizeof tail);
        got = ::pread(fd, tail, size_t(want), info.st_size - want);
        // The test measures back from the end, so a partial tail counts as a failure.
        if (got != want)
            got = -1;
    }
    ::close(fd);
    return got > 0 && IsMeasurementTrailer(tail, size_t(got));
}
