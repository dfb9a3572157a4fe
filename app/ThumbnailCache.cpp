#include "app/ThumbnailCache.h"

#include "imaging/DibImage.h"
#include "imaging/JpegFile.h"
#include "platform/FileReplacement.h"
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
constexpr size_t kOlderMagicBytes = sizeof kThumbCacheOlderMagic - 1;
constexpr size_t kNameUnits = 116;
constexpr char kStampTag[4] = {'Z', 'M', 'S', '1'};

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

// Opens the file at path and locks it against the other programs of ours
// that write it. A file that another program replaced while this one waited
// for the lock (a cache written anew) is left for the one now there.
int OpenLocked(std::u16string_view path, int flags)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = OpenFile(path, flags);
        if (fd < 0)
            return -1;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened = {}, named = {};
        if (::fstat(fd, &opened) == 0 && ::lstat(ToUtf8(path).c_str(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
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

// A record header as written.
THUMBRECORD MakeHeader(const THUMBINDEX& record)
{
    THUMBRECORD header = {};
    std::copy(record.Name.begin(), record.Name.end(), header.Name);
    header.Offset = record.Offset;
    header.Size = record.Size;
    header.Key = record.Key;
    header.HasMeasurements = record.HasMeasurements;
    if (record.Stamp.IsKnown()) {
        THUMBSTAMPFIELD field = {};
        std::memcpy(field.Tag, kStampTag, sizeof field.Tag);
        field.Size = record.Stamp.Size;
        field.Modified = record.Stamp.Modified;
        field.Changed = record.Stamp.Changed;
        std::memcpy(header.Reserved, &field, sizeof field);
    }
    return header;
}

// The stamp of a header; not known without our tag.
THUMBSTAMP StampOf(const THUMBRECORD& header)
{
    THUMBSTAMPFIELD field = {};
    std::memcpy(&field, header.Reserved, sizeof field);
    if (std::memcmp(field.Tag, kStampTag, sizeof field.Tag) != 0)
        return {};
    return THUMBSTAMP{field.Size, field.Modified, field.Changed};
}

int64_t Nanoseconds(const timespec& time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The version digits after a magic of length magicBytes.
int VersionAfter(const uint8_t* data, size_t size, size_t magicBytes)
{
    char digits[6] = {};
    std::memcpy(digits, data + magicBytes, std::min<size_t>(5, size - magicBytes));
    return std::atoi(digits);
}

// A record's stream lies inside the first fileSize bytes, after the header
// area.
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

bool ThumbStampOf(std::u16string_view path, THUMBSTAMP* stamp)
{
    struct stat info = {};
    if (!stamp || ::stat(ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *stamp = THUMBSTAMP{int64_t(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
    return true;
}

THUMBCACHEKIND ClassifyThumbCache(const uint8_t* data, size_t size)
{
    if (!data && size > 0)
        return THUMBCACHE_FOREIGN;
    // Empty, or a beginning of our magic: made and not yet written.
    if (size < kThumbCacheMagicBytes && (size == 0 || (data && std::memcmp(data, kThumbCacheMagic, size) == 0)))
        return THUMBCACHE_STALE;
    size_t magicBytes = 0;
    if (size >= kMagicPrefixBytes && std::memcmp(data, kThumbCacheMagic, kMagicPrefixBytes) == 0)
        magicBytes = kMagicPrefixBytes;
    else if (size >= kOlderMagicBytes && std::memcmp(data, kThumbCacheOlderMagic, kOlderMagicBytes) == 0)
        magicBytes = kOlderMagicBytes;
    if (magicBytes == 0)
        return THUMBCACHE_FOREIGN;
    // The version: the decimal number of the five bytes after the magic.
    const int version = VersionAfter(data, size, magicBytes);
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
    m_Newest.clear();
    m_Newest.rehash(0);
    m_End = 0;
    m_Cursor = 0;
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
    const int64_t size = RegularFileSize(fd);
    const THUMBCACHEKIND kind = size < 0 ? THUMBCACHE_FOREIGN : ClassifyFile(fd, size);
    bool ours = kind == THUMBCACHE_OURS;
    uint32_t count = 0;
    if (ours) {
        count = ReadCount(fd, &ours);
        m_End = kThumbCacheHeaderBytes;
        Walk(fd, size, count);
    }
    ::close(fd);
    if (kind == THUMBCACHE_FOREIGN)
        m_Writable = false;
    else if (kind == THUMBCACHE_STALE)
        ::unlink(ToUtf8(path).c_str());
    else if (ours && (m_End != size || count != uint32_t(m_Records.size())))
        Repair();
    return ours;
}

void CThumbnailCache::Repair()
{
    // Where the file cannot be written now, the next append tries again and
    // writes nothing while it fails.
    const int fd = OpenLocked(m_Path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return;
    const int64_t size = RegularFileSize(fd);
    if (size > 0)
        PrepareAppend(fd, size);
    ::close(fd);
}

void CThumbnailCache::Walk(int fd, int64_t fileSize, uint32_t count)
{
    while (uint32_t(m_Records.size()) < count && m_Records.size() < size_t(INT32_MAX)) {
        THUMBRECORD header;
        const int64_t streamStart = m_End + int64_t(sizeof header);
        // The stream lies within the records walked, this one's included,
        // so that cutting off what follows them never cuts a stream.
        if (streamStart > fileSize || !ReadAt(fd, &header, sizeof header, m_End) || header.Size <= 0
            || streamStart + header.Size > fileSize || !StreamInside(header, streamStart + header.Size))
            return;  // the rest of the file cannot be trusted
        AddRecord(header);
        m_End = streamStart + header.Size;
    }
}

void CThumbnailCache::AddRecord(const THUMBRECORD& header)
{
    THUMBINDEX record;
    const char16_t* end = std::find(header.Name, header.Name + kNameUnits, u'\0');
    if (end != header.Name + kNameUnits)
        record.Name.assign(header.Name, end);
    record.Offset = header.Offset;
    record.Size = header.Size;
    record.Key = header.Key;
    record.HasMeasurements = header.HasMeasurements;
    record.Stamp = StampOf(header);
    const int32_t index = int32_t(m_Records.size());
    if (!record.Name.empty()) {
        const auto [it, first] = m_Newest.try_emplace(record.Name, index);
        if (!first) {
            record.Previous = it->second;
            it->second = index;
        }
    }
    m_Records.push_back(std::move(record));
}

bool CThumbnailCache::CutBack(int fd, int64_t size, uint32_t count) const
{
    const uint32_t whole = uint32_t(m_Records.size());
    bool ok = size == m_End || ::ftruncate(fd, off_t(m_End)) == 0;
    if (ok && count != whole)
        ok = WriteAt(fd, &whole, sizeof whole, kThumbCacheMagicBytes);
    if (!ok)
        std::fprintf(stderr, "CThumbnailCache: the damaged cache file could not be cut back\n");
    return ok;
}

int32_t CThumbnailCache::Find(int32_t key, std::u16string_view name, const THUMBSTAMP& stamp) const
{
    if (!FitsThumbRecord(name) || !stamp.IsKnown())
        return -1;
    const auto it = m_Newest.find(std::u16string(name));
    for (int32_t i = it == m_Newest.end() ? -1 : it->second; i >= 0; i = m_Records[size_t(i)].Previous) {
        const THUMBINDEX& record = m_Records[size_t(i)];
        if (!record.Consumed && record.Key == key && record.Stamp == stamp)
            return i;
    }
    return -1;
}

void CThumbnailCache::Consume(int32_t index)
{
    if (index < 0 || index >= RecordCount())
        return;
    m_Records[size_t(index)].Consumed = true;
    while (m_Cursor < RecordCount() && m_Records[size_t(m_Cursor)].Consumed)
        ++m_Cursor;
}

void CThumbnailCache::ConsumeName(std::u16string_view name)
{
    const auto it = m_Newest.find(std::u16string(name));
    for (int32_t i = it == m_Newest.end() ? -1 : it->second; i >= 0; i = m_Records[size_t(i)].Previous)
        Consume(i);
}

bool CThumbnailCache::Decode(int32_t index, CDibImage* image) const
{
    if (!image || index < 0 || index >= RecordCount())
        return false;
    const THUMBINDEX& record = m_Records[size_t(index)];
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

bool CThumbnailCache::PrepareAppend(int fd, int64_t size)
{
    if (size == 0) {
        // A new file (or one emptied since): its header, and no records.
        Reset(std::u16string(m_Path));
        uint8_t header[kThumbCacheHeaderBytes] = {};
        std::memcpy(header, kThumbCacheMagic, kThumbCacheMagicBytes);
        m_End = kThumbCacheHeaderBytes;
        return WriteAt(fd, header, sizeof header, 0);
    }
    // Only a file of ours is ever written; one that appeared since the
    // opening and is not ours turns the cache read-only. One of ours that
    // cannot be read (just made, stale) is made anew.
    const THUMBCACHEKIND kind = ClassifyFile(fd, size);
    if (kind == THUMBCACHE_STALE)
        return ::ftruncate(fd, 0) == 0 && PrepareAppend(fd, 0);
    m_Writable = kind == THUMBCACHE_OURS;
    bool ok = m_Writable;
    const uint32_t count = ok ? ReadCount(fd, &ok) : 0;
    if (!ok)
        return false;
    if (m_End == 0 || size < m_End || count < uint32_t(m_Records.size())) {
        // Not the file indexed (made or cut since by someone else): read
        // it from the start.
        Reset(std::u16string(m_Path));
        m_End = kThumbCacheHeaderBytes;
    }
    // Records appended by another program since are taken in.
    if (count > uint32_t(m_Records.size()))
        Walk(fd, size, count);
    return CutBack(fd, size, count);
}

bool CThumbnailCache::Append(std::u16string_view name, const CDibImage& thumbnail, int32_t hasMeasurements,
                             const THUMBSTAMP& stamp, int32_t* index)
{
    if (index)
        *index = -1;
    if (!m_Writable || m_Path.empty() || !FitsThumbRecord(name) || thumbnail.IsEmpty())
        return false;
    // Another program of ours may append to the same folder's file.
    const int fd = OpenLocked(m_Path, O_RDWR | O_CREAT | O_NONBLOCK);
    if (fd < 0)
        return false;
    const int64_t size = RegularFileSize(fd);
    const bool prepared = size >= 0 && PrepareAppend(fd, size);
    const int64_t recordAt = m_End;
    const int64_t streamAt = recordAt + int64_t(sizeof(THUMBRECORD));
    int64_t end = -1;
    bool ok = prepared && ::lseek(fd, off_t(streamAt), SEEK_SET) == off_t(streamAt)
              && WriteJpegStream(fd, &thumbnail, 80, 1) != 0;
    if (ok) {
        end = int64_t(::lseek(fd, 0, SEEK_CUR));
        ok = end > streamAt && end <= INT32_MAX;
    }
    THUMBRECORD record = {};
    if (ok) {
        THUMBINDEX written;
        written.Name = std::u16string(name);
        written.Offset = int32_t(streamAt);
        written.Size = int32_t(end - streamAt);
        written.Key = ThumbNameKey(name);
        written.HasMeasurements = hasMeasurements;
        written.Stamp = stamp;
        record = MakeHeader(written);
        const uint32_t newCount = uint32_t(m_Records.size()) + 1;
        // The record first, then the count: an append cut off anywhere
        // leaves whole records and a tail that no count reaches, which the
        // next opening cuts back.
        ok = WriteAt(fd, &record, sizeof record, recordAt)
             && WriteAt(fd, &newCount, sizeof newCount, kThumbCacheMagicBytes);
    }
    if (prepared && !ok) {
        // A file this append made goes again; another is cut back to its
        // last whole record, its count untouched.
        if (size == 0)
            ::unlink(ToUtf8(m_Path).c_str());
        else if (::ftruncate(fd, off_t(recordAt)) != 0)
            std::fprintf(stderr, "CThumbnailCache::Append: the cache file could not be cut back\n");
        if (size == 0)
            m_End = 0;
    }
    const bool closed = ::close(fd) == 0;
    if (!ok)
        return false;
    AddRecord(record);
    m_End = end;
    Consume(RecordCount() - 1);
    if (index)
        *index = RecordCount() - 1;
    return closed;
}

std::u16string CThumbnailCache::PicturePath(std::u16string_view name) const
{
    const size_t slash = m_Path.find_last_of(u'/');
    return (slash == std::u16string::npos ? std::u16string() : m_Path.substr(0, slash + 1)) + std::u16string(name);
}

// ---- compaction ---------------------------------------------------------------

bool CThumbnailCache::Compact(const std::vector<int32_t>& keep)
{
    if (!m_Writable || m_End == 0 || !std::is_sorted(keep.begin(), keep.end())
        || std::adjacent_find(keep.begin(), keep.end()) != keep.end()
        || (!keep.empty() && (keep.front() < 0 || keep.back() >= RecordCount())))
        return false;
    // Appends of another program wait for the new file.
    const int fd = OpenLocked(m_Path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = RegularFileSize(fd) == m_End && ClassifyFile(fd, m_End) == THUMBCACHE_OURS;
    if (ok) {
        bool read = false;
        ok = ReadCount(fd, &read) == uint32_t(RecordCount()) && read;
    }
    std::vector<int32_t> offsets;
    ok = ok && WriteCompacted(fd, keep, &offsets);
    ::close(fd);
    if (!ok)
        return false;
    std::vector<THUMBINDEX> records = std::move(m_Records);
    Reset(std::u16string(m_Path));
    for (size_t i = 0; i < keep.size(); ++i) {
        THUMBINDEX& record = records[size_t(keep[i])];
        record.Offset = offsets[i];
        AddRecord(MakeHeader(record));
        m_Records.back().Consumed = record.Consumed;
    }
    m_End = keep.empty() ? int64_t(kThumbCacheHeaderBytes) : int64_t(offsets.back()) + m_Records.back().Size;
    while (m_Cursor < RecordCount() && m_Records[size_t(m_Cursor)].Consumed)
        ++m_Cursor;
    return true;
}

bool CThumbnailCache::WriteCompacted(int fd, const std::vector<int32_t>& keep, std::vector<int32_t>* offsets) const
{
    CFileReplacement file;
    if (file.Open(ToUtf8(m_Path)) < 0)
        return false;
    uint8_t header[kThumbCacheHeaderBytes] = {};
    std::memcpy(header, kThumbCacheMagic, kThumbCacheMagicBytes);
    const uint32_t count = uint32_t(keep.size());
    std::memcpy(header + kThumbCacheMagicBytes, &count, sizeof count);
    bool ok = file.Write(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
    int64_t at = kThumbCacheHeaderBytes;
    std::string stream;
    for (size_t i = 0; ok && i < keep.size(); ++i) {
        THUMBINDEX record = m_Records[size_t(keep[i])];
        stream.resize(size_t(record.Size));
        record.Offset = int32_t(at + int64_t(sizeof(THUMBRECORD)));
        const THUMBRECORD written = MakeHeader(record);
        ok = ReadAt(fd, stream.data(), stream.size(), m_Records[size_t(keep[i])].Offset)
             && file.Write(std::string_view(reinterpret_cast<const char*>(&written), sizeof written))
             && file.Write(stream);
        offsets->push_back(record.Offset);
        at = int64_t(record.Offset) + record.Size;
    }
    return ok && file.Commit(true);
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
