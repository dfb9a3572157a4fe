// The text dialog: what OK stores (line ends, the 1023-unit cut without
// splitting a character), Cancel, and a right press acting as OK.
#include "dialogs/TextDlg.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks how the text dialog moves text between its edit field and the fixed UTF-16 buffer m_Text.
// The store tests call StoreText and ShownText directly on a buffer, while the fixture tests run
// the whole dialog through DoModal and end it by button, key or mouse. Results are read back up to
// the terminator, so a buffer left without one would show up as wrong text.
std::u16string Stored(const CTextDlg& dialog)
{
    return std::u16string(dialog.m_Text);
}

TEST(TextDlgStore, CutsAtTheLastWholeCharacter)
{
    const QString emoji = QString::fromUtf8("😀");  // two UTF-16 units
    // The units column is the expected length. 1022 letters plus an emoji make 1024 units, and a
    // plain cut at 1023 would keep half of the pair, so the whole emoji goes and 1022 remain. With
    // 1021 letters the emoji ends at 1023 and stays, and only the "e" is dropped.
    struct {
        const char* what;
        QString shown;
        size_t units;
    } cases[] = {
        {"1500 characters", QString(1500, u'a'), 1023},
        {"exactly 1023", QString(1023, u'b'), 1023},
        {"emoji across units 1023 and 1024", QString(1022, u'c') + emoji, 1022},
        {"emoji ending at unit 1023", QString(1021, u'd') + emoji + u'e', 1023},
        {"empty", QString(), 0},
    };
    for (const auto& c : cases) {
        char16_t text[TEXT_DLG_CAPACITY];
        // Filled with a visible character so that the terminator must come from StoreText; a
        // zeroed buffer would hide a missing one.
        std::fill(std::begin(text), std::end(text), u'#');
        CTextDlg::StoreText(text, TEXT_DLG_CAPACITY, c.shown);
        EXPECT_EQ(std::u16string(text).size(), c.units) << c.what;
        EXPECT_EQ(text[c.units], 0) << c.what;
    }
}

TEST(TextDlgStore, LineBreaksAreStoredAsCarriageReturnLineFeed)
{
    char16_t text[TEXT_DLG_CAPACITY] = {};
    CTextDlg::StoreText(text, TEXT_DLG_CAPACITY, QStringLiteral("first\nsecond"));
    EXPECT_EQ(std::u16string(text), u"first\r\nsecond");
    // The way back joins the pair into one line feed again, so showing and storing repeatedly does
    // not add breaks.
    EXPECT_EQ(CTextDlg::ShownText(text, TEXT_DLG_CAPACITY), QStringLiteral("first\nsecond"));
}

class TextDlgTest : public ::testing::Test {
protected:
    // Runs the dialog with m_Text and lets act end it; the result.
    int Run(CTextDlg& dialog, const std::function<void()>& act)
    {
        // DoModal returns only when the dialog has ended, so the action is queued beforehand and
        // runs inside the dialog's own event loop. An action that ends nothing would leave the
        // test waiting.
        QTimer::singleShot(0, act);
        return dialog.DoModal();
    }
    CDialogTestEnvironment m_Env;
};

TEST_F(TextDlgTest, TwoLineTextRoundTrips)
{
    CTextDlg dialog;
    // Eleven units, with the break counting as two, plus the terminator.
    std::copy_n(u"top\r\nbottom", 12, dialog.m_Text);
    const int result = Run(dialog, [&] {
        EXPECT_EQ(dialog.m_Edit->toPlainText(), QStringLiteral("top\nbottom"));
        // Two blocks, not three: the carriage return and the line feed must count as one break.
        EXPECT_EQ(dialog.m_Edit->blockCount(), 2);
        dialog.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored(dialog), u"top\r\nbottom");
}

TEST_F(TextDlgTest, TypedLongTextStoresItsFirst1023Units)
{
    CTextDlg dialog;
    const int result = Run(dialog, [&] {
        dialog.m_Edit->setPlainText(QString(1500, u'x'));
        // Moves to the end first, so the added break lies after the 1500 letters and is cut off
        // with the rest beyond 1023.
        QTest::keyClick(dialog.m_Edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(dialog.m_Edit, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter is a line break";
        dialog.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored(dialog), std::u16string(1023, u'x'));
}

TEST_F(TextDlgTest, CancelLeavesTheText)
{
    CTextDlg dialog;
    std::copy_n(u"keep", 5, dialog.m_Text);
    const int result = Run(dialog, [&] {
        dialog.m_Edit->setPlainText(QStringLiteral("changed"));
        dialog.findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Stored(dialog), u"keep");
    // Runs the same dialog object a second time, so this also shows that a cancelled run leaves it
    // usable.
    const int escaped = Run(dialog, [&] {
        dialog.m_Edit->setPlainText(QStringLiteral("changed"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(escaped, 2);
    EXPECT_EQ(Stored(dialog), u"keep");
}

TEST_F(TextDlgTest, RightPressActsAsOK)
{
    CTextDlg dialog;
    const int result = Run(dialog, [&] {
        dialog.m_Edit->setPlainText(QStringLiteral("by right press"));
        // Aimed at the dialog's own corner rather than the edit field. The press alone must end
        // the run, so the release follows after DoModal has returned.
        QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(2, 2));
    });
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored(dialog), u"by right press");
}

}  // namespace
