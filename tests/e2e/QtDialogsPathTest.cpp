// Qt's own dialogs in the program's language: the question before every
// measurement is deleted (a message box) and the picture save dialog show
// their buttons, title, labels and the name box's context menu in Japanese
// when the program runs in Japanese and in English when it runs in English;
// the save dialog names each file type once.
#include "tests/e2e/E2eApp.h"

#include "dialogs/ControlItems.h"
#include "imaging/ImageFile.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/support/SpotFrames.h"
#include "view/ImageDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace zmtest;

constexpr int32_t kSaveItem = 4;
constexpr int32_t kDeleteItem = 21;

// What a user reads in Qt's own dialogs.
struct QTDIALOGTEXTS {
    QStringList boxButtons;   // Yes, No
    QString saveTitle;
    QStringList saveLabels;   // look in, file name, files of type
    QStringList saveButtons;  // save, cancel
    QStringList types;        // the file types, in order
    QString undo;             // the first entry of the name box's context menu, without its shortcut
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
      Ja("元に戻す(&U)")}},
    {E2eLanguage::English,
     {{"&Yes", "&No"},
      "Save As",
      {"Look in:", "File &name:", "Files of type:"},
      {"&Save", "Cancel"},
      {"Bitmap file (*.bmp)", "JPEG file (*.jpg)", "TIFF file (*.tif)", "PNG file (*.png)", "CSV file (*.csv)"},
      "&Undo"}},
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
    m_App.Run([&](CMainDlg&) {
        m_App.DropFiles(Window(), {QString::fromStdString(picture)});
        ASSERT_FALSE(Window().m_Still.Copy().IsEmpty());

        // The save item opens the save dialog; cancelled, it writes nothing.
        QTDIALOGTEXTS shown;
        bool saw = false;
        CE2eApp::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            saw = true;
            ReadSaveDialog(*dialog, shown);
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
        const CMessageBoxRecorder later;  // any later box is answered again
        EXPECT_EQ(Listed(shown.boxButtons), Listed(expected.boxButtons));
        EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0) << "the box's yes deletes the distance";
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, QtDialogsPath, ::testing::ValuesIn(kQtDialogCases), [](const auto& info) {
    return std::string(info.param.language == E2eLanguage::English ? "English" : "Japanese");
});

}  // namespace
