// The automatic counter dialog: what it shows of the settings, the method
// switch, the runs it asks the main window for, the colour boxes, the
// preview and the ways of closing it.
#include "dialogs/CounterSetDlg.h"

#include "dialogs/ColorChooser.h"
#include "dialogs/SpinButtonCtrl.h"
#include "measure/MeasureBase.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/TickCountedDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the automatic counter dialog through its real controls and checks the settings in theApp,
// the messages that reach a recording main window, and the pixels on screen. The fixture gives
// each test known counter settings and no measurement in progress, then clears up the shared state
// that tests leave in theApp. Controls are found by their number, which is their object name.
// Typed values stay in the dialog until a run, whereas the method switch writes its setting at
// once. Changes to the picture, the result text and the detection box are checked after a tick of
// the dialog's timer.
class CounterSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = theApp.m_Counter;
        // The tests rely on these starting values: colour method (Type 0), Min 10, Max 10000,
        // Level 20 and ListCount 20.
        theApp.m_Counter = {0, 0x00FF00, 10, 10000, 20, 20, 0};
        theApp.m_CounterStyle.m_PenColor = 0x00FF00;
        theApp.m_MeasureState = 0;
    }
    void TearDown() override
    {
        theApp.m_Counter = m_Saved;
        theApp.m_MeasureState = 0;
        // A test may leave a half-placed object here. It was made with new and theApp holds it by
        // plain pointer, so it is freed here and the pointer cleared for the next test.
        delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
        // The choosers that tests install capture local variables by reference, so none may stay
        // installed once the test body has ended.
        SetColorChooser({});
    }

    template <class T>
    static T* Control(QWidget& dialog, int id)
    {
        // The lookup also checks the type: a control with the right number but another class
        // counts as missing. EXPECT_NE reports the number but does not stop the test, so the
        // caller then gets null.
        T* control = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // The colour in the middle of a control, as shown on screen.
    static QRgb ShownColour(QWidget& dialog, int id)
    {
        QWidget* control = Control<QWidget>(dialog, id);
        // The mask drops the alpha byte. The result is 0xRRGGBB, while COLORREF is 0x00BBGGRR, so
        // red is 0x0000FF in the settings and 0xFF0000 here; green looks the same in both.
        return control->grab().toImage().pixel(control->width() / 2, control->height() / 2) & 0xFFFFFF;
    }

    std::vector<WPARAM> RunFlags() const
    {
        // Keeps the order of arrival, so a test can compare the whole sequence of runs. The flag
        // is 1 for a run with points and 0 for a test run.
        std::vector<WPARAM> flags;
        for (const RECORDEDMESSAGE& m : m_Env.m_Main.Of(WM_RUN_COUNTER))
            flags.push_back(m.WParam);
        return flags;
    }

    COUNTEROPTIONS m_Saved = {};
    CDialogTestEnvironment m_Env;
};

TEST_F(CounterSetDlgTest, ShowsTheSettingsAndTheirRanges)
{
    // Set before the dialog is built, because the constructor fills the controls. The value is
    // beyond 65535, so a 16-bit position could not hold it.
    theApp.m_Counter.Max = 500000;
    CCounterSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(dialog.objectName(), "133");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("自動カウンター"));
    QComboBox* method = Control<QComboBox>(dialog, 1009);
    ASSERT_EQ(method->count(), 2);
    EXPECT_EQ(method->itemText(0), QString::fromUtf8("類似色検出"));
    EXPECT_EQ(method->itemText(1), QString::fromUtf8("輝度差検出（モノクロ専用）"));
    EXPECT_EQ(method->currentIndex(), 0);
    EXPECT_EQ(Control<QLabel>(dialog, 1161)->text(), QString::fromUtf8("許容誤差"));
    EXPECT_EQ(dialog.m_ColorMethod, 1);
    EXPECT_EQ(dialog.m_Initialized, 1);
    const struct {
        int edit, spin, lower, upper;
        const char* text;
    } fields[] = {{2512, 2513, 1, 255, "20"}, {2508, 2509, 1, 10000, "10"}, {2510, 2511, 1, 1000000, "500000"},
                  {5027, 5028, 1, 1000, "20"}};
    for (const auto& f : fields) {
        EXPECT_EQ(Control<QLineEdit>(dialog, f.edit)->text(), f.text) << f.edit;
        CSpinButtonCtrl* spin = Control<CSpinButtonCtrl>(dialog, f.spin);
        EXPECT_EQ(spin->Lower(), f.lower) << f.spin;
        EXPECT_EQ(spin->Upper(), f.upper) << f.spin;
        EXPECT_EQ(spin->Buddy(), Control<QLineEdit>(dialog, f.edit));
    }
    // A 32-bit position steps past the 16-bit range.
    Control<CSpinButtonCtrl>(dialog, 2511)->Step(1);
    EXPECT_EQ(Control<QLineEdit>(dialog, 2510)->text(), "500001");
    // Building the dialog and stepping a spin button must not start a run or send the main window
    // anything else.
    EXPECT_TRUE(m_Env.m_Main.m_Messages.empty());
}

TEST_F(CounterSetDlgTest, MethodSwitchRelabelsAndGreysTheBoxWithinOneTick)
{
    zmtest::TTickCounted<CCounterSetDlg> dialog(&m_Env.m_Main);
    dialog.show();
    // The window has to be on screen before its pixels are compared and its ticks are waited for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(ShownColour(dialog, 5023), 0x00FF00u);
    Control<QComboBox>(dialog, 1009)->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_Counter.Type, 1);
    EXPECT_EQ(dialog.m_ColorMethod, 0);
    EXPECT_EQ(Control<QLabel>(dialog, 1161)->text(), QString::fromUtf8("輝度差レベル"));
    // The setting and the label change inside the combo box's handler, but the box is compared
    // only after the next tick has had the chance to repaint it.
    ASSERT_TRUE(dialog.NextTick());
    EXPECT_EQ(ShownColour(dialog, 5023), 0xC0C0C0u);
    Control<QComboBox>(dialog, 1009)->setCurrentIndex(0);
    EXPECT_EQ(theApp.m_Counter.Type, 0);
    EXPECT_EQ(Control<QLabel>(dialog, 1161)->text(), QString::fromUtf8("許容誤差"));
}

TEST_F(CounterSetDlgTest, EnterRunsWithPointsAndTestRunWithout)
{
    CCounterSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* level = Control<QLineEdit>(dialog, 2512);
    level->setFocus();
    // Return in an edit field must act like the run button (1) instead of closing the dialog.
    // Button 3 is the test run, hence the flags 1, 0, 1.
    QTest::keyClick(level, Qt::Key_Return);
    QTest::mouseClick(Control<QPushButton>(dialog, 3), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(RunFlags(), (std::vector<WPARAM>{1, 0, 1}));
    EXPECT_TRUE(dialog.isVisible());  // it stays open
}

TEST_F(CounterSetDlgTest, TypedValuesReachTheSettingsOnlyAtARun)
{
    CCounterSetDlg dialog(&m_Env.m_Main);
    // Three of the values lie outside their spin ranges and are stored as the nearest limit: 0
    // becomes 1, -5 becomes 1 and 2000000 becomes 1000000. 77 is within range and is kept.
    const struct {
        int edit;
        const char* typed;
        int32_t COUNTEROPTIONS::*setting;
        int32_t stored;
    } cases[] = {{2512, "0", &COUNTEROPTIONS::Level, 1},          {2508, "-5", &COUNTEROPTIONS::Min, 1},
                 {2510, "2000000", &COUNTEROPTIONS::Max, 1000000}, {5027, "77", &COUNTEROPTIONS::ListCount, 77}};
    for (const auto& c : cases)
        Control<QLineEdit>(dialog, c.edit)->setText(c.typed);
    // With its signals blocked the combo box changes without the dialog's handler running, so Type
    // stays 0. The run must therefore read the method from the control itself.
    Control<QComboBox>(dialog, 1009)->blockSignals(true);
    Control<QComboBox>(dialog, 1009)->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_Counter.Level, 20);
    EXPECT_EQ(theApp.m_Counter.Min, 10);
    EXPECT_EQ(theApp.m_Counter.Max, 10000);
    EXPECT_EQ(theApp.m_Counter.ListCount, 20);
    EXPECT_EQ(theApp.m_Counter.Type, 0);
    bool settingsAtSend = false;
    // Looks at the settings at the moment the message arrives. They must already be stored by
    // then, since the receiver of the message finds them in theApp.
    m_Env.m_Main.m_OnMessage = [&](uint32_t message, WPARAM) {
        settingsAtSend = message == WM_RUN_COUNTER && theApp.m_Counter.Level == 1;
    };
    dialog.OnRun(0);
    EXPECT_TRUE(settingsAtSend);
    for (const auto& c : cases)
        EXPECT_EQ(theApp.m_Counter.*c.setting, c.stored) << c.edit;
    EXPECT_EQ(theApp.m_Counter.Type, 1);
    // Text that is no number leaves the last position.
    Control<QLineEdit>(dialog, 2512)->setText("abc");
    dialog.OnRun(0);
    // The last position is 1, the clamped value of the "0" typed earlier, and not the 20 the test
    // began with.
    EXPECT_EQ(theApp.m_Counter.Level, 1);
}

TEST_F(CounterSetDlgTest, ClosingWithoutARunLeavesTheSettings)
{
    auto dialog = std::make_unique<CCounterSetDlg>(&m_Env.m_Main);
    dialog->show();
    Control<QLineEdit>(*dialog, 2512)->setText("99");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(theApp.m_Counter.Level, 20);
    // Closing only hides the dialog, so the same object can be shown again for the next way of
    // closing: Escape, then button 2, then the window's own close.
    dialog->show();
    QTest::mouseClick(Control<QPushButton>(*dialog, 2), Qt::LeftButton);
    dialog->show();
    dialog->close();
    const std::vector<RECORDEDMESSAGE> closed = m_Env.m_Main.Of(WM_COUNTERSET_CLOSED);
    // One message for each way of closing, with none missing and none sent twice.
    ASSERT_EQ(closed.size(), 3u);
    for (const RECORDEDMESSAGE& m : closed)
        EXPECT_EQ(m.WParam, 1u);
    EXPECT_TRUE(RunFlags().empty());
    EXPECT_EQ(theApp.m_Counter.Level, 20);
}

TEST_F(CounterSetDlgTest, DetectBoxClickDiscardsAHalfPlacedObjectWithTheColourMethodOnly)
{
    CCounterSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    bool chooserOpened = false;
    // The detection box must never open the chooser; the flag would show it if either click did.
    SetColorChooser([&](QWidget*, COLORREF*) { return chooserOpened = true; });
    QWidget* box = Control<QWidget>(dialog, 5023);

    Control<QComboBox>(dialog, 1009)->setCurrentIndex(1);  // luminance: nothing
    // From here theApp owns the object. The dialog frees it on the second click, and TearDown
    // would if the test stopped earlier.
    auto* half = new CMeasureBase;
    half->m_Kind = MK_LINE;
    theApp.m_ActiveMeasure = half;
    theApp.m_MeasureState = 1;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(theApp.m_ActiveMeasure, half);
    EXPECT_EQ(theApp.m_MeasureState, 1);

    Control<QComboBox>(dialog, 1009)->setCurrentIndex(0);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    // The click with the colour method replaces state 1 by state 3 as well as dropping the object;
    // with the luminance method both stayed as they were.
    EXPECT_EQ(theApp.m_MeasureState, 3);
    EXPECT_FALSE(chooserOpened);
}

TEST_F(CounterSetDlgTest, MarkColourBoxOpensTheChooser)
{
    CCounterSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    COLORREF offered = 0;
    // The chooser gets the current colour through the pointer and may overwrite it. The return
    // value decides: false leaves the pen colour alone, true takes over the new one.
    SetColorChooser([&](QWidget*, COLORREF* colour) {
        offered = *colour;
        return false;  // cancelled
    });
    QTest::mouseClick(Control<QWidget>(dialog, 1164), Qt::LeftButton);
    EXPECT_EQ(offered, COLORREF(0x00FF00));
    EXPECT_EQ(theApp.m_CounterStyle.m_PenColor, COLORREF(0x00FF00));
    SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour = 0x0000FF;
        return true;
    });
    QTest::mouseClick(Control<QWidget>(dialog, 1164), Qt::LeftButton);
    EXPECT_EQ(theApp.m_CounterStyle.m_PenColor, COLORREF(0x0000FF));
    // The box repaints from the event loop, so events must run before its pixel is read.
    PumpEvents(10);
    EXPECT_EQ(ShownColour(dialog, 1164), 0xFF0000u);
}

TEST_F(CounterSetDlgTest, PreviewShows280By210AndTheRunResults)
{
    zmtest::TTickCounted<CCounterSetDlg> dialog(&m_Env.m_Main);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWidget* area = Control<QWidget>(dialog, 1158);
    EXPECT_EQ(area->size(), QSize(280, 210));
    EXPECT_EQ(dialog.m_PreviewImage.m_BitCount, 32);
    // The image may be larger than the visible area, so only a lower limit is checked.
    EXPECT_GE(dialog.m_PreviewImage.m_Width, 280);
    EXPECT_GE(dialog.m_PreviewImage.m_Height, 210);
    // A counter writes a picture and its text; the next tick shows them.
    dialog.PreviewImage()->Fill(nullptr, 0xFFFFFF);
    RECT corner = {0, 0, 20, 10};
    dialog.PreviewImage()->Fill(&corner, 0x0000FF);
    dialog.SetResultText(u"Count:\t3\r\nMax:\t30px");
    ASSERT_TRUE(dialog.NextTick());
    const QImage shown = area->grab().toImage();
    // The red corner covers x 0 to 19 and y 0 to 9, so (5, 5) lies inside it and (100, 100) on the
    // white. COLORREF 0x0000FF appears as 0xFF0000 in the grabbed image.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
    // The edit control turns each CR LF into a single line break, so the text read back has only
    // \n.
    EXPECT_EQ(Control<QPlainTextEdit>(dialog, 1163)->toPlainText(), QString("Count:\t3\nMax:\t30px"));
    EXPECT_TRUE(Control<QPlainTextEdit>(dialog, 1163)->isReadOnly());
}

}  // namespace
