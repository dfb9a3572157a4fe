/*
 * Opens the about dialog in a chosen language and checks its texts, its link and its OK button. A
 * helper sets the language and version in the application object, shows the dialog and collects
 * the addresses the link would open, so that clicks can be checked without a browser. The
 * application object is shared by the tests, so the language has to be set before a dialog is made
 * and put back afterwards.
 */
#include "shell/AboutDlg.h"
#include "app/ZurazuzApp.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct AboutBox {
    explicit AboutBox(int32_t language)
    {
        theApp.m_Language = language;
        theApp.FormatCaption(u"1.2.3");
        dialog = std::make_unique<CAboutDlg>();
        // The lambda keeps a pointer to this box. The unique_ptr member rules out copying and the
        // declared destructor rules out an implicit move, so the pointer stays good.
        dialog->m_OpenUrl = [this](const QString& address) { opened << address; };
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        link = dialog->findChild<QLabel*>("151");
    }
    ~AboutBox() { theApp.m_Language = 0; }

    std::unique_ptr<CAboutDlg> dialog;
    QLabel* link = nullptr;
    QStringList opened;
};

QColor LinkColour(const QLabel* link)
{
    return link->palette().color(QPalette::WindowText);
}

TEST(AboutDlg, ShowsCaptionNoticeAndTheLinkOfTheLanguage)
{
    AboutBox japanese(0);
    EXPECT_EQ(japanese.dialog->windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(japanese.dialog->findChild<QLabel*>("1107")->text(), "ZorMeasure for ZELT/REDE Version 1.2.3");
    EXPECT_FALSE(japanese.dialog->findChild<QLabel*>("1176")->text().isEmpty());
    EXPECT_EQ(japanese.link->text(), kMakerPageJapanese);

    // This sets the shared language to 1 while the first box is still open, so the Japanese checks
    // come before it.
    AboutBox english(1);
    EXPECT_EQ(english.link->text(), kMakerPageEnglish);
    QTest::mouseClick(english.link, Qt::LeftButton);
    EXPECT_EQ(english.opened, QStringList{kMakerPageEnglish});
}

TEST(AboutDlg, LinkTurnsRedAndUnderlinedUnderTheCursor)
{
    AboutBox box(0);
    EXPECT_EQ(box.dialog->m_Hover, 0);
    EXPECT_EQ(LinkColour(box.link), QColor(0, 0, 255));
    EXPECT_FALSE(box.link->font().underline());

    QTest::mouseMove(box.link, box.link->rect().center());
    EXPECT_EQ(box.dialog->m_Hover, 1);
    EXPECT_EQ(LinkColour(box.link), QColor(255, 0, 0));
    EXPECT_TRUE(box.link->font().underline());
    EXPECT_EQ(box.link->cursor().shape(), Qt::PointingHandCursor);

    // Off the link, over the dialog.
    QTest::mouseMove(box.dialog.get(), QPoint(2, box.dialog->height() - 2));
    EXPECT_EQ(box.dialog->m_Hover, 0);
    EXPECT_EQ(LinkColour(box.link), QColor(0, 0, 255));
    EXPECT_FALSE(box.link->font().underline());

    QTest::mouseClick(box.link, Qt::LeftButton);
    EXPECT_EQ(box.opened, QStringList{kMakerPageJapanese});
}

TEST(AboutDlg, NoLanguageNoLink)
{
    AboutBox box(2);
    EXPECT_TRUE(box.link->text().isEmpty());
    // Calls the handler directly, so that it is the handler which must open nothing when there is
    // no address.
    box.dialog->OnClickLink();
    EXPECT_TRUE(box.opened.isEmpty());
}

TEST(AboutDlg, TextsAreShownWholeAndOkCloses)
{
    AboutBox box(1);
    for (const char* id : {"1107", "1176", "151"}) {
        const QLabel* label = box.dialog->findChild<QLabel*>(id);
        // A label narrower than its size hint would cut its text off.
        EXPECT_GE(label->width(), label->sizeHint().width()) << id;
        EXPECT_TRUE(box.dialog->rect().contains(label->geometry())) << id;
    }
    auto* ok = box.dialog->findChild<QPushButton*>("1");
    EXPECT_FALSE(ok->geometry().intersects(box.dialog->findChild<QLabel*>("1107")->geometry()));
    ok->click();
    EXPECT_EQ(box.dialog->result(), QDialog::Accepted);
}

}  // namespace
