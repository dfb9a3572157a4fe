// The program's save dialog: the name confirmed gets the extension of the
// type chosen (the default one when that type names none), and the type
// reported is the one the written name shows; the file dialogs' lists write
// sizes, dates and the types of files and folders in the program's
// language, whatever the system's locale.
#include "app/SaveFileDialog.h"

#include "app/FileUtil.h"
#include "app/LanguageChoice.h"
#include "app/QtTranslation.h"
#include "app/ZurazuzApp.h"
#include "platform/WinTypes.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

const QString kMeasureTypes = "CSV tabs(*.csv)|*.csv|CSV commas(*.csv)|*.csv|Measurements(*.mes)|*.mes||";
const QString kImageTypes = "Bitmap file (*.bmp)|*.bmp|JPEG file (*.jpg)|*.jpg|TIFF file (*.tif)|*.tif|"
                            "PNG file (*.png)|*.png|CSV file (*.csv)|*.csv||";

struct SAVECASE {
    const char* what;
    const QString* types;
    const char* defaultExtension;
    int32_t chosen;     // the type picked in the list
    const char* typed;  // the name the user confirms
    const char* written;
    int32_t writtenType;
};

void PrintTo(const SAVECASE& c, std::ostream* os)
{
    *os << c.what;
}

const QString kSettingsType = "Settings file(*.ini)|*.ini|";
const QString kAnyType = "All files (*.*)|*.*|";

const SAVECASE kSaveCases[] = {
    {"tab text, bare name", &kMeasureTypes, "csv", 1, "20261216180801659", "20261216180801659.csv", 1},
    {"comma text, bare name", &kMeasureTypes, "csv", 2, "meas", "meas.csv", 2},
    {"records, bare name", &kMeasureTypes, "csv", 3, "meas", "meas.mes", 3},
    {"records typed with tab text chosen", &kMeasureTypes, "csv", 1, "meas.mes", "meas.mes", 3},
    {"comma text typed in capitals", &kMeasureTypes, "csv", 2, "meas.CSV", "meas.CSV", 2},
    {"an extension of no type", &kMeasureTypes, "csv", 2, "meas.txt", "meas.txt", 2},
    {"PNG, bare name", &kImageTypes, "bmp", 4, "meas1", "meas1.png", 4},
    {"JPEG typed with PNG chosen", &kImageTypes, "bmp", 4, "meas1.jpg", "meas1.jpg", 2},
    {"CSV picture, bare name", &kImageTypes, "bmp", 5, "pixels", "pixels.csv", 5},
    {"settings file", &kSettingsType, "ini", 1, "camera", "camera.ini", 1},
    {"any file: the default extension", &kAnyType, "dat", 1, "unit", "unit.dat", 1},
};

class SaveFileDialogNames : public ::testing::TestWithParam<SAVECASE> {
protected:
    void TearDown() override { CSaveFileDialog::s_TestAnswer = nullptr; }
};

TEST_P(SaveFileDialogNames, TheNameWrittenShowsTheTypeChosen)
{
    const SAVECASE& c = GetParam();
    CTempFolder folder;
    const QStringList types = CFileUtil::NameFiltersFromText(*c.types);
    CSaveFileDialog dialog(nullptr, "Save", types, 1, QString::fromStdString(folder / "proposed"),
                           QString::fromLatin1(c.defaultExtension));
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& shown) {
        shown.selectNameFilter(types[c.chosen - 1]);
        shown.SetFileNameText(QString::fromLatin1(c.typed));
        return true;
    };
    ASSERT_TRUE(dialog.Run());
    EXPECT_EQ(QString::fromStdU16String(dialog.ChosenPath()).toStdString(), folder / c.written);
    EXPECT_EQ(dialog.ChosenType(), c.writtenType);
}

INSTANTIATE_TEST_SUITE_P(Types, SaveFileDialogNames, ::testing::ValuesIn(kSaveCases));

// A bare name that is also a folder's in the program's working folder (as
// "camera" is where the program was built) is a new file in the dialog's
// folder all the same, and takes the chosen type's extension.
TEST(SaveFileDialog, ABareNameOfAFolderInTheWorkingFolderTakesTheExtension)
{
    CTempFolder folder;
    CTempFolder working;
    std::filesystem::create_directory(working / "camera");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(working.Path());
    const QStringList types = CFileUtil::NameFiltersFromText(kSettingsType);
    CSaveFileDialog dialog(nullptr, "Save", types, 1, QString::fromStdString(folder / "proposed"), "ini");
    CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog& shown) {
        shown.SetFileNameText("camera");
        return true;
    };
    const bool saved = dialog.Run();
    const std::u16string chosen = dialog.ChosenPath();
    CSaveFileDialog::s_TestAnswer = nullptr;
    std::filesystem::current_path(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(QString::fromStdU16String(chosen).toStdString(), folder / "camera.ini");
}

TEST(SaveFileDialog, TheProposedNameTakesTheExtensionOfTheTypeItOpensWith)
{
    CTempFolder folder;
    const QStringList types = CFileUtil::NameFiltersFromText(kMeasureTypes);
    for (int32_t type = 1; type <= 3; ++type) {
        CSaveFileDialog dialog(nullptr, "Save", types, type, QString::fromStdString(folder / "20261216180801659"),
                               "csv");
        CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog&) { return true; };
        ASSERT_TRUE(dialog.Run());
        EXPECT_EQ(QFileInfo(QString::fromStdU16String(dialog.ChosenPath())).fileName().toStdString(),
                  type == 3 ? "20261216180801659.mes" : "20261216180801659.csv");
        EXPECT_EQ(dialog.ChosenType(), type);
        CSaveFileDialog::s_TestAnswer = [](CSaveFileDialog&) { return false; };
        EXPECT_FALSE(dialog.Run()) << "cancelled";
    }
    CSaveFileDialog::s_TestAnswer = nullptr;
}

TEST(SaveFileDialog, ATypeNamesAnExtensionOnlyWhenItHasOnePattern)
{
    EXPECT_EQ(CSaveFileDialog::TypeExtension("PNG file (*.png)"), "png");
    EXPECT_EQ(CSaveFileDialog::TypeExtension(QString::fromUtf8("測長ファイル(*.mes)")), "mes");
    EXPECT_EQ(CSaveFileDialog::TypeExtension("Pictures (*.jpg *.jpeg)"), "");
    EXPECT_EQ(CSaveFileDialog::TypeExtension("All files (*.*)"), "");
    EXPECT_EQ(CSaveFileDialog::TypeExtension("Plain"), "");
}

// What a list of the program's file dialogs shows of the file spots.bmp
// (3000 bytes) and the folder shots, in each language: the sizes and dates
// as the program's language writes them, a file's type and a folder's in
// that language; the same in the folder chooser's list.
void ExpectListedInTheProgramsLanguage()
{
    CTempFolder folder;
    std::ofstream(folder / "spots.bmp", std::ios::binary) << std::string(3000, 'B');
    std::filesystem::create_directory(folder / "shots");
    const QDateTime fileChanged = QFileInfo(QString::fromStdString(folder / "spots.bmp")).lastModified();
    const QDateTime folderChanged = QFileInfo(QString::fromStdString(folder / "shots")).lastModified();
    const struct {
        int32_t language;
        QLocale locale;
        QString fileType;
        QString folderType;
    } cases[] = {
        {LANGUAGE_JAPANESE, QLocale(QLocale::Japanese, QLocale::Japan), QString::fromUtf8("Windows BMP 画像"),
         QString::fromUtf8("フォルダ")},
        {LANGUAGE_ENGLISH, QLocale(QLocale::English, QLocale::UnitedStates), "Windows BMP image", "Folder"},
    };
    const int32_t language = theApp.m_Language;
    CQtTranslation translation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        translation.Apply(c.language);
        QFileDialog dialog;
        CFileUtil::PrepareDialog(dialog, {"All files (*.*)"}, 1, QString::fromStdString(folder.Path() + "/"));
        dialog.setViewMode(QFileDialog::Detail);
        const zmtest::LISTEDFILE file = zmtest::ListedFile(dialog, "spots.bmp");
        EXPECT_EQ(file.size.toStdString(), c.locale.formattedDataSize(3000).toStdString());
        EXPECT_EQ(file.date.toStdString(), c.locale.toString(fileChanged, QLocale::ShortFormat).toStdString());
        EXPECT_EQ(file.type.toStdString(), c.fileType.toStdString());
        const zmtest::LISTEDFILE shots = zmtest::ListedFile(dialog, "shots");
        EXPECT_EQ(shots.type.toStdString(), c.folderType.toStdString());
        EXPECT_EQ(shots.date.toStdString(), c.locale.toString(folderChanged, QLocale::ShortFormat).toStdString());

        // The folder chooser lists folders the same way.
        theApp.m_Language = c.language;
        zmtest::LISTEDFILE chosen;
        QTimer::singleShot(0, [&chosen] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            chosen = zmtest::ListedFile(*chooser, "shots");
            chooser->reject();
        });
        char16_t path[MAX_PATH] = {};
        const std::u16string start = QString::fromStdString(folder.Path()).toStdU16String();
        std::copy(start.begin(), start.end(), path);
        EXPECT_EQ(CFileUtil().BrowseForFolder(nullptr, path, MAX_PATH, 0), 0);
        EXPECT_EQ(chosen.type.toStdString(), c.folderType.toStdString());
        EXPECT_EQ(chosen.date.toStdString(), c.locale.toString(folderChanged, QLocale::ShortFormat).toStdString());
    }
    theApp.m_Language = language;
}

TEST(FileDialogModel, SizesDatesAndTypesFollowTheProgramsLanguage)
{
    ExpectListedInTheProgramsLanguage();
}

// Set in the process the test below starts.
constexpr char kGermanRun[] = "ZM_FILE_LISTS_ON_A_GERMAN_SYSTEM";

// Qt writes what the file model lists by the system's locale, which in the
// C locale writes numbers as the English program does: on a German system
// ("2,93 KiB") the lists still follow the program's language. Qt reads the
// system's locale once, when it starts: the test runs again in a process
// of this program started under the German locale.
TEST(FileDialogModel, SizesDatesAndTypesFollowTheProgramsLanguageOnAGermanSystem)
{
    if (qEnvironmentVariableIsSet(kGermanRun)) {
        ASSERT_EQ(QLocale::system().formattedDataSize(3000).toStdString(), "2,93 KiB");
        ExpectListedInTheProgramsLanguage();
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith("GTEST_"))
            environment.remove(name);  // the run's sharding would leave the test out
    environment.insert("LC_ALL", "de_DE.UTF-8");
    environment.insert("LANG", "de_DE.UTF-8");
    environment.insert(kGermanRun, "1");
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the run under the German locale did not end";
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test."))
        << output.toStdString();
}

}  // namespace
