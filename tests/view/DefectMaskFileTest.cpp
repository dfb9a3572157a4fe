// The mask file: what is saved loads back byte for byte with maps rebuilt by
// the loading depth; damaged, cut or foreign files are refused and change
// nothing; a failed save keeps the old file.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MaskFixtures.h"
#include "view/DefectMask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// An odd width, so that every row carries padding.
constexpr int32_t kDefectMaskFileWidth = 37;
// Nine rows leave rows 2 to 6 as the interior where maps can flag, so both flagged and border rows
// occur.
constexpr int32_t kDefectMaskFileHeight = 9;

// What every image of two sets holds, to show that nothing changed.
std::string Snapshot(const DEFECTMASK* sets)
{
    // The size goes in ahead of the pixels, so two images with equal bytes but different shapes
    // still give different strings. The means of the sets are not part of it.
    std::string all;
    for (int i = 0; i < 2; ++i)
        for (const CDibImage* image : {&sets[i].DarkFrame, &sets[i].BrightFrame, &sets[i].HotMap, &sets[i].DeadMap})
            all += std::to_string(image->m_Width) + "x" + std::to_string(image->m_Height) + ":" + Bytes(*image) + "|";
    return all;
}

// The map as the rule says, written out here: 1 at interior pixels past the limit.
std::string ExpectedMap(const CDibImage& reference, int32_t limit, bool above)
{
    // Just the flagged pixels are written, so the comparison relies on CreateMemory handing out an
    // image of zeros.
    CDibImage map;
    map.CreateMemory(reference.m_Width, reference.m_Height, reference.m_BitCount);
    // The outer two rows and columns stay 0. For 37 x 9 the loops cover columns 2 to 34 and rows 2
    // to 6; a reference under 5 pixels in either direction has no interior at all.
    for (int32_t y = 2; y < reference.m_Height - 2; ++y) {
        for (int32_t x = 2; x < reference.m_Width - 2; ++x) {
            const int32_t v = reference.m_BitCount == 8 ? reference.Row(y)[x]
                                                        : reinterpret_cast<const uint16_t*>(reference.Row(y))[x];
            // Strict in both directions: a pixel exactly at the limit is neither hot nor dead.
            if (above ? v > limit : v < limit) {
                if (reference.m_BitCount == 8)
                    map.Row(y)[x] = 1;
                else
                    reinterpret_cast<uint16_t*>(map.Row(y))[x] = 1;
            }
        }
    }
    return Bytes(map);
}

// Gives each test a good file on disk, its bytes in memory to damage, and filled target sets with
// a snapshot. A refused load is proved by comparing the target sets with that snapshot afterwards.
class MaskFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeReferences(m_Saved, kDefectMaskFileWidth, kDefectMaskFileHeight, 11);
        m_Path = m_Folder / "mask.msk";
        ASSERT_EQ(WriteMaskFile(WidePath(m_Folder, "mask.msk").c_str(), m_Saved), 1);
        m_File = ReadFileBytes(m_Path);
        // Sets that a refused load must leave alone.
        MakeReferences(m_Loaded, 5, 6, 99);
        // The maps are built before the snapshot is taken, so a refused load that touched just the
        // hot or dead maps would show too. The 5 x 6 size differs from the file's 37 x 9, so
        // replaced images show in the size text as well.
        RebuildDefectMaps(m_Loaded[0], 12);
        RebuildDefectMaps(m_Loaded[1], 12);
        m_Before = Snapshot(m_Loaded);
    }
    // Writes the bytes to a second file and loads that at depth 12, so mask.msk stays as SetUp
    // saved it. The target is m_Loaded itself: after a load that succeeds, m_Before no longer
    // describes it.
    int32_t Load(const std::string& bytes, int32_t width = kDefectMaskFileWidth, int32_t height = kDefectMaskFileHeight)
    {
        WriteFileBytes(m_Folder / "other.msk", bytes);
        return ReadMaskFile(WidePath(m_Folder, "other.msk").c_str(), width, height, 12, m_Loaded);
    }

    CTempFolder m_Folder;
    std::string m_Path;
    // Bytes of the good file; tests damage or cut a copy, never this string.
    std::string m_File;
    DEFECTMASK m_Saved[2];
    // Target of the loads, filled with other images beforehand so that a partial overwrite is
    // visible.
    DEFECTMASK m_Loaded[2];
    std::string m_Before;
};

// Overwrites four bytes in the machine's own byte order. There is no bounds check: offset + 4 must
// not pass the end of the string.
void PutInt(std::string& file, size_t offset, int32_t value)
{
    std::memcpy(file.data() + offset, &value, 4);
}

}  // namespace

TEST_F(MaskFileFixture, HeaderIsTheFortyByteLayout)
{
    // Rows are padded to a multiple of 4 bytes: 37 bytes become 40, and 37 * 2 = 74 bytes become
    // 76.
    const int32_t stride8 = 40, stride16 = 76;
    // 40 + 2 * 360 + 2 * 684 = 2128 bytes.
    ASSERT_EQ(m_File.size(), 40u + 2u * stride8 * kDefectMaskFileHeight + 2u * stride16 * kDefectMaskFileHeight);
    // Fifteen characters and the NUL make up the 16 bytes. memcmp is used because a string
    // comparison would stop at the NUL without checking it.
    EXPECT_EQ(std::memcmp(m_File.data(), "ZORVIK MASK1000\0", 16), 0);
    // Width and height at offsets 16 and 20, then the byte sizes of the four planes at 24 to 36:
    // 360, 360, 684, 684.
    const int32_t expected[6] = {kDefectMaskFileWidth, kDefectMaskFileHeight, stride8 * kDefectMaskFileHeight, stride8 * kDefectMaskFileHeight, stride16 * kDefectMaskFileHeight,
                                 stride16 * kDefectMaskFileHeight};
    for (int i = 0; i < 6; ++i) {
        int32_t field = 0;
        std::memcpy(&field, m_File.data() + 16 + 4 * i, 4);
        EXPECT_EQ(field, expected[i]) << "field " << i;
    }
    // The planes follow in order: set 0 dark and bright, set 1 dark and bright.
    EXPECT_EQ(m_File.substr(40, stride8 * kDefectMaskFileHeight), Bytes(m_Saved[0].DarkFrame));
    // Counted from the end, so the last plane must also close the file: it starts at 2128 - 684 =
    // 1444.
    EXPECT_EQ(m_File.substr(m_File.size() - stride16 * kDefectMaskFileHeight), Bytes(m_Saved[1].BrightFrame));
}

TEST_F(MaskFileFixture, SavedFileLoadsBackWithMapsOfTheLoadingDepth)
{
    // The file holds neither depth nor maps, so one file must give different 16-bit maps per
    // depth: the hot limit is 3072 at 12, 0x3000 at 14 and 0xC000 at 16. The 8-bit limits do not
    // move.
    for (int32_t depth : {12, 14, 16}) {
        // New sets for every depth, so maps left from the previous one cannot pass for rebuilt
        // ones.
        DEFECTMASK loaded[2];
        ASSERT_EQ(ReadMaskFile(WidePath(m_Folder, "mask.msk").c_str(), kDefectMaskFileWidth, kDefectMaskFileHeight, depth, loaded), 1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Bytes(loaded[i].DarkFrame), Bytes(m_Saved[i].DarkFrame)) << i;
            EXPECT_EQ(Bytes(loaded[i].BrightFrame), Bytes(m_Saved[i].BrightFrame)) << i;
            EXPECT_EQ(loaded[i].DarkFrame.m_BitCount, i == 0 ? 8 : 16);
            const DEFECTLIMITS limits = GetDefectLimits(i == 0 ? 8 : 16, depth);
            EXPECT_EQ(Bytes(loaded[i].HotMap), ExpectedMap(m_Saved[i].DarkFrame, limits.hot, true)) << depth;
            EXPECT_EQ(Bytes(loaded[i].DeadMap), ExpectedMap(m_Saved[i].BrightFrame, limits.dead, false)) << depth;
        }
    }
}

TEST_F(MaskFileFixture, FileOfAnotherDefaultSizeIsRefused)
{
    // Width 38 pads to the same 40 and 76 byte rows as 37, so every plane size still agrees. The
    // width itself has to be compared to refuse this file.
    EXPECT_EQ(Load(m_File, kDefectMaskFileWidth + 1, kDefectMaskFileHeight), 0);
    EXPECT_EQ(Load(m_File, kDefectMaskFileWidth, kDefectMaskFileHeight - 1), 0);
    EXPECT_EQ(Load(m_File, 0, 0), 0);
    EXPECT_EQ(Snapshot(m_Loaded), m_Before);
}

TEST_F(MaskFileFixture, DamagedHeadersAreRefusedWithNothingChanged)
{
    struct DAMAGE {
        const char* name;
        size_t offset;
        int32_t value;
        bool asByte;
    };
    // Each entry spoils one field and leaves the rest valid, so no other check can hide a missing
    // one. Sizes are off in both directions, by 1 and by 4 bytes, doubled, zero and negative,
    // which calls for an exact comparison.
    const DAMAGE damages[] = {
        {"magic letter", 0, 'X', true},
        {"magic without NUL", 15, 'X', true},
        {"width", 16, kDefectMaskFileWidth + 1, false},
        {"zero width", 16, 0, false},
        {"negative height", 20, -kDefectMaskFileHeight, false},
        {"zero height", 20, 0, false},
        {"dark size 8", 24, 40 * kDefectMaskFileHeight + 1, false},
        {"bright size 8", 28, 40 * kDefectMaskFileHeight - 4, false},
        {"dark size 16", 32, 0, false},
        {"bright size 16", 36, 76 * kDefectMaskFileHeight * 2, false},
        {"bright size 16 negative", 36, -76 * kDefectMaskFileHeight, false},
    };
    for (const DAMAGE& d : damages) {
        std::string file = m_File;
        if (d.asByte)
            file[d.offset] = char(d.value);
        else
            PutInt(file, d.offset, d.value);
        EXPECT_EQ(Load(file), 0) << d.name;
        EXPECT_EQ(Snapshot(m_Loaded), m_Before) << d.name;
    }
    // A zero-size header that matches a zero default size is refused too.
    std::string empty = m_File.substr(0, 40);
    // Clears all six integers but keeps the magic. Header, plane sizes and requested size then
    // agree with each other, so the zero size alone must cause the refusal.
    for (size_t offset = 16; offset < 40; offset += 4)
        PutInt(empty, offset, 0);
    EXPECT_EQ(Load(empty, 0, 0), 0);
    EXPECT_EQ(Snapshot(m_Loaded), m_Before);
}

TEST_F(MaskFileFixture, FilesCutAtEachBoundaryAreRefused)
{
    const size_t plane8 = 40 * kDefectMaskFileHeight, plane16 = 76 * kDefectMaskFileHeight;
    // Inside the header, right after it, one byte into the first plane, at the end of planes one
    // to three (400, 760 and 1444) and one byte short of the whole 2128.
    const size_t cuts[] = {0, 1, 39, 40, 41, 40 + plane8, 40 + 2 * plane8, 40 + 2 * plane8 + plane16,
                           m_File.size() - 1};
    // The snapshot is compared after every cut because the later cuts leave complete planes to
    // read: at 1444 three of four are there, and still none may reach the target sets.
    for (size_t cut : cuts) {
        EXPECT_EQ(Load(m_File.substr(0, cut)), 0) << cut;
        EXPECT_EQ(Snapshot(m_Loaded), m_Before) << cut;
    }
    // Bytes after the fourth plane are not looked at.
    EXPECT_EQ(Load(m_File + "trailing"), 1);
    EXPECT_EQ(Bytes(m_Loaded[1].BrightFrame), Bytes(m_Saved[1].BrightFrame));
}

TEST_F(MaskFileFixture, MissingFilesFoldersAndPipesAreRefused)
{
    EXPECT_EQ(ReadMaskFile(WidePath(m_Folder, "none.msk").c_str(), kDefectMaskFileWidth, kDefectMaskFileHeight, 12, m_Loaded), 0);
    EXPECT_EQ(ReadMaskFile(WidePath(m_Folder, "").c_str(), kDefectMaskFileWidth, kDefectMaskFileHeight, 12, m_Loaded), 0);
    EXPECT_EQ(ReadMaskFile(nullptr, kDefectMaskFileWidth, kDefectMaskFileHeight, 12, m_Loaded), 0);
    // The fifo has to exist before the load, otherwise the call would be refused merely for a
    // missing file.
    ASSERT_EQ(::mkfifo((m_Folder / "pipe.msk").c_str(), 0600), 0);
    // A pipe without a writer would block a reader; it is refused at once.
    EXPECT_EQ(ReadMaskFile(WidePath(m_Folder, "pipe.msk").c_str(), kDefectMaskFileWidth, kDefectMaskFileHeight, 12, m_Loaded), 0);
    EXPECT_EQ(Snapshot(m_Loaded), m_Before);
}

TEST_F(MaskFileFixture, ReferencesThatDoNotFormOneFileAreNotWritten)
{
    const std::u16string path = WidePath(m_Folder, "new.msk");
    DEFECTMASK sets[2];
    MakeReferences(sets, kDefectMaskFileWidth, kDefectMaskFileHeight, 5);
    // Three ways to spoil the last plane, each on its own: missing, one pixel wider, and 8-bit
    // where set 1 holds 16-bit images. The 38-pixel plane has the same 76 * 9 = 684 bytes as a
    // right one, so its byte size does not give it away.
    sets[1].BrightFrame.Destroy();
    EXPECT_EQ(WriteMaskFile(path.c_str(), sets), 0);
    ASSERT_TRUE(sets[1].BrightFrame.CreateMemory(kDefectMaskFileWidth + 1, kDefectMaskFileHeight, 16));
    EXPECT_EQ(WriteMaskFile(path.c_str(), sets), 0);
    ASSERT_TRUE(sets[1].BrightFrame.CreateMemory(kDefectMaskFileWidth, kDefectMaskFileHeight, 8));
    EXPECT_EQ(WriteMaskFile(path.c_str(), sets), 0);
    struct stat info = {};
    // Not even an empty file may be left behind by the refused saves.
    EXPECT_NE(::stat((m_Folder / "new.msk").c_str(), &info), 0);
}

TEST_F(MaskFileFixture, FailedSaveReturnsZeroAndKeepsTheOldFile)
{
    // Two planes of 20000 bytes and two of 40000 make about 120000 bytes, so the first plane alone
    // already breaks the 1000-byte limit.
    DEFECTMASK bigger[2];
    MakeReferences(bigger, 200, 100, 3);
    int32_t result = 0;
    {
        // Lives in its own block, so the limit object is gone before the checks below run.
        const zmtest::CFileSizeLimit limit(1000);
        result = WriteMaskFile(WidePath(m_Folder, "mask.msk").c_str(), bigger);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(m_Path), m_File);
}

TEST(DefectMaskSets, SwapExchangesEveryImageWithoutCopying)
{
    DEFECTMASK pair[2], b;
    MakeReferences(pair, 4, 5, 1);
    DEFECTMASK& a = pair[0];
    ASSERT_TRUE(b.DarkFrame.Create(6, 7, 16));
    // The buffer addresses are noted before the swap; finding them exchanged afterwards proves
    // that the pixels were moved and not copied.
    const uint8_t* aBits = a.DarkFrame.m_pBits;
    const uint8_t* bBits = b.DarkFrame.m_pBits;
    a.DarkMean = 1.5;
    SwapDefectMask(a, b);
    EXPECT_EQ(a.DarkFrame.m_pBits, bBits);
    EXPECT_EQ(b.DarkFrame.m_pBits, aBits);
    EXPECT_EQ(a.DarkFrame.m_Width, 6);
    EXPECT_EQ(a.DarkFrame.m_BitCount, 16);
    EXPECT_NE(a.DarkFrame.m_hDC, nullptr);  // the painter moved with its pixels
    EXPECT_EQ(b.DarkFrame.m_hDC, nullptr);
    EXPECT_EQ(b.DarkMean, 1.5);
    // The bright frame of b was never created, so the swap must hand over the empty state as well.
    EXPECT_TRUE(a.BrightFrame.IsEmpty());
    EXPECT_EQ(b.BrightFrame.m_Width, 4);
    // The moved drawable image still draws into its own pixels.
    EXPECT_EQ(a.DarkFrame.Fill(nullptr, 0xFFFFFF), 1);
}
