// The options dialog: the pages' rules without a screen, what each page
// writes back on OK (and keeps on Cancel), the folder browser, the language
// stored at once, the section order, the tree and the banner.
#include "dialogs/OptionSet2CamDlg.h"
#include "dialogs/OptionSetDesignDlg.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/OptionSetRules.h"
#include "dialogs/OptionSetSShowDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "dialogs/OptionSetThumbnaiDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the options dialog from its rules up to its pages. The first tests call the conversion
// functions directly, with no dialog. The others use a fixture that puts known settings into
// theApp; each builds a COptionSetDlg, which reads them, works its controls, presses OK or Cancel
// and looks at theApp again. Most settings are written on OK, but the language and the browsed
// folders are stored at once and survive a Cancel. Since a dialog takes its values when it is
// built, settings must be in place before the constructor runs.
TEST(OptionSetRules, TenthSpinsShowSecondsAndReadTypedSeconds)
{
    // Positions are tenths of a second, shown with one decimal even for whole seconds.
    EXPECT_EQ(SpinSecondsText(7), "0.7");
    EXPECT_EQ(SpinSecondsText(25), "2.5");
    EXPECT_EQ(SpinSecondsText(0), "0.0");
    EXPECT_EQ(SpinSecondsText(10000), "1000.0");
    // Typed seconds are multiplied by ten and cut, not rounded: "0.79" gives 7. Results are held
    // within the range, so "5000" becomes 10000 and "-2" becomes 0. Reading stops at the first
    // character that is no part of a number, so "2,5" counts as 2 seconds, or 20. Text without a
    // finite number gives 0, "inf" included.
    struct {
        const char* typed;
        int32_t position;
    } cases[] = {{"2.5", 25},  {" 0.7", 7}, {"0.79", 7},  {"3", 30},        {"1e1", 100},  {"", 0},
                 {"abc", 0},   {"-2", 0},   {"5000", 10000}, {"2,5", 20}, {"nan", 0}, {"inf", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SpinPositionOfSeconds(QString::fromUtf8(c.typed), 0, 10000), c.position) << c.typed;
}

TEST(OptionSetRules, FormatLineSetsTheSixteenBitTypeOnlyForFormatsKeepingSixteenBits)
{
    struct {
        int32_t line;
        int32_t type0, type1;
    } cases[] = {{0, 1, 9}, {1, 2, 9}, {2, 3, 3}, {3, 4, 4}, {4, 5, 5}};
    for (const auto& c : cases) {
        int32_t types[2] = {7, 9};
        ApplyImageFormatLine(c.line, types);
        EXPECT_EQ(types[0], c.type0) << c.line;
        EXPECT_EQ(types[1], c.type1) << c.line;
    }
}

TEST(OptionSetRules, ValuesOutsideTheListShowLineZero)
{
    struct {
        int32_t value, first, count, line;
    } cases[] = {{2, 1, 5, 1}, {5, 1, 5, 4}, {0, 1, 5, 0}, {6, 1, 5, 0}, {-1, 0, 7, 0},
                 {6, 0, 7, 6}, {7, 0, 7, 0}, {INT32_MIN, 1, 2, 0}, {INT32_MAX, 1, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ListLineOfValue(c.value, c.first, c.count), c.line) << c.value;
}

TEST(OptionSetRules, OrderListIsThePanelsOrder)
{
    // Only a full set of the numbers 0 to 6 is kept as stored. A number given twice, a 7 or a -1
    // makes the whole order fall back to 0 to 6, not just the bad entry.
    struct {
        int32_t stored[7];
        int32_t lines[7];
    } cases[] = {{{6, 5, 4, 3, 2, 1, 0}, {6, 5, 4, 3, 2, 1, 0}},
                 {{0, 0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6}},
                 {{1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6}},
                 {{-1, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
        int32_t lines[7];
        OrderListFromSettings(c.stored, lines);
        EXPECT_TRUE(std::equal(std::begin(lines), std::end(lines), std::begin(c.lines)));
    }
}

// The constructor first copies the settings it is about to change, or that tests change, and then
// sets fixed values; the destructor writes the copies back. A test that changes another part of
// theApp has to see to that itself.
class OptionSetDlgTest : public testing::Test {
protected:
    OptionSetDlgTest()
        : m_Save(theApp.m_Save), m_Show(theApp.m_Show), m_Thumb(theApp.m_ThumbNail), m_Design(theApp.m_Design),
          m_Category(theApp.m_Category), m_LanguageSelect(theApp.m_LanguageSelect),
          m_CameraSelect(theApp.m_ShowCameraSelect), m_Run(theApp.m_TwoCameraRun), m_Color(theApp.m_Camera[0].m_Color),
          m_Japanese(theApp.m_JapaneseResource), m_EnglishModule(theApp.m_EnglishResource)
    {
        // The two folder paths of 260 characters each are copied as one run of 520.
        std::copy(&theApp.m_CurDir[0][0], &theApp.m_CurDir[0][0] + 2 * 260, &m_CurDir[0][0]);
        theApp.m_JapaneseResource = GetJapaneseResource();
        // Without an English module the language list has a single line; the language test
        // installs one itself.
        theApp.m_EnglishResource = nullptr;
        theApp.m_Camera[0].m_Color = 0;
        theApp.m_Save = {};
        theApp.m_Save.FilterIndex = 1;
        theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
        theApp.m_Save.JpegRate = 80;
        theApp.m_Save.FilterIndexRec = 1;
        // In milliseconds; the page shows it as 0.8 seconds.
        theApp.m_Save.AutoSaveTimer = 800;
        theApp.m_Show = {};
        theApp.m_Show.Timer = 3000;
        theApp.m_Show.Skip = 10;
        theApp.m_ThumbNail = {10, 500, 0, 0};
        // Each section in its own place, so the order tests can read a line's position as its
        // section number.
        for (int32_t s = 0; s < 7; ++s)
            theApp.m_Category.Number[s] = s;
    }
    ~OptionSetDlgTest() override
    {
        theApp.m_Save = m_Save;
        theApp.m_Show = m_Show;
        theApp.m_ThumbNail = m_Thumb;
        theApp.m_Design = m_Design;
        theApp.m_Category = m_Category;
        // Needed even after a Cancel, because the dialog stores the language as soon as it is
        // picked.
        theApp.m_LanguageSelect = m_LanguageSelect;
        theApp.m_ShowCameraSelect = m_CameraSelect;
        theApp.m_TwoCameraRun = m_Run;
        theApp.m_Camera[0].m_Color = m_Color;
        theApp.m_JapaneseResource = m_Japanese;
        theApp.m_EnglishResource = m_EnglishModule;
        std::copy(&m_CurDir[0][0], &m_CurDir[0][0] + 2 * 260, &theApp.m_CurDir[0][0]);
    }

    // Buttons are found by object name, which is their control number: 1 confirms and 2 cancels.
    static void ClickOk(COptionSetDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); }
    static void ClickCancel(COptionSetDlg& dialog) { dialog.findChild<QPushButton*>("2")->click(); }

    CDialogTestEnvironment m_Env;
    SAVEOPTIONS m_Save;
    SLIDESHOWOPTIONS m_Show;
    THUMBNAILOPTIONS m_Thumb;
    DESIGNOPTIONS m_Design;
    CATEGORYOPTIONS m_Category;
    int32_t m_LanguageSelect;
    int32_t m_CameraSelect;
    int32_t m_Run;
    int32_t m_Color;
    // Borrowed pointers, kept only to be put back.
    const CResourceModule* m_Japanese;
    const CResourceModule* m_EnglishModule;
    char16_t m_CurDir[2][260] = {};
};

TEST_F(OptionSetDlgTest, ImageFormatLineIsStoredByTheFormatRule)
{
    struct {
        int32_t color;
        int32_t filterIndex;
        int32_t chosenLine;  // -1: left as shown
        int32_t type0, type1;
    } cases[] = {{0, 1, 1, 2, 1},   // JPEG: the 16-bit type stays
                 {0, 1, 3, 4, 4},   // PNG: both
                 {1, 4, -1, 4, 4},  // 16-bit picture: the shown line
                 {1, 2, -1, 2, 1},
                 {1, 4, 2, 3, 3},   // 16-bit picture: TIFF chosen for both
                 {0, 9, -1, 1, 1}}; // outside the list: line 0
    for (const auto& c : cases) {
        theApp.m_Camera[0].m_Color = c.color;
        theApp.m_Save.FilterIndex = c.filterIndex;
        theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
        COptionSetDlg dialog;
        QComboBox* format = dialog.m_SaveDlg->m_Format;
        if (c.chosenLine >= 0)
            format->setCurrentIndex(c.chosenLine);
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(theApp.m_Save.FileType[0], c.type0) << c.filterIndex;
        EXPECT_EQ(theApp.m_Save.FileType[1], c.type1) << c.filterIndex;
    }
}

// Only the name controls without automatic names and the measurement
// modes without measurement data are grey: the format line (stored as the
// 8-bit and colour type, and as the 16-bit type for the formats keeping 16
// bits), the JPEG quality and the other controls apply to every picture.
TEST_F(OptionSetDlgTest, SavingPageGreysOnlyWhatDoesNotApply)
{
    // The names column follows autoName and the modes column follows measure; the colour value
    // varies without changing either.
    struct {
        int32_t color, autoName, measure;
        bool names, modes;
    } cases[] = {
        {0, 0, 0, false, false}, {1, 0, 0, false, false}, {1, 1, 0, true, false},
        {0, 0, 1, false, true},  {1, 1, 1, true, true},   {2, 1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.color << ", names " << c.autoName << ", data " << c.measure);
        theApp.m_Camera[0].m_Color = c.color;
        theApp.m_Save.Auto = c.autoName;
        theApp.m_Save.Measure = c.measure;
        COptionSetDlg dialog;
        const COptionSetSaveDlg& save = *dialog.m_SaveDlg;
        EXPECT_EQ(save.m_NameMode[0]->isEnabled(), c.names);
        EXPECT_EQ(save.m_NameMode[1]->isEnabled(), c.names);
        EXPECT_EQ(save.m_Base->isEnabled(), c.names);
        for (const QRadioButton* mode : save.m_MeasureMode)
            EXPECT_EQ(mode->isEnabled(), c.modes);
        // These must stay usable in all six cases, whatever the two switches say.
        const QWidget* live[] = {save.m_Folder[0], save.m_Folder[1], save.m_AutoName,   save.m_SaveMeasure,
                                 save.m_Interval,  save.m_TimerEdit, save.m_TimerSpin,  save.m_ReDraw,
                                 save.m_Format,    save.m_JpegSlider, save.m_JpegEdit,  save.m_RecordFormat,
                                 save.m_UseGpu};
        for (const QWidget* control : live)
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
}

TEST_F(OptionSetDlgTest, SecondSpinsShowTenthsAndStoreMilliseconds)
{
    COptionSetDlg dialog;
    COptionSetSaveDlg& save = *dialog.m_SaveDlg;
    COptionSetSShowDlg& show = *dialog.m_SShowDlg;
    // 800 ms is position 8 and shows as 0.8; 3000 ms is position 30 and shows as 3.0.
    EXPECT_EQ(save.m_TimerEdit->text(), "0.8");
    EXPECT_EQ(save.m_TimerSpin->GetPos(), 8);
    EXPECT_EQ(show.m_IntervalEdit->text(), "3.0");
    struct {
        QLineEdit* edit;
        CSpinButtonCtrl* spin;
    } pairs[] = {{save.m_TimerEdit, save.m_TimerSpin}, {show.m_IntervalEdit, show.m_IntervalSpin}};
    for (const auto& p : pairs) {
        // Puts both spins on the same start, since the slide show's one opens at 30.
        p.spin->SetPos32(8);
        p.spin->DownButton()->click();
        EXPECT_EQ(p.spin->GetPos(), 7);
        EXPECT_EQ(p.edit->text(), "0.7");
        p.spin->UpButton()->click();
        EXPECT_EQ(p.edit->text(), "0.8");
        // The link works both ways: the arrows rewrite the text, and typed text moves the spin,
        // here to 25.
        p.edit->setText("2.5");
        EXPECT_EQ(p.spin->GetPos(), 25);
    }
    ClickOk(dialog);
    // Position 25 is 2.5 seconds and is stored as 2500 ms.
    EXPECT_EQ(theApp.m_Save.AutoSaveTimer, 2500);
    EXPECT_EQ(theApp.m_Show.Timer, 2500);
}

TEST_F(OptionSetDlgTest, NumberSpinsKeepTheirRanges)
{
    // Both times are outside their ranges on purpose: the page shows 0 as 1 and 20000 as 10000.
    theApp.m_ThumbNail = {0, 20000, 1, 0};
    theApp.m_Show.Skip = 5000;
    COptionSetDlg dialog;
    COptionSetThumbnaiDlg& thumb = *dialog.m_ThumbnailDlg;
    EXPECT_EQ(thumb.m_TnTimeEdit->text(), "1");
    EXPECT_EQ(thumb.m_FolderTimeEdit->text(), "10000");
    EXPECT_TRUE(thumb.m_TnShow->isChecked());
    thumb.m_TnTimeSpin->UpButton()->click();
    // Below the smallest folder time; OK stores it as 100.
    thumb.m_FolderTimeEdit->setText("50");
    thumb.m_FolderCheck->setChecked(true);
    dialog.m_SShowDlg->m_SkipEdit->setText("12");
    ClickOk(dialog);
    // One step up from the 1 that was shown, not from the stored 0.
    EXPECT_EQ(theApp.m_ThumbNail.TNTime, 2);
    EXPECT_EQ(theApp.m_ThumbNail.FolderTime, 100);
    EXPECT_EQ(theApp.m_ThumbNail.FolderCheck, 1);
    EXPECT_EQ(theApp.m_Show.Skip, 12);
}

TEST_F(OptionSetDlgTest, JpegQualityIsStoredWithinTheSlidersRange)
{
    // Typed values are held between 1 and 100 when stored, and an empty field counts as the
    // smallest.
    struct {
        const char* typed;
        int32_t stored;
    } cases[] = {{"500", 100}, {"0", 1}, {"", 1}, {"55", 55}};
    for (const auto& c : cases) {
        // Set again for each case because the OK of the pass before has stored its own value.
        theApp.m_Save.JpegRate = 80;
        COptionSetDlg dialog;
        COptionSetSaveDlg& save = *dialog.m_SaveDlg;
        EXPECT_EQ(save.m_JpegEdit->text(), "80");
        save.m_JpegEdit->setText(c.typed);
        ClickOk(dialog);
        EXPECT_EQ(theApp.m_Save.JpegRate, c.stored) << c.typed;
        // The slider ends on the stored value too, so text and slider agree after a typed value
        // out of range.
        EXPECT_EQ(save.m_JpegSlider->value(), c.stored) << c.typed;
    }
    COptionSetDlg dialog;
    // The other direction: moving the slider rewrites the text.
    dialog.m_SaveDlg->m_JpegSlider->setValue(42);
    EXPECT_EQ(dialog.m_SaveDlg->m_JpegEdit->text(), "42");
}

TEST_F(OptionSetDlgTest, SavingPageWritesItsSettingsAndLeavesUncheckedRadioSettings)
{
    // Neither 7 nor 9 belongs to a radio button, so none is checked. OK must then leave the stored
    // numbers alone instead of writing a default, which the checks for 7 and 9 below confirm.
    theApp.m_Save.AutoMode = 7;
    theApp.m_Save.MeasureMode = 9;
    theApp.m_Save.FilterIndexRec = 0;  // outside the list
    CopyText(theApp.m_Save.Base, u"img");
    COptionSetDlg dialog;
    COptionSetSaveDlg& save = *dialog.m_SaveDlg;
    EXPECT_FALSE(save.m_Base->isEnabled());
    EXPECT_FALSE(save.m_MeasureMode[0]->isEnabled());
    EXPECT_EQ(save.m_RecordFormat->currentIndex(), 0);
    // Clicked, as a user would, because switching these boxes on is what enables the name and mode
    // controls checked next.
    save.m_AutoName->click();
    save.m_SaveMeasure->click();
    EXPECT_TRUE(save.m_Base->isEnabled());
    EXPECT_TRUE(save.m_MeasureMode[2]->isEnabled());
    save.m_Base->setText("shot");
    save.m_Interval->setChecked(true);
    save.m_ReDraw->setChecked(true);
    save.m_UseGpu->setChecked(true);
    ClickOk(dialog);
    EXPECT_EQ(theApp.m_Save.Auto, 1);
    EXPECT_EQ(theApp.m_Save.AutoMode, 7);
    EXPECT_EQ(theApp.m_Save.MeasureMode, 9);
    EXPECT_EQ(theApp.m_Save.Measure, 1);
    EXPECT_EQ(std::u16string(TextView(theApp.m_Save.Base)), u"shot");
    EXPECT_EQ(std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).load(), 1);
    EXPECT_EQ(theApp.m_Save.AutoSaveReDraw, 1);
    EXPECT_EQ(theApp.m_Save.UseGPU, 1);
    EXPECT_EQ(theApp.m_Save.FilterIndexRec, 1);

    // A second dialog starts from what the first one stored; this time radio buttons are picked,
    // so their settings are written.
    COptionSetDlg again;
    EXPECT_TRUE(again.m_SaveDlg->m_Interval->isChecked());
    again.m_SaveDlg->m_NameMode[1]->click();
    again.m_SaveDlg->m_MeasureMode[2]->click();
    // Picking mode 1 after mode 2 releases mode 2, so 1 is the value stored.
    again.m_SaveDlg->m_MeasureMode[1]->click();
    EXPECT_FALSE(again.m_SaveDlg->m_MeasureMode[2]->isChecked());
    again.m_SaveDlg->m_RecordFormat->setCurrentIndex(1);
    ClickOk(again);
    EXPECT_EQ(theApp.m_Save.AutoMode, 1);
    EXPECT_EQ(theApp.m_Save.MeasureMode, 1);
    EXPECT_EQ(theApp.m_Save.FilterIndexRec, 2);
}

TEST_F(OptionSetDlgTest, CancelKeepsEverySettingButTheImmediateOnes)
{
    // A copy taken before the dialog exists, to compare with after the Cancel.
    const SAVEOPTIONS before = theApp.m_Save;
    COptionSetDlg dialog;
    dialog.m_SaveDlg->m_AutoName->click();
    dialog.m_SaveDlg->m_JpegEdit->setText("12");
    dialog.m_DesignDlg->m_MenuLeft->click();
    dialog.m_2CamDlg->m_Run->click();
    ClickCancel(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(theApp.m_Save.Auto, before.Auto);
    EXPECT_EQ(theApp.m_Save.JpegRate, before.JpegRate);
    // The fixture's copy serves as the earlier value, since its constructor leaves the design
    // settings as they were.
    EXPECT_EQ(theApp.m_Design.MenuLR, m_Design.MenuLR);
    EXPECT_EQ(theApp.m_TwoCameraRun, m_Run);
}

TEST_F(OptionSetDlgTest, SlideShowClicksAreListLinesAndOutsideValuesShowLineZero)
{
    // The stored number is the list line itself, 0 to 6. Here 6 is the last valid line, and 7 and
    // -1 fall on either side of the range.
    theApp.m_Show.Click[0] = 2;
    theApp.m_Show.Click[1] = 6;
    theApp.m_Show.Click[2] = 7;
    theApp.m_Show.Click[3] = -1;
    theApp.m_Show.Controller = 1;
    COptionSetDlg dialog;
    COptionSetSShowDlg& show = *dialog.m_SShowDlg;
    EXPECT_EQ(show.m_Click[0]->count(), 7);
    EXPECT_EQ(show.m_Click[0]->itemText(1), QString::fromUtf8("順送り"));
    EXPECT_EQ(show.m_Click[1]->currentText(), QString::fromUtf8("ファイル選択"));
    EXPECT_EQ(show.m_Click[2]->currentIndex(), 0);
    EXPECT_EQ(show.m_Click[3]->currentIndex(), 0);
    EXPECT_TRUE(show.m_Controller->isChecked());
    show.m_Click[3]->setCurrentIndex(5);
    show.m_Measure->setChecked(true);
    ClickOk(dialog);
    // The third entry was 7 and was not touched, yet it is stored as 0: OK writes the line shown,
    // not the old value. The fourth is the line picked above.
    const int32_t expected[4] = {2, 6, 0, 5};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(theApp.m_Show.Click)));
    EXPECT_EQ(theApp.m_Show.Measure, 1);
    EXPECT_EQ(theApp.m_Show.Controller, 1);
}

TEST_F(OptionSetDlgTest, OrderListMovesLinesAndStoresSectionNumbers)
{
    // Hides section 3, to show below that visibility belongs to the section number and does not
    // move with the lines.
    theApp.m_Category.Show[3] = 0;
    COptionSetDlg dialog;
    COptionSetDesignDlg& design = *dialog.m_DesignDlg;
    QListWidget* order = design.m_Order;
    ASSERT_EQ(order->count(), 7);
    EXPECT_EQ(order->item(6)->text(), QString::fromUtf8("カウンター"));
    // "↑" on the first line and "↓" on the last change nothing.
    order->setCurrentRow(0);
    design.m_Up->click();
    order->setCurrentRow(6);
    design.m_Down->click();
    EXPECT_EQ(design.OrderValues(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Six steps take the last line from row 6 to row 0. The selection moves with the line, so
    // repeated clicks keep carrying the same one, and the order becomes 6, 0, 1, 2, 3, 4, 5.
    for (int k = 0; k < 6; ++k)
        design.m_Up->click();
    EXPECT_EQ(order->currentRow(), 0);
    EXPECT_EQ(order->item(0)->text(), QString::fromUtf8("カウンター"));
    // Row 1 now holds section 0; moving it down swaps it with section 1, which gives 6, 1, 0, 2,
    // 3, 4, 5.
    order->setCurrentRow(1);
    design.m_Down->click();
    EXPECT_EQ(order->currentRow(), 2);
    ClickOk(dialog);
    const int32_t expected[7] = {6, 1, 0, 2, 3, 4, 5};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(theApp.m_Category.Number)));
    EXPECT_EQ(theApp.m_Category.Show[3], 0);
}

TEST_F(OptionSetDlgTest, StoredOrderThatIsNoPermutationShowsAndStoresThePanelsOrder)
{
    // Holds a repeated 3, a 9 and a -1, so it cannot be shown as an order of the seven sections.
    const int32_t stored[7] = {3, 3, 9, -1, 0, 1, 2};
    std::copy(std::begin(stored), std::end(stored), theApp.m_Category.Number);
    COptionSetDlg dialog;
    QListWidget* order = dialog.m_DesignDlg->m_Order;
    // Strings 3161 to 3167 are the section names in their normal order.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(order->item(i)->text(), theApp.LoadText(uint32_t(3161 + i)));
    // OK without any change still replaces the unusable order with the one shown.
    ClickOk(dialog);
    const int32_t expected[7] = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(theApp.m_Category.Number)));
}

TEST_F(OptionSetDlgTest, DesignChecksAreWrittenBack)
{
    // Two of the four settings start off and two on, so one click on each box tests both
    // directions.
    theApp.m_Design.MenuLR = 0;
    theApp.m_Design.TNTB = 1;
    theApp.m_Design.TNPriority = 0;
    theApp.m_ShowCameraSelect = 1;
    COptionSetDlg dialog;
    COptionSetDesignDlg& design = *dialog.m_DesignDlg;
    EXPECT_TRUE(design.m_StripTop->isChecked());
    EXPECT_TRUE(design.m_CameraSelect->isChecked());
    design.m_MenuLeft->click();
    design.m_StripTop->click();
    design.m_StripFirst->click();
    design.m_CameraSelect->click();
    ClickOk(dialog);
    EXPECT_EQ(theApp.m_Design.MenuLR, 1);
    EXPECT_EQ(theApp.m_Design.TNTB, 0);
    EXPECT_EQ(theApp.m_Design.TNPriority, 1);
    EXPECT_EQ(theApp.m_ShowCameraSelect, 0);
}

TEST_F(OptionSetDlgTest, LanguageChoiceIsStoredAtOnceAndStaysAfterCancel)
{
    {
        // Without an English module only Japanese is offered. The block ends this dialog before
        // the module is installed; the list is read from a newly built one.
        COptionSetDlg dialog;
        QComboBox* language = dialog.m_DesignDlg->m_Language;
        ASSERT_EQ(language->count(), 1);
        EXPECT_EQ(language->itemText(0), QString::fromUtf8("日本語"));
    }
    const std::unique_ptr<CResourceModule> english =
        CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    // Borrowed by the application, so it is cleared at the end of the test, before the module is
    // freed.
    theApp.m_EnglishResource = english.get();
    theApp.m_LanguageSelect = 0;
    COptionSetDlg dialog;
    QComboBox* language = dialog.m_DesignDlg->m_Language;
    ASSERT_EQ(language->count(), 2);
    EXPECT_EQ(language->currentIndex(), 0);
    EXPECT_EQ(language->itemText(1), QString::fromUtf8("英語"));
    // Changing the line is enough to store the language; no button has been pressed when the next
    // check runs.
    language->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_LanguageSelect, 1);
    ClickCancel(dialog);
    EXPECT_EQ(theApp.m_LanguageSelect, 1);
    theApp.m_EnglishResource = nullptr;
}

TEST_F(OptionSetDlgTest, TwoCameraPageStoresEveryLinkAndNeverTheFilter)
{
    // Sets the filter link as well, to show that the page ignores a stored 1 there.
    for (int32_t& flag : theApp.m_LinkFlags)
        flag = 1;
    theApp.m_TwoCameraRun = 0;
    COptionSetDlg dialog;
    COptionSet2CamDlg& page = *dialog.m_2CamDlg;
    // The filter's box is shown off and cannot be switched on, whatever was stored.
    EXPECT_FALSE(page.m_Links[LINK_FILTER]->isChecked());
    EXPECT_FALSE(page.m_Links[LINK_FILTER]->isEnabled());
    EXPECT_TRUE(page.m_Links[LINK_MEASURE]->isChecked());
    EXPECT_EQ(page.m_Links[LINK_BINARY]->objectName(), "1008");
    page.m_Run->click();
    page.m_Links[LINK_SCALE]->click();
    ClickOk(dialog);
    // The two zeros are the filter, written as 0 although it was 1 before, and the scale link that
    // was clicked off. The other six keep their 1.
    const int32_t expected[LINK_COUNT] = {1, 0, 1, 1, 0, 1, 1, 1};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(theApp.m_LinkFlags)));
    EXPECT_EQ(theApp.m_TwoCameraRun, 1);
}

// Chooses folder in the next folder browser, or cancels it when empty.
void AnswerFolderBrowser(const QString& folder)
{
    // The browser blocks inside its own event loop, so the answer must be queued before the click
    // that opens it; the timer then fires in that loop. The folder is captured by value because
    // this function has returned by then.
    QTimer::singleShot(0, [folder] {
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        if (folder.isEmpty()) {
            browser->reject();
            return;
        }
        browser->setDirectory(folder);
        browser->selectFile(folder);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(browser)->accept();
    });
}

TEST_F(OptionSetDlgTest, BrowsedFolderIsStoredAtOnceWithItsSeparator)
{
    const CTempFolder folder;
    const QString root = QString::fromStdString(folder.Path());
    const QString chosen = root + "/second";
    // The folder has to exist for the browser to accept it.
    ASSERT_TRUE(QDir().mkpath(chosen));
    CopyText(theApp.m_CurDir[0], root.toStdU16String() + u"/");
    CopyText(theApp.m_CurDir[1], root.toStdU16String() + u"/");
    COptionSetDlg dialog;
    COptionSetSaveDlg& save = *dialog.m_SaveDlg;
    // Queued before the click on the next line, which does not return until the browser has
    // closed.
    AnswerFolderBrowser(chosen);
    dialog.findChild<QPushButton*>("1270")->click();
    // The browser gives the path without a closing separator; the page adds it before storing, and
    // no OK was needed.
    EXPECT_EQ(QString::fromStdU16String(std::u16string(TextView(theApp.m_CurDir[1]))), chosen + "/");
    EXPECT_EQ(save.m_Folder[1]->text(), chosen + "/");
    // A cancelled browser changes nothing.
    AnswerFolderBrowser({});
    dialog.findChild<QPushButton*>("1268")->click();
    EXPECT_EQ(QString::fromStdU16String(std::u16string(TextView(theApp.m_CurDir[0]))), root + "/");
    EXPECT_EQ(save.m_Folder[0]->text(), root + "/");
    ClickCancel(dialog);
    // The Cancel of the options dialog does not take the browsed folder back.
    EXPECT_EQ(QString::fromStdU16String(std::u16string(TextView(theApp.m_CurDir[1]))), chosen + "/");
}

TEST_F(OptionSetDlgTest, TreeShowsEachPageUnderItsBannerTitle)
{
    COptionSetDlg dialog;
    // The saving page is open from the start, without a choice in the tree.
    EXPECT_EQ(dialog.CurrentPage(), dialog.m_SaveDlg);
    EXPECT_EQ(dialog.BannerTitle(), QString::fromUtf8("ファイル保存設定"));
    EXPECT_EQ(dialog.m_SaveDlg->pos(), QPoint(160, 50));
    QTreeWidget* tree = dialog.m_Tree;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    // The slide show page is not a top line of its own but the first child of the second one,
    // which must be expanded for it to be seen.
    QTreeWidgetItem* slides = tree->topLevelItem(1)->child(0);
    ASSERT_NE(slides, nullptr);
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    tree->setCurrentItem(slides);
    EXPECT_EQ(dialog.CurrentPage(), dialog.m_SShowDlg);
    EXPECT_EQ(dialog.m_SShowDlg->objectName(), "111");
    // The dialog itself is not on screen in this test, so isVisible() would be false for both
    // pages; isVisibleTo() tells which one would show with it.
    EXPECT_FALSE(dialog.m_SaveDlg->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.m_SShowDlg->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.BannerTitle(), QString::fromUtf8("スライドショウ設定"));
    tree->setCurrentItem(tree->topLevelItem(3));
    EXPECT_EQ(dialog.CurrentPage(), dialog.m_2CamDlg);
    EXPECT_FALSE(dialog.m_SShowDlg->isVisibleTo(&dialog));
}

// Grey of a picture pixel of the banner, or -1 when it is not grey.
int GreyAt(const QImage& picture, int x, int y)
{
    const QRgb pixel = picture.pixel(x, y);
    // The -1 makes a coloured pixel fail a comparison with a grey, where returning one of its
    // channels might match by chance.
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) ? qRed(pixel) : -1;
}

TEST_F(OptionSetDlgTest, BannerRunsFromGrey128To200WithAWhiteTitle)
{
    COptionSetDlg dialog;
    // Picks another page first, so the banner checked is one made for a change of page.
    dialog.m_Tree->setCurrentItem(dialog.m_Tree->topLevelItem(2));
    const CDibImage& banner = dialog.Banner();
    ASSERT_EQ(banner.m_Width, 555);
    ASSERT_EQ(banner.m_Height, 30);
    // The picture is held bottom row first, so it is flipped to read it from the top down.
    const QImage picture = banner.MemoryView().mirrored();
    const int bottom = picture.height() - 1;
    // The greys are read on the lowest row, at the far left and the far right.
    EXPECT_EQ(GreyAt(picture, 0, bottom), 128);
    // The right column stops a step short of 200.
    EXPECT_EQ(GreyAt(picture, picture.width() - 1, bottom), 199);
    // Counts pure white pixels in the left 200 columns. The background runs only from 128 to 199,
    // so they come from the title; the low limit of 20 keeps the check independent of the font.
    int white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 200; ++x)
            white += picture.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 20);
    // Painted at 160, 11 on the dialog.
    dialog.show();
    const QImage shown = dialog.grab().toImage();
    // The same two pixels seen through the dialog: the banner's lowest row, 29, lands at 11 + 29 =
    // 40.
    EXPECT_EQ(GreyAt(shown, 160, 11 + bottom), 128);
    EXPECT_EQ(GreyAt(shown, 160 + picture.width() - 1, 11 + bottom), 199);
}

}  // namespace
