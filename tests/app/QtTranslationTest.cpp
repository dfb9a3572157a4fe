// Qt's own texts (standard buttons, file dialogs, edit fields' context
// menus) follow the language the program runs in, back and forth.
#include "app/QtTranslation.h"

#include "app/LanguageChoice.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
