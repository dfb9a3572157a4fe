// The dialogs the image windows reach through the installed hooks: the text
// dialog answers OK with the edited text or cancel, the profile window is
// shown under its owner and marks its entry closed when closed.
#include "dialogs/ImageDlgHooks.h"

#include "dialogs/ProfileDlg.h"
#include "dialogs/TextDlg.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ImageDlgHooksTest : public ::testing::Test {
protected:
    void SetUp() override { InstallImageDlgHooks(); }
    void TearDown() override
    {
        CImageDlg::s_AskText = nullptr;
        CImageDlg::s_CreateProfileWindow = nullptr;
        while (theApp.m_ProfileList.Count() > 0)
            theApp.m_ProfileList.RemoveLast();
    }

    CDialogTestEnvironment m_Env;
};

// Answers the next modal text dialog: the text given and OK, or cancel.
void AnswerTextDialog(QString text, bool ok)
{
    QTimer::singleShot(0, [text, ok] {
        auto* dialog = qobject_cast<CTextDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_Edit->toPlainText(), "old");
        dialog->m_Edit->setPlainText(text);
        if (ok)
            dialog->OnOK();
        else
            dialog->done(2);
    });
}

}  // namespace

TEST_F(ImageDlgHooksTest, TextDialogAnswersOkWithTheTextOrCancel)
{
    QWidget owner;
    ASSERT_TRUE(CImageDlg::s_AskText);
    char16_t text[1024] = u"old";
    AnswerTextDialog("new\nline", true);
    EXPECT_EQ(CImageDlg::s_AskText(&owner, text, 1024), 1);
    EXPECT_EQ(std::u16string(text), u"new\r\nline");

    std::copy_n(u"old", 4, text);
    AnswerTextDialog("ignored", false);
    EXPECT_EQ(CImageDlg::s_AskText(&owner, text, 1024), 0);
    EXPECT_EQ(std::u16string(text), u"old");
}

TEST_F(ImageDlgHooksTest, ProfileWindowIsShownUnderItsOwnerAndMarksItsEntryClosed)
{
    QWidget owner;
    owner.show();
    const int32_t index = theApp.m_ProfileList.Append();
    ASSERT_TRUE(CImageDlg::s_CreateProfileWindow);
    std::unique_ptr<QWidget> window(CImageDlg::s_CreateProfileWindow(&owner, index));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "6232");
    EXPECT_EQ(window->parentWidget(), &owner);
    EXPECT_TRUE(window->isVisible());
    PROFILEENTRY* entry = theApp.m_ProfileList.At(index);
    entry->Window = window.get();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(entry->Closed.load(), 1);
}
