// The drawing settings dialog: its pages write theApp's settings at once
// (typed numbers clamped into their ranges), write nothing while they set
// up, the preview follows the settings within one tick, and the control
// panel opens it once.
#include "dialogs/MeasureSetDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/FontBox.h"
#include "dialogs/FontChooser.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TabPageDlg.h"
#include "dialogs/TabScaleDlg.h"
#include "platform/ResourceModule.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/MeasureSetTestSupport.h"
#include "tests/dialogs/TickCountedDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

namespace {

// Tests build the dialog after SetUp, because its pages read theApp when they are set up. Values
// start inside their ranges, so a clamped result can only come from what a test typed.
class MeasureSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_MeasureStyle.m_PenWidth = 1;
        theApp.m_MeasureStyle.m_PenColor = 0x0000FF;
        theApp.m_MeasureStyle.m_Font = DefaultLabelFont();
        theApp.m_MeasureStyle.m_TextColor = 0x0000FF;
        // Copied after the measure style is filled in, so both start with the same pen, font and
        // text colour.
        theApp.m_CrossLineStyle = theApp.m_MeasureStyle;
        theApp.m_ListCount = 20;
        // Save flag on, show flag off; the tests that click these two checks expect them to flip
        // to 0 and to 1.
        theApp.m_Measure = {1, 0};
        theApp.m_Grid.Width = 1;
        theApp.m_Grid.Save = 1;
        theApp.m_Target.CircleWidth = 1;
        theApp.m_Target.LineWidth = 1;
        theApp.m_Target.Font = DefaultLabelFont();
    }
    static CTabPageDlg* Page(CMeasureSetDlg& dialog, int tab)
    {
        // Fetching a page also brings its tab to the front. The preview draws the sample of the
        // current tab, so a mere lookup of a control can change what it shows next.
        dialog.m_Tab->setCurrentIndex(tab);
        return dialog.m_Pages[tab];
    }
    template <class T>
    static T* Control(CMeasureSetDlg& dialog, int tab, int id)
    {
        // An id means something only within its page: 6010 is a check box on the result page and
        // an edit on the cross-line page.
        T* control = Page(dialog, tab)->Control<T>(id);
        EXPECT_NE(control, nullptr) << tab << " " << id;
        return control;
    }
    static std::vector<uint8_t> Pixels(const CDibImage& image)
    {
        // A copy of the bytes, so that it can be compared after the dialog has drawn over its
        // image.
        return std::vector<uint8_t>(image.m_pBits, image.m_pBits + image.ImageSize());
    }

    CDialogTestEnvironment m_Env;
    CMeasureSettingsGuard m_Guard;
};

TEST_F(MeasureSetDlgTest, PagesInTabOrderWithTheirLabels)
{
    CMeasureSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("描画設定"));
    // In the order of the TAB_ constants, since the same index picks the label, the object name
    // and the page.
    const char* labels[] = {"計測", "十字線", "グリッド", "スケール", "サークル", "カウンター"};
    const char* names[] = {"6129", "6130", "6131", "6132", "6133", "6134"};
    ASSERT_EQ(dialog.m_Tab->count(), TAB_COUNT);
    for (int i = 0; i < TAB_COUNT; ++i) {
        EXPECT_EQ(dialog.m_Tab->tabText(i), QString::fromUtf8(labels[i]));
        EXPECT_EQ(dialog.m_Pages[i]->objectName(), names[i]);
        EXPECT_EQ(dialog.m_Pages[i]->m_Initialized, 1);
    }
    EXPECT_EQ(dialog.m_PreviewImage.m_Width, MEASURE_PREVIEW_WIDTH);
    EXPECT_EQ(dialog.m_PreviewImage.m_Height, MEASURE_PREVIEW_HEIGHT);
    EXPECT_EQ(dialog.m_PreviewImage.m_BitCount, 24);
    // The spins' upper ends match the limits for typed numbers in the next test: 20 for a pen,
    // 1000 for the list and 5 for the grid.
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, TAB_RESULT, 6004)->Upper(), 20);
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, TAB_RESULT, 6009)->Upper(), 1000);
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, TAB_GRID, 6018)->Upper(), 5);
    QComboBox* mark = Control<QComboBox>(dialog, TAB_COUNTER, 6049);
    ASSERT_EQ(mark->count(), 1);
    EXPECT_EQ(mark->currentText(), "+");
    EXPECT_EQ(Control<QComboBox>(dialog, TAB_CIRCLE, 6040)->itemText(4), QString::fromUtf8("二点鎖線"));
    EXPECT_FALSE(Control<QCheckBox>(dialog, TAB_CROSSLINE, 6014)->isChecked());
}

TEST_F(MeasureSetDlgTest, TypedNumbersAreClampedIntoTheirRanges)
{
    CMeasureSetDlg dialog(&m_Env.m_Main);
    // Each row names the page, the edit, the text, the setting it must reach and the value
    // expected there, so a new edit needs just one more row.
    const struct {
        int tab, id;
        const char* text;
        int32_t* setting;
        int32_t stored;
    } cases[] = {
        {TAB_RESULT, 6003, "0", &theApp.m_MeasureStyle.m_PenWidth, 1},
        {TAB_RESULT, 6003, "-3", &theApp.m_MeasureStyle.m_PenWidth, 1},
        {TAB_RESULT, 6003, "25", &theApp.m_MeasureStyle.m_PenWidth, 20},
        {TAB_RESULT, 6003, "7", &theApp.m_MeasureStyle.m_PenWidth, 7},
        {TAB_RESULT, 6008, "5000", &theApp.m_ListCount, 1000},
        {TAB_RESULT, 6008, "x", &theApp.m_ListCount, 1},
        {TAB_CROSSLINE, 6010, "21", &theApp.m_CrossLineStyle.m_PenWidth, 20},
        {TAB_GRID, 6017, "9", &theApp.m_Grid.Width, 5},
        {TAB_GRID, 6017, "-1", &theApp.m_Grid.Width, 1},
        {TAB_CIRCLE, 6030, "3", &theApp.m_Target.CircleWidth, 3},
        {TAB_CIRCLE, 6036, "6", &theApp.m_Target.LineWidth, 5},
    };
    // The rows run in order on one dialog. The last grid row leaves "-1" in edit 6017, and the
    // spin click after the loop starts from that text. A text that is no number, such as "x", ends
    // at the lower limit.
    for (const auto& c : cases) {
        Control<QLineEdit>(dialog, c.tab, c.id)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(*c.setting, c.stored) << c.id << " " << c.text;
    }
    // The spin steps from what the edit shows, within its range.
    QTest::mouseClick(Control<CSpinButtonCtrl>(dialog, TAB_GRID, 6018)->UpButton(), Qt::LeftButton);
    EXPECT_EQ(theApp.m_Grid.Width, 1) << "from -1 up to the lower end";
}

TEST_F(MeasureSetDlgTest, ChecksCombosAndBoxesWriteAtOnce)
{
    // The choosers replace the modal colour and font dialogs, which would otherwise wait for a
    // user. Returning true stands for OK.
    const COLORCHOOSER previousColour = SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour = 0x123456;
        return true;
    });
    std::vector<int32_t> offeredHeights;
    const FONTCHOOSER previousFont = SetFontChooser([&](QWidget*, LOGFONTW* font, COLORREF* colour) {
        // Notes the height each box passes in before the answer overwrites it; the list is checked
        // at the end.
        offeredHeights.push_back(font->lfHeight);
        font->lfHeight = -30;
        font->lfUnderline = 1;
        *colour = 0x00AA00;
        return true;
    });
    // Unlike the 16 of the default font, so the heights offered show whether a box opened with its
    // own font or with another page's.
    theApp.m_CrossLineStyle.m_Font.lfHeight = 22;
    CMeasureSetDlg dialog(&m_Env.m_Main);
    Control<QCheckBox>(dialog, TAB_GRID, 6021)->click();
    EXPECT_EQ(theApp.m_Grid.Save, 0);
    Control<QCheckBox>(dialog, TAB_RESULT, 6007)->click();
    EXPECT_EQ(theApp.m_Measure.SaveFlg, 0);
    Control<QComboBox>(dialog, TAB_CIRCLE, 6034)->setCurrentIndex(2);
    EXPECT_EQ(theApp.m_Target.CirclePenStyle, 2);
    QTest::mouseClick(Control<CColorBox>(dialog, TAB_COUNTER, 6043), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(theApp.m_CounterStyle.m_PenColor, 0x123456u);
    QTest::mouseClick(Control<CColorBox>(dialog, TAB_GRID, 6016), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(theApp.m_Grid.Color, 0x123456);
    // One answer from the font chooser must arrive in two places: the font and the text colour.
    Control<QPushButton>(dialog, TAB_CROSSLINE, 6013)->click();
    EXPECT_EQ(theApp.m_CrossLineStyle.m_Font.lfHeight, -30);
    EXPECT_EQ(theApp.m_CrossLineStyle.m_Font.lfUnderline, 1);
    EXPECT_EQ(theApp.m_CrossLineStyle.m_TextColor, 0x00AA00u);
    QTest::mouseClick(Control<CFontBox>(dialog, TAB_CIRCLE, 6038), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(theApp.m_Target.Font.lfHeight, -30);
    EXPECT_EQ(theApp.m_Target.TextColor, 0x00AA00);
    // 22 from the cross-line page, then 16 from the circle page, in the order they were clicked.
    EXPECT_EQ(offeredHeights, (std::vector<int32_t>{22, 16})) << "each box opens at its own font";
    // A cancelled chooser changes nothing.
    SetFontChooser([](QWidget*, LOGFONTW* font, COLORREF*) {
        // Writes into the font it was handed and then cancels. The page therefore has to pass a
        // copy, or 99 would already be in the setting.
        font->lfHeight = 99;
        return false;
    });
    Control<QPushButton>(dialog, TAB_RESULT, 6006)->click();
    EXPECT_EQ(theApp.m_MeasureStyle.m_Font.lfHeight, 16);
    // The cross line's save check and the counter's mark combo store nothing.
    Control<QCheckBox>(dialog, TAB_CROSSLINE, 6014)->click();
    // The choosers are set for the whole program, so the old ones go back before the next test.
    SetColorChooser(previousColour);
    SetFontChooser(previousFont);
}

TEST_F(MeasureSetDlgTest, EveryChangeIsDrawnAtOnceUnlessThePictureIsLive)
{
    // Inverts what it is offered, so each call is a real change; a fixed colour would change
    // nothing the second time round. The mask keeps the top byte of the COLORREF clear.
    const COLORCHOOSER previousColour = SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour = ~*colour & 0xFFFFFF;
        return true;
    });
    const FONTCHOOSER previousFont = SetFontChooser([](QWidget*, LOGFONTW* font, COLORREF* colour) {
        // Lowers the height on each call for the same reason.
        font->lfHeight -= 4;
        *colour = ~*colour & 0xFFFFFF;
        return true;
    });
    // Both are added before the dialog is built, because the scale page fills its combo while it
    // is set up.
    AddCalibration(u"Default");
    AddCalibration(u"Second");
    CMeasureSetDlg dialog(&m_Env.m_Main);
    // Counts the redraw requests recorded so far; the checks compare counts before and after a
    // change instead of emptying the list.
    const auto redraws = [this] { return m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED).size(); };
    const auto clickBox = [&](int tab, int id) {
        QTest::mouseClick(Control<QWidget>(dialog, tab, id), Qt::LeftButton, {}, QPoint(3, 3));
    };
    // Held as functions because the table is run twice: once with a still picture, where each
    // entry must ask, and once live, where none may.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"circle style", [&] { Control<QComboBox>(dialog, TAB_CIRCLE, 6034)->setCurrentIndex(2); }},
        {"cross style", [&] { Control<QComboBox>(dialog, TAB_CIRCLE, 6040)->setCurrentIndex(3); }},
        {"circle colour", [&] { clickBox(TAB_CIRCLE, 6029); }},
        {"cross colour", [&] { clickBox(TAB_CIRCLE, 6035); }},
        {"coordinate font", [&] { clickBox(TAB_CIRCLE, 6038); }},
        {"coordinates shown", [&] { Control<QCheckBox>(dialog, TAB_CIRCLE, 1160)->click(); }},
        {"grid colour", [&] { clickBox(TAB_GRID, 6016); }},
        {"grid width", [&] { Control<QLineEdit>(dialog, TAB_GRID, 6017)->setText("4"); }},
        {"cross-line coordinates", [&] { Control<QCheckBox>(dialog, TAB_CROSSLINE, 6015)->click(); }},
        {"cross-line font", [&] { Control<QPushButton>(dialog, TAB_CROSSLINE, 6013)->click(); }},
        {"result pen", [&] { Control<QLineEdit>(dialog, TAB_RESULT, 6003)->setText("9"); }},
        {"count marks", [&] { clickBox(TAB_COUNTER, 6043); }},
        // The scale bar a still shows is the chosen calibration's.
        {"calibration chosen",
         [&] {
             // Switches between index 0 and 1, so it is a change on both runs. The scale bar
             // entries below then act on the calibration chosen here.
             QComboBox* calibration = Control<QComboBox>(dialog, TAB_SCALE, 6028);
             calibration->setCurrentIndex(1 - calibration->currentIndex());
         }},
        {"scale bar colour", [&] { clickBox(TAB_SCALE, 6022); }},
        {"scale bar width", [&] { Control<QLineEdit>(dialog, TAB_SCALE, 6023)->setText("3"); }},
        {"scale bar font", [&] { clickBox(TAB_SCALE, 6025); }},
    };
    for (const auto& c : changes) {
        const size_t before = redraws();
        c.change();
        // More requests than before is enough: a change may ask more than once.
        EXPECT_GT(redraws(), before) << c.what;
    }
    for (const RECORDEDMESSAGE& m : m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED))
        EXPECT_EQ(m.WParam, 0u) << "the active camera's window";
    // The same value again, or a live picture (drawn with its next frame):
    // nothing to ask.
    const size_t asked = redraws();
    // The text changes from "4" to "04" but the number does not, so the value must be compared and
    // not the text.
    Control<QLineEdit>(dialog, TAB_GRID, 6017)->setText("04");
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    for (const auto& c : changes)
        c.change();
    // Back to stopped, the state in which the run above began, before the total is compared.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    EXPECT_EQ(redraws(), asked);
    SetColorChooser(previousColour);
    SetFontChooser(previousFont);
}

TEST_F(MeasureSetDlgTest, SettingUpWritesNothingBack)
{
    // Deliberately outside the ranges. If filling the edits ran the same path as typing, 5000
    // would come back as 1000 and the zeros as 1.
    theApp.m_ListCount = 5000;
    theApp.m_MeasureStyle.m_PenWidth = 0;
    theApp.m_Grid.Width = 0;
    theApp.m_Target.CirclePenStyle = 4;
    CMeasureSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(theApp.m_ListCount, 5000);
    EXPECT_EQ(theApp.m_MeasureStyle.m_PenWidth, 0);
    EXPECT_EQ(theApp.m_Grid.Width, 0);
    EXPECT_EQ(theApp.m_Target.CirclePenStyle, 4);
    // The edit shows the stored number as it is; it is clamped when the user edits it, not when it
    // is shown.
    EXPECT_EQ(Control<QLineEdit>(dialog, TAB_RESULT, 6008)->text(), "5000");
    EXPECT_TRUE(m_Env.m_Main.m_Messages.empty()) << "and asks for no redraw";
}

TEST_F(MeasureSetDlgTest, ScalePageWithoutCalibrationsStaysBlank)
{
    CMeasureSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    // The cast holds because the page at TAB_SCALE is a CTabScaleDlg; it gives access to
    // m_Current, which the base class does not have.
    auto* page = static_cast<CTabScaleDlg*>(Page(dialog, TAB_SCALE));
    EXPECT_EQ(page->m_Current, nullptr);
    EXPECT_EQ(page->Control<QComboBox>(6028)->count(), 0);
    // Called directly, so the sample is drawn now and the test need not wait for the timer.
    dialog.OnPreviewTimer();
    const std::vector<uint8_t> pixels = Pixels(dialog.m_PreviewImage);
    // Zero in each byte means a black picture: without a calibration no bar is drawn.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), std::ptrdiff_t(pixels.size()));
    // Its boxes are unpainted: the page's background shows through them.
    const QImage picture = page->grab().toImage();
    // Sampled near the page's corner, away from the controls, as the colour to expect where a box
    // paints nothing.
    const QColor background = picture.pixelColor(2, 2);
    for (int id : {6022, 6025}) {
        const QWidget* box = page->Control<QWidget>(id);
        const QPoint inside = box->geometry().center();
        EXPECT_EQ(picture.pixelColor(inside), background) << id;
    }
    // m_Current is null here, so the page has to check it before it stores the width.
    page->Control<QLineEdit>(6023)->setText("3");  // nothing to write to
}

TEST_F(MeasureSetDlgTest, ScalePageChoosesTheCalibrationInUse)
{
    // The two save flags are opposite, so the check box shows which calibration the page has
    // loaded.
    AddCalibration(u"Default")->Scale.Save = 0;
    SCALEPARAM* second = AddCalibration(u"Second");
    second->Scale.Save = 1;
    second->Scale.Color = 0x00FF00;
    CMeasureSetDlg dialog(&m_Env.m_Main);
    auto* page = static_cast<CTabScaleDlg*>(Page(dialog, TAB_SCALE));
    QComboBox* combo = page->Control<QComboBox>(6028);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "Second");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(page->Control<QCheckBox>(6027)->isChecked());
    // Choosing a line must do three things: store the selection in theApp, move m_Current and
    // reload the page's controls.
    combo->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_Scale.Select, 1);
    EXPECT_EQ(page->m_Current, second);
    EXPECT_TRUE(page->Control<QCheckBox>(6027)->isChecked());
    // From now on edits go to the second calibration, through m_Current.
    page->Control<QLineEdit>(6023)->setText("4");
    EXPECT_EQ(second->Scale.Width, 4);
    dialog.OnPreviewTimer();
    EXPECT_TRUE(ColourNear(dialog.m_PreviewImage, 140, 150, 0x00FF00, 2)) << "the chosen bar's colour";
}

TEST_F(MeasureSetDlgTest, PreviewFollowsTheNumbersCheckWithinOneTick)
{
    // The wrapper lets the test wait for one real timer tick through NextTick, so the timer itself
    // is under test and not just the drawing.
    zmtest::TTickCounted<CMeasureSetDlg> dialog(&m_Env.m_Main);
    dialog.show();
    ASSERT_TRUE(dialog.NextTick());
    // Taken after the first tick; before it there may be no sample to compare with.
    const std::vector<uint8_t> before = Pixels(dialog.m_PreviewImage);
    // Counts pixels in the measure style's red, 0x0000FF as a COLORREF, to be sure a sample was
    // drawn at all before its change is judged.
    EXPECT_GT(CountColour(dialog.m_PreviewImage, 40, 90, MEASURE_PREVIEW_WIDTH, 130, 0x0000FF), 0);
    Control<QCheckBox>(dialog, TAB_RESULT, 6010)->click();
    EXPECT_EQ(theApp.m_Measure.ShowFlg, 1);
    ASSERT_TRUE(dialog.NextTick());
    EXPECT_NE(Pixels(dialog.m_PreviewImage), before);
    // Another tab, another sample.
    dialog.m_Tab->setCurrentIndex(TAB_GRID);
    ASSERT_TRUE(dialog.NextTick());
    // One sixth of the way across lies on a vertical line of the grid sample, so the pixel must
    // have the grid colour.
    EXPECT_EQ(ColourAt(dialog.m_PreviewImage, MEASURE_PREVIEW_WIDTH / 6, 5), COLORREF(theApp.m_Grid.Color));
}

TEST_F(MeasureSetDlgTest, ClosingTellsTheMainWindowAndStopsThePreview)
{
    // Both ways out are tried: the button with id 2, and Enter pressed in an edit. Each must send
    // the closing message exactly once.
    for (bool enter : {false, true}) {
        CMeasureSetDlg dialog(&m_Env.m_Main);
        dialog.show();
        if (enter)
            QTest::keyClick(Control<QLineEdit>(dialog, TAB_RESULT, 6008), Qt::Key_Return);
        else
            dialog.findChild<QPushButton*>("2")->click();
        EXPECT_FALSE(dialog.isVisible());
        const auto closed = m_Env.m_Main.Of(WM_MEASURESET_CLOSED);
        ASSERT_EQ(closed.size(), 1u) << enter;
        EXPECT_EQ(closed[0].WParam, 1u);
        // Emptied so that the second round counts its own message only.
        m_Env.m_Main.m_Messages.clear();
        // Fills the picture with a marker and waits three timer periods; a timer still running
        // would draw over it.
        std::memset(dialog.m_PreviewImage.m_pBits, 0x55, dialog.m_PreviewImage.ImageSize());
        PumpEvents(MEASURE_PREVIEW_PERIOD * 3);
        EXPECT_EQ(dialog.m_PreviewImage.m_pBits[0], 0x55) << "no tick after closing";
    }
}

TEST_F(MeasureSetDlgTest, ControlPanelOpensItOnceAndShowsItAgain)
{
    CControlDlg panel;
    panel.OnItemAction(19, 1);
    EXPECT_EQ(theApp.m_MeasureSetDlg, nullptr) << "right click: nothing";
    panel.OnItemAction(19, 0);
    ASSERT_NE(theApp.m_MeasureSetDlg, nullptr);
    // A QPointer turns null when its dialog is deleted, so the later comparison fails if the panel
    // destroys the dialog and makes a new one instead of showing this one.
    QPointer<QWidget> first = theApp.m_MeasureSetDlg;
    EXPECT_TRUE(first->isVisible());
    // Owned by the main window, not by the panel that opened it.
    EXPECT_EQ(first->parentWidget(), &m_Env.m_Main);
    first->hide();
    panel.OnItemAction(19, 0);
    EXPECT_EQ(theApp.m_MeasureSetDlg, first.data());
    EXPECT_TRUE(first->isVisible());
}

// With ZM_DIALOG_SHOTS set, pictures of every page go to that folder.
TEST_F(MeasureSetDlgTest, TextsFitInBothLanguages)
{
    // The test owns the English texts and theApp holds a plain pointer to them, which is cleared
    // at the end before this owner goes away.
    std::unique_ptr<CResourceModule> english =
        CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    theApp.m_EnglishResource = english.get();
    const QString folder = qEnvironmentVariable("ZM_DIALOG_SHOTS");
    for (int language : {0, 1}) {
        // Set before the dialog is built, because its texts are loaded then; that is why each
        // language gets a new dialog.
        theApp.m_Language = language;
        CMeasureSetDlg dialog(&m_Env.m_Main);
        dialog.show();
        EXPECT_EQ(dialog.m_Tab->tabText(1), language ? "CrossLine" : QString::fromUtf8("十字線"));
        for (int tab = 0; tab < TAB_COUNT; ++tab) {
            dialog.m_Tab->setCurrentIndex(tab);
            // Lets the layout and painting of the newly shown page finish before sizes are
            // measured.
            PumpEvents();
            // A label narrower than its size hint would cut its text off. English and Japanese
            // differ in length, so both are measured.
            for (const QLabel* label : dialog.m_Pages[tab]->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            for (const QCheckBox* box : dialog.m_Pages[tab]->findChildren<QCheckBox*>())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            // Direct children only: a widget's geometry is relative to its parent, so that of a
            // nested one could not be compared with the page's rectangle.
            for (const QWidget* child : dialog.m_Pages[tab]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) {
                    EXPECT_TRUE(dialog.m_Pages[tab]->rect().contains(child->geometry()))
                        << child->objectName().toStdString();
                }
            if (!folder.isEmpty())
                dialog.grab().save(QDir(folder).filePath(
                    QStringLiteral("measureset-%1-%2.png").arg(language ? "en" : "ja").arg(tab)));
        }
    }
    // Other tests expect the Japanese texts, so the language goes back to 0 as well.
    theApp.m_Language = 0;
    theApp.m_EnglishResource = nullptr;
}

}  // namespace
