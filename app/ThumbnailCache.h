#pragma once
// The thumbnail cache file "ThumbNail" of an image folder: a header, then one
// record per thumbnail, each a 372-byte THUMBRECORD immediately followed by
// the thumbnail as a JPEG stream. Little-endian, names UTF-16LE.
//
//   offset 0   29 bytes  "ZORVIK THUMBNAILFILE VER2010" and a NUL
//   offset 29   4 bytes  uint32 number of records
//   offset 33            the records
//
// Opening walks every header (not the streams) and keeps an index of the
// records by name, so that any file's thumbnail is found and read again in
// one step, in whatever order the files are shown. Every byte is untrusted:
// a header or stream that is not whole in the file ends the walk, a name
// without its NUL matches nothing, a stream that declares more than
// 1024 x 1024 pixels is not decoded.
//
// What follows the last whole record, and a count that the records do not
// bear out, is damage (an append cut off when the program ended, a file cut
// short): the file is cut back to its last whole record and the count set to
// the records it holds, at opening and again before any append, so that new
// records always follow whole ones and are read back.
//
// Either magic is read: ours and the older "DV-GW THUMBNAILFILE VER", whose
// records have the same layout. An empty file, or one holding only a
// beginning of our magic (the program ended just after making it), is ours
// and made anew, as is a stale one (version 1000 or 2000). A file called
// "ThumbNail" that is none of these belongs to someone else: it is never
// written or deleted, and that folder runs without a cache.
//
// A record is taken only for the picture as it was when the record was
// made: its size, modification time and status-change time are kept in the
// record's reserved bytes (THUMBSTAMP). The status-change time is set by the
// system at every write, rename or copy and cannot be set back, so a picture
// written anew with its old size and time, or a cache copied from another
// folder with the same names, matches nothing. Records of older writers
// (zero there) match nothing either: their pictures are made again once.
//
// Records no entry takes any more (pictures removed or changed) are dead;
// when they are as many as the live ones, the file is written anew without
// them (Compact) through a replacement that is renamed over the old file,
// so that a program ended midway leaves the old file or the new one whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDibImage;

// What a picture was when its thumbnail was made. All zero: not known.
struct THUMBSTAMP {
    int64_t Size = 0;
    int64_t Modified = 0;  // modification time, ns since 1970
    int64_t Changed = 0;   // status-change time, ns since 1970
    bool IsKnown() const { return Size != 0 || Modified != 0 || Changed != 0; }
    bool operator==(const THUMBSTAMP&) const = default;
};
// The stamp of the file at path now; false when it is not a regular file.
bool ThumbStampOf(std::u16string_view path, THUMBSTAMP* stamp);

#pragma pack(push, 1)
struct THUMBRECORD {
    char16_t Name[116];       // file name with extension, NUL-terminated
    int32_t Offset;           // file offset of the JPEG stream
    int32_t Size;             // byte size of the JPEG stream
    int32_t Key;              // ThumbNameKey of the name; 0 once consumed
    int32_t HasMeasurements;  // the image file carries measurement records
    uint8_t Reserved[124];    // THUMBSTAMPFIELD, then zero
};
// The stamp in a record's reserved bytes, behind a tag that tells it from
// zero or from bytes another writer left there.
struct THUMBSTAMPFIELD {
    char Tag[4];              // "ZMS1"
    uint32_t Zero;
    int64_t Size;
    int64_t Modified;
    int64_t Changed;
};
#pragma pack(pop)
static_assert(sizeof(THUMBSTAMPFIELD) == 32);
static_assert(sizeof(THUMBRECORD) == 372);
static_assert(offsetof(THUMBRECORD, Offset) == 232);
static_assert(offsetof(THUMBRECORD, Key) == 240);
static_assert(offsetof(THUMBRECORD, Reserved) == 248);

inline constexpr char kThumbCacheMagic[] = "ZORVIK THUMBNAILFILE VER2010";
inline constexpr size_t kThumbCacheMagicBytes = sizeof kThumbCacheMagic;  // with the NUL
// The older writers' magic, followed by the same version digits and NUL.
inline constexpr char kThumbCacheOlderMagic[] = "DV-GW THUMBNAILFILE VER";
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
    THUMBCACHE_OURS,     // either magic, a version we read
    THUMBCACHE_STALE,    // either magic, version 1000 or 2000 or no count; empty; a beginning of our magic
    THUMBCACHE_FOREIGN,  // not ours
};
THUMBCACHEKIND ClassifyThumbCache(const uint8_t* data, size_t size);

// One record of the index: what its header says, and whether an entry of
// the file list took it.
struct THUMBINDEX {
    std::u16string Name;      // empty when the header's name has no NUL
    int32_t Offset = 0;       // of the JPEG stream
    int32_t Size = 0;         // of the JPEG stream
    int32_t Key = 0;          // as stored
    int32_t HasMeasurements = 0;
    THUMBSTAMP Stamp;         // of the picture when the record was made
    int32_t Previous = -1;    // the record before it of the same name
    bool Consumed = false;
};

class CThumbnailCache {
public:
    // Forgets the records and takes the path of the folder's cache file.
    // Whether the file may be written stays as the last Open found.
    void Reset(std::u16string_view path);
    // Reads the cache file at path and repairs it when damaged (see above).
    // True when its records were accepted. A missing or stale file gives
    // false and leaves the cache writable (a stale one is deleted); a
    // foreign one gives false and makes the cache read-only.
    bool Open(std::u16string_view path);

    // The newest record not yet consumed whose key and name match and that
    // was made from the picture as stamp says it is now (a known stamp),
    // -1 when there is none.
    int32_t Find(int32_t key, std::u16string_view name, const THUMBSTAMP& stamp) const;
    // Marks record index consumed: Find passes it over from now on.
    void Consume(int32_t index);
    // Consumes every record of name: the file changed, they show what it was.
    void ConsumeName(std::u16string_view name);
    // Decodes record index's stream as a 24-bit image. False when the stream
    // cannot be read, declares too many pixels or does not decode.
    bool Decode(int32_t index, CDibImage* image) const;

    // Appends a record for the thumbnail of the file called name, made from
    // the picture as stamp says it was, creating
    // the file when there is none, after the last whole record (damage that
    // appeared since the opening is cut back first). Nothing for a read-only
    // cache or a name that does not fit. A failed append is cut back and the
    // count kept. index, when given, receives the new record's index (-1
    // when none was written); the record starts consumed.
    bool Append(std::u16string_view name, const CDibImage& thumbnail, int32_t hasMeasurements,
                const THUMBSTAMP& stamp, int32_t* index = nullptr);

    // Writes the file anew holding only the records keep (ascending
    // indexes), in their order: record keep[i] becomes record i, consumed as
    // it was. The new file is written beside the old one, flushed and
    // renamed over it. False, with the file and the records as they were,
    // when the file is not the one indexed (another program appended) or a
    // step fails.
    bool Compact(const std::vector<int32_t>& keep);

    // Deletes the cache file at path when it is ours; a foreign file stays.
    static bool DeleteOwnFile(std::u16string_view path);

    bool HasRecords() const { return !m_Records.empty(); }
    bool IsWritable() const { return m_Writable; }
    const std::u16string& Path() const { return m_Path; }
    // The path of the picture called name beside the cache file.
    std::u16string PicturePath(std::u16string_view name) const;
    int32_t RecordCount() const { return int32_t(m_Records.size()); }
    int32_t Cursor() const { return m_Cursor; }
    const THUMBINDEX& Record(int32_t index) const { return m_Records[size_t(index)]; }
    // Where the last whole record ends: the file's size once repaired.
    int64_t End() const { return m_End; }

private:
    // Adds the records from m_End on, up to count in all, while each header
    // and its stream are whole in a file of fileSize bytes.
    void Walk(int fd, int64_t fileSize, uint32_t count);
    void AddRecord(const THUMBRECORD& header);
    // Writes the records keep of the file fd (the one indexed) to path's
    // replacement and puts it in place; the new records' offsets go to
    // offsets.
    bool WriteCompacted(int fd, const std::vector<int32_t>& keep, std::vector<int32_t>* offsets) const;
    // Cuts the file, found damaged at opening, back to its last whole record.
    void Repair();
    // Cuts fd's file back to m_End and sets its count to the records indexed,
    // where they differ from size and count. False when that fails.
    bool CutBack(int fd, int64_t size, uint32_t count) const;
    // Makes the file of fd (locked, size bytes) the one indexed: a new file
    // gets its header, records another program appended are indexed, damage
    // is cut back. False when nothing may be appended.
    bool PrepareAppend(int fd, int64_t size);

    std::u16string m_Path;
    std::vector<THUMBINDEX> m_Records;
    std::unordered_map<std::u16string, int32_t> m_Newest;  // name: its newest record
    int64_t m_End = 0;          // of the last whole record; 0 when no file is indexed
    int32_t m_Cursor = 0;       // records before it are all consumed
    bool m_Writable = true;
};
