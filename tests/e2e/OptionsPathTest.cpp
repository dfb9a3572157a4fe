// The options through the running program: a change on every page and OK
// move the panel to the left and the strip to the top at once and re-order
// the panel; after a new start every setting of the pages is back and the
// dialog shows it.
#include "tests/e2e/E2eApp.h"

#include "dialogs/ControlDlg.h"
#include "dialogs/OptionSet2CamDlg.h"
#include "dialogs/OptionSetDesignDlg.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/OptionSetSShowDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "dialogs/OptionSetThumbnaiDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eOptions.h"
#include "view/ThumbnailDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace zmtest;

// A change on every page. The camera picker at start-up stays on: without
// it a start with no camera turns it on again.
void ChangeEveryPage(COptionSetDlg& dialog)
{
    COptionSetSaveDlg& save = *dialog.m_SaveDlg;
    // A click toggles the box, so it is clicked only when it is off; clicking a box that is
    // already on would clear it and the 1 expected later would not be stored.
    if (!save.m_AutoName->isChecked())
        save.m_AutoName->click();
    save.m_NameMode[1]->click();
    save.m_Base->setText("opt");
    if (!save.m_SaveMeasure->isChecked())
        save.m_SaveMeasure->click();
    save.m_MeasureMode[2]->click();
    // The rows of the list count from 0 and the stored type from 1: row 3 has to arrive as 4, in
    // both entries of FileType. The record format below follows the same rule, row 1 stored as 2.
    save.m_Format->setCurrentIndex(3);  // PNG
    save.m_JpegEdit->setText("65");
    // The typed number is stored a thousand times as large: "1.5" has to arrive as 1500, and the
    // interval "2.5" of the show page as 2500.
    save.m_TimerEdit->setText("1.5");
    save.m_ReDraw->setChecked(true);
    save.m_RecordFormat->setCurrentIndex(1);  // AVI
    save.m_UseGpu->setChecked(true);

    COptionSetThumbnaiDlg& thumb = *dialog.m_ThumbnailDlg;
    thumb.m_TnTimeEdit->setText("25");
    thumb.m_FolderTimeEdit->setText("700");
    thumb.m_TnShow->setChecked(true);

    COptionSetSShowDlg& show = *dialog.m_SShowDlg;
    show.m_IntervalEdit->setText("2.5");
    show.m_SkipEdit->setText("3");
    show.m_Controller->setChecked(true);
    show.m_Measure->setChecked(true);
    // Each of the four lists gets a different row, 1 to 4, so that two values swapped on the way
    // to theApp would be noticed. These rows are stored as they are, without the offset of the
    // file type.
    for (int c = 0; c < 4; ++c)
        show.m_Click[c]->setCurrentIndex(c + 1);

    COptionSetDesignDlg& design = *dialog.m_DesignDlg;
    design.m_MenuLeft->setChecked(true);
    design.m_StripTop->setChecked(true);
    design.m_StripFirst->setChecked(true);
    design.m_Order->setCurrentRow(6);  // the counter to the top
    // Six moves take the entry from row 6 to row 0, which works because the selection follows the
    // entry it moves. The order 0 to 6 thus becomes 6, 0, 1, 2, 3, 4, 5.
    for (int k = 0; k < 6; ++k)
        design.m_Up->click();

    COptionSet2CamDlg& cams = *dialog.m_2CamDlg;
    cams.m_Run->setChecked(true);
    cams.m_Links[LINK_SCALE]->setChecked(true);
    cams.m_Links[LINK_MEASURE]->setChecked(true);
}

// Every setting the pages wrote, as theApp holds it.
void ExpectEverySetting()
{
    // The checks do not stop at the first wrong value, so one run names each setting that was
    // lost. The values must match those typed in ChangeEveryPage; a change there needs its
    // counterpart here.
    const SAVEOPTIONS& s = theApp.m_Save;
    EXPECT_EQ(s.Auto, 1);
    EXPECT_EQ(s.AutoMode, 1);
    EXPECT_EQ(std::u16string(TextView(s.Base)), u"opt");
    EXPECT_EQ(s.Measure, 1);
    EXPECT_EQ(s.MeasureMode, 2);
    EXPECT_EQ(s.FileType[0], 4);
    EXPECT_EQ(s.FileType[1], 4);
    EXPECT_EQ(s.JpegRate, 65);
    EXPECT_EQ(s.AutoSaveTimer, 1500);
    EXPECT_EQ(s.AutoSaveReDraw, 1);
    EXPECT_EQ(s.FilterIndexRec, 2);
    EXPECT_EQ(s.UseGPU, 1);
    EXPECT_EQ(theApp.m_ThumbNail.TNTime, 25);
    EXPECT_EQ(theApp.m_ThumbNail.FolderTime, 700);
    EXPECT_EQ(theApp.m_ThumbNail.TNShow, 1);
    EXPECT_EQ(theApp.m_Show.Timer, 2500);
    EXPECT_EQ(theApp.m_Show.Skip, 3);
    EXPECT_EQ(theApp.m_Show.Controller, 1);
    EXPECT_EQ(theApp.m_Show.Measure, 1);
    const int32_t clicks[4] = {1, 2, 3, 4};
    // The length compared is that of the expected array, here and for the order and the links
    // below.
    EXPECT_TRUE(std::equal(std::begin(clicks), std::end(clicks), std::begin(theApp.m_Show.Click)));
    EXPECT_EQ(theApp.m_Design.MenuLR, 1);
    EXPECT_EQ(theApp.m_Design.TNTB, 1);
    EXPECT_EQ(theApp.m_Design.TNPriority, 1);
    const int32_t order[7] = {6, 0, 1, 2, 3, 4, 5};
    EXPECT_TRUE(std::equal(std::begin(order), std::end(order), std::begin(theApp.m_Category.Number)));
    EXPECT_EQ(theApp.m_TwoCameraRun, 1);
    // The two ones stand for the two links ticked on the camera page; the zeros check that no
    // other link was turned on with them.
    const int32_t links[LINK_COUNT] = {0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(std::begin(links), std::end(links), std::begin(theApp.m_LinkFlags)));
}

class OptionsPath : public ::testing::TestWithParam<E2eLanguage> {};

TEST_P(OptionsPath, PagesApplyAtOnceAndComeBackAtTheNextStart)
{
    // One app object serves both runs, so the second start finds the settings the first one left
    // behind.
    CE2eApp app("options", GetParam());
    app.Run([&](CMainDlg& main) {
        // The panel and the strip have to start on the other sides, or finding them at the left
        // and the top later would prove nothing.
        ASSERT_EQ(theApp.m_Design.MenuLR, 0);
        ASSERT_EQ(theApp.m_Design.TNTB, 0);
        const QRect image = main.m_ImageDlg[0].geometry();
        ASSERT_GT(main.m_ControlDlg.geometry().left(), image.left());
        ASSERT_GT(main.m_ThumbnailDlg.geometry().top(), image.top());
        ChangeOptions(main, ChangeEveryPage);
        ExpectEverySetting();
        // The picture window is measured again, because it may move too when the panel and the
        // strip change sides.
        const QRect moved = main.m_ImageDlg[0].geometry();
        EXPECT_LT(main.m_ControlDlg.geometry().left(), moved.left());
        EXPECT_LT(main.m_ThumbnailDlg.geometry().top(), moved.top());
        app.Shot("applied");
    });
    app.Run([&](CMainDlg& main) {
        // Checked before the dialog is opened, so the values can only come from the start itself
        // and not from a page writing them.
        ExpectEverySetting();
        EXPECT_LT(main.m_ControlDlg.geometry().left(), main.m_ImageDlg[0].geometry().left());
        // This visit changes nothing and only reads the controls. The check after it shows that
        // going through the dialog once more does not alter a setting, for instance by scaling a
        // time twice.
        ChangeOptions(main, [](COptionSetDlg& dialog) {
            EXPECT_EQ(dialog.m_SaveDlg->m_TimerEdit->text(), "1.5");
            EXPECT_EQ(dialog.m_SaveDlg->m_Format->currentIndex(), 3);
            EXPECT_EQ(dialog.m_SaveDlg->m_Base->text(), "opt");
            EXPECT_EQ(dialog.m_ThumbnailDlg->m_FolderTimeEdit->text(), "700");
            EXPECT_EQ(dialog.m_SShowDlg->m_IntervalEdit->text(), "2.5");
            EXPECT_EQ(dialog.m_SShowDlg->m_Click[3]->currentIndex(), 4);
            // The first row has to carry the counter's text in the language of the run, which
            // shows that the list is filled in the stored order.
            EXPECT_EQ(dialog.m_DesignDlg->m_Order->item(0)->text(), CE2eApp::Text(3167));
            EXPECT_TRUE(dialog.m_DesignDlg->m_MenuLeft->isChecked());
            EXPECT_TRUE(dialog.m_2CamDlg->m_Links[LINK_MEASURE]->isChecked());
            EXPECT_TRUE(dialog.m_2CamDlg->m_Run->isChecked());
        });
        ExpectEverySetting();
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsPath, ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const auto& info) {
                             return info.param == E2eLanguage::English ? std::string("English")
                                                                       : std::string("Japanese");
                         });

}  // namespace
