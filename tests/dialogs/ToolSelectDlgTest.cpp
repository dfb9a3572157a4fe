// The four tool pickers: the click rule, what each button shows, the drawing
// picker's grid and target buttons, and closing when the pointer leaves or
// on a right press.
#include "dialogs/AngleSelectDlg.h"
#include "dialogs/AreaSelectDlg.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/PickerButton.h"
#include "dialogs/TargetSetDlg.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Clicks through the pickers for length, area, angle and drawing tools and checks the state they
// share with the program. A picker holds the selected look in m_Selected and whether a tool was
// picked in m_Chosen, while the tool itself lives in a member of theApp. PickerClick is the rule
// for ordinary tools; the drawing picker's grid and circle buttons open dialogs instead and leave
// the tool as it was. The environment member supplies the main window that the circle dialog gets
// as its parent.
class ToolSelectDlgTest : public ::testing::Test {
protected:
    CDialogTestEnvironment m_Env;
};

// Clicks a picker button the way the user does.
void ClickButton(CToolSelectDlg& picker, int index)
{
    QTest::mouseClick(picker.Button(index), Qt::LeftButton);
}

TEST(PickerClick, StateMachineTable)
{
    // Clicking a tool that is not selected makes all three follow: from 0, 0, 0 a click on 2 gives
    // selected 2, chosen 1, tool 2. Clicking the selected one sets selected to -1 and leaves the
    // other two, so a tool chosen before stays chosen.
    struct {
        const char* what;
        int32_t selected, chosen, tool;
        int click;
        int32_t selectedAfter, chosenAfter, toolAfter;
    } cases[] = {
        {"a new tool is chosen", 0, 0, 0, 2, 2, 1, 2},
        {"the shown tool again: look only", 4, 0, 4, 4, -1, 0, 4},
        {"chosen, then clicked again", 1, 1, 1, 1, -1, 1, 1},
        {"nothing shown, the tool clicked", -1, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // PickerClick changes its arguments in place, so it works on copies and the table stays as
        // written.
        int32_t selected = c.selected, chosen = c.chosen, tool = c.tool;
        PickerClick(c.click, selected, chosen, tool);
        EXPECT_EQ(selected, c.selectedAfter) << c.what;
        EXPECT_EQ(chosen, c.chosenAfter) << c.what;
        EXPECT_EQ(tool, c.toolAfter) << c.what;
    }
}

TEST_F(ToolSelectDlgTest, OpensWithTheLastToolSelectedAndNothingChosen)
{
    // Has to be set before the picker is built, since the picker takes its selection from it.
    theApp.m_LengthTool = 4;
    CLengthSelectDlg picker;
    EXPECT_EQ(picker.m_Selected, 4);
    EXPECT_EQ(picker.m_Chosen, 0);
    // In button order, which is not numeric order: 1155 belongs to the fifth button, before 5003.
    const int32_t ids[] = {5004, 5005, 5006, 5007, 1155, 5003};
    for (int i = 0; i < PICKER_BUTTONS; ++i) {
        EXPECT_EQ(picker.m_ButtonIds[i], ids[i]);
        EXPECT_EQ(picker.Button(i)->objectName(), QString::number(ids[i]));
    }
    EXPECT_FALSE(picker.m_IconSheet.IsEmpty());
    EXPECT_EQ(picker.m_IconSheet.m_Width, 200);
    EXPECT_EQ(picker.m_IconSheet.m_Height, 450);
}

TEST_F(ToolSelectDlgTest, TwoCirclesPreselectedThenClickedOnlyClearsTheLook)
{
    theApp.m_LengthTool = 4;
    CLengthSelectDlg picker;
    picker.show();
    ClickButton(picker, 4);
    // -1 means that no button has the selected look. The tool is still 4, so the look and the tool
    // can differ.
    EXPECT_EQ(picker.m_Selected, -1);
    EXPECT_EQ(picker.m_Chosen, 0);
    EXPECT_EQ(theApp.m_LengthTool, 4);
    EXPECT_TRUE(picker.isVisible()) << "a click leaves the picker open";
}

TEST_F(ToolSelectDlgTest, CircleChosenThenClickedAgainStaysChosen)
{
    CLengthSelectDlg picker;
    picker.show();
    ClickButton(picker, 1);
    EXPECT_EQ(picker.m_Selected, 1);
    EXPECT_EQ(theApp.m_LengthTool, 1);
    ClickButton(picker, 1);
    EXPECT_EQ(picker.m_Selected, -1);
    // The second click clears the look alone; the choice made by the first click stands.
    EXPECT_EQ(picker.m_Chosen, 1);
    EXPECT_EQ(theApp.m_LengthTool, 1);
}

TEST_F(ToolSelectDlgTest, EachPickerKeepsItsOwnToolMember)
{
    CAreaSelectDlg area;
    CAngleSelectDlg angle;
    CLineSelectDlg draw;
    for (CToolSelectDlg* picker : std::initializer_list<CToolSelectDlg*>{&area, &angle, &draw})
        picker->show();
    // The tools differ from the starting 0, and the length tool must stay 0, so a picker writing
    // to another's member is noticed.
    ClickButton(area, 3);
    ClickButton(angle, 1);
    ClickButton(draw, 3);
    EXPECT_EQ(theApp.m_AreaTool, 3);
    EXPECT_EQ(theApp.m_AngleTool, 1);
    EXPECT_EQ(theApp.m_DrawTool, 3);
    EXPECT_EQ(theApp.m_LengthTool, 0);
}

TEST_F(ToolSelectDlgTest, CellsOfTheSheetAndTheSelectedLook)
{
    CLineSelectDlg draw;  // opens with tool 0, the cross line, selected
    // Cells are 50 x 50, two tools to a row, with the drawing tools starting at y 300. Tool 4 is
    // in the third row, first column: x 0, y 300 + 2 * 50 = 400. The selected or pressed picture
    // lies 100 further right, so tool 1 moves from x 50 to 150.
    EXPECT_EQ(draw.SourceCell(0, false), QRect(100, 300, 50, 50)) << "selected: +100";
    EXPECT_EQ(draw.SourceCell(1, false), QRect(50, 300, 50, 50));
    EXPECT_EQ(draw.SourceCell(1, true), QRect(150, 300, 50, 50)) << "pressed: +100";
    EXPECT_EQ(draw.SourceCell(4, false), QRect(0, 400, 50, 50));
    EXPECT_TRUE(draw.SourceCell(5, false).isEmpty()) << "reserved: nothing";
    EXPECT_FALSE(draw.Button(5)->isEnabled());
    CAngleSelectDlg angle;
    // The angle picker has pictures for its first two buttons; the rest must draw nothing, even
    // when pressed.
    for (int i = 2; i < PICKER_BUTTONS; ++i)
        EXPECT_TRUE(angle.SourceCell(i, true).isEmpty()) << i;
}

// The background of a button's picture as painted: grey in the normal
// look, white in the selected one.
QRgb ButtonBackground(CPickerButton* button)
{
    // grab paints the widget at once, so the current look is read without waiting for a paint
    // event. The pixel is near the corner, where the background is expected.
    return button->grab().toImage().pixel(8, 8);
}

TEST_F(ToolSelectDlgTest, LeftButtonHeldShowsTheSelectedLookUntilThePointerLeaves)
{
    CLengthSelectDlg picker;  // tool 0 selected
    picker.show();
    // A button other than the selected one, since tool 0 is white already and pressing it would
    // show no change.
    CPickerButton* button = picker.Button(2);
    const QRgb normal = ButtonBackground(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(25, 25));
    const QRgb held = ButtonBackground(button);
    EXPECT_EQ(normal, qRgb(212, 208, 200));
    EXPECT_EQ(held, qRgb(255, 255, 255)) << "held: the selected look";
    QTest::mouseMove(button, QPoint(-20, 25));
    // Built by hand to state that the left button is still down while the pointer is 20 pixels
    // left of the picture. The button argument is NoButton because a move is not caused by one.
    QMouseEvent leave(QEvent::MouseMove, QPointF(-20, 25), button->mapToGlobal(QPointF(-20, 25)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(ButtonBackground(button), normal);
    // The release completes the press outside the button, which must not count as a click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, 25));
    EXPECT_EQ(theApp.m_LengthTool, 0) << "released outside: no click";
    EXPECT_EQ(picker.m_Chosen, 0);
}

TEST_F(ToolSelectDlgTest, RightPressEndsTheModalRunAndButtonsKeepIt)
{
    CAreaSelectDlg picker;
    // open makes the picker modal but returns at once, so the test can go on sending events and
    // read result() afterwards.
    picker.open();
    QTest::mousePress(picker.Button(1), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(picker.Button(1), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(picker.isVisible()) << "a right click on a picture button stays there";
    // On the picker's own surface the press is enough to close it with result 1; the release comes
    // afterwards.
    QTest::mousePress(&picker, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), 1);
    QTest::mouseRelease(&picker, Qt::RightButton, {}, QPoint(1, 1));
}

TEST_F(ToolSelectDlgTest, TargetButtonOpensOneCircleDialogUnderTheMainWindow)
{
    CLineSelectDlg picker;
    picker.show();
    ClickButton(picker, 4);
    ASSERT_NE(theApp.m_TargetSetDlg, nullptr);
    CTargetSetDlg* first = theApp.m_TargetSetDlg;
    // With the main window as its parent, the dialog does not go away with the picker that opened
    // it.
    EXPECT_EQ(first->parentWidget(), &m_Env.m_Main);
    EXPECT_TRUE(first->isVisible());
    // The circle button is not a tool: it clears the look but does not count as a choice, and
    // m_DrawTool stays 0.
    EXPECT_EQ(picker.m_Selected, -1);
    EXPECT_EQ(picker.m_Chosen, 0);
    EXPECT_EQ(theApp.m_DrawTool, 0);

    // Open already: only the look changes.
    ClickButton(picker, 2);
    EXPECT_EQ(picker.m_Selected, 2);
    EXPECT_EQ(theApp.m_DrawTool, 2);
    ClickButton(picker, 4);
    EXPECT_EQ(theApp.m_TargetSetDlg, first);
    EXPECT_EQ(picker.m_Selected, -1);
    // Still 1 from the click on tool 2: the circle button neither makes a choice nor takes one
    // back.
    EXPECT_EQ(picker.m_Chosen, 1);
    EXPECT_EQ(theApp.m_DrawTool, 2);
}

// The circle dialog opens beside the drawing picker, which stays until the
// pointer leaves it: the picker covers no part of the dialog, wherever on
// the screen the picker opened.
TEST_F(ToolSelectDlgTest, CircleDialogOpensClearOfThePicker)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* where;
        QPoint cursor;
    } cases[] = {{"middle", screen.center()},
                 {"top-left corner", screen.topLeft() + QPoint(60, 40)},
                 {"bottom-right corner", screen.bottomRight() - QPoint(60, 40)},
                 {"top-right corner", screen.topRight() + QPoint(-60, 40)}};
    for (const auto& c : cases) {
        // The pointer is placed before the picker is built, because the picker opens according to
        // it. The corner cases stay 60 and 40 pixels inside the screen.
        QCursor::setPos(c.cursor);
        CLineSelectDlg picker;
        picker.show();
        ClickButton(picker, 4);
        ASSERT_NE(theApp.m_TargetSetDlg, nullptr) << c.where;
        // The frame geometry includes the title bar and borders, so an overlap of the frame alone
        // counts too.
        const QRect dialog = theApp.m_TargetSetDlg->frameGeometry();
        EXPECT_FALSE(dialog.intersects(picker.frameGeometry()))
            << c.where << ": the picker at " << picker.frameGeometry().x() << "," << picker.frameGeometry().y()
            << " covers the dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x"
            << dialog.height();
        EXPECT_TRUE(screen.contains(dialog)) << c.where;
        // Without this the next round would show the existing dialog again instead of placing a
        // new one beside the moved picker.
        delete theApp.m_TargetSetDlg;
        theApp.m_TargetSetDlg = nullptr;
    }
}

TEST_F(ToolSelectDlgTest, GridButtonRunsTheGridPopupWithoutChoosing)
{
    theApp.m_DrawTool = 2;
    CLineSelectDlg picker;
    picker.open();
    bool sawPopup = false;
    // The click does not return while the modal popup is up, so the step that closes it is queued
    // first and runs in the popup's event loop.
    QTimer::singleShot(0, [&] {
        // The picker is modal as well, so the cast makes sure that the window on top really is the
        // grid popup.
        auto* popup = qobject_cast<CLineSetDlg*>(QApplication::activeModalWidget());
        sawPopup = popup != nullptr;
        if (popup)
            popup->findChild<QPushButton*>("2")->click();
    });
    ClickButton(picker, 1);
    EXPECT_TRUE(sawPopup);
    // As with the circle button, the look is cleared while the choice and tool 2 stay.
    EXPECT_EQ(picker.m_Selected, -1);
    EXPECT_EQ(picker.m_Chosen, 0);
    EXPECT_EQ(theApp.m_DrawTool, 2);
    EXPECT_TRUE(picker.isVisible()) << "the picker is still open after the grid popup";
}

}  // namespace
