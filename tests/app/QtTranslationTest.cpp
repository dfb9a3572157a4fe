// Qt's own texts (standard buttons, file dialogs, edit fields' context
// menus) follow the language the program runs in, back and forth.
#include "app/QtTranslation.h"

#include "app/LanguageChoice.h"
#include "tests/support/TempFolder.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// What a user reads of Qt's own texts now: a message box's Yes and No, the
// file dialog's folder label, the first entry of an edit field's context
// menu (without its shortcut), joined by " | ".
std::string ShownQtTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QAction* first = menu->actions().value(0);
    const QStringList texts = {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                               lookIn ? lookIn->text() : QString(),
                               first ? first->text().section(u'\t', 0, 0) : QString()};
    return texts.join(" | ").toStdString();
}

const std::string kJapanese = "はい(&Y) | いいえ(&N) | アドレス: | 元に戻す(&U)";
const std::string kEnglish = "&Yes | &No | Look in: | &Undo";

TEST(QtTranslation, QtsOwnTextsFollowTheLanguage)
{
    const struct {
        int32_t language;
        const std::string& shown;
    } steps[] = {
        {LANGUAGE_JAPANESE, kJapanese}, {LANGUAGE_JAPANESE, kJapanese}, {LANGUAGE_ENGLISH, kEnglish},
        {LANGUAGE_JAPANESE, kJapanese}, {LANGUAGE_ENGLISH, kEnglish},
    };
    {
        CQtTranslation translation;
        for (const auto& step : steps) {
            EXPECT_TRUE(translation.Apply(step.language)) << CQtTranslation::JapaneseFile().toStdString();
            EXPECT_EQ(ShownQtTexts(), step.shown) << "language " << step.language;
        }
        ASSERT_TRUE(translation.Apply(LANGUAGE_JAPANESE));
    }
    // The translation goes with its object.
    EXPECT_EQ(ShownQtTexts(), kEnglish);
}

// The type Qt's file lists give the entry at path, once they have read it;
// "" when they do not within the wait.
std::string ListedType(const QString& path)
{
    QFileSystemModel files;
    files.setFilter(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    files.setRootPath(QFileInfo(path).path());
    QString type;
    (void)QTest::qWaitFor([&] { return !(type = files.type(files.index(path))).isEmpty(); }, 10000);
    return type.toStdString();
}

// The file lists name the kinds of entries in the program's language: the
// drive "/" that they list one level above it, a folder, a link to nothing
// and a pipe.
TEST(QtTranslation, FileListsNameTheKindsOfEntriesInTheProgramsLanguage)
{
    const CTempFolder folder;
    std::filesystem::create_directory(folder / "shots");
    std::filesystem::create_symlink(folder / "gone", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        int32_t language;
        const char* names[4];  // the drive, the folder, the link, the pipe
    } cases[] = {
        {LANGUAGE_JAPANESE, {"ドライブ", "フォルダ", "ショートカット", "不明"}},
        {LANGUAGE_ENGLISH, {"Drive", "Folder", "Shortcut", "Unknown"}},
    };
    CQtTranslation translation;
    for (const auto& c : cases) {
        ASSERT_TRUE(translation.Apply(c.language));
        const QString paths[] = {QDir::rootPath(), QString::fromStdString(folder / "shots"),
                                 QString::fromStdString(folder / "link"), QString::fromStdString(folder / "pipe")};
        for (size_t i = 0; i < std::size(paths); ++i)
            EXPECT_EQ(ListedType(paths[i]), c.names[i]) << paths[i].toStdString() << ", language " << c.language;
    }
}

}  // namespace
