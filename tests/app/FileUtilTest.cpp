#include "app/FileUtil.h"

#include "app/LanguageChoice.h"
#include "app/ZurazuzApp.h"
#include "platform/WinTypes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::u16string Path(const QString& text)
{
    return text.toStdU16String();
}

TEST(FileUtil, CreateDirectoryPathMakesMissingLevels)
{
    const CTempFolder rootFolder;
    const QString root = QString::fromStdString(rootFolder.Path());
    CFileUtil util;
    // An existing folder.
    EXPECT_EQ(util.CreateDirectoryPath(Path(root).c_str()), 1);
    // Two levels below it, with backslashes and a trailing separator.
    const QString deep = root + "/a\\b/";
    EXPECT_EQ(util.CreateDirectoryPath(Path(deep).c_str()), 1);
    EXPECT_TRUE(QDir(root + "/a/b").exists());
    // Below a file: cannot be made.
    QFile file(root + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(util.CreateDirectoryPath(Path(root + "/file/sub").c_str()), 0);
    EXPECT_EQ(util.CreateDirectoryPath(u""), 0);
}

// A folder path of exactly length units below root: levels of at most 100
// units.
QString PathOfLength(const QString& root, int length)
{
    QString path = root;
    while (path.size() + 1 < length) {
        const int left = int(length - path.size()) - 1;  // after the separator
        int level = std::min(100, left);
        if (left - level == 1)  // a level of one unit more would be needed
            --level;
        path += '/' + QString(level, QChar('d'));
    }
    return path;
}

TEST(FileUtil, CreateDirectoryPathRefusesAPathLongerThanABuffer)
{
    const CTempFolder rootFolder;
    const QString root = QString::fromStdString(rootFolder.Path());
    CFileUtil util;
    const QString longest = PathOfLength(root, MAX_PATH - 1);
    ASSERT_EQ(longest.size(), MAX_PATH - 1);
    EXPECT_EQ(util.CreateDirectoryPath(Path(longest).c_str()), 1);
    EXPECT_TRUE(QDir(longest).exists());

    // One unit more: refused whole, and no folder of its first 259 or 260
    // units is made either.
    const QString tooLong = longest + "x/more";
    EXPECT_EQ(util.CreateDirectoryPath(Path(tooLong).c_str()), 0);
    EXPECT_FALSE(QDir(tooLong.left(MAX_PATH)).exists());
    EXPECT_FALSE(QDir(tooLong).exists());
}

TEST(FileUtil, FileDialogRefusesAPathLongerThanTheBuffer)
{
    const CTempFolder rootFolder;
    const QString root = QString::fromStdString(rootFolder.Path());
    const QString folder = PathOfLength(root, MAX_PATH - 10);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Confirms the save dialog with the given name as soon as it shows.
    auto confirm = [](const QString& file) {
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
        });
    };
    char16_t path[MAX_PATH] = u"unchanged";
    CFileUtil util;
    confirm(folder + "/a.txt");  // 255 units
    EXPECT_EQ(util.FileDialog(nullptr, path, u"Save", u"All\0*.*\0\0", 0, nullptr), 1);
    EXPECT_EQ(QString::fromUtf16(path), folder + "/a.txt");

    std::copy_n(u"unchanged", 10, path);
    confirm(folder + "/abcdefghij.txt");  // 264 units: does not fit
    EXPECT_EQ(util.FileDialog(nullptr, path, u"Save", u"All\0*.*\0\0", 0, nullptr), 0);
    EXPECT_EQ(QString::fromUtf16(path), "unchanged");
}

TEST(FileUtil, FolderBrowserRefusesAPathLongerThanTheBuffer)
{
    const CTempFolder rootFolder;
    const QString root = QString::fromStdString(rootFolder.Path());
    const QString fits = PathOfLength(root, MAX_PATH - 1);
    const QString tooLong = PathOfLength(root, MAX_PATH + 20);
    ASSERT_TRUE(QDir().mkpath(fits) && QDir().mkpath(tooLong));
    auto choose = [](const QString& folder) {
        QTimer::singleShot(0, [folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(folder);
            dialog->selectFile(folder);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    const std::u16string start = Path(root);
    char16_t path[MAX_PATH] = {};
    CFileUtil util;
    std::copy(start.begin(), start.end(), path);
    choose(fits);
    EXPECT_EQ(util.BrowseForFolder(nullptr, path, MAX_PATH, 0), 1);
    EXPECT_EQ(QString::fromUtf16(path), fits);

    std::fill(std::begin(path), std::end(path), u'\0');
    std::copy(start.begin(), start.end(), path);
    choose(tooLong);
    EXPECT_EQ(util.BrowseForFolder(nullptr, path, MAX_PATH, 0), 0);
    EXPECT_EQ(QString::fromUtf16(path), root);  // the start folder, as on cancel
}

// Each file type as the file dialogs show and match it: its patterns named
// once, in Qt's space-separated form.
TEST(FileUtil, EachFileTypeNamesItsPatternsOnce)
{
    const struct {
        const char16_t* filter;
        const char* shown;  // the types joined by " | "
    } cases[] = {
        {u"Config File(*.dat)\0*.dat\0\0", "Config File(*.dat)"},
        {u"Bitmap file (*.bmp)\0*.bmp\0CSV (*.csv)\0*.csv\0\0", "Bitmap file (*.bmp) | CSV (*.csv)"},
        {u"Images\0*.bmp;*.jpg\0All\0*.*\0\0", "Images (*.bmp *.jpg) | All (*.*)"},
        {u"Images (*.bmp;*.jpg)\0*.bmp;*.jpg\0\0", "Images (*.bmp *.jpg)"},
        {u"Images (*.bmp *.jpg)\0*.bmp;*.jpg\0\0", "Images (*.bmp *.jpg)"},
        {u"Text (*.txt)\0*.csv\0\0", "Text (*.txt) (*.csv)"},
        {u"No pattern\0\0", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileUtil::NameFilters(c.filter).join(" | ").toStdString(), c.shown);
    // The string table's form, as the program's own texts keep their types.
    EXPECT_EQ(CFileUtil::NameFiltersFromText(QString::fromUtf8("ビットマップファイル(*.bmp)|*.bmp|PNGファイル(*.png)|*.png||"))
                  .join(" | ")
                  .toStdString(),
              "ビットマップファイル(*.bmp) | PNGファイル(*.png)");
    EXPECT_EQ(CFileUtil::NameFiltersFromText("Mask file(*.msk)|*.msk|").join(" | ").toStdString(), "Mask file(*.msk)");
}

// The folder browser's title is in the program's language, whatever the
// system's.
TEST(FileUtil, FolderBrowserTitleFollowsTheProgramsLanguage)
{
    const CTempFolder rootFolder;
    const QString root = QString::fromStdString(rootFolder.Path());
    const int32_t language = theApp.m_Language;
    const struct {
        int32_t language;
        const char* locale;
        QString title;
    } cases[] = {
        {LANGUAGE_JAPANESE, "en_US.UTF-8", QString::fromUtf8("フォルダを選択して下さい")},
        {LANGUAGE_ENGLISH, "ja_JP.UTF-8", "Select folder"},
    };
    for (const auto& c : cases) {
        CScopedEnv lang("LANG", c.locale);
        CScopedEnv all("LC_ALL", c.locale);
        theApp.m_Language = c.language;
        QString title;
        QTimer::singleShot(0, [&title] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dialog->reject();
        });
        char16_t path[MAX_PATH] = {};
        const std::u16string start = Path(root);
        std::copy(start.begin(), start.end(), path);
        EXPECT_EQ(CFileUtil().BrowseForFolder(nullptr, path, MAX_PATH, 0), 0);
        EXPECT_EQ(title.toStdString(), c.title.toStdString()) << c.locale;
    }
    theApp.m_Language = language;
}

}  // namespace
