// The file list: which files of a folder it takes, its order and positions,
// rescans, the thumbnail size rule and thumbnails of every image layout, and
// the measurement-trailer test.
#include "app/FileList.h"
#include "app/ThumbnailImage.h"
#include "imaging/ImageFile.h"
#include "measure/MeasurementTrailer.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// Collects the file names in list order, so that one comparison checks both which files are listed
// and how they are sorted.
std::vector<std::u16string> Names(const CFileList& list)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(FileNameOf(list.GetAt(i)->m_Path));
    return names;
}

// The sort must follow the scan, as it sets the order and the positions the tests check. The list
// passed in is also the one returned.
CFileList& ScannedList(CFileList& list, const CTempFolder& folder)
{
    list.ScanFolder(FolderPath(folder));
    list.SortAndRenumber();
    return list;
}

}  // namespace

TEST(FileList, TakesImageExtensionsInAnyCase)
{
    // The files hold only "x", which is no image, so the list has to decide by the name alone.
    CTempFolder folder;
    for (const char* name : {"A.JPG", "b.Png", "c.TIFF", "d.jpeg", "e.gif", "f.bmp", "g.tif"})
        WriteFileBytes(folder / name, "x");
    // Near misses: an extension with a letter too many, an extension without a dot, and the name
    // the other tests give the thumbnail cache.
    for (const char* name : {"notes.txt", "h.jpgx", "jpg", "ThumbNail"})
        WriteFileBytes(folder / name, "x");
    // A folder with an image's extension must not be listed either.
    std::filesystem::create_directory(folder / "folder.jpg");
    WriteFileBytes(folder / std::string("bad\xFF.png"), "x");  // not UTF-8: passed over
    CFileList list;
    ScannedList(list, folder);
    const std::vector<std::u16string> expected = {u"A.JPG", u"b.Png", u"c.TIFF", u"d.jpeg",
                                                  u"e.gif", u"f.bmp", u"g.tif"};
    EXPECT_EQ(Names(list), expected);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetAt(i)->m_Position, i);
}

TEST(FileList, OtherFilesOrNoFolderGiveAnEmptyList)
{
    CTempFolder folder;
    WriteFileBytes(folder / "a.txt", "x");
    CFileList list;
    // The entry added by hand shows that a scan replaces the list's contents rather than adding to
    // them.
    list.AddFile(u"/somewhere/left.png");
    ScannedList(list, folder);
    EXPECT_EQ(list.GetCount(), 0);
    // The result tells an empty index (0) from a filled one (1, as in the next test).
    EXPECT_EQ(list.RebuildIndex(), 0);

    list.AddFile(u"/somewhere/left.png");
    list.ScanFolder(FromUtf8(folder / "missing/"));
    EXPECT_EQ(list.GetCount(), 0);
    list.AddFile(u"/somewhere/left.png");
    // A rescan also drops the stray entry. Its result counts the files it added, hence 0.
    EXPECT_EQ(list.RescanFolder(FolderPath(folder), false), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FileList, GetAtInsideAndOutside)
{
    CFileList list;
    // The names run from 1000 to 1250, so each one tells its index: entry 250 is "1250.png", the
    // last, and 251 is the first index outside.
    for (int i = 0; i < 251; ++i)
        list.AddFile(u"/f/" + FromUtf8(std::to_string(1000 + i)) + u".png");
    EXPECT_EQ(list.RebuildIndex(), 1);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(0)->m_Path, u"/f/1000.png");
    ASSERT_NE(list.GetAt(250), nullptr);
    EXPECT_EQ(list.GetAt(250)->m_Position, 250);
    EXPECT_EQ(list.GetAt(250)->m_Path, u"/f/1250.png");
    EXPECT_EQ(list.GetAt(list.GetCount()), nullptr);
    EXPECT_EQ(list.Clear(), 1);
    EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(FileList, SortsByUtf16UnitsAndClearsTheSelection)
{
    CFileList list;
    // AddFile returns the new entry, so each one can be selected at once, and a 0 after the sort
    // is the sort's doing.
    for (const char16_t* path : {u"/f/b.png", u"/f/B.png", u"/f/\u00E9.png", u"/f/a.png", u"/f/\U0001F600.png",
                                 u"/f/\uFF21.png"})
        list.AddFile(path)->m_Selected = 1;
    list.SortAndRenumber();
    // Unit order: 'B' < 'a' < 'b' < U+00E9 < the surrogate pair (D83D) < U+FF21.
    const std::vector<std::u16string> expected = {u"B.png", u"a.png", u"b.png", u"\u00E9.png", u"\U0001F600.png",
                                                  u"\uFF21.png"};
    // Sorting by code point would swap the last two names, since U+1F600 is greater than U+FF21.
    EXPECT_EQ(Names(list), expected);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list.GetAt(i)->m_Position, i);
        EXPECT_EQ(list.GetAt(i)->m_Selected, 0);
    }
}

TEST(FileList, RescanAddsNewFilesAndRemovesVanishedOnes)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "a.png", 30, 20, 0x0000FF));
    ASSERT_TRUE(WriteImageFile(folder, "b.png", 30, 20, 0x0000FF));
    CFileList list;
    list.m_ThumbWidth = 140;
    list.m_ThumbHeight = 105;
    ScannedList(list, folder);
    EXPECT_EQ(list.RescanFolder(FolderPath(folder), false), 0);

    // Paths compare exactly: "A.png" is another file.
    ASSERT_TRUE(WriteImageFile(folder, "A.png", 30, 20, 0x00FF00));
    ASSERT_TRUE(WriteImageFile(folder, "c.png", 60, 20, 0x00FF00));
    // The trailer goes behind the finished image data, so the file must still give a thumbnail and
    // in addition be marked as having measurements.
    AppendMeasurementTrailer(folder / "c.png");
    std::filesystem::remove(folder / "a.png");
    EXPECT_EQ(list.RemoveVanished(), 1);
    // With true the rescan also builds the thumbnails of the files it adds, here "A.png" and
    // "c.png". "a.png" has already been taken out by RemoveVanished.
    EXPECT_EQ(list.RescanFolder(FolderPath(folder), true), 2);
    list.SortAndRenumber();
    const std::vector<std::u16string> expected = {u"A.png", u"b.png", u"c.png"};
    ASSERT_EQ(Names(list), expected);
    const FILEENTRY& added = *list.GetAt(2);
    EXPECT_EQ(added.m_Done, 1);
    EXPECT_EQ(added.m_HasMeasurements, 1);
    EXPECT_EQ(added.m_Thumbnail->m_Width, 140);
    // 60x20 fills the box's width of 140, and the height 20 * 140 / 60 = 46.67 is cut to 46.
    EXPECT_EQ(added.m_Thumbnail->m_Height, 46);
    EXPECT_EQ(list.GetAt(1)->m_Done, 0);  // listed before, still to build
}

TEST(FileList, ThumbnailSizeRule)
{
    // The picture is scaled to fit the box with its proportions kept, and small pictures are
    // enlarged (100x100 becomes 105x105). Fractions are cut: 3000x4000 gives 3000 * 105 / 4000 =
    // 78.75, so 78. A side never falls below 1: 1x1000 would give a width of 0.1.
    const struct {
        int w, h, cx, cy;
    } cases[] = {
        {4000, 3000, 140, 105}, {640, 480, 140, 105},  {3000, 4000, 78, 105}, {1000, 100, 140, 14},
        {1, 1000, 1, 105},      {1000, 1, 140, 1},     {140, 105, 140, 105},  {100, 100, 105, 105},
    };
    for (const auto& c : cases) {
        const SIZE size = ThumbnailSize(c.w, c.h, 140, 105);
        EXPECT_EQ(size.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(size.cy, c.cy) << c.w << "x" << c.h;
    }
}

TEST(FileList, ThumbnailsOfEveryLayoutAre24Bits)
{
    // Samples of two bytes come out divided by four (1020 gives 255, 400 gives 100, 800 gives
    // 200), while samples of one byte keep their value.
    const struct {
        int bits;
        int sample;   // every sample
        int expected; // each channel of the thumbnail
    } cases[] = {
        {8, 200, 200}, {16, 1020, 255}, {24, 90, 90}, {32, 40, 40}, {48, 400, 100}, {64, 800, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        CDibImage image;
        ASSERT_TRUE(image.Create(60, 30, c.bits));
        const int bytes = c.bits / 8;
        // x counts bytes and not pixels, so every channel of a pixel gets the same sample,
        // including the fourth one of the 32 and 64 bit layouts.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60 * bytes; x += (c.bits >= 48 || c.bits == 16) ? 2 : 1) {
                if (c.bits >= 48 || c.bits == 16) {
                    // The low byte comes first: 1020 is stored as FC 03.
                    image.Row(y)[x] = uint8_t(c.sample & 255);
                    image.Row(y)[x + 1] = uint8_t(c.sample >> 8);
                } else {
                    image.Row(y)[x] = uint8_t(c.sample);
                }
            }
        CDibImage thumbnail;
        ASSERT_TRUE(MakeThumbnail(image, 140, 105, &thumbnail));
        EXPECT_EQ(thumbnail.m_BitCount, 24);
        EXPECT_EQ(thumbnail.m_Width, 140);
        EXPECT_EQ(thumbnail.m_Height, 70);
        // The pixel looked at is the middle one, column 70 of 140 in row 35 of 70.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(thumbnail.Row(35)[3 * 70 + ch], c.expected);
    }
}

namespace {

// The runs of pixels of another blue than the background along one row
// (or column) of a 24-bit thumbnail, picture rows from the top.
int Runs(const CDibImage& thumbnail, bool row, int at, uint8_t background)
{
    const int length = row ? thumbnail.m_Width : thumbnail.m_Height;
    int runs = 0;
    bool inside = false;
    for (int i = 0; i < length; ++i) {
        // The first byte of a pixel, its blue, is enough, since the grids are drawn in greys.
        // Along a row the column moves; along a column the row does.
        const uint8_t blue = row ? thumbnail.PictureRow(at)[3 * i] : thumbnail.PictureRow(i)[3 * at];
        const bool other = blue != background;
        // A run counts at its first pixel only, so a line two pixels wide still counts once:
        // background, line, line, background, line gives 2.
        runs += other && !inside;
        inside = other;
    }
    return runs;
}

}  // namespace

TEST(FileList, ThumbnailsOfAThinGridShowEveryLine)
{
    // Dark lines on light ground and the reverse are both tried, since a scaler that favours one
    // of them would lose the other. The named cases go through a file and LoadThumbnail, the
    // unnamed ones straight to MakeThumbnail.
    const struct {
        const char* name;  // a file to load, or made from the picture itself
        int bitCount;
        uint8_t background, line;
    } cases[] = {
        {"", 24, 255, 0}, {"", 8, 0, 255}, {"grid.png", 24, 255, 0}, {"grid.bmp", 8, 200, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bitCount));
        const CDibImage grid = GridPicture(640, 480, c.bitCount, c.background, c.line);
        CDibImage thumbnail;
        if (*c.name) {
            CTempFolder folder;
            ASSERT_TRUE(SaveImageFile(FromUtf8(folder / c.name).c_str(), &grid, 90, 8, 1));
            ASSERT_TRUE(LoadThumbnail(FromUtf8(folder / c.name).c_str(), 140, 105, &thumbnail));
        } else {
            ASSERT_TRUE(MakeThumbnail(grid, 140, 105, &thumbnail));
        }
        ASSERT_EQ(thumbnail.m_Width, 140);
        ASSERT_EQ(thumbnail.m_Height, 105);
        // Picture rows 36 to 40 and columns 36 to 40 fall between the lines.
        EXPECT_EQ(Runs(thumbnail, true, 8, c.background), 16);
        // 16 lines across 640 columns and 12 across 480 rows are both 40 apart, which is 8.75
        // pixels in the thumbnail, so neighbouring lines stay separate runs.
        EXPECT_EQ(Runs(thumbnail, false, 8, c.background), 12);
        // Each line shows as a column of its own, between line and background.
        const uint8_t shown = thumbnail.PictureRow(8)[3 * (20 * 140 / 640)];
        // A thumbnail column covers about 4.6 picture columns, so a thin line is mixed with its
        // background. The background's value here would mean a lost line. Minimum and maximum are
        // needed because the line is the darker colour in some cases and the lighter one in
        // others.
        EXPECT_TRUE(std::min(c.background, c.line) < shown && shown < std::max(c.background, c.line)) << int(shown);
    }
}

TEST(FileList, JpegThumbnailsDecodeAtAReducedScale)
{
    CTempFolder folder;
    ASSERT_TRUE(WriteImageFile(folder, "big.jpg", 1600, 1200, 0x3060C0));
    ASSERT_TRUE(WriteImageFile(folder, "small.jpg", 100, 60, 0x3060C0));
    for (const char* name : {"big.jpg", "small.jpg"}) {
        SCOPED_TRACE(name);
        CDibImage thumbnail;
        ASSERT_TRUE(LoadThumbnail(FromUtf8(folder / name).c_str(), 140, 105, &thumbnail));
        // The small picture is enlarged to the box's width, and its height becomes 60 * 140 / 100
        // = 84.
        const SIZE size = std::string(name) == "big.jpg" ? SIZE{140, 105} : SIZE{140, 84};
        EXPECT_EQ(thumbnail.m_Width, size.cx);
        EXPECT_EQ(thumbnail.m_Height, size.cy);
        const uint8_t* p = thumbnail.Row(thumbnail.m_Height / 2) + 3 * (thumbnail.m_Width / 2);
        // The first byte of a pixel is the high byte of the colour value 0x3060C0. JPEG is lossy,
        // hence the tolerance.
        EXPECT_NEAR(p[0], 0x30, 3);
        EXPECT_NEAR(p[1], 0x60, 3);
        EXPECT_NEAR(p[2], 0xC0, 3);
    }
    // The file begins with JPEG's start marker, so it is the data after it that has to make the
    // load fail.
    WriteFileBytes(folder / "broken.jpg", "\xFF\xD8 not really");
    CDibImage none;
    EXPECT_FALSE(LoadThumbnail(FromUtf8(folder / "broken.jpg").c_str(), 140, 105, &none));
}

TEST(FileList, UnreadableImagesAreDoneWithoutThumbnail)
{
    CTempFolder folder;
    WriteFileBytes(folder / "a.png", "no picture");
    CFileList list;
    list.m_ThumbWidth = 140;
    list.m_ThumbHeight = 105;
    list.OpenCache(FolderPath(folder) + u"ThumbNail");
    ScannedList(list, folder);
    // The entry is returned although its file is no picture. It is marked done all the same, so
    // the next call does not try it again and the loops that build until null come to an end.
    FILEENTRY* entry = list.BuildNextThumbnail(false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Done, 1);
    EXPECT_FALSE(entry->HasThumbnail());
    EXPECT_EQ(list.BuildNextThumbnail(false), nullptr);
    // The cache was opened, but with no thumbnail to store its file must not appear in the user's
    // folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "ThumbNail"));
}

// A picture cut short gets no thumbnail, of the reduced-scale JPEG decoder
// nor of the readers: its cell shows an empty frame with its name rather
// than the picture with its missing part made up.
TEST(FileList, PicturesCutShortGetNoThumbnail)
{
    CTempFolder folder;
    for (const CUTPICTURE& picture : WriteCutPictures(folder, 640, 480)) {
        SCOPED_TRACE(picture.Cut);
        CDibImage whole, cut;
        // The whole picture has to load first, which shows that the refusal of its twin is due to
        // the cut.
        EXPECT_TRUE(LoadThumbnail(FromUtf8(folder / picture.Whole).c_str(), 140, 105, &whole));
        EXPECT_FALSE(LoadThumbnail(FromUtf8(folder / picture.Cut).c_str(), 140, 105, &cut));
        EXPECT_TRUE(cut.IsEmpty());
    }
}

TEST(FileList, VisibleOnlyBuildsTheMarkedEntries)
{
    CTempFolder folder;
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(WriteImageFile(folder, name, 20, 20, 0x0000FF));
    CFileList list;
    list.m_ThumbWidth = 140;
    list.m_ThumbHeight = 105;
    ScannedList(list, folder);
    // All three entries lie in the view, yet only the one with m_Visible set is built: with true
    // the mark decides, not the range.
    list.SetView(0, 3);
    list.GetAt(1)->m_Visible = 1;
    EXPECT_EQ(list.BuildNextThumbnail(true), list.GetAt(1));
    // Null here means that no marked entry is left to build, not that the whole list is done.
    EXPECT_EQ(list.BuildNextThumbnail(true), nullptr);
    EXPECT_EQ(list.GetAt(0)->m_Done, 0);
}

TEST(MeasurementTrailer, BothFormsAtTheEndOnly)
{
    // The length must be given because the literal holds NULs. An octal escape takes at most three
    // digits, so "\0001" is a NUL followed by the digit 1. The eight characters take two bytes
    // each, low byte first.
    const std::string utf16 = std::string("_\0M\0E\0S\0001\0002\0000\0000\0", 16) + std::string(4, '\0');
    // The marker has to stand directly before the last four bytes, which makes the shortest
    // accepted file 12 bytes long in the text form. A fifth byte after the marker is enough to
    // refuse it.
    const struct {
        const char* what;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"text", "image bytes_MES1200" + std::string(4, '\0'), true},
        {"UTF-16", "image bytes" + utf16, true},
        {"only the trailer", "_MES1200" + std::string(4, '\0'), true},
        {"none", "image bytes and nothing else", false},
        {"not at the end", "_MES1200" + std::string(5, '\0'), false},
        {"short", "_MES", false},
        {"empty", "", false},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        WriteFileBytes(folder / "f.bmp", c.bytes);
        EXPECT_EQ(HasMeasurementTrailer(FromUtf8(folder / "f.bmp").c_str()), c.expected) << c.what;
        // The same bytes are judged from memory too, so the two functions cannot drift apart.
        EXPECT_EQ(IsMeasurementTrailer(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.expected)
            << c.what;
    }
    // A missing file and a folder give a plain false.
    EXPECT_FALSE(HasMeasurementTrailer(FromUtf8(folder / "missing.bmp").c_str()));
    EXPECT_FALSE(HasMeasurementTrailer(FromUtf8(folder.Path()).c_str()));
}

namespace {

// A list of the folder's files, scanned and sorted, with the strip's box.
void PrepareList(CFileList& list, const CTempFolder& folder)
{
    list.m_ThumbWidth = 140;
    list.m_ThumbHeight = 105;
    // The cache lies in the listed folder itself. Its name has no image extension, so scans pass
    // it over.
    list.OpenCache(FolderPath(folder) + u"ThumbNail");
    ScannedList(list, folder);
}

// The colour of file i of a numbered folder: one grey level per file.
uint32_t GreyOf(int i)
{
    // Levels go up by 4 per file: file 0 has 20, file 39 has 176. From file 59 on they wrap round
    // to 0, so more files would in time repeat a level.
    const uint32_t level = uint32_t(20 + 4 * i) & 255u;
    return level * 0x010101u;
}

// Numbers start at 100 to keep three digits, so the sorted position of a file equals its i. A
// failed ASSERT leaves only this helper, not the test that called it.
void MakeNumberedFiles(const CTempFolder& folder, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(WriteImageFile(folder, "n" + std::to_string(100 + i) + ".png", 40, 30, GreyOf(i)));
}

// The grey of an entry's thumbnail, or -1 without one.
int ThumbnailGrey(const FILEENTRY& entry)
{
    if (!entry.HasThumbnail())
        return -1;
    return entry.m_Thumbnail->Row(entry.m_Thumbnail->m_Height / 2)[3 * (entry.m_Thumbnail->m_Width / 2)];
}

}  // namespace

TEST(FileList, ShownEntriesComeFirstAndTheirNeighboursNext)
{
    CTempFolder folder;
    MakeNumberedFiles(folder, 20);
    CFileList list;
    PrepareList(list, folder);
    // The view begins at position 12 and shows four cells, 12 to 15.
    list.SetView(12, 4);
    std::vector<int32_t> order;
    bool made = false;
    while (FILEENTRY* entry = list.BuildNextThumbnail(false, &made)) {
        // The cache is still empty, so each thumbnail has to be made from its file.
        EXPECT_TRUE(made);
        order.push_back(entry->m_Position);
    }
    // The shown cells, then two views after and before them, then the rest.
    const std::vector<int32_t> expected = {12, 13, 14, 15, 16, 11, 17, 10, 18, 9, 19, 8, 7, 6, 5, 4,
                                           0,  1,  2,  3};
    // Two views are eight cells. After the shown ones that would be 16 to 23, but the list ends at
    // 19, so the alternation stops there and 7 down to 4 follow alone.
    EXPECT_EQ(order, expected);
}

// Decoded thumbnails stay only around the shown cells; the others keep
// their cache records and are read from them again when shown, without
// their files.
TEST(FileList, ThumbnailsAwayFromTheViewAreDroppedAndReadAgain)
{
    CTempFolder folder;
    MakeNumberedFiles(folder, 40);
    CFileList list;
    PrepareList(list, folder);
    // Four cells on each side of the view keep their thumbnails. For the view 0 to 3 these are 0
    // to 7, as nothing lies before 0; for 30 to 33 they are 26 to 37.
    list.SetHeldAround(4);
    list.SetView(0, 4);
    // This builds all 40 entries, not just the held ones, so that each gets its cache record.
    while (list.BuildNextThumbnail(false)) {
    }
    EXPECT_EQ(list.HeldThumbnails(), 8);  // positions 0 to 7
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const FILEENTRY& entry = *list.GetAt(i);
        EXPECT_EQ(entry.m_Done, 1) << i;
        EXPECT_GE(entry.m_CacheRecord, 0) << i;
        EXPECT_EQ(entry.HasThumbnail(), i < 8) << i;
    }

    // With the files spoilt, a right grey further down can only come from the cache records.
    for (int i = 0; i < 40; ++i)
        WriteFileBytes(folder / ("n" + std::to_string(100 + i) + ".png"), "spoilt");
    list.SetView(30, 4);
    // Moving the view drops the old thumbnails at once, before any new one is read: none of 0 to 7
    // lies within 26 to 37.
    EXPECT_EQ(list.HeldThumbnails(), 0);
    // Starting from true makes a call that leaves the flag untouched fail the check below.
    bool made = true;
    FILEENTRY* first = list.BuildNextThumbnail(false, &made);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Position, 30);
    EXPECT_FALSE(made);
    while (list.BuildNextThumbnail(false, &made))
        EXPECT_FALSE(made);
    EXPECT_EQ(list.HeldThumbnails(), 12);  // positions 26 to 37
    // The tolerance of 3 stays below the step of 4 between neighbouring files, so a thumbnail read
    // from the wrong record is noticed.
    for (int32_t i = 26; i < 38; ++i)
        EXPECT_NEAR(ThumbnailGrey(*list.GetAt(i)), int(GreyOf(i) & 255), 3) << i;
}

TEST(FileList, FolderStatesAddRemoveAndRenewEntries)
{
    CTempFolder folder;
    MakeNumberedFiles(folder, 4);
    CFileList list;
    PrepareList(list, folder);
    // Every entry gets its thumbnail and cache record first, so that a later m_Done of 0 can only
    // come from a renewal.
    while (list.BuildNextThumbnail(false)) {
    }
    const std::u16string base = FolderPath(folder);
    int64_t stamp = 0;
    ASSERT_TRUE(FileStamp(base + u"n101.png", &stamp));
    // Stamps become known: a look that finds them unchanged renews nothing.
    for (int32_t i = 0; i < 4; ++i)
        FileStamp(list.GetAt(i)->m_Path, &list.GetAt(i)->m_Stamp);
    // The cases are applied in turn to the same list, and the checks after the loop see their sum.
    // The expected numbers are those added, removed and changed.
    const struct {
        const char* what;
        FILESTATE state;
        FOLDERCHANGES expected;
    } cases[] = {
        {"notified, stamp unchanged", {base + u"n101.png", true, stamp, true}, {0, 0, 0}},
        {"looked at, stamp unchanged", {base + u"n101.png", true, stamp, false}, {0, 0, 0}},
        {"looked at, stamp changed", {base + u"n101.png", true, stamp + 1, false}, {0, 0, 1}},
        {"notified, stamp changed", {base + u"n102.png", true, stamp + 7, true}, {0, 0, 1}},
        {"notified, gone", {base + u"n103.png", false, 0, true}, {0, 1, 0}},
        {"notified, new", {base + u"n200.png", true, 5, true}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With false the state speaks only for the file it names; the others stay listed.
        // "n200.png" is added on the state's word alone, without a file of that name.
        const FOLDERCHANGES changes = list.ApplyFolderState({c.state}, false);
        EXPECT_EQ(changes.Added, c.expected.Added);
        EXPECT_EQ(changes.Removed, c.expected.Removed);
        EXPECT_EQ(changes.Changed, c.expected.Changed);
    }
    list.SortAndRenumber();
    EXPECT_EQ(Names(list), std::vector<std::u16string>({u"n100.png", u"n101.png", u"n102.png", u"n200.png"}));
    // Renewed entries are made again, from their files and not from the
    // records that show what they were.
    for (int32_t i : {1, 2}) {
        EXPECT_EQ(list.GetAt(i)->m_Done, 0) << i;
        EXPECT_FALSE(list.GetAt(i)->HasThumbnail()) << i;
    }
    // The old record of "n102.png" still shows a good picture, so the failure expected below
    // proves that the build went to the file.
    WriteFileBytes(folder / "n102.png", "spoilt");
    bool made = false;
    std::vector<int32_t> rebuilt;
    while (FILEENTRY* entry = list.BuildNextThumbnail(false, &made)) {
        EXPECT_TRUE(made);
        rebuilt.push_back(entry->m_Position);
    }
    // Position 0, "n100.png", was in none of the states and stays done, so it is not built again.
    EXPECT_EQ(rebuilt, std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(list.GetAt(2)->m_Failed, 1);

    // A whole folder's state removes what it does not hold.
    const FOLDERCHANGES whole = list.ApplyFolderState({{base + u"n100.png", true, 9, false}}, true);
    // Of the four entries only "n100.png" is in the state, so the other three go.
    EXPECT_EQ(whole.Removed, 3);
    EXPECT_EQ(Names(list), std::vector<std::u16string>({u"n100.png"}));
}
