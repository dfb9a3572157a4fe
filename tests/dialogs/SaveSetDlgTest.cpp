// The quick save popup: what it shows at opening, the enabling of its
// clicks, and what it writes back however it closes.
#include "dialogs/SaveSetDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/PopupPlacement.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The popup reads theApp.m_Save when it is built and writes it back when it closes, so the fixture
// saves the whole structure and gives every test the same starting values.
class SaveSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = theApp.m_Save;
        SAVEOPTIONS& save = theApp.m_Save;
        save.Auto = 0;
        save.AutoMode = 1;
        save.Measure = 1;
        save.MeasureMode = 2;
        save.SaveArea = 0;
        save.FilterIndex = 1;
        save.FileType[0] = save.FileType[1] = 3;
        std::fill(std::begin(save.Base), std::end(save.Base), u'\0');
    }
    void TearDown() override { theApp.m_Save = m_Saved; }

    CDialogTestEnvironment m_Env;
    SAVEOPTIONS m_Saved = {};
};

// The type stored is the button's number plus one. Buttons 0 and 1 change only FileType[0] and
// leave the 3 in FileType[1]; buttons 3 and 4 write both.
TEST_F(SaveSetDlgTest, JpgKeepsTheSixteenBitTypeAndPngSetsBoth)
{
    struct {
        int button;
        int32_t type0;
        int32_t type1;
    } cases[] = {{1, 2, 3}, {3, 4, 4}, {0, 1, 3}, {4, 5, 5}};
    for (const auto& c : cases) {
        // Each popup writes its result back, so both types return to 3 before the next case.
        theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 3;
        CSaveSetDlg popup;
        popup.m_Format[c.button]->setChecked(true);
        popup.done(1);
        EXPECT_EQ(theApp.m_Save.FileType[0], c.type0) << c.button;
        EXPECT_EQ(theApp.m_Save.FileType[1], c.type1) << c.button;
    }
}

TEST_F(SaveSetDlgTest, OpeningAndClicksEnableAsTheSettingsSay)
{
    theApp.m_Save.SaveArea = 1;
    theApp.m_Save.Measure = 0;
    CSaveSetDlg popup;
    // Auto is 0, so its modes are disabled, yet the stored mode 1 is still the checked one.
    EXPECT_FALSE(popup.m_AutoMode[0]->isEnabled());
    EXPECT_TRUE(popup.m_Base->isEnabled());
    EXPECT_TRUE(popup.m_AutoMode[1]->isChecked());
    EXPECT_FALSE(popup.m_Measure->isEnabled());
    for (QRadioButton* mode : popup.m_MeasureMode)
        EXPECT_FALSE(mode->isEnabled());
    EXPECT_TRUE(popup.m_Format[0]->isChecked());
    EXPECT_TRUE(popup.m_Format[5]->isHidden());
    // SaveArea was on and this click turns it off. That frees Measure and its modes, although
    // Measure itself is still unchecked.
    popup.m_SaveArea->click();
    EXPECT_TRUE(popup.m_Measure->isEnabled());
    EXPECT_FALSE(popup.m_Measure->isChecked());
    for (QRadioButton* mode : popup.m_MeasureMode)
        EXPECT_TRUE(mode->isEnabled());
    popup.m_Auto->click();
    EXPECT_TRUE(popup.m_AutoMode[0]->isEnabled());
    // Two clicks switch Measure on and off again; switching it off is what disables the modes.
    popup.m_Measure->click();
    popup.m_Measure->click();
    EXPECT_FALSE(popup.m_MeasureMode[0]->isEnabled());
}

TEST_F(SaveSetDlgTest, EscapeAndLeavingWriteBackWhatIsShown)
{
    {
        // The inner scopes destroy each popup before the next is built, so every popup starts from
        // what the one before it wrote back.
        CSaveSetDlg popup;
        popup.open();
        popup.m_Auto->click();
        popup.m_AutoMode[0]->click();
        popup.m_Base->setText(QStringLiteral("sample"));
        // Escape closes the popup but doesn't discard: the checks below expect all three changes
        // to be stored.
        QTest::keyClick(&popup, Qt::Key_Escape);
        EXPECT_FALSE(popup.isVisible());
    }
    EXPECT_EQ(theApp.m_Save.Auto, 1);
    EXPECT_EQ(theApp.m_Save.AutoMode, 0);
    EXPECT_EQ(QString::fromUtf16(theApp.m_Save.Base), "sample");
    {
        CSaveSetDlg popup;
        popup.open();
        popup.m_MeasureMode[0]->click();
        popup.m_SaveArea->click();
        const RECT r = WindowRect(&popup);
        // Five pixels past the bottom right corner puts the pointer outside the popup, which makes
        // it close by itself.
        QCursor::setPos(QPoint(r.right + 5, r.bottom + 5));
        // The popup checks the pointer every POPUP_CLOSE_PERIOD; a busy
        // machine may take a few periods to get there.
        QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 5000);
        EXPECT_EQ(popup.result(), 1);
    }
    EXPECT_EQ(theApp.m_Save.MeasureMode, 0);
    EXPECT_EQ(theApp.m_Save.SaveArea, 1);
    {
        CSaveSetDlg popup;
        popup.open();
        popup.m_Format[3]->click();
        QTest::keyClick(&popup, Qt::Key_Return);
        EXPECT_FALSE(popup.isVisible());
    }
    // Button 3 writes both types, so the second one shows that Return stored the choice.
    EXPECT_EQ(theApp.m_Save.FileType[1], 4);
}

}  // namespace
