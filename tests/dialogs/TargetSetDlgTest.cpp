// The circle settings dialog: its controls write theApp.m_Target at once, a
// centre moved elsewhere shows after one tick, and each way of closing tells
// the main window, which can then delete it so that the picker opens a new
// one.
#include "dialogs/TargetSetDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/PickerButton.h"
#include "dialogs/SpinButtonCtrl.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the circle settings dialog against a main window that records the messages it is sent.
// SetUp puts known values into the global theApp.m_Target, the dialog is built from them, and the
// tests then compare three places: the controls, the settings and the recorded messages. Controls
// are found by their number, which is also their Qt object name. The last two tests come in
// through the drawing picker, whose button 4 opens the dialog and keeps it in
// theApp.m_TargetSetDlg, so they check how that pointer and the dialog's lifetime go together.
class TargetSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // theApp outlives a single test, so the whole structure is cleared first; otherwise the
        // edits of one test would be the starting values of the next. Fields not named here stay
        // 0, which is why the cross line box is expected unchecked.
        TARGETOPTIONS& t = theApp.m_Target;
        t = {};
        t.Pos = {320, 240};
        t.Interval = 60;
        t.CircleNum = 5;
        t.ShowPitch = 1;
        t.LinePenStyle = 2;
        t.CirclePenStyle = 4;
        t.Unit = 4;
        t.LineColor = 0x0000FF;
        t.CircleColor = 0x00FF00;
    }
    // Finds a control by type and number. A wrong type fails just like a wrong number, because
    // findChild matches both. EXPECT is used since the ASSERT macros need a function returning
    // void.
    template <class T>
    static T* Control(CTargetSetDlg& dialog, int id)
    {
        T* control = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // Built anew with the fixture for each test, so m_Messages starts without the messages of an
    // earlier test.
    CDialogTestEnvironment m_Env;
};

TEST_F(TargetSetDlgTest, ShowsTheTargetSettings)
{
    CTargetSetDlg dialog(&m_Env.m_Main);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("サークル設定"));
    EXPECT_EQ(Control<QLineEdit>(dialog, 1150)->text(), "320");
    EXPECT_EQ(Control<QLineEdit>(dialog, 1151)->text(), "240");
    EXPECT_EQ(Control<QLineEdit>(dialog, 1144)->text(), "5");
    EXPECT_EQ(Control<QLineEdit>(dialog, 1146)->text(), "60");
    // The spin ranges are part of what is tested: the interval goes up to 5000 and the circle
    // count runs from 1 to 50.
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, 1152)->Upper(), 5000);
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, 1145)->Lower(), 1);
    EXPECT_EQ(Control<CSpinButtonCtrl>(dialog, 1145)->Upper(), 50);
    QComboBox* line = Control<QComboBox>(dialog, 1140);
    ASSERT_EQ(line->count(), 5);
    EXPECT_EQ(line->itemText(0), QString::fromUtf8("実線"));
    EXPECT_EQ(line->itemText(4), QString::fromUtf8("二点鎖線"));
    EXPECT_EQ(line->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(dialog, 1141)->currentIndex(), 4);
    QComboBox* unit = Control<QComboBox>(dialog, 5032);
    // The list order matters because the index itself is what Unit stores: Unit 4 must select
    // "pixel", the fifth text.
    const QStringList units = {"um", "mm", "cm", "m", "pixel"};
    for (int i = 0; i < units.size(); ++i)
        EXPECT_EQ(unit->itemText(i), units[i]);
    EXPECT_EQ(unit->currentIndex(), 4);
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1143)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1138)->isChecked());
    // Filling the controls from the settings must not count as an edit, so opening the dialog
    // sends the main window nothing.
    EXPECT_EQ(m_Env.m_Main.m_Messages.size(), 0u);
}

TEST_F(TargetSetDlgTest, EveryControlWritesItsSettingAtOnce)
{
    CTargetSetDlg dialog(&m_Env.m_Main);
    // Pairs each check box with the field it writes, so that a box wired to the wrong field fails
    // under its own number.
    struct {
        int id;
        int32_t* setting;
    } checks[] = {{1147, &theApp.m_Target.ShowText},    {1138, &theApp.m_Target.ShowCrossLine},
                  {1139, &theApp.m_Target.ShowCircle},  {1142, &theApp.m_Target.DrawCenter},
                  {1143, &theApp.m_Target.ShowPitch},   {1154, &theApp.m_Target.SaveFlg}};
    for (const auto& c : checks) {
        // The old value is read first because the boxes do not all start alike: ShowPitch starts
        // at 1 and must become 0, while the others start at 0 and must become 1.
        const int32_t before = *c.setting;
        Control<QCheckBox>(dialog, c.id)->click();
        EXPECT_EQ(*c.setting, before ? 0 : 1) << c.id;
    }
    Control<QComboBox>(dialog, 1140)->setCurrentIndex(3);
    Control<QComboBox>(dialog, 1141)->setCurrentIndex(0);
    Control<QComboBox>(dialog, 5032)->setCurrentIndex(1);
    EXPECT_EQ(theApp.m_Target.LinePenStyle, 3);
    EXPECT_EQ(theApp.m_Target.CirclePenStyle, 0);
    EXPECT_EQ(theApp.m_Target.Unit, 1);
    // setText emits textChanged just as typing does, so the setting follows without Enter or a
    // loss of focus.
    Control<QLineEdit>(dialog, 1146)->setText("-15");
    EXPECT_EQ(theApp.m_Target.Interval, -15) << "signed, as typed";
    // One press of the down button takes the count from 5 to 4 and must reach the setting through
    // the edit field.
    QTest::mouseClick(Control<CSpinButtonCtrl>(dialog, 1145)->DownButton(), Qt::LeftButton);
    EXPECT_EQ(theApp.m_Target.CircleNum, 4);
    Control<QLineEdit>(dialog, 1150)->setText("1000");
    EXPECT_EQ(theApp.m_Target.Pos.x, 1000);
    // The dialog's remembered centre moves along with a typed one, so both already agree when the
    // timer next compares them.
    EXPECT_EQ(dialog.m_LastPosX, 1000);
    // Each of the twelve changes asked for the stopped picture to be drawn
    // again; a value typed again as it is asks nothing.
    Control<QLineEdit>(dialog, 1150)->setText("01000");
    const auto redraws = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED);
    // Six check boxes, three combo boxes, the interval, the circle count and the X position make
    // twelve. "01000" changes the text but still reads as 1000, so it adds no thirteenth message.
    EXPECT_EQ(redraws.size(), 12u);
    for (const RECORDEDMESSAGE& m : redraws)
        EXPECT_EQ(m.WParam, 0u);
    // Equal sizes mean that no message of another kind was sent along the way.
    EXPECT_EQ(m_Env.m_Main.m_Messages.size(), redraws.size());
}

TEST_F(TargetSetDlgTest, ColourBoxesOpenTheChooserAtTheirColour)
{
    std::vector<COLORREF> offered;
    // Stands in for the colour window: it notes the colour offered, returns another and reports
    // that the user accepted it. It refers to the local vector, so the previous chooser has to be
    // put back before the test ends.
    const COLORCHOOSER previous = SetColorChooser([&](QWidget*, COLORREF* colour) {
        offered.push_back(*colour);
        *colour = 0x112233;
        return true;
    });
    CTargetSetDlg dialog(&m_Env.m_Main);
    QTest::mouseClick(Control<CColorBox>(dialog, 1148), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(Control<CColorBox>(dialog, 1149), Qt::LeftButton, {}, QPoint(2, 2));
    // The order shows which box is which: 1148 offers the line colour and 1149 the circle colour,
    // both as set in SetUp.
    EXPECT_EQ(offered, (std::vector<COLORREF>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(theApp.m_Target.LineColor, 0x112233);
    EXPECT_EQ(theApp.m_Target.CircleColor, 0x112233);
    SetColorChooser(previous);
}

TEST_F(TargetSetDlgTest, CentreMovedInTheImageWindowShowsAfterOneTick)
{
    CTargetSetDlg dialog(&m_Env.m_Main);
    dialog.show();
    // Written straight to the settings, past the controls, as a move in the image window would do;
    // the dialog can learn of it only through its timer.
    theApp.m_Target.Pos = {400, 300};
    // The timer's first tick shows the centre; a loaded machine may fire it late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_LastPosX == 400; }, 10000));
    EXPECT_EQ(Control<QLineEdit>(dialog, 1150)->text(), "400");
    EXPECT_EQ(Control<QLineEdit>(dialog, 1151)->text(), "300");
    EXPECT_EQ(dialog.m_LastPosX, 400);
    EXPECT_EQ(dialog.m_LastPosY, 300);
    // Changes Y alone, so a comparison that looked just at X would miss it. The tick is called
    // directly here, which needs no waiting.
    theApp.m_Target.Pos.y = 10;
    dialog.OnCentreTimer();
    EXPECT_EQ(Control<QLineEdit>(dialog, 1151)->text(), "10");
}

TEST_F(TargetSetDlgTest, EachWayOfClosingTellsTheMainWindow)
{
    enum { kButton, kEnter, kEscape, kTitleBar };
    // A new dialog for each way of closing, since the ways must end alike: hidden, with a single
    // message.
    for (int way : {kButton, kEnter, kEscape, kTitleBar}) {
        CTargetSetDlg dialog(&m_Env.m_Main);
        dialog.show();
        switch (way) {
        case kButton:
            Control<QPushButton>(dialog, 2)->click();
            break;
        case kEnter:
            // The key goes to an edit field, where a user would press Enter after typing a number.
            QTest::keyClick(Control<QLineEdit>(dialog, 1146), Qt::Key_Return);
            break;
        case kEscape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case kTitleBar:
            dialog.close();
            break;
        }
        EXPECT_FALSE(dialog.isVisible()) << way;
        const auto closed = m_Env.m_Main.Of(WM_TARGETSET_CLOSED);
        // Exactly one message is required: a way of closing that passes through several handlers
        // must not report twice.
        ASSERT_EQ(closed.size(), 1u) << way;
        EXPECT_EQ(closed[0].WParam, 1u);
        // The main window outlives the dialog of this round, so its record is emptied; otherwise
        // the next round would count two.
        m_Env.m_Main.m_Messages.clear();
    }
}

TEST_F(TargetSetDlgTest, OpensAgainAfterTheMainWindowDeletedIt)
{
    // The main window's part: delete the dialog later and clear the pointer.
    m_Env.m_Main.m_OnMessage = [](uint32_t message, WPARAM) {
        if (message == WM_TARGETSET_CLOSED && theApp.m_TargetSetDlg) {
            // The message arrives while the dialog's own click handling is still running, so it is
            // deleted later from the event loop. The pointer is cleared at once, which lets the
            // picker see that there is no dialog.
            theApp.m_TargetSetDlg->deleteLater();
            theApp.m_TargetSetDlg = nullptr;
        }
    };
    CLineSelectDlg picker;
    picker.show();
    QTest::mouseClick(picker.Button(4), Qt::LeftButton);
    ASSERT_NE(theApp.m_TargetSetDlg, nullptr);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<CTargetSetDlg> first = theApp.m_TargetSetDlg;
    first->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(theApp.m_TargetSetDlg, nullptr);
    // The deferred deletion runs in the event loop; before this call the dialog still exists
    // though theApp has let go of it.
    PumpEvents();
    EXPECT_TRUE(first.isNull());
    QTest::mouseClick(picker.Button(4), Qt::LeftButton);
    ASSERT_NE(theApp.m_TargetSetDlg, nullptr);
    EXPECT_TRUE(theApp.m_TargetSetDlg->isVisible());
}

TEST_F(TargetSetDlgTest, ClosedButNotYetDeletedIsShownAgain)
{
    // No message handler is set in this test, so theApp.m_TargetSetDlg still points to the hidden
    // dialog after closing.
    CLineSelectDlg picker;
    picker.show();
    QTest::mouseClick(picker.Button(4), Qt::LeftButton);
    CTargetSetDlg* first = theApp.m_TargetSetDlg;
    ASSERT_NE(first, nullptr);
    first->findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(first->isVisible());
    QTest::mouseClick(picker.Button(4), Qt::LeftButton);
    // The same object has to come back; a second dialog here would leave the first one hidden and
    // unreferenced.
    EXPECT_EQ(theApp.m_TargetSetDlg, first);
    EXPECT_TRUE(first->isVisible());
}

}  // namespace
