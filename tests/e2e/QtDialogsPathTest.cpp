// Qt's own dialogs in the program's language: the question before every
// measurement is deleted (a message box) and the picture save dialog show
// their buttons, title, labels, the name box's context menu and the list of
// files (type, size and date; a folder's type) in Japanese when the program
// runs in Japanese and in English when it runs in English, whatever the
// system's locale, and the box refusing a name of no type is titled "Error"
// in the program's language; the save dialog names each file type once. Every save dialog of a still
// picture (picture, measurements, counts) writes the type chosen, with its
// extension and in its format, whether the proposed name is kept or a bare
// name typed; a picture name of no known type is refused with the types.
// The drawing settings' font chooser, Qt's font dialog in a window of the
// program's, ends with one key: Escape with the font as it was, Enter with
// the font chosen in its list, and nothing of it stays on screen.
#include "tests/e2e/E2eApp.h"

#include "app/FileUtil.h"
#include "app/QtTranslation.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/MeasurePreview.h"
#include "dialogs/MeasureSetDlg.h"
#include "dialogs/TabPageDlg.h"
#include "measure/LogFont.h"
#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/SpotFrames.h"
#include "view/ImageDlg.h"

#include <QComboBox>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace zmtest;

constexpr int32_t kSaveItem = 4;
constexpr int32_t kDeleteItem = 21;
constexpr int32_t kMeasureSaveItem = 22;
constexpr int32_t kCountItem = 23;
constexpr int32_t kCountSaveItem = 26;
constexpr int32_t kDrawingSettingsItem = 19;

// What a user reads in Qt's own dialogs.
struct QTDIALOGTEXTS {
    QStringList boxButtons;   // Yes, No
    QString saveTitle;
    QStringList saveLabels;   // look in, file name, files of type
    QStringList saveButtons;  // save, cancel
    QStringList types;        // the file types, in order
    QString undo;             // the first entry of the name box's context menu, without its shortcut
    QString listedType;       // the type of a bitmap in the list of files
    QString listedFolderType; // the type of a folder there
    QString errorCaption;     // the title of a box without one of its own
};

struct QTDIALOGCASE {
    E2eLanguage language;
    QTDIALOGTEXTS texts;
};

QString Ja(const char* text)
{
    return QString::fromUtf8(text);
}

const QTDIALOGCASE kQtDialogCases[] = {
    {E2eLanguage::Japanese,
     {{Ja("はい(&Y)"), Ja("いいえ(&N)")},
      Ja("名前を付けて保存"),
      {Ja("アドレス:"), Ja("ファイル名(&N):"), Ja("ファイルの種類:")},
      {Ja("保存(&S)"), Ja("キャンセル")},
      {Ja("ビットマップファイル(*.bmp)"), Ja("JPEGファイル(*.jpg)"), Ja("TIFFファイル(*.tif)"), Ja("PNGファイル(*.png)"),
       Ja("CSVファイル(*.csv)")},
      Ja("元に戻す(&U)"), Ja("Windows BMP 画像"), Ja("フォルダ"), Ja("エラー")}},
    {E2eLanguage::English,
     {{"&Yes", "&No"},
      "Save As",
      {"Look in:", "File &name:", "Files of type:"},
      {"&Save", "Cancel"},
      {"Bitmap file (*.bmp)", "JPEG file (*.jpg)", "TIFF file (*.tif)", "PNG file (*.png)", "CSV file (*.csv)"},
      "&Undo", "Windows BMP image", "Folder", "Error"}},
};

void PrintTo(const QTDIALOGCASE& c, std::ostream* os)
{
    *os << (c.language == E2eLanguage::English ? "English" : "Japanese");
}

class QtDialogsPath : public ::testing::TestWithParam<QTDIALOGCASE> {
protected:
    QtDialogsPath() : m_App("qtdialogs", GetParam().language) {}

    CImageDlg& Window() const { return m_App.Main().m_ImageDlg[0]; }

    CE2eApp m_App;
};

// Texts as one line in a test's message.
std::string Listed(const QStringList& texts)
{
    return texts.join(" | ").toStdString();
}

// The next message box of the program, as soon as it shows over whatever
// modal window is open, goes to answer (which closes it).
void AnswerNextBox(const std::function<void(QMessageBox&)>& answer)
{
    CE2eApp::AnswerNextModal([answer](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            answer(*box);
        else
            AnswerNextBox(answer);
    });
}

QString LabelText(const QWidget& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(name);
    return label ? label->text() : QString("(no %1)").arg(name);
}

QString ButtonText(const QDialogButtonBox* buttons, QDialogButtonBox::StandardButton which)
{
    const QPushButton* button = buttons ? buttons->button(which) : nullptr;
    return button ? button->text() : QString("(none)");
}

// What the shown save dialog says.
void ReadSaveDialog(const QFileDialog& dialog, QTDIALOGTEXTS& shown)
{
    shown.saveTitle = dialog.windowTitle();
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        shown.saveLabels << LabelText(dialog, name);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    shown.saveButtons << ButtonText(buttons, QDialogButtonBox::Save) << ButtonText(buttons, QDialogButtonBox::Cancel);
    if (const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < types->count(); ++i)
            shown.types << types->itemText(i);
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        const std::unique_ptr<QMenu> menu(name->createStandardContextMenu());
        shown.undo = menu->actions().value(0) ? menu->actions()[0]->text().section(u'\t', 0, 0) : QString();
    }
}

TEST_P(QtDialogsPath, MessageBoxAndSaveDialogSpeakTheProgramsLanguage)
{
    const QTDIALOGTEXTS& expected = GetParam().texts;
    const std::string picture = m_App.Work() / "spots.bmp";
    {
        const CDibImage frame = MakeSpotFrame(24, 320, 240, {{40, 40, 30, 20}});
        ASSERT_TRUE(SaveImageFile(FromUtf8(picture).c_str(), &frame, 90, 8, 1));
    }
    std::filesystem::create_directory(m_App.Work() / "shots");
    m_App.Run([&](CMainDlg&) {
        m_App.DropFiles(Window(), {QString::fromStdString(picture)});
        ASSERT_FALSE(Window().m_Still.Copy().IsEmpty());

        // The save item opens the save dialog; cancelled, it writes nothing.
        QTDIALOGTEXTS shown;
        LISTEDFILE listed;
        LISTEDFILE folder;
        bool saw = false;
        CE2eApp::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            saw = true;
            ReadSaveDialog(*dialog, shown);
            listed = ListedFile(*dialog, "spots.bmp");
            folder = ListedFile(*dialog, "shots");
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            m_App.Shot("savedialog");
            dialog->reject();
        });
        m_App.ClickItem(kSaveItem);
        ASSERT_TRUE(saw);
        EXPECT_EQ(shown.saveTitle.toStdString(), expected.saveTitle.toStdString());
        EXPECT_EQ(Listed(shown.saveLabels), Listed(expected.saveLabels));
        EXPECT_EQ(Listed(shown.saveButtons), Listed(expected.saveButtons));
        EXPECT_EQ(Listed(shown.types), Listed(expected.types));
        EXPECT_EQ(shown.undo.toStdString(), expected.undo.toStdString());
        // The list of files: the picture's type, size and date.
        const QLocale language = CQtTranslation::ProgramLocale(theApp.m_Language);
        const QFileInfo file(QString::fromStdString(picture));
        EXPECT_EQ(listed.type.toStdString(), expected.listedType.toStdString());
        EXPECT_EQ(listed.size.toStdString(), language.formattedDataSize(file.size()).toStdString());
        EXPECT_EQ(listed.date.toStdString(), language.toString(file.lastModified(), QLocale::ShortFormat).toStdString());
        EXPECT_EQ(folder.type.toStdString(), expected.listedFolderType.toStdString());

        // A distance, then the delete item with no row chosen: the program
        // asks before it deletes every measurement, in a real box this time.
        m_App.ClickItem(ITEM_LENGTH);
        m_App.ClickImage(Window(), 40, 100);
        m_App.ClickImage(Window(), 200, 100);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        SetMessageBoxAnswerer({});
        CE2eApp::AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << modal->metaObject()->className();
            for (const QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No})
                shown.boxButtons << (box->button(which) ? box->button(which)->text() : QString("(none)"));
            m_App.Shot("messagebox");
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (yes)
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                box->reject();
        });
        m_App.ClickItem(kDeleteItem);

        // A picture name of no type: the box that refuses it has no title of
        // its own and is titled with the program's word for an error.
        QString refusal;
        CE2eApp::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            AnswerNextBox([&](QMessageBox& box) {
                refusal = box.windowTitle();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
                m_App.Shot("refusal");
                box.accept();
            });
            SaveAsUser(*dialog, 4, "spots.gif");
            dialog->reject();
        });
        m_App.ClickItem(kSaveItem);
        EXPECT_EQ(refusal.toStdString(), expected.errorCaption.toStdString());
        const CMessageBoxRecorder later;  // any later box is answered again
        EXPECT_EQ(Listed(shown.boxButtons), Listed(expected.boxButtons));
        EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0) << "the box's yes deletes the distance";
    });
}

// The chooser that the result page's font button (6006) opens, ended by
// key typed into its window (where its keyboard focus is) after before()
// ran in it. What the key left on screen of it, with a shot before and
// after.
std::string EndChooserWithKey(CE2eApp& app, QPushButton& change, Qt::Key key, const std::function<void(QDialog&)>& before,
                              const char* shotBefore, const char* shotAfter)
{
    std::string left = "(the chooser did not open)";
    CE2eApp::AnswerNextModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QDialog*>(modal);
        ASSERT_TRUE(chooser && chooser->findChild<QFontDialog*>()) << modal->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->focusWidget() != nullptr; }, 5000));
        before(*chooser);
        app.Shot(shotBefore);
        QTest::keyClick(chooser->windowHandle(), key);
        left.clear();
        if (chooser->isVisible()) {
            left = "\"" + chooser->windowTitle().toStdString() + "\" with "
                   + (chooser->findChild<QFontDialog*>()->isVisible() ? "its font lists" : "only its colour and buttons");
            chooser->reject();
        }
    });
    QTest::mouseClick(&change, Qt::LeftButton);
    CE2eApp::Pump(20);
    app.Shot(shotAfter);
    return left;
}

TEST_P(QtDialogsPath, FontChooserEndsWithOneKey)
{
    m_App.Run([&](CMainDlg&) {
        m_App.ClickItem(kDrawingSettingsItem);
        auto* settings = qobject_cast<CMeasureSetDlg*>(theApp.m_MeasureSetDlg);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
        settings->m_Tab->setCurrentIndex(TAB_RESULT);
        auto* change = settings->m_Pages[TAB_RESULT]->findChild<QPushButton*>("6006");
        ASSERT_NE(change, nullptr);
        const LOGFONTW start = theApp.m_MeasureStyle.m_Font;
        // The chooser opens with the keyboard in its font list.
        const auto fontList = [](QDialog& chooser) { return qobject_cast<QListView*>(chooser.focusWidget()); };

        std::string left = EndChooserWithKey(m_App, *change, Qt::Key_Escape, [&](QDialog& chooser) {
            ASSERT_NE(fontList(chooser), nullptr)
                << "the keyboard is not in the font list but in " << chooser.focusWidget()->metaObject()->className();
        }, "fontchooser", "fontescaped");
        EXPECT_EQ(left, "") << "Escape in the font list left on screen: " << left;
        EXPECT_EQ(LogFontFace(theApp.m_MeasureStyle.m_Font).toStdString(), LogFontFace(start).toStdString());
        EXPECT_EQ(theApp.m_MeasureStyle.m_Font.lfHeight, start.lfHeight);

        // The next font in the list, then Enter: the page's font is that one.
        QString family;
        left = EndChooserWithKey(m_App, *change, Qt::Key_Return, [&](QDialog& chooser) {
            QListView* list = fontList(chooser);
            ASSERT_NE(list, nullptr) << "the keyboard is not in the font list";
            QTest::keyClick(chooser.windowHandle(), Qt::Key_Down);
            family = list->currentIndex().data().toString();
        }, "fontmoved", "fontentered");
        EXPECT_EQ(left, "") << "Enter in the font list left on screen: " << left;
        ASSERT_FALSE(family.isEmpty());
        EXPECT_NE(family.toStdString(), LogFontFace(start).toStdString());
        EXPECT_EQ(LogFontFace(theApp.m_MeasureStyle.m_Font).toStdString(), family.toStdString());
        settings->findChild<QPushButton*>("2")->click();
    });
}

// What a file of a type starts or ends with, as its reader knows it.
struct WRITTENTYPE {
    const char* extension;
    std::string (*check)(const std::string& bytes);  // empty when the bytes are of the type
};

std::string StartsWith(const std::string& bytes, const std::string& magic, const char* what)
{
    return bytes.compare(0, magic.size(), magic) == 0 ? std::string() : std::string("not ") + what;
}

// A picture of the spot frame's size read back by the image library.
std::string PictureOfSize(const std::string& path)
{
    CDibImage image;
    if (!LoadImageFile(FromUtf8(path).c_str(), &image, 8, 0))
        return "unreadable picture";
    return image.m_Width == 320 && image.m_Height == 240 ? std::string() : "picture of another size";
}

// One comma-separated line per picture row, a value per column.
std::string CsvPicture(const std::string& bytes)
{
    const std::string first = bytes.substr(0, bytes.find("\r\n"));
    if (std::count(bytes.begin(), bytes.end(), '\n') != 240)
        return "not 240 rows";
    return std::count(first.begin(), first.end(), ',') == 319 ? std::string() : "not 320 values a row";
}

const std::string kUtf16Bom("\xFF\xFE", 2);
const std::string kUtf16Tab("\t\0", 2);
const std::string kUtf16Comma(",\0", 2);

// The measurement list as text: UTF-16 with tabs or with commas.
std::string TabText(const std::string& bytes)
{
    return bytes.rfind(kUtf16Bom, 0) == 0 && bytes.find(kUtf16Tab) != std::string::npos ? std::string() : "no tab text";
}

std::string CommaText(const std::string& bytes)
{
    return bytes.rfind(kUtf16Bom, 0) == 0 && bytes.find(kUtf16Comma) != std::string::npos
                   && bytes.find(kUtf16Tab) == std::string::npos
               ? std::string()
               : "no comma text";
}

std::string Records(const std::string& bytes)
{
    return bytes.size() > 12 && bytes.compare(bytes.size() - 12, 8, "_MES1200") == 0 ? std::string() : "no records";
}

// The count list: one line per row, the number and the count.
std::string CountTabs(const std::string& bytes)
{
    return bytes.rfind("1\t", 0) == 0 && bytes.size() > 4 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0
               ? std::string()
               : "no tab count line";
}

std::string CountCommas(const std::string& bytes)
{
    return bytes.rfind("1,", 0) == 0 && bytes.size() > 4 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0
               ? std::string()
               : "no comma count line";
}

const WRITTENTYPE kPictureTypes[] = {
    {".bmp", [](const std::string& b) { return StartsWith(b, "BM", "a bitmap"); }},
    {".jpg", [](const std::string& b) { return StartsWith(b, "\xFF\xD8\xFF", "a JPEG"); }},
    {".tif", [](const std::string& b) { return StartsWith(b, std::string("II*\0", 4), "a TIFF"); }},
    {".png", [](const std::string& b) { return StartsWith(b, "\x89PNG", "a PNG"); }},
    {".csv", CsvPicture},
};
const WRITTENTYPE kMeasureTypes[] = {{".csv", TabText}, {".csv", CommaText}, {".mes", Records}};
const WRITTENTYPE kCountTypes[] = {{".csv", CountTabs}, {".csv", CountCommas}};

class SaveDialogsPath : public QtDialogsPath {
protected:
    // Saves through the dialog that item opens, once for each type of
    // types: with the proposed name kept and with a bare name typed. Each
    // file written has the type's extension and format.
    template <size_t N>
    void SaveEveryType(int32_t item, const WRITTENTYPE (&types)[N], const char* bare, bool picture)
    {
        for (int type = 1; type <= int(N); ++type) {
            for (const bool typed : {false, true}) {
                SCOPED_TRACE(std::string(bare) + " type " + std::to_string(type) + (typed ? " typed" : " proposed"));
                const QString name = typed ? QString("%1%2").arg(bare).arg(type) : QString();
                QString proposed;
                bool saw = false;
                CE2eApp::AnswerNextModal([&](QWidget* modal) {
                    auto* dialog = qobject_cast<QFileDialog*>(modal);
                    ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
                    saw = true;
                    proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                    SaveAsUser(*dialog, type, name);
                });
                m_App.ClickItem(item);
                ASSERT_TRUE(saw);
                const QString stem = typed ? name : QFileInfo(proposed).completeBaseName();
                const std::string written = m_App.Work() / (stem.toStdString() + types[type - 1].extension);
                ASSERT_TRUE(std::filesystem::exists(written)) << written << " (proposed " << proposed.toStdString() << ")";
                EXPECT_EQ(types[type - 1].check(ReadFileBytes(written)), "") << written;
                if (picture) {
                    if (type != 5) {
                        EXPECT_EQ(PictureOfSize(written), "") << written;
                    }
                    EXPECT_EQ(theApp.m_Save.FilterIndex, type) << "the type remembered is the type written";
                }
                EXPECT_FALSE(std::filesystem::exists(m_App.Work() / stem.toStdString())) << "no file without extension";
            }
        }
    }
};

TEST_P(SaveDialogsPath, EachSaveDialogWritesTheTypeChosen)
{
    const std::string picture = m_App.Work() / "spots.bmp";
    {
        const CDibImage frame = MakeSpotFrame(24, 320, 240, {{40, 40, 30, 20}});
        ASSERT_TRUE(SaveImageFile(FromUtf8(picture).c_str(), &frame, 90, 8, 1));
    }
    m_App.Run([&](CMainDlg& main) {
        m_App.DropFiles(Window(), {QString::fromStdString(picture)});
        ASSERT_FALSE(Window().m_Still.Copy().IsEmpty());
        SaveEveryType(kSaveItem, kPictureTypes, "picture", true);

        // A picture name of no type the dialog lists: the user is told the
        // types, the dialog stays open, nothing is written.
        const size_t boxes = m_App.Boxes().Count();
        bool refused = false;
        CE2eApp::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            SaveAsUser(*dialog, 4, "picture.gif");
            refused = dialog->isVisible();
            dialog->reject();
        });
        m_App.ClickItem(kSaveItem);
        EXPECT_TRUE(refused);
        EXPECT_FALSE(std::filesystem::exists(m_App.Work() / "picture.gif"));
        ASSERT_EQ(m_App.Boxes().Count(), boxes + 1);
        const QString told = m_App.Boxes().Calls().back().text;
        EXPECT_TRUE(told.contains("picture.gif")) << told.toStdString();
        for (const QString& type : CFileUtil::NameFiltersFromText(CE2eApp::Text(3059)))
            EXPECT_TRUE(told.contains(type)) << told.toStdString();

        // The measurements of a distance.
        m_App.ClickItem(ITEM_LENGTH);
        m_App.ClickImage(Window(), 40, 100);
        m_App.ClickImage(Window(), 200, 100);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        SaveEveryType(kMeasureSaveItem, kMeasureTypes, "distance", false);

        // Two counted points.
        m_App.ClickItem(kCountItem);
        m_App.ClickImage(Window(), 60, 60);
        m_App.ClickImage(Window(), 120, 60);
        m_App.ClickImage(Window(), 120, 60, Qt::RightButton);
        ASSERT_GE(main.m_ControlDlg.CounterList()->topLevelItemCount(), 1);
        SaveEveryType(kCountSaveItem, kCountTypes, "count", false);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveDialogsPath, ::testing::ValuesIn(kQtDialogCases), [](const auto& info) {
    return std::string(info.param.language == E2eLanguage::English ? "English" : "Japanese");
});

INSTANTIATE_TEST_SUITE_P(Languages, QtDialogsPath, ::testing::ValuesIn(kQtDialogCases), [](const auto& info) {
    return std::string(info.param.language == E2eLanguage::English ? "English" : "Japanese");
});

}  // namespace
