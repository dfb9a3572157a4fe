// Every kind of save the program makes refuses a read-only file and, when a
// write fails part way (a full disk, a file-size limit), keeps the old file
// as it was without leaving a temporary beside it.
#include "measure/MeasureChain.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureRecord.h"
#include "platform/PrivateProfile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/view/MaskFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// One way of saving, with the name that failures are traced by; save returns 1 on success and 0
// when refused or cut short.
struct SAVEKIND {
    const char* name;
    std::function<int32_t(const std::u16string& path)> save;
};

class SaveKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twenty lines, on row indexes 1, 4 and so on up to 58, give the record and text kinds
        // more than the 256 bytes that the cut-short test allows.
        for (int i = 0; i < 20; ++i) {
            CMeasureBase* line = CreateMeasureObject(MK_LINE);
            line->SetPoint(1, {3, 4});
            line->m_PointCount = 2;
            line->SetRowIndex(1 + 3 * i);
            m_Chain.Add(line);
        }
        MakeReferences(m_Masks, 40, 30, 1);
    }
    std::vector<SAVEKIND> Kinds()
    {
        const auto records = [this](int32_t mode, int32_t append) {
            // The inner lambda copies mode and append, since it is called after the outer one has
            // returned.
            return [this, mode, append](const std::u16string& path) {
                return SaveMeasureData(m_Chain, path.c_str(), mode, append, true);
            };
        };
        return {
            {"records appended", records(MEASURE_SAVE_RECORDS, 1)},
            {"records", records(MEASURE_SAVE_RECORDS, 0)},
            {"tab text", records(MEASURE_SAVE_TAB, 0)},
            {"comma text", records(MEASURE_SAVE_COMMA, 0)},
            {"mask", [this](const std::u16string& path) { return WriteMaskFile(path.c_str(), m_Masks); }},
            {"settings",
             [](const std::u16string& path) {
                 // The value alone is 400 characters long, which takes the settings file past the
                 // 256-byte limit too.
                 return WritePrivateProfileStringW(u"Save", u"Base", std::u16string(400, u'x').c_str(), path.c_str());
             }},
        };
    }
    size_t FilesInFolder() const
    {
        // Counts every entry of the folder, so a leftover temporary shows up whatever its name is.
        return size_t(std::distance(std::filesystem::directory_iterator(m_Folder.Path()), {}));
    }

    CTempFolder m_Folder;
    CMeasureChain m_Chain;
    DEFECTMASK m_Masks[2];
};

TEST_F(SaveKinds, AReadOnlyFileIsRefusedAndKept)
{
    for (const SAVEKIND& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = m_Folder / "target";
        // The previous kind's file is still here and read-only; it is removed so that a fresh one
        // can be written.
        std::filesystem::remove(path);
        WriteFileBytes(path, "old");
        std::filesystem::permissions(path, std::filesystem::perms(0444));
        EXPECT_EQ(kind.save(WidePath(m_Folder, "target")), 0);
        EXPECT_EQ(ReadFileBytes(path), "old");
        // A count of 1 means that only the target is there.
        EXPECT_EQ(FilesInFolder(), 1u);
    }
}

TEST_F(SaveKinds, AWriteCutShortKeepsTheOldFileAndLeavesNoTemporary)
{
    for (const SAVEKIND& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = m_Folder / "target";
        // Puts the old content back, because the previous kind ended with a successful save to
        // this same path.
        WriteFileBytes(path, "old");
        int32_t saved = 0;
        {
            // The limit lasts only for this block: the checks and the second save below run
            // without it.
            zmtest::CFileSizeLimit limit(256);
            saved = kind.save(WidePath(m_Folder, "target"));
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(ReadFileBytes(path), "old");
        EXPECT_EQ(FilesInFolder(), 1u);
        // Without the limit the same save succeeds.
        EXPECT_EQ(kind.save(WidePath(m_Folder, "target")), 1);
        // Shows that the limit really cut the first attempt short: a file of 256 bytes or less
        // would have fitted under it.
        EXPECT_GT(ReadFileBytes(path).size(), 256u);
    }
}

}  // namespace
