#pragma once
// The thumbnail cache file "ThumbNail" of an image folder: a header, then one
// record per thumbnail, each a 372-byte THUMBRECORD immediately followed by
// the thumbnail as a JPEG stream. Little-endian, names UTF-16LE.
//
//   offset 0   29 bytes  "ZORVIK THUMBNAILFILE VER2010" and a NUL
//   offset 29   4 bytes  uint32 number of records
//   offset 33            the records
//
// Headers are read lazily: opening reads the first ten, a lookup reads on as
// far as it needs. Every byte is untrusted: a record whose stream lies
// outside the file ends the walk, a name without its NUL matches nothing, a
// stream that declares more than 1024 x 1024 pixels is not decoded.
//
// A file called "ThumbNail" that does not begin with our magic belongs to
// someone else: it is never written or deleted, and that folder runs
// without a cache. Only a file of ours that is stale (version 1000 or 2000)
// or damaged (a count the file cannot hold) is deleted and built anew.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDibImage;

#pragma pack(push, 1)
struct THUMBRECORD {
    char16_t Name[116];       // file name with extension, NUL-terminated
    int32_t Offset;           // file offset of the JPEG stream
    int32_t Size;             // byte size of the JPEG stream
    int32_t Key;              // ThumbNameKey of the name; 0 once consumed
    int32_t HasMeasurements;  // the image file carries measurement records
    uint8_t Reserved[124];
};
#pragma pack(pop)
static_assert(sizeof(THUMBRECORD) == 372);
static_assert(offsetof(THUMBRECORD, Offset) == 232);
static_assert(offsetof(THUMBRECORD, Key) == 240);
static_assert(offsetof(THUMBRECORD, Reserved) == 248);

inline constexpr char kThumbCacheMagic[] = "ZORVIK THUMBNAILFILE VER2010";
inline constexpr size_t kThumbCacheMagicBytes = sizeof kThumbCacheMagic;  // with the NUL
inline constexpr size_t kThumbCacheHeaderBytes = kThumbCacheMagicBytes + 4;
static_assert(kThumbCacheMagicBytes == 29 && kThumbCacheHeaderBytes == 33);
// The largest stream a record may declare, in pixels.
inline constexpr int64_t kThumbCacheMaxPixels = 1024 * 1024;
// The file's name in each folder.
inline constexpr char16_t kThumbCacheName[] = u"ThumbNail";

// Name key: bits 31-24 the length mod 256, 23-16 the low byte of the first
// unit, 15-8 of the second, 7-0 of the fifth from last (0 below 5 units).
int32_t ThumbNameKey(std::u16string_view name);
// Whether a name fits a record's name field with its NUL.
bool FitsThumbRecord(std::u16string_view name);

// What the first bytes of a file make of it.
enum THUMBCACHEKIND {
    THUMBCACHE_OURS,     // our magic, a version we read
    THUMBCACHE_STALE,    // our magic, version 1000 or 2000
    THUMBCACHE_FOREIGN,  // not ours
};
THUMBCACHEKIND ClassifyThumbCache(const uint8_t* data, size_t size);

class CThumbnailCache {
public:
    // Forgets the records and takes the path of the folder's cache file.
    // Whether the file may be written stays as the last Open found.
    void Reset(std::u16string_view path);
    // Reads the cache file at path. True when its records were accepted. A
    // missing, stale or damaged file gives false and leaves the cache
    // writable (a stale or damaged one is deleted); a foreign one gives false
    // and makes the cache read-only.
    bool Open(std::u16string_view path);

    // The first record, from the cursor on, not yet consumed whose key and
    // name match; headers not read yet are read as far as needed. -1 when
    // there is none.
    int32_t Find(int32_t key, std::u16string_view name);
    // Marks record index consumed: it matches nothing any more.
    void Consume(int32_t index);
    // Decodes record index's stream as a 24-bit image. False when the stream
    // cannot be read, declares too many pixels or does not decode.
    bool Decode(int32_t index, CDibImage* image) const;

    // Appends a record for the thumbnail of the file called name, creating
    // the file when there is none. Nothing for a read-only cache or a name
    // that does not fit. A failed append is cut back and the count kept.
    bool Append(std::u16string_view name, const CDibImage& thumbnail, int32_t hasMeasurements);

    // Deletes the cache file at path when it is ours; a foreign file stays.
    static bool DeleteOwnFile(std::u16string_view path);

    bool HasRecords() const { return !m_Records.empty(); }
    bool IsWritable() const { return m_Writable; }
    const std::u16string& Path() const { return m_Path; }
    int32_t RecordCount() const { return m_RecordCount; }
    int32_t RecordsRead() const { return m_RecordsRead; }
    int32_t Cursor() const { return m_Cursor; }
    const THUMBRECORD& Record(int32_t index) const { return m_Records[size_t(index)]; }

private:
    // Reads the next header from fd; false (and the walk ends) when it or its
    // stream lies outside the file.
    bool ReadNextHeader(int fd);
    bool Matches(int32_t index, int32_t key, std::u16string_view name) const;

    std::u16string m_Path;
    std::vector<THUMBRECORD> m_Records;
    std::vector<uint8_t> m_Consumed;
    int32_t m_RecordCount = 0;  // records the walk may still reach
    int32_t m_RecordsRead = 0;
    int64_t m_NextOffset = 0;   // of the first header not read yet
    int64_t m_FileSize = 0;     // at opening
    int32_t m_Cursor = 0;       // records before it are all consumed
    bool m_Writable = true;
};
