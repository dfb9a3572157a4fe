#include "app/ThumbnailCache.h"

#include "imaging/DibImage.h"
#include "imaging/JpegFile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the cache file is little-endian");

namespace {

constexpr size_t kMagicPrefixBytes = 24;  // "ZORVIK THUMBNAILFILE VER"
constexpr size_t kNameUnits = 116;
constexpr int32_t kHeadersAtOpen = 10;

// Runs a positioned read or write over the whole block, resuming after
// interruptions and partial transfers; false on an error or end of file.
template <class BUFFER, class TRANSFER>
bool TransferAll(BUFFER* data, size_t size, int64_t offset, TRANSFER transfer)
{
    while (size > 0) {
        const ssize_t n = transfer(data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAt(int fd, void* data, size_t size, int64_t offset)
{
    return TransferAll(static_cast<uint8_t*>(data), size, offset,
                       [fd](uint8_t* p, size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

bool WriteAt(int fd, const void* data, size_t size, int64_t offset)
{
    return TransferAll(static_cast<const uint8_t*>(data), size, offset,
                       [fd](const uint8_t* p, size_t n, off_t at) { return ::pwrite(fd, p, n, at); });
}

int OpenFile(std::u16string_view path, int flags)
{
    return ::open(ToUtf8(path).c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
}

// The size of a regular file, or -1.
int64_t RegularFileSize(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

// The header's class, read from fd; a file too short for a header of ours
// that still begins with the magic is damaged, hence stale.
THUMBCACHEKIND ClassifyFile(int fd, int64_t fileSize)
{
    uint8_t header[kThumbCacheHeaderBytes] = {};
    const size_t want = size_t(std::min<int64_t>(fileSize, int64_t(sizeof header)));
    if (!ReadAt(fd, header, want, 0))
        return THUMBCACHE_FOREIGN;
    return ClassifyThumbCache(header, want);
}

uint32_t ReadCount(int fd, bool* ok)
{
    uint32_t count = 0;
    *ok = ReadAt(fd, &count, sizeof count, kThumbCacheMagicBytes);
    return count;
}

// A record's stream lies inside the file, after the header area.
bool StreamInside(const THUMBRECORD& record, int64_t fileSize)
{
    return record.Size > 0 && record.Offset >= int32_t(kThumbCacheHeaderBytes)
           && int64_t(record.Offset) + record.Size <= fileSize;
}

}  // namespace

int32_t ThumbNameKey(std::u16string_view name)
{
    const size_t length = name.size();
    uint32_t key = uint32_t(length % 256) << 24;
    if (length > 0)
        key |= uint32_t(name[0] & 0xFF) << 16;
    if (length > 1)
        key |= uint32_t(name[1] & 0xFF) << 8;
    if (length >= 5)
        key |= uint32_t(name[length - 5] & 0xFF);
    return int32_t(key);
}

bool FitsThumbRecord(std::u16string_view name)
{
    return !name.empty() && name.size() < kNameUnits && name.find(u'\0') == std::u16string_view::npos;
}

THUMBCACHEKIND ClassifyThumbCache(const uint8_t* data, size_t size)
{
    if (!data || size < kMagicPrefixBytes || std::memcmp(data, kThumbCacheMagic, kMagicPrefixBytes) != 0)
        return THUMBCACHE_FOREIGN;
    // The version: the decimal number of the five bytes after the prefix.
    char digits[6] = {};
    std::memcpy(digits, data + kMagicPrefixBytes, std::min<size_t>(5, size - kMagicPrefixBytes));
    const int version = std::atoi(digits);
    if (version == 1000 || version == 2000 || size < kThumbCacheHeaderBytes)
        return THUMBCACHE_STALE;
    return THUMBCACHE_OURS;
}

// ---- reading ------------------------------------------------------------------

void CThumbnailCache::Reset(std::u16string_view path)
{
    m_Path = std::u16string(path);
    m_Records.clear();
    m_Records.shrink_to_fit();
    m_Consumed.clear();
    m_Consumed.shrink_to_fit();
    m_RecordCount = m_RecordsRead = m_Cursor = 0;
    m_NextOffset = m_FileSize = 0;
}

bool CThumbnailCache::Open(std::u16string_view path)
{
    Reset(path);
    m_Writable = true;
    const int fd = OpenFile(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is made by the first append; anything else that
        // cannot be opened is left alone.
        m_Writable = errno == ENOENT;
        return false;
    }
    m_FileSize = RegularFileSize(fd);
    const THUMBCACHEKIND kind = m_FileSize < 0 ? THUMBCACHE_FOREIGN : ClassifyFile(fd, m_FileSize);
    bool countRead = false;
    const uint32_t count = kind == THUMBCACHE_OURS ? ReadCount(fd, &countRead) : 0;
    const bool fits = countRead && int64_t(kThumbCacheHeaderBytes) + int64_t(count) * int64_t(sizeof(THUMBRECORD))
                                       <= m_FileSize;
    if (kind == THUMBCACHE_FOREIGN) {
        m_Writable = false;
    } else if (!fits) {
        ::close(fd);
        ::unlink(ToUtf8(path).c_str());
        return false;
    } else {
        m_RecordCount = int32_t(count);  // fits: far below 2^31
        m_Records.assign(count, THUMBRECORD{});
        m_Consumed.assign(count, 0);
        m_NextOffset = kThumbCacheHeaderBytes;
        const int32_t first = std::min(m_RecordCount, kHeadersAtOpen);
        while (m_RecordsRead < first && ReadNextHeader(fd)) {
        }
    }
    ::close(fd);
    return kind == THUMBCACHE_OURS && fits;
}

bool CThumbnailCache::ReadNextHeader(int fd)
{
    if (m_RecordsRead >= m_RecordCount)
        return false;
    THUMBRECORD& record = m_Records[size_t(m_RecordsRead)];
    const int64_t streamStart = m_NextOffset + int64_t(sizeof record);
    if (!ReadAt(fd, &record, sizeof record, m_NextOffset) || !StreamInside(record, m_FileSize)
        || streamStart + record.Size > m_FileSize) {
        // The rest of the file cannot be trusted: the walk ends here.
        record = THUMBRECORD{};
        m_RecordCount = m_RecordsRead;
        return false;
    }
    ++m_RecordsRead;
    m_NextOffset = streamStart + record.Size;
    return true;
}

bool CThumbnailCache::Matches(int32_t index, int32_t key, std::u16string_view name) const
{
    const THUMBRECORD& record = m_Records[size_t(index)];
    if (m_Consumed[size_t(index)] || record.Key != key)
        return false;
    const char16_t* end = std::find(record.Name, record.Name + kNameUnits, u'\0');
    return end != record.Name + kNameUnits && std::u16string_view(record.Name, size_t(end - record.Name)) == name;
}

int32_t CThumbnailCache::Find(int32_t key, std::u16string_view name)
{
    if (!FitsThumbRecord(name))
        return -1;
    int fd = -1;
    int32_t found = -1;
    for (int32_t i = m_Cursor; i < m_RecordCount && found < 0; ++i) {
        if (i >= m_RecordsRead) {
            if (fd < 0 && (fd = OpenFile(m_Path, O_RDONLY | O_NONBLOCK)) < 0)
                break;
            if (!ReadNextHeader(fd))
                break;
        }
        if (Matches(i, key, name))
            found = i;
    }
    if (fd >= 0)
        ::close(fd);
    return found;
}

void CThumbnailCache::Consume(int32_t index)
{
    if (index < 0 || index >= m_RecordsRead)
        return;
    m_Consumed[size_t(index)] = 1;
    m_Records[size_t(index)].Key = 0;
    while (m_Cursor < m_RecordsRead && m_Consumed[size_t(m_Cursor)])
        ++m_Cursor;
}

bool CThumbnailCache::Decode(int32_t index, CDibImage* image) const
{
    if (!image || index < 0 || index >= m_RecordsRead)
        return false;
    const THUMBRECORD& record = m_Records[size_t(index)];
    std::vector<uint8_t> stream(size_t(record.Size));
    const int fd = OpenFile(m_Path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool read = ReadAt(fd, stream.data(), stream.size(), record.Offset);
    ::close(fd);
    if (!read)
        return false;
    // The declared size is checked before anything is decoded.
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const bool small = tj
                       && tjDecompressHeader3(tj, stream.data(), (unsigned long)stream.size(), &width, &height,
                                              &subsampling, &colourspace)
                              == 0
                       && width > 0 && height > 0 && int64_t(width) * height <= kThumbCacheMaxPixels;
    if (tj)
        tjDestroy(tj);
    if (!small)
        return false;
    FILE* memory = ::fmemopen(stream.data(), stream.size(), "rb");
    if (!memory)
        return false;
    const int decoded = ReadJpegStream(memory, image);
    std::fclose(memory);
    return decoded && image->m_BitCount == 24;
}

// ---- writing ------------------------------------------------------------------

bool CThumbnailCache::Append(std::u16string_view name, const CDibImage& thumbnail, int32_t hasMeasurements)
{
    if (!m_Writable || m_Path.empty() || !FitsThumbRecord(name) || thumbnail.IsEmpty())
        return false;
    const int fd = OpenFile(m_Path, O_RDWR | O_CREAT | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Another program of ours may append to the same folder's file.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const int64_t start = RegularFileSize(fd);
    bool ok = start >= 0;
    uint32_t count = 0;
    if (ok && start == 0) {
        uint8_t header[kThumbCacheHeaderBytes] = {};
        std::memcpy(header, kThumbCacheMagic, kThumbCacheMagicBytes);
        ok = WriteAt(fd, header, sizeof header, 0);
    } else if (ok) {
        // Only a file of ours is ever written; one that appeared since the
        // opening and is not ours turns the cache read-only.
        ok = ClassifyFile(fd, start) == THUMBCACHE_OURS;
        m_Writable = ok;
        count = ok ? ReadCount(fd, &ok) : 0;
    }
    const int64_t recordAt = std::max<int64_t>(start, kThumbCacheHeaderBytes);
    const int64_t streamAt = recordAt + int64_t(sizeof(THUMBRECORD));
    int64_t end = -1;
    if (ok) {
        ok = ::lseek(fd, off_t(streamAt), SEEK_SET) == off_t(streamAt)
             && WriteJpegStream(fd, &thumbnail, 80, 1) != 0;
        end = ok ? int64_t(::lseek(fd, 0, SEEK_CUR)) : -1;
        ok = ok && end > streamAt && end <= INT32_MAX;
    }
    if (ok) {
        THUMBRECORD record = {};
        std::copy(name.begin(), name.end(), record.Name);
        record.Offset = int32_t(streamAt);
        record.Size = int32_t(end - streamAt);
        record.Key = ThumbNameKey(name);
        record.HasMeasurements = hasMeasurements;
        const uint32_t newCount = count + 1;
        // The record first, then the count: an interrupted append leaves a
        // tail that no count reaches.
        ok = WriteAt(fd, &record, sizeof record, recordAt) && WriteAt(fd, &newCount, sizeof newCount,
                                                                      kThumbCacheMagicBytes);
    }
    if (!ok && start >= 0) {
        if (start == 0)
            ::unlink(ToUtf8(m_Path).c_str());
        else if (::ftruncate(fd, off_t(start)) != 0)
            std::fprintf(stderr, "CThumbnailCache::Append: the cache file could not be cut back\n");
    }
    const bool closed = ::close(fd) == 0;
    return ok && closed;
}

bool CThumbnailCache::DeleteOwnFile(std::u16string_view path)
{
    const int fd = OpenFile(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const int64_t size = RegularFileSize(fd);
    const bool ours = size >= 0 && ClassifyFile(fd, size) != THUMBCACHE_FOREIGN;
    ::close(fd);
    return ours && ::unlink(ToUtf8(path).c_str()) == 0;
}
