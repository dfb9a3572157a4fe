// Reshaping and deleting with the mouse: handles dragged with the right
// button, the cursors they show, the calibration, target and profile drags,
// the Delete key, and the switch of the active camera.
#include "tests/view/MouseTestSupport.h"

#include "measure/ScaleParam.h"
#include "view/MouseRules.h"

#include <QCursor>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>
#include <shared_mutex>

using namespace zmtest;

namespace {

class ImageDlgMouseEditTest : public ::testing::Test, public CMouseWindowFixture {
protected:
    // At 100 % one picture pixel is one window pixel, so the expected values below can be read
    // straight off the drag coordinates.
    void SetUp() override { ShowStill(8, 100); }

    // The main window's Delete-key hook, with the cursor at p.
    void DeleteAt(DPOINT p)
    {
        // DeleteObjectAtCursor takes no point, so the real pointer has to be moved first, to the
        // global position that matches picture point p.
        QCursor::setPos(m_Window.mapToGlobal(At(p)));
        m_Window.DeleteObjectAtCursor();
    }
};

}  // namespace

TEST_F(ImageDlgMouseEditTest, LineEndMovesWithItsLabelAndADraggedLabelStays)
{
    // Points 0 and 1 are the ends and point 2 is the label, here on the middle. Pulling end 1 to
    // (50, 40) puts the label on the new middle, (30, 25), and the length becomes the root of 40²
    // + 30², which is 50.
    CMeasureBase* line = AddFinished(MK_LINE, {{10, 10}, {50, 10}, {30, 10}});
    RightDrag({50, 10}, {50, 40});
    EXPECT_DOUBLE_EQ(line->Point(1).x, 50.0);
    EXPECT_DOUBLE_EQ(line->Point(1).y, 40.0);
    EXPECT_DOUBLE_EQ(line->Point(2).x, 30.0);
    EXPECT_DOUBLE_EQ(line->Point(2).y, 25.0);
    EXPECT_DOUBLE_EQ(line->Result(0), 50.0);
    EXPECT_EQ(theApp.m_MeasureState, 0);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);

    // The label is now grabbed where the first drag left it. It goes to the cursor, and the ends
    // stay put.
    RightDrag({30, 25}, {100, 100});
    EXPECT_DOUBLE_EQ(line->Point(2).x, 100.0);
    EXPECT_DOUBLE_EQ(line->Point(1).x, 50.0);
}

TEST_F(ImageDlgMouseEditTest, DraggedLabelIsMarkedAndAPolylinePointFreesBothNeighbouringLabels)
{
    CMeasureBase* polyline = AddFinished(MK_CONTLINE, {{10, 10}, {60, 10}, {60, 60}});
    // As read from a record: label positions and flags hold n elements.
    polyline->m_Points2.Free();
    // Both arrays are refilled with exactly three elements, so index 3, the total's label, does
    // not exist yet when the last point is dragged.
    polyline->m_PointInts.Free();
    polyline->m_Points2.Grow(3);
    polyline->m_PointInts.Grow(3);
    polyline->m_Points2[1] = {35, 20};
    polyline->m_Points2[2] = {70, 35};
    // Label 1 belongs to the segment that ends at point 1. Dragging it sets its flag, which marks
    // a position chosen by hand.
    RightDrag({35, 20}, {35, 30});
    EXPECT_EQ(polyline->m_PointInts.At(1), 1);
    EXPECT_DOUBLE_EQ(polyline->m_Points2.At(1).y, 30.0);

    // Both flags are set first, so the drag of point 2 shows which ones it clears: label 2 hangs
    // on the moved segment and is freed, label 1 does not touch point 2 and stays marked.
    polyline->m_PointInts[1] = 1;
    polyline->m_PointInts[2] = 1;
    // The last point: its segment's label (2) and the total's (3 = n).
    RightDrag({60, 60}, {60, 90});
    EXPECT_DOUBLE_EQ(polyline->Point(2).y, 90.0);
    EXPECT_EQ(polyline->m_PointInts.At(2), 0);
    // Clearing the total's flag at index 3 needs a fourth element, so the drag has to grow an
    // array that was read with three.
    EXPECT_GE(polyline->m_PointInts.Count(), 4);
    EXPECT_EQ(polyline->m_PointInts.At(3), 0);
    EXPECT_EQ(polyline->m_PointInts.At(1), 1);
    // The first segment keeps its 50. The second now runs from (60, 10) to (60, 90) and adds 80.
    EXPECT_DOUBLE_EQ(polyline->Result(0), 50.0 + 80.0);
}

TEST_F(ImageDlgMouseEditTest, ScaleHandleTwoMovesTheWholeBar)
{
    CMeasureBase* scale = AddFinished(MK_SCALE, {{10, 50}, {50, 50}, {30, 50}});
    // The handle moves by (10, 30) and both ends take the same shift: (10, 50) becomes (20, 80)
    // and (50, 50) becomes (60, 80).
    RightDrag({30, 50}, {40, 80});
    EXPECT_DOUBLE_EQ(scale->Point(0).x, 20.0);
    EXPECT_DOUBLE_EQ(scale->Point(0).y, 80.0);
    EXPECT_DOUBLE_EQ(scale->Point(1).x, 60.0);
    EXPECT_DOUBLE_EQ(scale->Point(2).y, 80.0);
    // Dragging an end changes the length instead. Point 0 stays at x = 20, so the handle returns
    // to the middle: (20 + 100) / 2 = 60.
    RightDrag({60, 80}, {100, 80});
    EXPECT_DOUBLE_EQ(scale->Point(1).x, 100.0);
    EXPECT_DOUBLE_EQ(scale->Point(2).x, 60.0);
}

TEST_F(ImageDlgMouseEditTest, CircleKindsOneAndSixResizeAlikeWithTheArrowAlongTheRadius)
{
    for (MEASUREKIND kind : {MK_CIRCLE, MK_AREACIRCLE}) {
        CMeasureBase* circle = AddFinished(kind, {{60, 30}, {90, 60}, {60, 90}});
        // Three rim points give a centre at (60, 60). The x of point 4 holds the radius.
        ASSERT_NEAR(circle->Point(4).x, 30.0, 1e-9);
        // Grab the rim up and right of the centre, drag it out.
        Move({81, 39});
        // This point lies 21 right of and 21 above the centre, about 29.7 away, so it is close
        // enough to the rim of radius 30 to grab it.
        Press(Qt::RightButton, {81, 39});
        EXPECT_EQ(m_Window.CursorShape(), Qt::SizeBDiagCursor) << kind;
        // The new radius is the cursor's distance from the centre: the root of 40² + 1² is 40.01,
        // hence the tolerance of 0.05. The one pixel off the axis matters, because an exactly
        // horizontal direction would leave the cursor shape unchanged.
        Move({100, 61});
        EXPECT_NEAR(circle->Point(4).x, 40.0, 0.05) << kind;
        EXPECT_NEAR(circle->Result(0), circle->Point(4).x, 1e-9) << kind;
        EXPECT_EQ(m_Window.CursorShape(), Qt::SizeHorCursor) << kind;
        Move({61, 100});
        EXPECT_EQ(m_Window.CursorShape(), Qt::SizeVerCursor) << kind;
        Release(Qt::RightButton, {61, 100});
        // The next kind is placed on the same points, so this circle must go first or the grab
        // could find it instead.
        theApp.m_MeasureChain.RemoveAll();
    }
}

TEST_F(ImageDlgMouseEditTest, DirectionCursorKeepsThePreviousCursorAlongAnAxis)
{
    m_Window.SetDirectionCursor({0, 0}, {10, -10});
    EXPECT_EQ(m_Window.CursorShape(), Qt::SizeBDiagCursor);
    // Equal y on both points gives no arrow, and the diagonal cursor set before remains. The next
    // call does the same with equal x.
    m_Window.SetDirectionCursor({0, 0}, {10, 0});
    EXPECT_EQ(m_Window.CursorShape(), Qt::SizeBDiagCursor);
    m_Window.SetDirectionCursor({5, 0}, {5, 10});
    EXPECT_EQ(m_Window.CursorShape(), Qt::SizeBDiagCursor);
    // Up and to the left lies on the other diagonal, which proves that the cursor still changes
    // after the two calls that kept it.
    m_Window.SetDirectionCursor({0, 0}, {-10, -10});
    EXPECT_EQ(m_Window.CursorShape(), Qt::SizeFDiagCursor);
}

TEST(MouseRulesTest, ArrowBandsChangeAtEachEdge)
{
    // The bands are 45 degrees wide, and the four arrows repeat after 180 degrees because a double
    // arrow looks the same from both ends. An angle exactly on an edge belongs to the upper band:
    // 22.999 gives WE, 23 gives NESW.
    const struct {
        double edge;
        SIZEARROW below;
        SIZEARROW at;
    } edges[] = {
        {23, SIZEARROW::WE, SIZEARROW::NESW},    {68, SIZEARROW::NESW, SIZEARROW::NS},
        {113, SIZEARROW::NS, SIZEARROW::NWSE},   {158, SIZEARROW::NWSE, SIZEARROW::WE},
        {203, SIZEARROW::WE, SIZEARROW::NESW},   {248, SIZEARROW::NESW, SIZEARROW::NS},
        {293, SIZEARROW::NS, SIZEARROW::NWSE},   {338, SIZEARROW::NWSE, SIZEARROW::WE},
    };
    for (const auto& e : edges) {
        EXPECT_EQ(ArrowForAngle(e.edge - 0.001), e.below) << e.edge;
        EXPECT_EQ(ArrowForAngle(e.edge), e.at) << e.edge;
    }
    // The WE band wraps around zero: it runs from 338 up to 360 and on from 0 to 23.
    EXPECT_EQ(ArrowForAngle(0), SIZEARROW::WE);
    EXPECT_EQ(ArrowForAngle(359.9), SIZEARROW::WE);
    // Screen y grows downward: up and right is 45 degrees.
    EXPECT_EQ(DirectionArrow({0, 0}, {10, -10}), SIZEARROW::NESW);
    // Down and to the right is 315 degrees, between the edges 293 and 338.
    EXPECT_EQ(DirectionArrow({0, 0}, {10, 10}), SIZEARROW::NWSE);
    // One pixel across and 20 up is about 87 degrees, inside the NS band from 68 to 113. With no
    // pixel across, the result would be None, as the next two checks show.
    EXPECT_EQ(DirectionArrow({0, 0}, {1, -20}), SIZEARROW::NS);
    EXPECT_EQ(DirectionArrow({3, 3}, {3, 30}), SIZEARROW::None);
    EXPECT_EQ(DirectionArrow({3, 3}, {30, 3}), SIZEARROW::None);
}

namespace {

// Leaves exactly one calibration in the chain, selects it and returns the chain's own element, so
// a test sees what a drag writes there rather than its local copy.
SCALEPARAM& AddCalibration()
{
    SCALEPARAM scale = {};
    InitDefaultScaleParam(scale);
    scale.Pos = {100, 80};
    scale.Size = {30, 30, 30, 30};
    scale.x = scale.y = 60.0;  // one unit per pixel
    scale.Scale.Pos = {150, 120};
    scale.Scale.Size = {40, 40};
    scale.Scale.Type = 1;
    theApp.m_ScaleChain.RemoveAll();
    theApp.m_ScaleChain.AddCopy(scale);
    theApp.m_Scale.Select = 0;
    return *theApp.m_ScaleChain.m_Head;
}

}  // namespace

TEST_F(ImageDlgMouseEditTest, ReferenceArmStaysAtLeastTwentyAndTheCrossMoves)
{
    SCALEPARAM& scale = AddCalibration();
    theApp.m_Scale.ShowCAL = 1;
    // The left arm's end at (70, 80), dragged past the centre.
    RightDrag({72, 81}, {95, 81});
    // The cursor ends 5 pixels left of the centre at x = 100, so the arm would shrink to 5. It
    // stops at the minimum instead.
    EXPECT_EQ(scale.Size.left, MIN_REFERENCE_ARM);
    EXPECT_EQ(theApp.m_Scale.Drag, -1);
    RightDrag({100, 48}, {100, 20});
    // The arm's length is measured from the centre to the cursor, 80 - 20 = 60. The grab at y =
    // 48, two pixels beyond the arm's end, does not count; otherwise it would be 58.
    EXPECT_EQ(scale.Size.top, 60);
    // The centre jumps to the cursor in the same way. Keeping the grab offset of (1, -1) would
    // have given (119, 91).
    RightDrag({101, 79}, {120, 90});
    EXPECT_EQ(scale.Pos.x, 120);
    EXPECT_EQ(scale.Pos.y, 90);
    theApp.m_ScaleChain.RemoveAll();
}

TEST_F(ImageDlgMouseEditTest, ScaleBarDragKeepsItsGrabOffset)
{
    SCALEPARAM& scale = AddCalibration();
    theApp.m_Scale.ShowScale = 1;
    // The horizontal bar runs from (110, 120) to the anchor (150, 120).
    Move({130, 121});
    Press(Qt::RightButton, {130, 121});
    EXPECT_EQ(theApp.m_Scale.Drag, 10);
    // Grab holds the distance from the anchor to the cursor along the bar: 130 - 150 = -20.
    EXPECT_EQ(scale.Grab.x, -20);
    EXPECT_EQ(m_Window.CursorShape(), Qt::SizeAllCursor);
    Move({100, 60});
    // Along the bar the offset is kept, 100 + 20 = 120. Across it the anchor takes the cursor's y,
    // 60, although the grab was one pixel below the bar.
    EXPECT_EQ(scale.Scale.Pos.x, 120);
    EXPECT_EQ(scale.Scale.Pos.y, 60);
    Release(Qt::RightButton, {100, 60});
    // The vertical bar of type 1, from (120, 20) up to the anchor.
    RightDrag({121, 40}, {121, 50});
    // For the vertical bar the axes swap roles: x takes the cursor's 121, and y keeps its offset,
    // so 10 pixels of travel turn 60 into 70.
    EXPECT_EQ(scale.Scale.Pos.x, 121);
    EXPECT_EQ(scale.Scale.Pos.y, 60 + 10);
    theApp.m_ScaleChain.RemoveAll();
}

TEST_F(ImageDlgMouseEditTest, TargetMovesOnlyWhenGrabbedInsideItsBox)
{
    AddCalibration();
    theApp.m_Target.ShowCircle = 1;
    theApp.m_Target.Pos = {100, 100};
    // Eleven pixels beside the centre is outside the box, so this drag moves nothing.
    RightDrag({111, 100}, {20, 20});
    EXPECT_EQ(theApp.m_Target.Pos.x, 100);
    // Nine pixels off on both axes is about 12.7 from the centre, farther than the point that
    // missed. It still grabs, because each axis is tested by itself. The target then jumps to the
    // cursor.
    RightDrag({109, 91}, {20, 30});
    EXPECT_EQ(theApp.m_Target.Pos.x, 20);
    EXPECT_EQ(theApp.m_Target.Pos.y, 30);
    EXPECT_EQ(theApp.m_Target.Drag, -1);
    theApp.m_Target.ShowCircle = 0;
    theApp.m_ScaleChain.RemoveAll();
}

TEST_F(ImageDlgMouseEditTest, DeleteRemovesAHeldTextButNotADistance)
{
    AddFinished(MK_LINE, {{10, 10}, {50, 10}, {30, 10}});
    AddFinished(MK_TEXT, {{100, 100}});
    // Not held: nothing goes.
    DeleteAt({100, 100});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 2);

    Move({10, 10});
    // Holding the line by its end does not make it deletable: the chain keeps both objects, and
    // the three result rows, which are the line's, stay.
    Press(Qt::RightButton, {10, 10});
    DeleteAt({10, 10});
    Release(Qt::RightButton, {10, 10});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 2);
    EXPECT_EQ(m_Results.topLevelItemCount(), 3);

    Move({100, 100});
    Press(Qt::RightButton, {100, 100});
    // The text goes while the right button is still down, so the active object and the state have
    // to be cleared here and not at the release.
    DeleteAt({100, 100});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 0);
    // The move and release that still follow find no held object. They must neither use the
    // deleted text nor disturb the line.
    Move({120, 120});
    Release(Qt::RightButton, {120, 120});
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_Kind, MK_LINE);
}

TEST_F(ImageDlgMouseEditTest, DeletingCountedPointsLowersTheCountAndTheLastKeepsTheObject)
{
    CMeasureBase* points = AddFinished(MK_COUNTPOINTS, {{20, 20}, {60, 60}});
    ASSERT_EQ(m_Counts.topLevelItemCount(), 1);
    // The last point goes first. The second pass removes the only one left, which empties the
    // object but leaves it in the chain, while its row in the count list disappears.
    for (DPOINT p : {DPOINT{60, 60}, DPOINT{20, 20}}) {
        Move(p);
        Press(Qt::RightButton, p);
        DeleteAt(p);
        Release(Qt::RightButton, p);
    }
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(points->m_PointCount, 0);
    EXPECT_EQ(m_Counts.topLevelItemCount(), 0);

    // The emptied object is still in the chain but has no row, so the single row expected below
    // belongs to this one.
    CMeasureBase* more = AddFinished(MK_COUNTPOINTS, {{20, 20}, {60, 60}, {100, 100}});
    Move({60, 60});
    Press(Qt::RightButton, {60, 60});
    DeleteAt({60, 60});
    Release(Qt::RightButton, {60, 60});
    EXPECT_EQ(more->m_PointCount, 2);
    // Removing the middle point closes the gap: the point at (100, 100) moves from index 2 to 1.
    EXPECT_DOUBLE_EQ(more->Point(1).x, 100.0);
    ASSERT_EQ(m_Counts.topLevelItemCount(), 1);
    EXPECT_EQ(m_Counts.topLevelItem(0)->text(1), "2");
}

TEST_F(ImageDlgMouseEditTest, LeftClickMakesTheInactiveWindowActive)
{
    // The window belongs to camera 1 while camera 0 is active, which makes it the inactive one.
    // Camera indices start at 0, so the name shown is Cam2.
    m_Window.m_CameraIndex = 1;
    ShowStill(8, 200);
    theApp.m_ActiveCamera = 0;
    // Drops what was recorded while the still was set up, so the checks see just what the click
    // sends.
    m_Main.Clear();
    Click(Qt::LeftButton, {10, 10});
    EXPECT_EQ(theApp.m_ActiveCamera, 1);
    EXPECT_EQ(LastPane(4), u"Cam2");
    EXPECT_EQ(LastPane(12), u"200%");
    EXPECT_FALSE(m_Main.Of(WM_REDRAW_MAIN).empty());
    m_Main.Clear();
    // The window is active by now, so a second click must not send the zoom pane again.
    Click(Qt::LeftButton, {10, 10});
    EXPECT_FALSE(PaneSent(12));
    EXPECT_EQ(LastPane(4), u"Cam2");
}

TEST_F(ImageDlgMouseEditTest, MeasureLinkLetsTheRightButtonGrabTheOtherCamerasObject)
{
    // The last argument puts the line on camera 1, while the window shows camera 0. Without the
    // link the press on its end finds nothing and the state stays 0.
    CMeasureBase* other = AddFinished(MK_LINE, {{10, 10}, {50, 10}, {30, 10}}, 1);
    Move({50, 10});
    Press(Qt::RightButton, {50, 10});
    EXPECT_EQ(theApp.m_MeasureState, 0);
    Release(Qt::RightButton, {50, 10});

    theApp.m_LinkFlags[LINK_MEASURE] = 1;
    RightDrag({50, 10}, {50, 30});
    EXPECT_DOUBLE_EQ(other->Point(1).y, 30.0);
    theApp.m_LinkFlags[LINK_MEASURE] = 0;
}

TEST_F(ImageDlgMouseEditTest, ProfileLinePlacedByTwoClicksAndDraggedByItsEndsOrWhole)
{
    int32_t made = 0;
    // Stands in for the creation of the profile window. It checks the owner and index it is given
    // and counts its calls, and the null it returns means that no window was made.
    m_Window.m_CreateProfileWindow = [&](QWidget* owner, int32_t index) -> QWidget* {
        EXPECT_EQ(owner, &m_Window);
        EXPECT_EQ(index, 0);
        ++made;
        return nullptr;
    };
    theApp.m_ProfileList.Append();
    // Arms the placing by hand: entry 0 is to be filled, and the next click sets its first end.
    theApp.m_ProfileState = 1;
    theApp.m_ProfileIndex = 0;
    theApp.m_ProfilePoint = 0;
    Click(Qt::LeftButton, {20, 40});
    EXPECT_EQ(made, 0);
    Click(Qt::LeftButton, {120, 40});
    // The window is asked for once, when the second end is fixed. Placing ends at the same time
    // and the index returns to -1.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(theApp.m_ProfileState, 0);
    EXPECT_EQ(theApp.m_ProfileIndex, -1);
    EXPECT_FALSE(m_Main.Of(WM_REDRAW_MAIN).empty());
    PROFILEENTRY& line = *theApp.m_ProfileList.At(0);
    EXPECT_EQ(line.x0, 20);
    EXPECT_EQ(line.x1, 120);
    EXPECT_EQ(line.y1, 40);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);

    // The end within 10.
    RightDrag({126, 45}, {130, 60});
    // The grab was 6 and 5 pixels off the end, about 7.8 away. The end goes to the cursor itself,
    // without keeping that offset.
    EXPECT_EQ(line.x1, 130);
    EXPECT_EQ(line.y1, 60);
    EXPECT_EQ(theApp.m_ProfileState, 0);
    // The start: line from (20, 40) to (130, 60); a point 12 away is no end.
    EXPECT_EQ(ProfileGrabAt({20, 40}, {130, 60}, {8, 40}), -1);
    // The point is 8 and 5 pixels off the start, about 9.4 away, so it still counts as the end.
    EXPECT_EQ(ProfileGrabAt({20, 40}, {130, 60}, {28, 45}), 0);
    // The whole line by the foot of the perpendicular, inside its box only.
    EXPECT_EQ(ProfileGrabAt({20, 40}, {120, 40}, {70, 48}), 2);
    // Eight pixels beside the line grabs it as a whole, eleven does not.
    EXPECT_EQ(ProfileGrabAt({20, 40}, {120, 40}, {70, 51}), -1);
    // This point lies exactly on the line's extension, but 20 pixels past its end.
    EXPECT_EQ(ProfileGrabAt({20, 40}, {120, 40}, {140, 40}), -1);
    // At x = 75 the line passes y = 50, so the grab is 2 pixels below it and far from both ends.
    // Here both ends shift by the cursor's travel, (10, 10), instead of jumping to it.
    RightDrag({75, 52}, {85, 62});
    EXPECT_EQ(line.x0, 30);
    EXPECT_EQ(line.y0, 50);
    EXPECT_EQ(line.x1, 140);
    EXPECT_EQ(line.y1, 70);

    // The window made for a line is the entry's window.
    QWidget profileWindow;
    m_Window.m_CreateProfileWindow = [&](QWidget*, int32_t) { return &profileWindow; };
    theApp.m_ProfileState = 1;
    // Append returns the index of the new entry, 1 here, which the placing then fills.
    theApp.m_ProfileIndex = theApp.m_ProfileList.Append();
    theApp.m_ProfilePoint = 0;
    Click(Qt::LeftButton, {20, 120});
    Click(Qt::LeftButton, {60, 130});
    EXPECT_EQ(theApp.m_ProfileList.At(1)->Window.data(), &profileWindow);
    EXPECT_EQ(theApp.m_ProfileList.At(1)->y1, 130);
}
