// The grid popup: its controls follow each other and write theApp.m_Grid,
// typed pitches are kept within the trackbar's range, "規定値" restores the
// defaults but the show flag, a still picture is asked to redraw, and it
// closes 150 pixels away or with "閉じる".
#include "dialogs/LineSetDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test builds its popup as a local after SetUp has filled theApp.m_Grid, so the controls
// start from known settings and the popup is gone before m_Env is destroyed.
class LineSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pitch, offsets and width all differ, so a control bound to the wrong one of them shows a
        // wrong number and the test fails.
        theApp.m_Grid = {1, 0x123456, 7, -8, 2, 1, 40};  // ShowFlg, Color, OffsetX, OffsetY, Width, Save, Interval
    }
    template <class T>
    T* Control(CLineSetDlg& popup, int id)
    {
        // Controls are named by their decimal id. findChild also checks the class, so an id that
        // exists with another type gives null as well, and the expectation prints that id.
        T* control = popup.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Types a text into an edit as the user does: select all, then the keys.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // Clearing first is itself a text change: typing "120" passes through "", "1", "12" and
        // "120", and the popup reacts to each of them.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    CDialogTestEnvironment m_Env;
};

TEST_F(LineSetDlgTest, ShowsTheGridSettings)
{
    CLineSetDlg popup;
    EXPECT_EQ(Control<QLineEdit>(popup, 5017)->text(), "40");
    EXPECT_EQ(Control<CTrackBar>(popup, 5016)->value(), 40);
    EXPECT_EQ(Control<CSpinButtonCtrl>(popup, 5018)->GetPos(), 40);
    EXPECT_EQ(Control<QLineEdit>(popup, 5021)->text(), "7");
    EXPECT_EQ(Control<QLineEdit>(popup, 5024)->text(), "-8");
    EXPECT_EQ(Control<CTrackBar>(popup, 5023)->minimum(), -250);
    EXPECT_EQ(Control<CTrackBar>(popup, 5023)->Tics(), std::vector<int>{25});
    EXPECT_EQ(Control<QLineEdit>(popup, 5026)->text(), "2");
    // Read-only stops the keyboard but not setText, which is how the width test still feeds
    // numbers into this edit.
    EXPECT_TRUE(Control<QLineEdit>(popup, 5026)->isReadOnly());
    EXPECT_TRUE(Control<QCheckBox>(popup, 5019)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(popup, 1132)->isChecked());
    QComboBox* unit = Control<QComboBox>(popup, 1171);
    EXPECT_EQ(unit->count(), 4);
    EXPECT_EQ(unit->itemText(1), QString::fromUtf8("ｍｍ"));
    // The popup is never shown here, so isVisible() would be false for any control. isHidden()
    // tells a control hidden on purpose from one that merely waits for its parent.
    EXPECT_TRUE(unit->isHidden());
    EXPECT_TRUE(m_Env.m_Main.m_Messages.empty()) << "opening writes and asks nothing";
}

TEST_F(LineSetDlgTest, TrackbarEditAndSpinFollowEachOther)
{
    CLineSetDlg popup;
    // Starts the chain at the trackbar; the next block starts it at the edit and the last one at
    // the spin, so each of the three is seen to update the other two.
    Control<CTrackBar>(popup, 5020)->setValue(-100);
    EXPECT_EQ(Control<QLineEdit>(popup, 5021)->text(), "-100");
    EXPECT_EQ(theApp.m_Grid.OffsetX, -100);
    EXPECT_EQ(Control<CSpinButtonCtrl>(popup, 5022)->GetPos(), -100);

    Type(Control<QLineEdit>(popup, 5024), "120");
    EXPECT_EQ(theApp.m_Grid.OffsetY, 120);
    EXPECT_EQ(Control<CTrackBar>(popup, 5023)->value(), 120);
    EXPECT_EQ(Control<QLineEdit>(popup, 5024)->text(), "120") << "the edit keeps what was typed";

    // One step up from the 40 set in SetUp gives 41, which must reach the setting, the edit and
    // the trackbar.
    QTest::mouseClick(Control<CSpinButtonCtrl>(popup, 5018)->UpButton(), Qt::LeftButton);
    EXPECT_EQ(theApp.m_Grid.Interval, 41);
    EXPECT_EQ(Control<QLineEdit>(popup, 5017)->text(), "41");
    EXPECT_EQ(Control<CTrackBar>(popup, 5016)->value(), 41);
}

TEST_F(LineSetDlgTest, OffsetsStoreAsTypedAndTheEditsTakeDigitsOnly)
{
    CLineSetDlg popup;
    QLineEdit* x = Control<QLineEdit>(popup, 5021);
    // The keys "a" and "-" are dropped in mid-number, which leaves 999. That is past the
    // trackbar's end, so the bar stops at 250 while the setting holds 999.
    Type(x, "9a9-9");
    EXPECT_EQ(x->text(), "999");
    EXPECT_EQ(theApp.m_Grid.OffsetX, 999) << "offsets stay as typed";
    EXPECT_EQ(Control<CTrackBar>(popup, 5020)->value(), 250);
}

TEST_F(LineSetDlgTest, TypedPitchIsKeptWithinTheTrackbarsRange)
{
    CLineSetDlg popup;
    QLineEdit* pitch = Control<QLineEdit>(popup, 5017);
    // The rows cover both ends (2 and 500), values beyond them, one in the middle and an empty
    // text, which counts as too small: after 250 it must bring the pitch down to 2.
    struct {
        const char* typed;
        int32_t stored;
    } cases[] = {{"0", 2}, {"-5", 2}, {"9999", 500}, {"1", 2}, {"2", 2}, {"500", 500}, {"250", 250}, {"", 2}};
    for (const auto& c : cases) {
        // setText swaps the whole text at once, so a row is judged by its own value and not by the
        // partial numbers that typing would produce.
        pitch->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(theApp.m_Grid.Interval, c.stored) << c.typed;
        EXPECT_EQ(Control<CTrackBar>(popup, 5016)->value(), c.stored) << c.typed;
        EXPECT_EQ(Control<CSpinButtonCtrl>(popup, 5018)->GetPos(), c.stored) << c.typed;
    }
    // Once the user leaves the edit it shows what is stored.
    Type(pitch, "0");
    // The stored pitch is already 2 here. Rewriting the edit on each key would spoil longer
    // numbers: the "1" of "100" would turn into "2" before the zeros arrive.
    EXPECT_EQ(pitch->text(), "0") << "not rewritten while typing";
    Type(pitch, "7");
    EXPECT_EQ(pitch->text(), "7");
    pitch->setText("9999");
    // setText does not send editingFinished, so the test sends it by hand in place of the user
    // leaving the edit. Only then does 9999 become the stored 500 on screen.
    emit pitch->editingFinished();
    EXPECT_EQ(pitch->text(), "500");
}

TEST_F(LineSetDlgTest, WidthFromItsSpinWithinOneToThree)
{
    CLineSetDlg popup;
    CSpinButtonCtrl* spin = Control<CSpinButtonCtrl>(popup, 5027);
    // From the starting width of 2 the first click reaches 3 and the second must stay there.
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(theApp.m_Grid.Width, 3);
    EXPECT_EQ(Control<QLineEdit>(popup, 5026)->text(), "3");
    // Numbers that arrive past the spin are held to the same range: 7 is stored as 3, and 0 as 1.
    Control<QLineEdit>(popup, 5026)->setText("7");
    EXPECT_EQ(theApp.m_Grid.Width, 3);
    Control<QLineEdit>(popup, 5026)->setText("0");
    EXPECT_EQ(theApp.m_Grid.Width, 1);
}

TEST_F(LineSetDlgTest, DefaultsKeepTheShowFlag)
{
    for (int32_t shown : {0, 1}) {
        // Apart from the show flag, each field starts away from its default, so one that the
        // button forgets keeps its old value and is noticed. The popup is built after this line
        // because it reads the settings when it opens.
        theApp.m_Grid = {shown, 0x123456, 7, -8, 3, 1, 40};
        CLineSetDlg popup;
        Control<QPushButton>(popup, 3)->click();
        const GRIDOPTIONS& g = theApp.m_Grid;
        EXPECT_EQ(g.ShowFlg, shown);
        EXPECT_EQ(g.Interval, 100);
        EXPECT_EQ(g.OffsetX, 0);
        EXPECT_EQ(g.OffsetY, 0);
        EXPECT_EQ(g.Width, 1);
        EXPECT_EQ(g.Color, 0xFF8000);
        EXPECT_EQ(g.Save, 0);
        // The controls must move along with the settings, or the next edit would start from stale
        // numbers.
        EXPECT_EQ(Control<QLineEdit>(popup, 5017)->text(), "100");
        EXPECT_EQ(Control<CTrackBar>(popup, 5016)->value(), 100);
        EXPECT_EQ(Control<CSpinButtonCtrl>(popup, 5022)->GetPos(), 0);
        EXPECT_EQ(Control<QLineEdit>(popup, 5026)->text(), "1");
        EXPECT_EQ(Control<CSpinButtonCtrl>(popup, 5027)->GetPos(), 1);
        EXPECT_FALSE(Control<QCheckBox>(popup, 1132)->isChecked());
        EXPECT_EQ(Control<QCheckBox>(popup, 5019)->isChecked(), shown == 1);
    }
}

TEST_F(LineSetDlgTest, StillPictureIsRedrawnLiveOneIsNot)
{
    // A camera other than 0 is made active so that the WParam checked below proves the message
    // names the active one.
    theApp.m_ActiveCamera = 1;
    // The 3 is neither of the two named modes and must behave like a still picture: the test is
    // for live or not live.
    for (int32_t mode : {int32_t(CAPTURE_STOPPED), int32_t(CAPTURE_LIVE), 3}) {
        theApp.m_Camera[1].m_CaptureMode = mode;
        // Put back on each pass, because the last one left 60, 30 and 3 here; setting the same
        // value again would be no change and the count would fall short.
        theApp.m_Grid.Interval = 40;
        theApp.m_Grid.OffsetY = 0;
        theApp.m_Grid.Width = 2;
        CLineSetDlg popup;
        Control<QLineEdit>(popup, 5017)->setText("60");
        Control<QCheckBox>(popup, 5019)->click();
        Control<CTrackBar>(popup, 5023)->setValue(30);
        Control<QCheckBox>(popup, 1132)->click();  // every change asks, the save flag too
        QTest::mouseClick(Control<CSpinButtonCtrl>(popup, 5027)->UpButton(), Qt::LeftButton);
        EXPECT_EQ(theApp.m_Grid.Width, 3);
        const auto asked = m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED);
        if (mode == CAPTURE_LIVE) {
            EXPECT_TRUE(asked.empty());
        } else {
            // One request each for pitch, show flag, vertical offset, save flag and width. The
            // count also shows that an edit, trackbar and spin following each other do not ask
            // twice for one change.
            ASSERT_EQ(asked.size(), 5u) << mode;
            for (const RECORDEDMESSAGE& m : asked)
                EXPECT_EQ(m.WParam, 1u);
        }
        // Live or not, the setting itself is written; just the request differs.
        EXPECT_EQ(theApp.m_Grid.Interval, 60);
        m_Env.m_Main.m_Messages.clear();
    }
}

TEST_F(LineSetDlgTest, ColourBoxTakesTheChosenColourOnly)
{
    COLORREF offered = 0;
    COLORREF answer = 0x00AA00;
    bool ok = false;
    // Replaces the colour dialog with an answer the test controls. ok and answer are captured by
    // reference, so changing ok later changes the next click's outcome.
    const COLORCHOOSER previous = SetColorChooser([&](QWidget*, COLORREF* colour) {
        offered = *colour;
        if (ok)
            *colour = answer;
        return ok;
    });
    CLineSetDlg popup;
    CColorBox* box = Control<CColorBox>(popup, 1130);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(offered, 0x123456u);
    EXPECT_EQ(theApp.m_Grid.Color, 0x123456) << "cancelled";
    ok = true;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(theApp.m_Grid.Color, 0x00AA00);
    // The box must also repaint itself. A COLORREF keeps red in its low byte and QRgb keeps blue
    // there, but green sits in the middle of both, so 0x00AA00 compares directly.
    const QImage painted = box->grab().toImage();
    EXPECT_EQ(painted.pixel(painted.width() / 2, painted.height() / 2), qRgb(0, 0xAA, 0));
    SetColorChooser(previous);
}

TEST_F(LineSetDlgTest, CloseEndsWithTwo)
{
    CLineSetDlg popup;
    // open() shows the popup modally but returns at once, so the test can go on to press the
    // button.
    popup.open();
    popup.findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(popup.isVisible());
    // The result equals the id of the button that closed it.
    EXPECT_EQ(popup.result(), 2);
}

}  // namespace
