// The image window's mask files: a file of the camera's default size is
// taken into both sets and becomes "MaskFile"; a foreign file changes
// nothing; saving goes through the save dialog, and a failed save keeps the
// old file and the settings.
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MaskFixtures.h"
#include "view/ImageDlg.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>

namespace {

// The tests share the camera settings in the global theApp, which outlive each fixture object.
// SetUp therefore brings slot 0 into a known state and TearDown resets what it set, so that
// nothing leaks into the next test. The folder and the window are members and thus new for each
// test.
class MaskWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = Camera();
        camera.m_Kind = CAMKIND_Y42ZELT;
        m_Width = camera.GetDefaultWidth();
        m_Height = camera.GetDefaultHeight();
        ASSERT_GT(m_Width, 0);
        ASSERT_GT(m_Height, 0);
        // The name and the raised flag are marks: the tests in which nothing may change look for
        // "Default.msk" and for 1 afterwards.
        CopyText(camera.m_MaskFile, u"Default.msk");
        camera.m_MaskChanged.store(1);
        MakeReferences(m_Window.m_Masks, m_Width, m_Height, 1);
    }
    void TearDown() override
    {
        Camera().m_Kind = 0;
        CopyText(Camera().m_MaskFile, u"");
        Camera().m_MaskChanged.store(0);
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }
    std::u16string MaskFile() const { return std::u16string(TextView(Camera().m_MaskFile)); }
    QString Path(const std::string& name) const { return QString::fromStdString(m_Folder / name); }

    CTempFolder m_Folder;
    CImageDlg m_Window;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

}  // namespace

TEST_F(MaskWindowFixture, FileOfTheDefaultSizeIsTakenIntoBothSets)
{
    const std::u16string path = WriteReferencesFile(m_Folder, "taken.msk", m_Width, m_Height, 50);
    DEFECTMASK expected[2];
    // The expectation comes from reading the file directly with ReadMaskFile, at the camera's own
    // size and bit depth, so the window has to end up with just what the reader delivers.
    ASSERT_EQ(ReadMaskFile(path.c_str(), m_Width, m_Height, Camera().GetSensorBitDepth(), expected), 1);
    ASSERT_EQ(m_Window.LoadMaskFile(path.c_str()), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Bytes(m_Window.m_Masks[i].DarkFrame), Bytes(expected[i].DarkFrame));
        EXPECT_EQ(Bytes(m_Window.m_Masks[i].BrightFrame), Bytes(expected[i].BrightFrame));
        EXPECT_EQ(Bytes(m_Window.m_Masks[i].HotMap), Bytes(expected[i].HotMap));
        EXPECT_EQ(Bytes(m_Window.m_Masks[i].DeadMap), Bytes(expected[i].DeadMap));
    }
    EXPECT_EQ(MaskFile(), path);
}

TEST_F(MaskWindowFixture, ForeignOrUnfitFilesChangeNothing)
{
    // One frame of the second set is kept, to be compared after all the refused loads.
    const std::string before = Bytes(m_Window.m_Masks[1].BrightFrame);
    // Only the width differs, by four pixels, so a check of the height alone would let this file
    // in.
    const std::u16string other = WriteReferencesFile(m_Folder, "other.msk", m_Width + 4, m_Height, 60);
    EXPECT_EQ(m_Window.LoadMaskFile(other.c_str()), 0);
    EXPECT_EQ(m_Window.LoadMaskFile(WidePath(m_Folder, "missing.msk").c_str()), 0);
    EXPECT_EQ(m_Window.LoadMaskFile(nullptr), 0);
    // A path that "MaskFile" cannot hold is not taken.
    const std::u16string good = WriteReferencesFile(m_Folder, "good.msk", m_Width, m_Height, 61);
    std::u16string longPath = good;
    // The insertion turns "dir/good.msk" into "dir/./" followed by more slashes and "good.msk".
    // That still names the same readable file of the right size, so only the length of the path
    // can be the reason to refuse it.
    longPath.insert(longPath.rfind(u'/'), u"/." + std::u16string(260, u'/'));
    EXPECT_EQ(m_Window.LoadMaskFile(longPath.c_str()), 0);
    EXPECT_EQ(Bytes(m_Window.m_Masks[1].BrightFrame), before);
    EXPECT_EQ(MaskFile(), u"Default.msk");
}

TEST_F(MaskWindowFixture, SaveAsksForAPathWritesTheSetsAndClearsTheFlag)
{
    zmtest::FILEDIALOGSEEN seen;
    // A bare name gets the mask file's extension.
    zmtest::AnswerFileDialogWhenShown(Path("saved"), &seen);
    // The answer has to be arranged before this call, which returns only once the dialog has been
    // answered.
    ASSERT_EQ(m_Window.SaveMaskFile(), 1);
    EXPECT_EQ(seen.title, theApp.LoadText(3232));
    // The proposed name is the local time, fourteen digits.
    EXPECT_TRUE(QFileInfo(seen.proposed).completeBaseName().contains(QRegularExpression("^\\d{14}$")))
        << seen.proposed.toStdString();
    DEFECTMASK loaded[2];
    // The dialog was answered with "saved", so opening "saved.msk" checks the added extension
    // along with the contents.
    ASSERT_EQ(ReadMaskFile(WidePath(m_Folder, "saved.msk").c_str(), m_Width, m_Height, 12, loaded), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Bytes(loaded[i].DarkFrame), Bytes(m_Window.m_Masks[i].DarkFrame));
        EXPECT_EQ(Bytes(loaded[i].BrightFrame), Bytes(m_Window.m_Masks[i].BrightFrame));
    }
    EXPECT_EQ(MaskFile(), WidePath(m_Folder, "saved.msk"));
    EXPECT_EQ(Camera().m_MaskChanged.load(), 0);

    // Cancel: nothing is written or changed.
    Camera().m_MaskChanged.store(1);
    // An empty answer stands for Cancel. The flag was raised again first because the successful
    // save above had cleared it.
    zmtest::AnswerFileDialogWhenShown(QString(), &seen);
    EXPECT_EQ(m_Window.SaveMaskFile(), 0);
    EXPECT_EQ(Camera().m_MaskChanged.load(), 1);
}

TEST_F(MaskWindowFixture, FailedSaveKeepsTheOldFileAndTheSettings)
{
    WriteFileBytes(m_Folder / "old.msk", "old contents");
    int32_t result = 0;
    {
        // The limit must be smaller than the mask file for the save to fail. It ends with the
        // inner block, before the old file is read back, which is why the result is declared
        // outside.
        const zmtest::CFileSizeLimit limit(1000);
        result = m_Window.SaveMaskFileTo(WidePath(m_Folder, "old.msk").c_str());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(m_Folder / "old.msk"), "old contents");
    EXPECT_EQ(MaskFile(), u"Default.msk");
    EXPECT_EQ(Camera().m_MaskChanged.load(), 1);
}

TEST_F(MaskWindowFixture, ChooseAndLoadOpensTheChosenFile)
{
    const std::u16string path = WriteReferencesFile(m_Folder, "chosen.msk", m_Width, m_Height, 70);
    zmtest::FILEDIALOGSEEN seen;
    zmtest::AnswerFileDialogWhenShown(Path("chosen.msk"), &seen);
    ASSERT_EQ(m_Window.ChooseAndLoadMaskFile(), 1);
    EXPECT_EQ(seen.title, theApp.LoadText(3131));
    EXPECT_EQ(MaskFile(), path);
    // After a cancelled choice the setting must still be the file loaded before, not the name from
    // SetUp.
    zmtest::AnswerFileDialogWhenShown(QString(), &seen);
    EXPECT_EQ(m_Window.ChooseAndLoadMaskFile(), 0);
    EXPECT_EQ(MaskFile(), path);
}
