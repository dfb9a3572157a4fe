// The font chooser of the drawing settings, Qt's font dialog inside a
// window of the program's with the colour box and OK and Cancel: Escape
// ends the whole window with nothing changed and Enter ends it as OK with
// the font and the colour chosen, wherever the keyboard is in it (the font
// list, the size box, an effect's check box, the OK button), and nothing of
// it stays on screen.
#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/FontChooser.h"
#include "measure/LogFont.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {

// The list of the font dialog that lists the families: the longest one.
QWidget* FontList(QDialog& chooser)
{
    QListView* longest = nullptr;
    for (QListView* list : chooser.findChild<QFontDialog*>()->findChildren<QListView*>())
        if (!longest || list->model()->rowCount() > longest->model()->rowCount())
            longest = list;
    return longest;
}

// The size box: the font dialog's one edit box that takes typing.
QWidget* SizeBox(QDialog& chooser)
{
    for (QLineEdit* edit : chooser.findChild<QFontDialog*>()->findChildren<QLineEdit*>())
        if (!edit->isReadOnly())
            return edit;
    return nullptr;
}

QWidget* EffectBox(QDialog& chooser)
{
    return chooser.findChild<QFontDialog*>()->findChild<QCheckBox*>();
}

QWidget* OkButton(QDialog& chooser)
{
    for (QDialogButtonBox* buttons : chooser.findChildren<QDialogButtonBox*>())
        if (buttons->isVisible())
            return buttons->button(QDialogButtonBox::Ok);
    return nullptr;
}

// The windows on screen but owner, the chooser's parts named.
std::string OnScreen(QDialog* chooser, const QWidget& owner)
{
    std::string shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == chooser || window == &owner)
            continue;
        shown += " \"" + window->windowTitle().toStdString() + "\" (" + window->metaObject()->className() + ")";
    }
    if (chooser && chooser->isVisible()) {
        const QFontDialog* fonts = chooser->findChild<QFontDialog*>();
        shown += " \"" + chooser->windowTitle().toStdString() + "\" with "
                 + (fonts && fonts->isVisible() ? "its font lists" : "no font lists, only its colour and buttons");
    }
    return shown;
}

struct KEYCASE {
    const char* place;
    QWidget* (*find)(QDialog&);
    Qt::Key key;
};

void PrintTo(const KEYCASE& c, std::ostream* os)
{
    *os << (c.key == Qt::Key_Escape ? "Escape" : "Enter") << " in the " << c.place;
}

class FontChooserTest : public ::testing::TestWithParam<KEYCASE> {
protected:
    void SetUp() override
    {
        m_OldFonts = SetFontChooser({});  // the platform's chooser
        m_OldColours = SetColorChooser([](QWidget*, COLORREF* colour) {
            *colour = kChosenColour;
            return true;
        });
        m_Env.m_Main.show();
    }
    void TearDown() override
    {
        SetColorChooser(m_OldColours);
        SetFontChooser(m_OldFonts);
    }

    static constexpr COLORREF kStartColour = 0x0000FF;
    static constexpr COLORREF kChosenColour = 0x00A05000;

    CDialogTestEnvironment m_Env;
    FONTCHOOSER m_OldFonts;
    COLORCHOOSER m_OldColours;
};

TEST_P(FontChooserTest, OneKeyEndsTheWholeChooser)
{
    const KEYCASE& c = GetParam();
    const bool ok = c.key != Qt::Key_Escape;
    const LOGFONTW start = LogFontFromFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    LOGFONTW font = start;
    COLORREF colour = kStartColour;
    QString family;      // the family the user moved to
    std::string left;    // what stayed on screen after the key
    std::string where;   // where the key went
    bool pressed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pressed || !chooser || !chooser->findChild<QFontDialog*>())
            return;
        pressed = true;
        poll.stop();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        // Another family and another colour, as a user chooses them.
        QWidget* list = FontList(*chooser);
        list->setFocus();
        QTest::keyClick(chooser->windowHandle(), Qt::Key_Down);
        family = static_cast<QListView*>(list)->currentIndex().data().toString();
        QTest::mouseClick(chooser->findChild<CColorBox*>(), Qt::LeftButton);
        QWidget* target = c.find(*chooser);
        ASSERT_NE(target, nullptr) << c.place;
        target->setFocus();
        ASSERT_EQ(chooser->focusWidget(), target) << c.place;
        where = target->metaObject()->className();
        // Typed into the window: the key goes where its focus is.
        QTest::keyClick(chooser->windowHandle(), c.key);
        left = OnScreen(chooser, m_Env.m_Main);
        if (chooser->isVisible())
            chooser->reject();
    });
    poll.start(5);
    const bool chosen = ChooseFontDlg(&m_Env.m_Main, &font, &colour);
    ASSERT_TRUE(pressed);
    const std::string key = (ok ? "Enter" : "Escape") + std::string(" in the ") + c.place + " (" + where + ")";
    EXPECT_EQ(left, "") << key << " left on screen:" << left;
    EXPECT_EQ(chosen, ok) << key;
    ASSERT_FALSE(family.isEmpty());
    if (ok) {
        EXPECT_EQ(LogFontFace(font).toStdString(), family.toStdString()) << key;
        EXPECT_EQ(colour, kChosenColour) << key;
    } else {
        EXPECT_EQ(LogFontFace(font).toStdString(), LogFontFace(start).toStdString()) << key;
        EXPECT_EQ(font.lfHeight, start.lfHeight) << key;
        EXPECT_EQ(colour, kStartColour) << key;
    }
}

const KEYCASE kKeyCases[] = {
    {"font list", FontList, Qt::Key_Escape},    {"font list", FontList, Qt::Key_Return},
    {"size box", SizeBox, Qt::Key_Escape},      {"size box", SizeBox, Qt::Key_Return},
    {"effect box", EffectBox, Qt::Key_Escape},  {"effect box", EffectBox, Qt::Key_Enter},
    {"OK button", OkButton, Qt::Key_Escape},    {"OK button", OkButton, Qt::Key_Return},
};

INSTANTIATE_TEST_SUITE_P(Keys, FontChooserTest, ::testing::ValuesIn(kKeyCases), [](const auto& info) {
    std::string name = std::string(info.param.place) + (info.param.key == Qt::Key_Escape ? "Escape" : "Enter");
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
});

}  // namespace
