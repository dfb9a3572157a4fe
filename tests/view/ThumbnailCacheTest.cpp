// The thumbnail cache file "ThumbNail": its layout, the name keys, lookups
// that tell same-key names apart and never reuse a record, the newest record
// of a name, stale, damaged and foreign files, damage cut back before the
// next append, and appends that fail.
#include "app/FileList.h"
#include "app/ThumbnailCache.h"
#include "app/ThumbnailImage.h"
#include "platform/FileReplacement.h"
#include "platform/WideText.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include "tests/support/TestPaths.h"

using namespace zmtest;

namespace {

constexpr int kBoxWidth = 140;
constexpr int kBoxHeight = 105;

uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

THUMBRECORD RecordAt(const std::string& bytes, size_t offset)
{
    THUMBRECORD record = {};
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

// Where header index lies in a cache file's bytes.
size_t RecordOffset(const std::string& bytes, int32_t index)
{
    size_t at = 33;
    for (int32_t i = 0; i < index; ++i) {
        const THUMBRECORD record = RecordAt(bytes, at);
        at = size_t(record.Offset) + size_t(record.Size);
    }
    return at;
}

std::string CachePath(const CTempFolder& folder)
{
    return folder / "ThumbNail";
}

// A list of the folder with the thumbnails of every entry built.
class CBuiltList {
public:
    explicit CBuiltList(const CTempFolder& folder)
    {
        m_List.m_ThumbWidth = kBoxWidth;
        m_List.m_ThumbHeight = kBoxHeight;
        const std::u16string path = FolderPath(folder);
        m_Opened = m_List.OpenCache(path + u"ThumbNail");
        m_List.ScanFolder(path);
        m_List.SortAndRenumber();
        bool made = false;
        while (m_List.BuildNextThumbnail(false, &made))
            m_Made += made ? 1 : 0;
    }
    CFileList& List() { return m_List; }
    bool Opened() const { return m_Opened; }
    // The thumbnails made from their files, not read from the cache.
    int Made() const { return m_Made; }

private:
    CFileList m_List;
    bool m_Opened = false;
    int m_Made = 0;
};

// The same picture, but for what JPEG coding changes.
bool NearlySamePixels(const CDibImage& a, const CDibImage& b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_BitCount != 24 || b.m_BitCount != 24)
        return false;
    for (int32_t y = 0; y < a.m_Height; ++y)
        for (int32_t x = 0; x < 3 * a.m_Width; ++x)
            if (std::abs(int(a.Row(y)[x]) - int(b.Row(y)[x])) > 8)
                return false;
    return true;
}

// The thumbnail equals record's stream as OpenCV decodes it.
bool EqualsStream(const CDibImage& thumbnail, const std::string& cache, const THUMBRECORD& record)
{
    const std::vector<uint8_t> stream(cache.begin() + record.Offset, cache.begin() + record.Offset + record.Size);
    const cv::Mat decoded = cv::imdecode(stream, cv::IMREAD_COLOR);
    if (decoded.cols != thumbnail.m_Width || decoded.rows != thumbnail.m_Height)
        return false;
    for (int y = 0; y < decoded.rows; ++y)
        if (std::memcmp(decoded.ptr(y), thumbnail.PictureRow(y), size_t(3 * decoded.cols)) != 0)
            return false;
    return true;
}

// The stamp of folder/name as it is now.
THUMBSTAMP StampNow(const CTempFolder& folder, const std::string& name)
{
    THUMBSTAMP stamp;
    EXPECT_TRUE(ThumbStampOf(FromUtf8(folder / name), &stamp)) << name;
    return stamp;
}

// A stamp no picture has: for records whose picture does not matter.
const THUMBSTAMP kAnyStamp{1, 1, 1};

}  // namespace

TEST(ThumbnailCache, NameKeys)
{
    const std::u16string longName(300, u'x');
    const struct {
        std::u16string name;
        uint32_t key;
    } cases[] = {
        {u"a.jpg", 0x05612E61u},           // length 5: the fifth from last is the first
        {u"ab", 0x02616200u},              // below 5 units: low byte 0
        {longName, 0x2C787878u},           // 300 mod 256 = 44
        {u"画像1.png", 0x073BCF31u},       // low bytes of U+753B, U+50CF and '1'
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(ThumbNameKey(c.name)), c.key) << ToUtf8(c.name);
    EXPECT_TRUE(FitsThumbRecord(std::u16string(115, u'a')));
    EXPECT_FALSE(FitsThumbRecord(std::u16string(116, u'a')));
}

TEST(ThumbnailCache, WrittenFileHasTheStoredLayout)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "a.jpg", 400, 300, 0x0000FF));
    ASSERT_TRUE(WriteImageFile(folder, "b.png", 90, 200, 0x00FF00));
    ASSERT_TRUE(WriteImageFile(folder, "画像.bmp", 64, 64, 0xFF0000));
    AppendMeasurementTrailer(folder / "b.png");
    CBuiltList built(folder);
    EXPECT_FALSE(built.Opened());

    const std::string bytes = ReadFileBytes(CachePath(folder));
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 29), std::string("ZORVIK THUMBNAILFILE VER2010\0", 29));
    ASSERT_EQ(U32At(bytes, 29), 3u);
    const struct {
        std::u16string name;
        int width, height, measurements;
    } expected[] = {{u"a.jpg", 400, 300, 0}, {u"b.png", 90, 200, 1}, {u"画像.bmp", 64, 64, 0}};
    size_t at = 33;
    for (const auto& e : expected) {
        SCOPED_TRACE(ToUtf8(e.name));
        ASSERT_LE(at + sizeof(THUMBRECORD), bytes.size());
        const THUMBRECORD record = RecordAt(bytes, at);
        EXPECT_EQ(std::u16string(record.Name), e.name);
        // The name is UTF-16LE with its NUL, the rest of the field zero.
        for (size_t i = e.name.size(); i < 116; ++i)
            ASSERT_EQ(record.Name[i], u'\0');
        EXPECT_EQ(record.Offset, int32_t(at + 372));
        EXPECT_EQ(record.Key, ThumbNameKey(e.name));
        EXPECT_EQ(record.HasMeasurements, e.measurements);
        // The reserved bytes: the picture's stamp behind its tag, then zero.
        struct stat info = {};
        ASSERT_EQ(::stat((folder / ToUtf8(e.name)).c_str(), &info), 0);
        THUMBSTAMPFIELD field = {};
        std::memcpy(&field, record.Reserved, sizeof field);
        EXPECT_EQ(std::string(field.Tag, 4), "ZMS1");
        EXPECT_EQ(field.Zero, 0u);
        EXPECT_EQ(field.Size, int64_t(info.st_size));
        EXPECT_EQ(field.Modified, int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
        EXPECT_EQ(field.Changed, int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Reserved) + 32, 124 - 32), std::string(92, '\0'));
        const std::vector<uint8_t> stream(bytes.begin() + record.Offset, bytes.begin() + record.Offset + record.Size);
        const cv::Mat decoded = cv::imdecode(stream, cv::IMREAD_COLOR);
        const SIZE size = ThumbnailSize(e.width, e.height, kBoxWidth, kBoxHeight);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded.cols, size.cx);
        EXPECT_EQ(decoded.rows, size.cy);
        at = size_t(record.Offset) + size_t(record.Size);
    }
    EXPECT_EQ(at, bytes.size());
}

TEST(ThumbnailCache, SecondPassTakesEverythingFromTheCache)
{
    CTempFolder folder;
    const std::vector<std::string> names = {"p1.jpg", "p2.png", "p3.bmp", "p4.tif"};
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(WriteImageFile(folder, names[i], 160 + 40 * int(i), 120, 0x102030u * uint32_t(i + 1)));
    AppendMeasurementTrailer(folder / "p2.png");
    CBuiltList first(folder);
    const std::string cache = ReadFileBytes(CachePath(folder));

    CBuiltList second(folder);
    EXPECT_TRUE(second.Opened());
    EXPECT_EQ(second.Made(), 0);
    ASSERT_EQ(second.List().GetCount(), int32_t(names.size()));
    for (int32_t i = 0; i < second.List().GetCount(); ++i) {
        const FILEENTRY& a = *first.List().GetAt(i);
        const FILEENTRY& b = *second.List().GetAt(i);
        SCOPED_TRACE(ToUtf8(b.m_Path));
        EXPECT_EQ(b.m_Done, 1);
        EXPECT_EQ(b.m_HasMeasurements, a.m_HasMeasurements);
        EXPECT_TRUE(NearlySamePixels(Picture(a), Picture(b)));
        EXPECT_TRUE(EqualsStream(Picture(b), cache, RecordAt(cache, RecordOffset(cache, i))));
    }
    EXPECT_EQ(second.List().GetAt(1)->m_HasMeasurements, 1);
    // Nothing was appended on the second pass.
    EXPECT_EQ(ReadFileBytes(CachePath(folder)), cache);
}

TEST(ThumbnailCache, SameKeyNamesAreToldApartAndRecordsAreUsedOnce)
{
    CTempFolder folder;
    // Same length, same first two and fifth-from-last units: the same key.
    ASSERT_EQ(ThumbNameKey(u"ab1c.png"), ThumbNameKey(u"ab2c.png"));
    ASSERT_TRUE(WriteImageFile(folder, "ab1c.png", 50, 50, 0x0000FF));
    ASSERT_TRUE(WriteImageFile(folder, "ab2c.png", 50, 50, 0x00FF00));
    CBuiltList first(folder);
    CBuiltList second(folder);
    EXPECT_EQ(second.Made(), 0);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(NearlySamePixels(Picture(*first.List().GetAt(i)), Picture(*second.List().GetAt(i)))) << i;

    CThumbnailCache cache;
    ASSERT_TRUE(cache.Open(FromUtf8(CachePath(folder))));
    const std::u16string name = u"ab2c.png";
    const THUMBSTAMP stamp2 = StampNow(folder, "ab2c.png");
    const int32_t record = cache.Find(ThumbNameKey(name), name, stamp2);
    ASSERT_EQ(record, 1);
    cache.Consume(record);
    EXPECT_EQ(cache.Find(ThumbNameKey(name), name, stamp2), -1);
    EXPECT_EQ(cache.Cursor(), 0);  // record 0 is still unused
    cache.Consume(cache.Find(ThumbNameKey(u"ab1c.png"), u"ab1c.png", StampNow(folder, "ab1c.png")));
    EXPECT_EQ(cache.Cursor(), 2);

    // A second entry of the same name builds from the file.
    CFileList list;
    list.m_ThumbWidth = kBoxWidth;
    list.m_ThumbHeight = kBoxHeight;
    list.OpenCache(FromUtf8(CachePath(folder)));
    list.AddFile(FolderPath(folder) + u"ab1c.png");
    list.AddFile(FolderPath(folder) + u"ab1c.png");
    bool made[2] = {true, false};
    ASSERT_NE(list.BuildNextThumbnail(false, &made[0]), nullptr);
    ASSERT_NE(list.BuildNextThumbnail(false, &made[1]), nullptr);
    EXPECT_FALSE(made[0]);
    EXPECT_TRUE(made[1]);
    EXPECT_TRUE(list.GetAt(1)->HasThumbnail());
}

TEST(ThumbnailCache, StaleAndDamagedFilesAreRebuilt)
{
    const std::string countTooLarge = std::string("ZORVIK THUMBNAILFILE VER2010\0", 29) + std::string("\xE8\x03\0\0", 4);
    const struct {
        const char* what;
        std::string bytes;
        bool opened;  // accepted and cut back, rather than deleted
    } cases[] = {
        {"version 1000", std::string("ZORVIK THUMBNAILFILE VER1000\0\0\0\0\0", 33), false},
        {"version 2000", std::string("ZORVIK THUMBNAILFILE VER2000\0\0\0\0\0", 33), false},
        {"count beyond the file", countTooLarge, true},
        {"no count", std::string("ZORVIK THUMBNAILFILE VER2010\0", 29), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        ASSERT_TRUE(WriteImageFile(folder, "a.png", 40, 30, 0x808080));
        WriteFileBytes(CachePath(folder), c.bytes);
        CBuiltList built(folder);
        EXPECT_EQ(built.Opened(), c.opened);
        EXPECT_TRUE(built.List().GetAt(0)->HasThumbnail());
        const std::string bytes = ReadFileBytes(CachePath(folder));
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(0, 28), "ZORVIK THUMBNAILFILE VER2010");
        EXPECT_EQ(U32At(bytes, 29), 1u);
        EXPECT_EQ(bytes.size(), size_t(RecordAt(bytes, 33).Offset + RecordAt(bytes, 33).Size));
    }
}

TEST(ThumbnailCache, ForeignFileIsLeftAloneAndThumbnailsStillShow)
{
    const std::string foreign[] = {
        std::string("my own notes, not a cache\n"),
        std::string("ZORVIK's notes"),   // begins as our magic does, then goes elsewhere
        std::string("ZORVIK THUMBNAIL notes, not a cache\n"),
        std::string("DV-GW THUMB"),      // a beginning of the older magic: never written by us
        std::string("\0", 1),
    };
    for (const std::string& bytes : foreign) {
        CTempFolder folder;
        ASSERT_TRUE(WriteImageFile(folder, "a.png", 40, 30, 0x808080));
        WriteFileBytes(CachePath(folder), bytes);
        CBuiltList built(folder);
        EXPECT_FALSE(built.Opened());
        EXPECT_TRUE(built.List().GetAt(0)->HasThumbnail());
        EXPECT_EQ(ReadFileBytes(CachePath(folder)), bytes);
        EXPECT_FALSE(CThumbnailCache::DeleteOwnFile(FromUtf8(CachePath(folder))));
        EXPECT_EQ(ReadFileBytes(CachePath(folder)), bytes);
    }
}

TEST(ThumbnailCache, LongNamesGetAThumbnailButNoRecord)
{
    CTempFolder folder;
    const std::string longName = std::string(112, 'n') + ".png";  // 116 units
    ASSERT_TRUE(WriteImageFile(folder, longName, 40, 30, 0x00FFFF));
    ASSERT_TRUE(WriteImageFile(folder, "short.png", 40, 30, 0x00FFFF));
    CBuiltList built(folder);
    EXPECT_TRUE(built.List().GetAt(0)->HasThumbnail());
    EXPECT_TRUE(built.List().GetAt(1)->HasThumbnail());
    const std::string bytes = ReadFileBytes(CachePath(folder));
    ASSERT_EQ(U32At(bytes, 29), 1u);
    EXPECT_EQ(std::u16string(RecordAt(bytes, 33).Name), u"short.png");
}

TEST(ThumbnailCache, UntrustedRecordsMatchNothingAndEndTheWalk)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "a.png", 40, 30, 0x0000FF));
    ASSERT_TRUE(WriteImageFile(folder, "b.png", 40, 30, 0x00FF00));
    ASSERT_TRUE(WriteImageFile(folder, "c.png", 40, 30, 0xFF0000));
    CBuiltList built(folder);
    const std::string good = ReadFileBytes(CachePath(folder));
    const std::u16string path = FromUtf8(CachePath(folder));

    // A name without its NUL matches nothing, the walk goes on.
    std::string noNul = good;
    for (size_t i = 0; i < 116; ++i)
        std::memcpy(&noNul[33 + 2 * i], "a\0", 2);
    WriteFileBytes(CachePath(folder), noNul);
    CThumbnailCache cache;
    ASSERT_TRUE(cache.Open(path));
    EXPECT_EQ(cache.Find(ThumbNameKey(u"a.png"), u"a.png", StampNow(folder, "a.png")), -1);
    EXPECT_EQ(cache.Find(ThumbNameKey(u"c.png"), u"c.png", StampNow(folder, "c.png")), 2);

    // A stream outside the file ends the walk at that record.
    std::string outside = good;
    const int32_t far = int32_t(good.size());
    const size_t second = size_t(RecordAt(good, 33).Offset + RecordAt(good, 33).Size);
    std::memcpy(&outside[second + 232], &far, 4);
    WriteFileBytes(CachePath(folder), outside);
    ASSERT_TRUE(cache.Open(path));
    EXPECT_EQ(cache.RecordCount(), 1);
    EXPECT_EQ(cache.Find(ThumbNameKey(u"c.png"), u"c.png", StampNow(folder, "c.png")), -1);
    EXPECT_EQ(cache.Find(ThumbNameKey(u"a.png"), u"a.png", StampNow(folder, "a.png")), 0);
}

TEST(ThumbnailCache, OversizedOrBrokenStreamsFallBackToTheImage)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "a.png", 40, 30, 0x0000FF));
    // A record whose stream declares 1025 x 1024 pixels.
    CThumbnailCache writer;
    writer.Open(FromUtf8(CachePath(folder)));
    ASSERT_TRUE(writer.Append(u"a.png", SolidImage(1025, 1024, 0x00FF00), 0, StampNow(folder, "a.png")));
    CBuiltList built(folder);
    EXPECT_TRUE(built.Opened());
    const CDibImage& thumbnail = Picture(*built.List().GetAt(0));
    ASSERT_EQ(thumbnail.m_Width, kBoxWidth);
    EXPECT_EQ(thumbnail.Row(0)[2], 255);  // red, from the image
    EXPECT_EQ(thumbnail.Row(0)[1], 0);

    // A record whose stream is cut: the image again.
    CTempFolder other;
    ASSERT_TRUE(WriteImageFile(other, "a.png", 40, 30, 0x0000FF));
    CThumbnailCache cut;
    cut.Open(FromUtf8(CachePath(other)));
    ASSERT_TRUE(cut.Append(u"a.png", SolidImage(40, 30, 0x00FF00), 0, StampNow(other, "a.png")));
    std::string bytes = ReadFileBytes(CachePath(other));
    std::memset(&bytes[33 + 372 + 2], 0, bytes.size() - 33 - 372 - 2);
    WriteFileBytes(CachePath(other), bytes);
    CBuiltList rebuilt(other);
    EXPECT_EQ(rebuilt.List().GetAt(0)->m_Thumbnail->Row(0)[2], 255);

    // A stream that decodes but is larger than the strip's box: the image.
    CTempFolder large;
    ASSERT_TRUE(WriteImageFile(large, "a.png", 40, 30, 0x0000FF));
    CThumbnailCache wide;
    wide.Open(FromUtf8(CachePath(large)));
    ASSERT_TRUE(wide.Append(u"a.png", SolidImage(kBoxWidth + 1, kBoxHeight, 0x00FF00), 0, StampNow(large, "a.png")));
    CBuiltList fitted(large);
    const CDibImage& fit = Picture(*fitted.List().GetAt(0));
    EXPECT_LE(fit.m_Width, kBoxWidth);
    EXPECT_LE(fit.m_Height, kBoxHeight);
    EXPECT_EQ(fit.Row(0)[2], 255);
}

TEST(ThumbnailCache, FailedAppendIsCutBack)
{
    CTempFolder folder;
    CThumbnailCache cache;
    cache.Open(FromUtf8(CachePath(folder)));
    ASSERT_TRUE(cache.Append(u"a.png", SolidImage(20, 20, 0x0000FF), 0, kAnyStamp));
    const std::string before = ReadFileBytes(CachePath(folder));

    // Writes past a size limit fail (the signal is ignored): the stream of
    // the next record does not fit.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = before.size() + 372 + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool appended = cache.Append(u"b.png", SolidImage(200, 200, 0x00FF00), 0, kAnyStamp);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(appended);
    EXPECT_EQ(ReadFileBytes(CachePath(folder)), before);
    EXPECT_TRUE(cache.Append(u"c.png", SolidImage(20, 20, 0x00FF00), 0, kAnyStamp));
    EXPECT_EQ(U32At(ReadFileBytes(CachePath(folder)), 29), 2u);
}

TEST(ThumbnailCache, ReadsTheFuzzSeedsAsTheirWriterMeantThem)
{
    // Written by tests/fuzz/MakeThumbCacheSeeds.py with Pillow's JPEG coder.
    const std::string seeds = TestDataDir() + "/../fuzz/corpus/thumbcache/";
    CTempFolder folder;
    CThumbnailCache cache;
    // The stamps the writer gave its pictures: size 1000 + i, times of
    // 2023-11-14 with nanoseconds.
    const auto stamp = [](int i) {
        return THUMBSTAMP{1000 + i, 1700000000123456789 + i, 1700000000987654321 + i};
    };
    const struct {
        std::u16string name;
        int width, height, measurements;
        THUMBSTAMP stamp;
    } records[] = {{u"画像.png", 16, 9, 0, stamp(2)}, {u"a.jpg", 14, 10, 0, stamp(0)}, {u"ab", 8, 12, 1, stamp(1)}};
    // The same records behind our magic and behind the older one.
    for (const char* seed : {"three_records.bin", "older_magic.bin"})
    for (const auto& r : records) {
        SCOPED_TRACE(seed + (" " + ToUtf8(r.name)));
        WriteFileBytes(CachePath(folder), ReadFileBytes(seeds + seed));
        ASSERT_TRUE(cache.Open(FromUtf8(CachePath(folder))));
        THUMBSTAMP other = r.stamp;
        ++other.Changed;
        EXPECT_EQ(cache.Find(ThumbNameKey(r.name), r.name, other), -1);
        const int32_t index = cache.Find(ThumbNameKey(r.name), r.name, r.stamp);
        ASSERT_GE(index, 0);
        CDibImage image;
        ASSERT_TRUE(cache.Decode(index, &image));
        EXPECT_EQ(image.m_Width, r.width);
        EXPECT_EQ(image.m_Height, r.height);
        EXPECT_EQ(cache.Record(index).HasMeasurements, r.measurements);
    }

    // Cut short: the last record's stream lies outside the file.
    WriteFileBytes(CachePath(folder), ReadFileBytes(seeds + "truncated.bin"));
    ASSERT_TRUE(cache.Open(FromUtf8(CachePath(folder))));
    EXPECT_EQ(cache.RecordCount(), 2);
    EXPECT_EQ(cache.Find(ThumbNameKey(u"a.jpg"), u"a.jpg", stamp(0)), 0);
}

namespace {

// What a walk over a cache file's bytes finds, as a reader that trusts its
// count would walk it.
struct CACHEWALK {
    uint32_t count = 0;                // as stored
    std::vector<std::u16string> names; // of the whole records the count reaches
    size_t end = 33;                   // where the last of them ends
};

CACHEWALK WalkCache(const std::string& bytes)
{
    CACHEWALK walk;
    if (bytes.size() < 33)
        return walk;
    walk.count = U32At(bytes, 29);
    for (uint32_t i = 0; i < walk.count && walk.end + sizeof(THUMBRECORD) <= bytes.size(); ++i) {
        const THUMBRECORD record = RecordAt(bytes, walk.end);
        if (record.Size <= 0 || size_t(record.Offset) != walk.end + sizeof(THUMBRECORD)
            || size_t(record.Offset) + size_t(record.Size) > bytes.size())
            break;
        walk.names.emplace_back(record.Name);
        walk.end = size_t(record.Offset) + size_t(record.Size);
    }
    return walk;
}

// The colour of picture i of the damage cases.
uint32_t CaseColour(int i)
{
    return 0x1F3F5Fu * uint32_t(i + 1) & 0xFFFFFFu;
}

// Each entry's thumbnail shows the colour of its own picture.
void ExpectOwnColours(CFileList& list, const std::vector<std::string>& names, int shift = 0)
{
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const FILEENTRY& entry = *list.GetAt(i);
        const std::string name = ToUtf8(FileNameOf(entry.m_Path));
        const int k = int(std::find(names.begin(), names.end(), name) - names.begin());
        ASSERT_TRUE(entry.HasThumbnail()) << name;
        const uint8_t* p = entry.m_Thumbnail->Row(entry.m_Thumbnail->m_Height / 2) + 3 * (entry.m_Thumbnail->m_Width / 2);
        const uint32_t colour = CaseColour(k + shift);
        EXPECT_NEAR(p[2], colour & 255, 6) << name;
        EXPECT_NEAR(p[1], colour >> 8 & 255, 6) << name;
        EXPECT_NEAR(p[0], colour >> 16 & 255, 6) << name;
    }
}

}  // namespace

// A cache damaged as an interrupted append or a file cut short leaves it:
// the first opening reads the whole records before the damage, cuts the rest
// off and appends the thumbnails it had to make after them; the second reads
// every thumbnail from the cache, and the file holds one whole record for
// each picture and nothing more.
TEST(ThumbnailCache, DamagedFilesAreCutBackAndReadAgainAfterTwoOpenings)
{
    // Damage done to the bytes of a cache of five records.
    const auto lastRecord = [](const std::string& bytes) { return RecordOffset(bytes, 4); };
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"a tail past the count: a stream without its header",
         [](const std::string& b) { return b + std::string(372, '\0') + b.substr(33 + 372, 600); }},
        {"a tail past the count: a whole record the count does not reach",
         [&](const std::string& b) {
             std::string record = b.substr(lastRecord(b));
             const int32_t offset = int32_t(b.size() + 372);
             std::memcpy(&record[232], &offset, 4);
             return b + record;
         }},
        {"a cut stream", [&](const std::string& b) { return b.substr(0, lastRecord(b) + 372 + 300); }},
        {"a cut header", [&](const std::string& b) { return b.substr(0, lastRecord(b) + 100); }},
        {"a count too high",
         [](std::string b) {
             const uint32_t count = 8;
             std::memcpy(&b[29], &count, 4);
             return b;
         }},
        {"a count far beyond the file",
         [](std::string b) {
             const uint32_t count = 1000000;
             std::memcpy(&b[29], &count, 4);
             return b;
         }},
        {"cut in half", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    };
    const std::vector<std::string> names = {"p0.png", "p1.jpg", "p2.bmp", "p3.png", "p4.tif", "q0.png", "q1.jpg"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(WriteImageFile(folder, names[size_t(i)], 80, 60, CaseColour(i)));
        { CBuiltList made(folder); }
        const std::string damaged = c.damage(ReadFileBytes(CachePath(folder)));
        WriteFileBytes(CachePath(folder), damaged);
        // Records before the damage stay good.
        const size_t kept = std::min<size_t>(WalkCache(damaged).names.size(), 5);
        for (int i = 5; i < 7; ++i)
            ASSERT_TRUE(WriteImageFile(folder, names[size_t(i)], 80, 60, CaseColour(i)));

        CBuiltList first(folder);
        EXPECT_TRUE(first.Opened());
        EXPECT_EQ(first.Made(), int(7 - kept));
        ExpectOwnColours(first.List(), names);
        const std::string repaired = ReadFileBytes(CachePath(folder));

        CBuiltList second(folder);
        EXPECT_TRUE(second.Opened());
        EXPECT_EQ(second.Made(), 0);
        ExpectOwnColours(second.List(), names);
        for (int32_t i = 0; i < second.List().GetCount(); ++i)
            EXPECT_GE(second.List().GetAt(i)->m_CacheRecord, 0) << i;

        const std::string bytes = ReadFileBytes(CachePath(folder));
        EXPECT_TRUE(bytes == repaired) << "the second opening changed the file";
        const CACHEWALK walk = WalkCache(bytes);
        EXPECT_EQ(walk.count, 7u);
        EXPECT_EQ(walk.end, bytes.size());
        std::vector<std::u16string> walked = walk.names, expected;
        for (const std::string& name : names)
            expected.push_back(FromUtf8(name));
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(walked, expected);
    }
}

// A cache that a failed write left damaged is not appended to behind the
// damage: the next append cuts it back first.
TEST(ThumbnailCache, AppendCutsBackDamageThatAppearedSinceTheOpening)
{
    CTempFolder folder;
    CThumbnailCache cache;
    cache.Open(FromUtf8(CachePath(folder)));
    ASSERT_TRUE(cache.Append(u"a.png", SolidImage(20, 20, 0x0000FF), 0, kAnyStamp));
    const std::string one = ReadFileBytes(CachePath(folder));
    WriteFileBytes(CachePath(folder), one + std::string(500, 'x'));
    ASSERT_TRUE(cache.Append(u"b.png", SolidImage(20, 20, 0x00FF00), 0, kAnyStamp));
    const CACHEWALK walk = WalkCache(ReadFileBytes(CachePath(folder)));
    EXPECT_EQ(walk.count, 2u);
    EXPECT_EQ(walk.names, std::vector<std::u16string>({u"a.png", u"b.png"}));
    EXPECT_EQ(walk.end, ReadFileBytes(CachePath(folder)).size());
}

// A file whose thumbnail was made again (it changed) has two records: the
// newer one is read.
TEST(ThumbnailCache, TheNewestRecordOfANameIsRead)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "a.png", 40, 30, 0x0000FF));
    {
        CThumbnailCache writer;
        writer.Open(FromUtf8(CachePath(folder)));
        const THUMBSTAMP stamp = StampNow(folder, "a.png");
        ASSERT_TRUE(writer.Append(u"a.png", SolidImage(40, 30, 0x00FF00), 0, stamp));
        ASSERT_TRUE(writer.Append(u"a.png", SolidImage(40, 30, 0xFF0000), 1, stamp));
    }
    CBuiltList built(folder);
    EXPECT_EQ(built.Made(), 0);
    const FILEENTRY& entry = *built.List().GetAt(0);
    EXPECT_EQ(entry.m_CacheRecord, 1);
    EXPECT_EQ(entry.m_HasMeasurements, 1);
    EXPECT_NEAR(entry.m_Thumbnail->Row(15)[0], 255, 6);  // blue
    EXPECT_NEAR(entry.m_Thumbnail->Row(15)[1], 0, 6);
}

namespace {

// The modification time of a file, and one set.
timespec ModifiedTime(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mtim;
}

void SetModifiedTime(const std::string& path, timespec time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The pictures of the cache cases: every kind of the same size when its
// content changes (a BMP) and others.
const std::vector<std::string> kCaseNames = {"p0.bmp", "p1.bmp", "p2.png", "p3.jpg"};
constexpr int kOtherColours = 10;  // CaseColour shift of the pictures written over them

void WriteCasePictures(const CTempFolder& folder, int shift)
{
    for (size_t k = 0; k < kCaseNames.size(); ++k)
        ASSERT_TRUE(WriteImageFile(folder, kCaseNames[k], 80, 60, CaseColour(int(k) + shift)));
}

// Every picture written anew with other colours, its size kept, and its
// modification time as time(old time) says.
void ReplaceCasePictures(const CTempFolder& folder, const std::function<timespec(timespec)>& time)
{
    std::vector<timespec> old;
    for (const std::string& name : kCaseNames)
        old.push_back(ModifiedTime(folder / name));
    WriteCasePictures(folder, kOtherColours);
    for (size_t k = 0; k < kCaseNames.size(); ++k)
        SetModifiedTime(folder / kCaseNames[k], time(old[k]));
}

// The cache of a folder with the older writers' magic, and their records:
// nothing in the reserved bytes when unstamped.
std::string WithOlderMagic(std::string bytes, bool unstamped)
{
    std::memcpy(&bytes[0], "DV-GW THUMBNAILFILE VER2010\0\0", 29);
    for (size_t at = 33; unstamped && at + sizeof(THUMBRECORD) <= bytes.size();) {
        const THUMBRECORD record = RecordAt(bytes, at);
        std::memset(&bytes[at + offsetof(THUMBRECORD, Reserved)], 0, sizeof record.Reserved);
        at = size_t(record.Offset) + size_t(record.Size);
    }
    return bytes;
}

// The file holds exactly one whole record of each picture, and the next
// start reads every thumbnail from it.
void ExpectOneRecordAPicture(const CTempFolder& folder, const std::vector<std::string>& names, int shift)
{
    const std::string bytes = ReadFileBytes(CachePath(folder));
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 29), std::string(kThumbCacheMagic, 29));
    const CACHEWALK walk = WalkCache(bytes);
    EXPECT_EQ(walk.count, uint32_t(names.size()));
    EXPECT_EQ(walk.end, bytes.size());
    std::vector<std::u16string> walked = walk.names, expected;
    for (const std::string& name : names)
        expected.push_back(FromUtf8(name));
    std::sort(walked.begin(), walked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
    CBuiltList next(folder);
    EXPECT_EQ(next.Made(), 0);
    ExpectOwnColours(next.List(), names, shift);
    EXPECT_EQ(ReadFileBytes(CachePath(folder)), bytes);
}

}  // namespace

// Whatever the cache holds when the program starts (records of pictures
// written anew since, of another folder's pictures of the same names, of
// older writers, or nothing whole at all), every cell shows its own picture,
// and the file ends up holding what the folder needs.
TEST(ThumbnailCache, EveryCellShowsItsOwnPictureWhateverTheCacheHolds)
{
    const struct {
        const char* what;
        std::function<void(const CTempFolder&)> change;  // done while the program is closed
        int shift;  // CaseColour shift of the pictures after the change
        int made;   // thumbnails the next start makes from the pictures
    } cases[] = {
        {"same name, other content, a newer time",
         [](const CTempFolder& f) { ReplaceCasePictures(f, [](timespec t) { return timespec{t.tv_sec + 60, t.tv_nsec}; }); },
         kOtherColours, 4},
        {"same size, other content, an older time",
         [](const CTempFolder& f) { ReplaceCasePictures(f, [](timespec t) { return timespec{t.tv_sec - 86400, 0}; }); },
         kOtherColours, 4},
        {"same size, other content, the same time set back",
         [](const CTempFolder& f) { ReplaceCasePictures(f, [](timespec t) { return t; }); }, kOtherColours, 4},
        {"a cache copied from another folder with the same names, sizes and times",
         [](const CTempFolder& f) {
             CTempFolder other;
             WriteCasePictures(other, kOtherColours);
             { CBuiltList made(other); }
             for (const std::string& name : kCaseNames)
                 SetModifiedTime(f / name, ModifiedTime(other / name));
             WriteFileBytes(CachePath(f), ReadFileBytes(CachePath(other)));
         },
         0, 4},
        {"an empty cache", [](const CTempFolder& f) { WriteFileBytes(CachePath(f), ""); }, 0, 4},
        {"a cache cut inside its magic",
         [](const CTempFolder& f) { WriteFileBytes(CachePath(f), std::string(kThumbCacheMagic, 11)); }, 0, 4},
        {"a cache cut after its magic, before its count",
         [](const CTempFolder& f) { WriteFileBytes(CachePath(f), std::string(kThumbCacheMagic, 29)); }, 0, 4},
        {"a cache with the older magic, records of older writers",
         [](const CTempFolder& f) { WriteFileBytes(CachePath(f), WithOlderMagic(ReadFileBytes(CachePath(f)), true)); },
         0, 4},
        {"a cache with the older magic, records of ours",
         [](const CTempFolder& f) { WriteFileBytes(CachePath(f), WithOlderMagic(ReadFileBytes(CachePath(f)), false)); },
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        WriteCasePictures(folder, 0);
        { CBuiltList made(folder); }
        c.change(folder);

        CBuiltList next(folder);
        EXPECT_EQ(next.Made(), c.made);
        ExpectOwnColours(next.List(), kCaseNames, c.shift);
        if (c.made == 0)
            continue;  // the file as it was: read, and nothing dead in it
        ExpectOneRecordAPicture(folder, kCaseNames, c.shift);
    }
}

namespace {

// Builds every entry's thumbnail but stops before the call that finds none
// left to do (which may write the cache anew).
int BuildAllButTheLast(CFileList& list)
{
    int made = 0;
    const auto pending = [&] {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (!list.GetAt(i)->m_Done)
                return true;
        return false;
    };
    while (pending()) {
        bool fromFile = false;
        EXPECT_NE(list.BuildNextThumbnail(false, &fromFile), nullptr);
        made += fromFile ? 1 : 0;
    }
    return made;
}

// Each entry's record is a record of its own name.
void ExpectOwnRecords(const CFileList& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const FILEENTRY& entry = *list.GetAt(i);
        ASSERT_GE(entry.m_CacheRecord, 0) << i;
        ASSERT_LT(entry.m_CacheRecord, list.Cache().RecordCount()) << i;
        EXPECT_EQ(list.Cache().Record(entry.m_CacheRecord).Name, FileNameOf(entry.m_Path)) << i;
    }
}

// The names in a folder.
std::vector<std::string> FolderNames(const CTempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Pictures replaced and removed leave dead records; once they are as many as
// the live ones the file is written anew without them, through a whole new
// file: a rewrite that fails midway leaves the old file whole and in use.
TEST(ThumbnailCache, DeadRecordsAreDroppedByAWholeRewrite)
{
    rlimit oldLimit = {};
    void (*oldHandler)(int) = SIG_DFL;
    const struct {
        const char* what;
        std::function<void()> fault, mend;
    } cases[] = {
        {"no fault", [] {}, [] {}},
        {"the new file's writing fails midway",
         [&] {
             // Writes past a size limit fail (the signal is ignored).
             oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &oldLimit);
             rlimit limit = oldLimit;
             limit.rlim_cur = 2000;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &oldLimit);
             std::signal(SIGXFSZ, oldHandler);
         }},
        {"the new file's flush to disk fails",
         [] {
             CFileReplacement::SetSyncFunction([](int) {
                 errno = EIO;
                 return -1;
             });
         },
         [] { CFileReplacement::SetSyncFunction(nullptr); }},
    };
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("p" + std::to_string(10 + i) + ".png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        for (size_t k = 0; k < names.size(); ++k)
            ASSERT_TRUE(WriteImageFile(folder, names[k], 40 + int(k), 30, CaseColour(int(k))));
        { CBuiltList made(folder); }
        // Five written anew (a size of their own), four removed: with the
        // five new records, nine dead of seventeen.
        for (size_t k = 0; k < 5; ++k)
            ASSERT_TRUE(WriteImageFile(folder, names[k], 50 + int(k), 31, CaseColour(int(k) + kOtherColours)));
        for (size_t k = 5; k < 9; ++k)
            std::filesystem::remove(folder / names[k]);
        std::vector<std::string> left(names.begin(), names.begin() + 5);
        left.insert(left.end(), names.begin() + 9, names.end());
        const auto colourShift = [&](int k) { return k < 5 ? kOtherColours : 0; };

        CFileList list;
        list.m_ThumbWidth = kBoxWidth;
        list.m_ThumbHeight = kBoxHeight;
        EXPECT_TRUE(list.OpenCache(FolderPath(folder) + u"ThumbNail"));
        list.ScanFolder(FolderPath(folder));
        list.SortAndRenumber();
        EXPECT_EQ(BuildAllButTheLast(list), 5);
        const std::string before = ReadFileBytes(CachePath(folder));
        ASSERT_EQ(WalkCache(before).count, 17u);
        std::vector<std::string> files = FolderNames(folder);

        c.fault();
        EXPECT_EQ(list.BuildNextThumbnail(false), nullptr);
        c.mend();

        const std::string after = ReadFileBytes(CachePath(folder));
        EXPECT_EQ(FolderNames(folder), files);  // nothing left beside the file
        ExpectOwnRecords(list);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const FILEENTRY& entry = *list.GetAt(i);
            const std::string name = ToUtf8(FileNameOf(entry.m_Path));
            const int k = int(std::find(names.begin(), names.end(), name) - names.begin());
            CDibImage thumbnail;
            ASSERT_TRUE(list.Cache().Decode(entry.m_CacheRecord, &thumbnail)) << name;
            EXPECT_NEAR(thumbnail.Row(15)[2], CaseColour(k + colourShift(k)) & 255, 6) << name;
        }
        if (std::string(c.what) != "no fault") {
            EXPECT_TRUE(after == before) << "the failed rewrite changed the file";
            // The next start writes it anew.
            CBuiltList again(folder);
            EXPECT_EQ(again.Made(), 0);
        }
        const CACHEWALK walk = WalkCache(ReadFileBytes(CachePath(folder)));
        EXPECT_EQ(walk.count, uint32_t(left.size()));
        EXPECT_EQ(walk.end, ReadFileBytes(CachePath(folder)).size());
        CBuiltList next(folder);
        EXPECT_EQ(next.Made(), 0);
        for (int32_t i = 0; i < next.List().GetCount(); ++i) {
            const FILEENTRY& entry = *next.List().GetAt(i);
            const std::string name = ToUtf8(FileNameOf(entry.m_Path));
            const int k = int(std::find(names.begin(), names.end(), name) - names.begin());
            ASSERT_TRUE(entry.HasThumbnail()) << name;
            EXPECT_NEAR(entry.m_Thumbnail->Row(15)[2], CaseColour(k + colourShift(k)) & 255, 6) << name;
        }
    }
}

// A list that holds only some of the folder's pictures (a listing cut short)
// does not make the others' records dead: they stay while their pictures
// are there as they were.
TEST(ThumbnailCache, RecordsOfPicturesStillThereStayWhenTheListHoldsFewer)
{
    CTempFolder folder;
    WriteCasePictures(folder, 0);
    { CBuiltList made(folder); }
    const std::string before = ReadFileBytes(CachePath(folder));
    std::filesystem::remove(folder / kCaseNames[3]);

    CFileList list;
    list.m_ThumbWidth = kBoxWidth;
    list.m_ThumbHeight = kBoxHeight;
    list.OpenCache(FolderPath(folder) + u"ThumbNail");
    list.AddFile(FolderPath(folder) + FromUtf8(kCaseNames[0]));
    while (list.BuildNextThumbnail(false)) {
    }
    EXPECT_EQ(ReadFileBytes(CachePath(folder)), before);

    // Once their pictures are gone too, they are dead.
    std::filesystem::remove(folder / kCaseNames[1]);
    std::filesystem::remove(folder / kCaseNames[2]);
    CBuiltList next(folder);
    EXPECT_EQ(next.Made(), 0);
    ExpectOneRecordAPicture(folder, {kCaseNames[0]}, 0);
}
