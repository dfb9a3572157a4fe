// The picture save dialog: filters of string 3059, the extension following
// the picked type, and the answer reaching the image window's save.
#include "dialogs/MyFileDialog.h"

#include "app/LanguageChoice.h"
#include "app/ZurazuzApp.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Checks how the save dialog keeps name and file type in step and what it does with a name it
// cannot write. The filter string lists label and pattern pairs split by bars and ended by two;
// types count from 1, so 1 is bmp and 5 is csv, while nameFilters() counts from 0. Tests that run
// the dialog install s_TestAnswer, which acts as the user inside DoModal or AskImageSavePath and
// returns true to confirm or false to cancel. That hook is static and often refers to locals, so
// each of these tests clears it at its end.
const QString kFilter = "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|PNG (*.png)|*.png|CSV (*.csv)|*.csv||";

TEST(MyFileDialog, NameTakesTheExtensionOfTheType)
{
    // The part after the last dot is replaced, so "a.b.c" as type 3 becomes "a.b.tif", and a name
    // without a dot gets the extension added. A dot in a folder name does not count, as
    // "/x.d/shot" shows, and type 0 leaves the name alone.
    EXPECT_EQ(CMyFileDialog::NameForType(u"shot", 2), u"shot.jpg");
    EXPECT_EQ(CMyFileDialog::NameForType(u"shot.jpg", 4), u"shot.png");
    EXPECT_EQ(CMyFileDialog::NameForType(u"a.b.c", 3), u"a.b.tif");
    EXPECT_EQ(CMyFileDialog::NameForType(u"/x.d/shot", 5), u"shot.csv");
    EXPECT_EQ(CMyFileDialog::NameForType(u"shot.bmp", 0), u"shot.bmp");
}

TEST(MyFileDialog, TypeChangeRewritesTheShownName)
{
    CTempFolder folder;
    CMyFileDialog dialog(nullptr, FromUtf8(folder / "shot.bmp"), kFilter, 5);
    ASSERT_EQ(dialog.nameFilters().size(), 5);
    // Type 5 given to the constructor is the entry at index 4.
    EXPECT_EQ(dialog.selectedNameFilter(), dialog.nameFilters()[4]);
    dialog.SetFileNameText("typed");
    dialog.selectNameFilter(dialog.nameFilters()[1]);
    // Called by hand, because the filter is set from code here and not picked in the list.
    dialog.OnTypeChange();
    EXPECT_EQ(dialog.FileNameText(), "typed.jpg");
    dialog.selectNameFilter(dialog.nameFilters()[3]);
    dialog.OnTypeChange();
    EXPECT_EQ(dialog.FileNameText(), "typed.png");
}

// A type picked in the dialog's own list, as a user picks it, puts its
// extension on the name shown at once, also on a name typed without one
// (which Qt's dialog leaves as it is), and the name confirmed is written as
// that type.
TEST(MyFileDialog, ATypePickedInTheListPutsItsExtensionOnTheShownName)
{
    CTempFolder folder;
    const struct {
        QString typed;
        int32_t picked;
        QString shown;
    } cases[] = {
        {"shot", 2, "shot.jpg"}, {"shot", 4, "shot.png"}, {"shot", 5, "shot.csv"},
        {"shot.bmp", 3, "shot.tif"}, {"v1.2", 4, "v1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        CMyFileDialog dialog(nullptr, FromUtf8(folder / "proposed.bmp"), kFilter, 1);
        QString shown;
        // Runs while DoModal is open: it types the name, picks the type as a user would, and reads
        // the name back before confirming, so the check sees the change made by the pick and not
        // one made on closing.
        CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& asked) {
            asked.SetFileNameText(c.typed);
            EXPECT_TRUE(zmtest::PickTypeAsUser(asked, c.picked));
            shown = asked.FileNameText();
            return true;
        };
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString()) << "the name shown once the type was picked";
        EXPECT_EQ(dialog.GetPathName(), FromUtf8(folder / c.shown.toStdString()));
        EXPECT_EQ(dialog.GetFilterIndex(), c.picked);
    }
    CSaveFileDialog::s_TestAnswer = nullptr;
}

TEST(MyFileDialog, AnswerReachesTheCaller)
{
    CTempFolder folder;
    std::u16string path = FromUtf8(folder / "img0001.bmp");
    int32_t type = 1;
    CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog& dialog) {
        // The type goes in as 1 and comes back as 3, because the answer picks the filter at index
        // 2.
        EXPECT_EQ(dialog.ChosenType(), 1);
        dialog.selectNameFilter(dialog.nameFilters()[2]);
        return true;
    };
    EXPECT_TRUE(AskImageSavePath(nullptr, path, type));
    EXPECT_EQ(type, 3);
    EXPECT_FALSE(path.empty());
    CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog&) { return false; };
    EXPECT_FALSE(AskImageSavePath(nullptr, path, type));
    CSaveFileDialog::s_TestAnswer = nullptr;
}

TEST(MyFileDialog, ANameOfNoTypeIsRefusedWithTheTypesItCanWrite)
{
    CTempFolder folder;
    CMessageBoxRecorder boxes;
    CMyFileDialog dialog(nullptr, FromUtf8(folder / "shot.png"), kFilter, 4);
    // Captured by reference, so the second DoModal below types the new value without another hook.
    QString typed = "shot.gif";
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& shown) {
        shown.SetFileNameText(typed);
        return true;
    };
    // A refused name ends the dialog like a cancel, with 0, after one message box.
    EXPECT_EQ(dialog.DoModal(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    const QString told = boxes.Calls()[0].text;
    // Compares the text of string 3272 up to its first percent sign, the part that stays the same
    // whatever name is filled in.
    EXPECT_TRUE(told.startsWith(theApp.LoadText(3272).section(u'%', 0, 0))) << told.toStdString();
    EXPECT_TRUE(told.contains("shot.gif")) << told.toStdString();
    for (const QString& type : dialog.nameFilters())
        EXPECT_TRUE(told.contains(type)) << told.toStdString();

    // The same name without its extension is written as the type chosen.
    typed = "shot";
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetPathName(), FromUtf8(folder / "shot.png"));
    EXPECT_EQ(dialog.GetFilterIndex(), 4);
    // Still one box: the accepted name added none.
    EXPECT_EQ(boxes.Count(), 1u);
    CSaveFileDialog::s_TestAnswer = nullptr;
}

// The refusal's box has no caption of its own: it is titled with the
// program's word for an error, in the language the program runs in.
TEST(MyFileDialog, TheRefusalIsTitledErrorInTheProgramsLanguage)
{
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    // The application only borrows the module loaded above, so the earlier pointer is put back
    // before that module is freed at the end of the test.
    const CResourceModule* const englishBefore = theApp.m_EnglishResource;
    const int32_t languageBefore = theApp.m_Language;
    theApp.m_EnglishResource = english.get();
    CTempFolder folder;
    CMyFileDialog dialog(nullptr, FromUtf8(folder / "shot.png"), kFilter, 4);
    CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog& shown) {
        shown.SetFileNameText("shot.gif");
        return true;
    };
    const struct {
        int32_t language;
        QString caption;
    } cases[] = {{LANGUAGE_JAPANESE, QString::fromUtf8("エラー")}, {LANGUAGE_ENGLISH, "Error"}};
    for (const auto& c : cases) {
        // A new recorder for each language, so the count and the first call belong to this pass
        // alone.
        CMessageBoxRecorder boxes;
        theApp.m_Language = c.language;
        EXPECT_EQ(dialog.DoModal(), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].caption.toStdString(), c.caption.toStdString());
    }
    CSaveFileDialog::s_TestAnswer = nullptr;
    theApp.m_Language = languageBefore;
    theApp.m_EnglishResource = englishBefore;
}

}  // namespace
