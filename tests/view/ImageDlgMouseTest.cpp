// Placing measurement objects with the mouse in an image window showing a
// still image of 8, 16 and 24 bits at 100 % and 200 %: clicks fix points,
// the right button finishes or discards, and what is finished lands in the
// chain with its rows.
#include "tests/view/MouseTestSupport.h"

#include "measure/DrawText.h"

#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <tuple>
#include <vector>

using namespace zmtest;

namespace {

// The parameters are the bit depth and the zoom. Clicks and moves are given in picture
// coordinates, so the same expected values hold for each combination.
class ImageDlgMousePlacingTest : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>>,
                                 public CMouseWindowFixture {
protected:
    void SetUp() override { ShowStill(std::get<0>(GetParam()), std::get<1>(GetParam())); }

    static CMeasureBase* Active() { return theApp.m_ActiveMeasure; }
    static CMeasureBase* Last()
    {
        // Moves the chain's own current position to its end, so a call changes m_Current as well
        // as returning it.
        theApp.m_MeasureChain.MoveLast();
        return theApp.m_MeasureChain.m_Current;
    }
};

}  // namespace

TEST_P(ImageDlgMousePlacingTest, TwoClicksPlaceALineAndArmTheNextARightClickDiscardsIt)
{
    Arm(MK_LINE);
    Click(Qt::LeftButton, {10, 20});
    // The first click fixes just the start. The object stays out of the chain until it is
    // finished.
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
    Move({40, 60});
    Click(Qt::LeftButton, {40, 60});

    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    CMeasureBase* line = Last();
    // A line gets its id when it is finished: the one in the chain has one, while the one armed
    // next still has 0.
    EXPECT_NE(line->m_Id, 0u);
    EXPECT_EQ(line->m_PointCount, 2);
    // The ends are 30 and 40 apart, which makes the length 50.
    EXPECT_DOUBLE_EQ(line->Result(0), 50.0);
    EXPECT_EQ(m_Results.topLevelItemCount(), 3);
    // The next line is armed at once, starting where the click was.
    ASSERT_NE(Active(), nullptr);
    EXPECT_NE(Active(), line);
    EXPECT_EQ(Active()->m_Kind, MK_LINE);
    EXPECT_EQ(Active()->m_Id, 0u);
    EXPECT_EQ(theApp.m_MeasureState, 1);
    EXPECT_FALSE(m_Main.Of(WM_REDRAW_MAIN).empty());

    // The armed line already has its start, yet the right button drops it without a trace: the
    // chain and the three rows stay as they were.
    Click(Qt::RightButton, {80, 80});
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 0);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(m_Results.topLevelItemCount(), 3);
}

// Taps without a move in between (a touch screen, a pen): each click places
// the floating point where it lands, as a move there would, so the label
// lies between the line's ends.
TEST_P(ImageDlgMousePlacingTest, LineClickedWithoutMovesHasItsLabelBetweenItsEnds)
{
    Arm(MK_LINE);
    // Press and Release are sent directly, with no move before them. The second press itself has
    // to bring the floating end and the label along, or the label would not reach the middle, (25,
    // 40).
    for (const DPOINT p : {DPOINT{10, 20}, DPOINT{40, 60}}) {
        Press(Qt::LeftButton, p);
        Release(Qt::LeftButton, p);
    }
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    const CMeasureBase* line = Last();
    EXPECT_DOUBLE_EQ(line->Result(0), 50.0);
    EXPECT_DOUBLE_EQ(line->Point(2).x, 25.0);
    EXPECT_DOUBLE_EQ(line->Point(2).y, 40.0);
}

TEST_P(ImageDlgMousePlacingTest, PolylineFinishesByTheRightButtonOnlyFromTwoPoints)
{
    Arm(MK_CONTLINE);
    Click(Qt::LeftButton, {10, 10});
    Move({30, 10});
    // One fixed point is too few. The right click neither finishes nor discards the polyline, and
    // the cursor's point is not fixed.
    Click(Qt::RightButton, {30, 10});
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 1);
    EXPECT_EQ(Active()->m_PointCount, 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);

    Click(Qt::LeftButton, {30, 10});
    Move({30, 50});
    // With two points fixed, the right click takes the cursor's position as the third and
    // finishes. The length is 20 + 40 = 60.
    Click(Qt::RightButton, {30, 50});
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(theApp.m_MeasureState, 0);
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    CMeasureBase* polyline = Last();
    EXPECT_EQ(polyline->m_PointCount, 3);
    EXPECT_DOUBLE_EQ(polyline->Point(2).x, 30.0);
    EXPECT_DOUBLE_EQ(polyline->Point(2).y, 50.0);
    EXPECT_DOUBLE_EQ(polyline->Result(0), 60.0);
    EXPECT_EQ(m_Results.topLevelItemCount(), 3);
}

TEST_P(ImageDlgMousePlacingTest, RectangleEndedAfterOnePointHasTwoCorners)
{
    Arm(MK_AREARECT);
    Click(Qt::LeftButton, {10, 20});
    Move({50, 40});
    // The cursor's position becomes the opposite corner, so one left click is enough here, unlike
    // for the polyline. The sides are 40 and 20.
    Click(Qt::RightButton, {50, 40});
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    CMeasureBase* rect = Last();
    EXPECT_EQ(rect->m_PointCount, 2);
    EXPECT_DOUBLE_EQ(rect->Result(0), 40.0 * 20.0);
    EXPECT_EQ(theApp.m_MeasureState, 0);
}

TEST_P(ImageDlgMousePlacingTest, CirclesFinishOnTheThirdClickTwoCirclesOnTheSixth)
{
    const struct {
        MEASUREKIND kind;
        int32_t clicks;
    } cases[] = {{MK_CIRCLE, 3}, {MK_AREACIRCLE, 3}, {MK_TWOCIRCLE, 6}};
    // The first three points lie on a circle around (60, 60), the last three on one around (130,
    // 60), both with radius 30. The kinds with three clicks use the first half.
    const DPOINT rim[] = {{60, 30}, {90, 60}, {60, 90}, {130, 30}, {160, 60}, {130, 90}};
    for (const auto& c : cases) {
        // The chain must be empty again, because the loop below expects a count of 0 until the
        // last click.
        theApp.m_MeasureChain.RemoveAll();
        Arm(c.kind);
        for (int32_t i = 0; i < c.clicks; ++i) {
            EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0) << c.kind << " after " << i;
            Click(Qt::LeftButton, rim[i]);
        }
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1) << c.kind;
        CMeasureBase* circle = Last();
        EXPECT_EQ(circle->m_Kind, c.kind);
        EXPECT_EQ(circle->m_PointCount, c.clicks);
        // Unlike the line, a finished circle arms no successor.
        EXPECT_EQ(theApp.m_MeasureState, 0);
        // The first circle: centre (60, 60), radius 30.
        const int32_t centre = c.kind == MK_TWOCIRCLE ? 6 : 3;
        // The computed points follow the clicked ones and are not part of m_PointCount. The centre
        // comes right after the last click, at index 3 or 6, and the x of the next point holds the
        // radius.
        EXPECT_NEAR(circle->Point(centre).x, 60.0, 1e-6);
        EXPECT_NEAR(circle->Point(centre).y, 60.0, 1e-6);
        EXPECT_NEAR(circle->Point(centre + 1).x, 30.0, 1e-6);
    }
}

TEST_P(ImageDlgMousePlacingTest, FloatingPointFollowsTheCursorWhilePlacing)
{
    Arm(MK_LINE);
    Click(Qt::LeftButton, {10, 10});
    Move({70, 90});
    ASSERT_NE(Active(), nullptr);
    // Point 1 is not fixed yet but already holds the cursor's position, and the result is kept up
    // to date with it: 60 across and 80 down give 100.
    EXPECT_DOUBLE_EQ(Active()->Point(1).x, 70.0);
    EXPECT_DOUBLE_EQ(Active()->Point(1).y, 90.0);
    EXPECT_DOUBLE_EQ(Active()->Result(0), 100.0);
    EXPECT_EQ(m_Window.CursorShape(), Qt::CrossCursor);
}

// Where the window says the line being placed shows (the bands the main
// window keeps its whole hint off) holds every pixel the window paints of
// the line, its end crosses and its length labels.
TEST_P(ImageDlgMousePlacingTest, PlacingBandsHoldEveryPixelTheWindowPaintsOfTheObjectBeingPlaced)
{
    QWidget& picture = *m_Window.PictureControl();
    // Taken before anything is armed, as the reference for what the line adds. Both grabs are
    // brought to the same pixel format so that they can be compared pixel by pixel.
    const QImage before = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // With nothing being placed there are no bands.
    EXPECT_TRUE(m_Window.PlacingBands(12).empty());
    Arm(MK_LINE);
    Click(Qt::LeftButton, {150, 30});
    // The targets turn the line in different directions and lengths from (150, 30), so the crosses
    // and labels land on different sides of it.
    for (const DPOINT to : {DPOINT{20, 130}, DPOINT{60, 40}, DPOINT{190, 140}}) {
        Move(to);
        const std::vector<QRect> bands = m_Window.PlacingBands(12);
        const QImage now = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int32_t painted = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                // A pixel that equals the reference was not changed by the line and may lie
                // anywhere.
                if (now.pixel(x, y) == before.pixel(x, y))
                    continue;
                ++painted;
                // The grab has the picture control's coordinates, the bands have the window's.
                const QPoint at = picture.mapTo(&m_Window, QPoint(x, y));
                EXPECT_TRUE(std::any_of(bands.begin(), bands.end(), [&](const QRect& b) { return b.contains(at); }))
                    << "to " << to.x << "," << to.y << ": pixel " << at.x() << "," << at.y() << " outside the bands";
            }
        // Without a painted pixel the loop would pass having checked nothing.
        EXPECT_GT(painted, 0) << "to " << to.x << "," << to.y;
    }
}

// Three depths times two zooms: each parameterised test runs six times.
INSTANTIATE_TEST_SUITE_P(BitsAndZoom, ImageDlgMousePlacingTest,
                         ::testing::Combine(::testing::Values(8, 16, 24), ::testing::Values(100, 200)));

namespace {

// For cases that need no sweep over depth and zoom. Each test shows its own still.
class ImageDlgMouseTest : public ::testing::Test, public CMouseWindowFixture {};

}  // namespace

TEST_F(ImageDlgMouseTest, CrossLineIsAddedAtOnceAndScaleBarGetsItsHandle)
{
    ShowStill(8, 100);
    Arm(MK_CROSSLINE);
    Click(Qt::LeftButton, {30, 40});
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_PointCount, 1);
    // A cross line is finished by one click, but it has no measured value and so adds no result
    // row.
    EXPECT_EQ(m_Results.topLevelItemCount(), 0);
    EXPECT_EQ(theApp.m_MeasureState, 0);

    Arm(MK_SCALE);
    Click(Qt::LeftButton, {10, 100});
    // Cleared between the two clicks, so the check at the end concerns the finishing click alone.
    // A finished scale bar sends no redraw message, whereas a finished line does.
    m_Main.Clear();
    Click(Qt::LeftButton, {50, 100});
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 2);
    const CMeasureBase* scale = theApp.m_MeasureChain.m_Tail;
    // The handle is set to the middle of the two clicked ends: (10 + 50) / 2 = 30.
    EXPECT_DOUBLE_EQ(scale->Point(2).x, 30.0);
    EXPECT_TRUE(m_Main.Of(WM_REDRAW_MAIN).empty());
}

TEST_F(ImageDlgMouseTest, TextDialogDecidesWhetherATextIsAddedChangedOrRemoved)
{
    ShowStill(8, 100);
    std::u16string answer = u"note";
    int32_t result = 1;
    int32_t asked = 0;
    // Replaces the dialog. It captures by reference, so changing answer or result later in the
    // test decides what the next click gets. A result of 1 stands for OK, 0 for Cancel.
    m_Window.m_AskText = [&](QWidget*, char16_t* text, int32_t capacity) {
        ++asked;
        EXPECT_EQ(capacity, 1024);
        std::copy(answer.begin(), answer.end(), text);
        // The copy brings no terminator, so it is written separately. For an empty answer this is
        // the only character stored.
        text[answer.size()] = 0;
        return result;
    };
    // Cancel destroys a new text; an empty OK too.
    for (int32_t r : {0, 1}) {
        result = r;
        // Cancel comes with a text and OK without one, so the two reasons for dropping the object
        // are tested apart.
        answer = r ? u"" : u"x";
        Arm(MK_TEXT);
        Move({20, 20});
        EXPECT_EQ(m_Window.CursorShape(), Qt::IBeamCursor);
        Click(Qt::LeftButton, {20, 20});
        EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
        EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
        EXPECT_EQ(theApp.m_MeasureState, 0);
    }
    result = 1;
    answer = u"note";
    Arm(MK_TEXT);
    Click(Qt::LeftButton, {20, 20});
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(std::u16string(static_cast<CDrawText*>(theApp.m_MeasureChain.m_Head)->m_Text), u"note");

    // Held with the right button, a left click edits it; an empty OK removes it.
    answer = u"changed";
    Move({21, 21});
    Press(Qt::RightButton, {21, 21});
    EXPECT_EQ(theApp.m_MeasureState, 2);
    // In state 2 a left click opens the dialog for the held text instead of placing a new one.
    Click(Qt::LeftButton, {21, 21});
    EXPECT_EQ(std::u16string(static_cast<CDrawText*>(theApp.m_MeasureChain.m_Head)->m_Text), u"changed");
    Release(Qt::RightButton, {21, 21});
    answer = u"";
    Press(Qt::RightButton, {21, 21});
    Click(Qt::LeftButton, {21, 21});
    // The text is removed while the right button is down, so this release comes with no held
    // object left.
    Release(Qt::RightButton, {21, 21});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
    // Two dialogs in the loop, one for the new text and two for the edits.
    EXPECT_EQ(asked, 5);
}

TEST_F(ImageDlgMouseTest, CountPointsFinishWithoutTheCursorPoint)
{
    ShowStill(24, 100);
    Arm(MK_COUNTPOINTS);
    for (DPOINT p : {DPOINT{10, 10}, DPOINT{20, 20}, DPOINT{30, 30}})
        Click(Qt::LeftButton, p);
    Move({90, 90});
    // For counted points the right click just ends the placing. The cursor's (90, 90) is not
    // added, whereas a polyline would take it as its last point.
    Click(Qt::RightButton, {90, 90});
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
    EXPECT_EQ(theApp.m_MeasureChain.m_Head->m_PointCount, 3);
    ASSERT_EQ(m_Counts.topLevelItemCount(), 1);
    EXPECT_EQ(m_Counts.topLevelItem(0)->text(1), "3");
}

TEST_F(ImageDlgMouseTest, ClicksDuringASlideShowPlaceNothing)
{
    ShowStill(8, 100);
    Arm(MK_LINE);
    // While the direction is not 0, both buttons are ignored. The right click does not even
    // discard the armed line, which survives with no points.
    theApp.m_Show.Direction = 1;
    Click(Qt::LeftButton, {10, 10});
    Click(Qt::LeftButton, {40, 10});
    Click(Qt::RightButton, {40, 10});
    EXPECT_EQ(theApp.m_MeasureChain.m_Count, 0);
    ASSERT_NE(theApp.m_ActiveMeasure, nullptr);
    EXPECT_EQ(theApp.m_ActiveMeasure->m_PointCount, 0);
    EXPECT_EQ(theApp.m_MeasureState, 1);
    theApp.m_Show.Direction = 0;
    // The same click now fixes a point, so it was the slide show that held the earlier ones back
    // and the line is still usable.
    Click(Qt::LeftButton, {10, 10});
    EXPECT_EQ(theApp.m_ActiveMeasure->m_PointCount, 1);
}
