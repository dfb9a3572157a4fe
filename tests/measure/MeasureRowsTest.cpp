/*
 * Builds measurement objects of many kinds, puts them into a chain tied to a tree widget and
 * compares the rows they write there with values worked out by hand. The fixture's list starts
 * with one foreign row, so the first object added owns the items from index 1 on. AddObject sets
 * the points, hands the object to the chain and calls Calculate; the tests then edit points or
 * selection marks and check rows, point counts and results. The loaded measure texts are state
 * shared beyond the fixture, so SetUp loads them anew for each test.
 */
#include "measure/LengthCircle.h"
#include "measure/MeasureChain.h"
#include "measure/MeasureTexts.h"
#include "platform/ResourceModule.h"
#include "res/JapaneseResource.h"
#include "tests/measure/MeasureTestObjects.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// One object and its expected rows from top to bottom; the length of rows is also the row count
// that ExpectRows demands.
struct ROWCASE {
    MEASUREKIND kind;
    std::vector<DPOINT> points;
    struct ROW {
        const char16_t* japanese;
        const char16_t* english;
        const char16_t* value;
        const char16_t* unit;
    };
    std::vector<ROW> rows;
};

// For the two circles, (5, 5) and (2, 2) give the radii 5 and 2, thus the diameters 10.00 and
// 4.00, and the centres (0, 0) and (30, 40) lie 50.00 apart. The polygon counts pixels including
// its outline, 11 * 11 = 121, whereas the rectangle and the parallelogram multiply lengths, 10 * 7
// and 10 * 10.
const ROWCASE kRowCases[] = {
    {MK_LINE, {{0, 0}, {3, 4}, {1, 1}},
     {{u"距離 - 二点間", u"Distance - 2 points", u"5.00", u"mm"},
      {u"距離 - 二点間X:", u"Distance - 2 pointsX:", u"X:3.00", u"mm"},
      {u"距離 - 二点間Y:", u"Distance - 2 pointsY:", u"Y:4.00", u"mm"}}},
    {MK_CIRCLE, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5}},
     {{u"円 - 半径", u"Circle - Radius", u"5.00", u"mm"},
      {u"円 - 直径", u"Circle - Diameter", u"10.00", u"mm"},
      {u"円 - 円周", u"Circle - Circumference", u"31.42", u"mm"},
      {u"円 - 面積", u"Circle - Area", u"78.54", u"m㎡"}}},
    {MK_TWOCIRCLE, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 40}, {2, 2}},
     {{u"円 - 直径", u"Circle - Diameter", u"10.00", u"mm"},
      {u"円 - 直径", u"Circle - Diameter", u"4.00", u"mm"},
      {u"距離 - 二円間", u"Distance - 2 circles", u"50.00", u"mm"}}},
    {MK_CONTLINE, {{0, 0}, {3, 4}, {3, 10}},
     {{u"距離 - 連続線 - 総計", u"Distance - Polyline - Total", u"11.00", u"mm"},
      {u"距離 - 連続線", u"Distance - Polyline", u"5.00", u"mm"},
      {u"距離 - 連続線", u"Distance - Polyline", u"6.00", u"mm"}}},
    {MK_VERTICAL, {{0, 0}, {10, 0}, {5, 3}, {2, -4}},
     {{u"距離 - 垂線", u"Distance - Perpendicular", u"3.00", u"mm"},
      {u"距離 - 垂線", u"Distance - Perpendicular", u"4.00", u"mm"}}},
    {MK_AREALINE, {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
     {{u"面積 - 多角形", u"Area - Polygon", u"121.00", u"m㎡"}}},
    {MK_AREARECT, {{0, 0}, {10, 0}, {4, 7}}, {{u"面積 - 長方形", u"Area - Rectangle", u"70.00", u"m㎡"}}},
    {MK_AREARHOMBUS, {{0, 0}, {10, 0}, {15, 10}},
     {{u"面積 - 平行四辺形", u"Area - Parallelogram", u"100.00", u"m㎡"}}},
    {MK_ANGLETRIGONE, {{0, 0}, {10, 0}, {10, 10}}, {{u"角度 - 三点", u"Angle - 3 points", u"90.00", u"°"}}},
    {MK_ANGLETWOLINE, {{0, 0}, {10, 10}, {20, 0}, {20, 30}},
     {{u"角度 - 二直線", u"Angle - 2 lines", u"45.00", u"°"}}},
};

QString Q(const char16_t* text)
{
    return QString::fromStdU16String(text);
}

// A list of the result list's four columns holding one row of another object.
class MeasureRows : public testing::Test {
protected:
    void SetUp() override
    {
        m_List.setColumnCount(4);
        auto* other = new QTreeWidgetItem(&m_List, QStringList{"1", "other", "1.0", "um"});
        other->setData(0, Qt::UserRole, QVariant::fromValue(uint32_t(0xFFFFFFFF)));
        LoadMeasureTexts(GetJapaneseResource());
    }
    // Empties the chain while m_List still exists, as the fixture's members are destroyed after
    // TearDown.
    void TearDown() override { m_Chain.RemoveAll(); }

    // The object of a kind with the points, added with its rows and computed.
    CMeasureBase* AddObject(MEASUREKIND kind, const std::vector<DPOINT>& points, QTreeWidget* list)
    {
        // Made empty because MakeObject takes an initializer list, which a vector cannot become.
        // The points and their count must be set before AddToList, since kinds such as the
        // polyline derive their number of rows from the count.
        auto object = MakeObject(kind, {});
        object->m_Unit = MU_MILLIMETRE;
        for (size_t i = 0; i < points.size(); ++i)
            object->SetPoint(int32_t(i), points[i]);
        object->m_PointCount = int32_t(points.size());
        // The chain holds the object from here on; the pointer handed to the tests is borrowed and
        // ends with RemoveById or RemoveAll.
        CMeasureBase* added = m_Chain.AddToList(object.release(), list);
        // The polygon needs an image size to count its pixels, and 64 by 64 holds its whole
        // square.
        added->Calculate(64, 64);
        return added;
    }

    void ExpectRows(const ROWCASE& c, bool english)
    {
        for (size_t k = 0; k < c.rows.size(); ++k) {
            const QTreeWidgetItem* item = m_List.topLevelItem(int(k) + 1);
            // A missing item ends this helper but not the calling test, because an ASSERT macro
            // returns from the function it stands in.
            ASSERT_NE(item, nullptr) << c.kind;
            // The foreign row takes item 0 and number 1, so row k of the object is item k + 1 with
            // number k + 2.
            EXPECT_EQ(item->text(0), QString::number(k + 2)) << c.kind;
            EXPECT_EQ(item->text(1), Q(english ? c.rows[k].english : c.rows[k].japanese)) << c.kind << " " << k;
            EXPECT_EQ(item->text(2), Q(c.rows[k].value)) << c.kind << " " << k;
            EXPECT_EQ(item->text(3), Q(c.rows[k].unit)) << c.kind << " " << k;
            // The whole text in the tip, for a column narrower than it.
            for (int column = 1; column <= 3; ++column)
                EXPECT_EQ(item->toolTip(column), item->text(column)) << c.kind << " " << k << " column " << column;
        }
        EXPECT_EQ(m_List.topLevelItemCount(), int(c.rows.size()) + 1) << c.kind;
        EXPECT_EQ(m_List.topLevelItem(0)->text(1), "other");
    }

    QTreeWidget m_List;
    CMeasureChain m_Chain;
};

}  // namespace

TEST_F(MeasureRows, TextsOfEveryKindInBothLanguages)
{
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    ASSERT_NE(english, nullptr);
    for (const bool inEnglish : {false, true}) {
        LoadMeasureTexts(inEnglish ? english.get() : GetJapaneseResource());
        for (const ROWCASE& c : kRowCases) {
            CMeasureBase* object = AddObject(c.kind, c.points, &m_List);
            ExpectRows(c, inEnglish);
            EXPECT_EQ(object->m_Rows.At(object->RowIndexOffset()), 2);
            // Naming the base class bypasses the overrides that work on selected rows. With all
            // its rows gone, the next case starts at item 1 again, though the object itself stays
            // in the chain.
            ASSERT_EQ(object->CMeasureBase::DeleteRows(), 1);  // every row of the object
            EXPECT_EQ(m_List.topLevelItemCount(), 1);  // the other object's row stays
        }
    }
    LoadMeasureTexts(GetJapaneseResource());
}

TEST_F(MeasureRows, RowsFollowEdits)
{
    CMeasureBase* line = AddObject(MK_LINE, {{0, 0}, {3, 4}, {1, 1}}, &m_List);
    line->SetPoint(1, {6, 8});
    // A length needs no image, so a size of 0 by 0 still rewrites the rows: (0, 0) to (6, 8) gives
    // 10.00.
    line->Calculate(0, 0);
    EXPECT_EQ(m_List.topLevelItem(1)->text(2), "10.00");
    EXPECT_EQ(m_List.topLevelItem(3)->text(2), "Y:8.00");
}

TEST_F(MeasureRows, DeletingPolylineRows)
{
    CMeasureBase* line = AddObject(MK_CONTLINE, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, &m_List);
    ASSERT_EQ(m_List.topLevelItemCount(), 5);
    // Index 0 marks the total and index k the segment ending at point k. Removing point 2 joins
    // (10, 0) to (20, 10), which leaves the segments 10.00 and 14.14.
    line->m_Selected[2] = 1;  // the segment ending at point 2
    ASSERT_EQ(line->DeleteRows(), 1);
    ASSERT_EQ(line->m_PointCount, 3);
    EXPECT_EQ(line->Point(1).x, 10);
    EXPECT_EQ(line->Point(1).y, 0);
    EXPECT_EQ(line->Point(2).x, 20);  // the old point 3
    ASSERT_EQ(m_List.topLevelItemCount(), 4);  // the other object's, the total and two segments
    EXPECT_EQ(m_List.topLevelItem(1)->text(2), Q(u"24.14"));  // 10 + |(10, 10)|
    EXPECT_EQ(m_List.topLevelItem(3)->text(2), Q(u"14.14"));

    // With three points, deleting either segment would leave a single one, and the whole polyline
    // goes instead, just as it does when the total in row 0 is selected.
    for (int32_t row = 0; row < 3; ++row) {
        // Clears what the previous round left in the list; the pointer is replaced right after
        // RemoveById and not read in between.
        line->CMeasureBase::DeleteRows();
        m_Chain.RemoveById(line->m_Id);
        line = AddObject(MK_CONTLINE, {{0, 0}, {10, 0}, {10, 10}}, &m_List);
        line->m_Selected[row] = 1;
        EXPECT_EQ(line->DeleteRows(), 0) << row;  // the caller deletes the object
        EXPECT_EQ(line->m_PointCount, 0) << row;  // every point and row went
        EXPECT_EQ(m_List.topLevelItemCount(), 1) << row;
    }
}

TEST_F(MeasureRows, DeletingPerpendicularRows)
{
    // Points 0 and 1 are the base line and have no rows; points 2, 3 and 4 give 3.00, 4.00 and
    // 9.00. Selection marks go by point index here, so deleting index 3 moves point 4 down to 3
    // and its 9.00 up to item 2.
    CMeasureBase* vertical = AddObject(MK_VERTICAL, {{0, 0}, {10, 0}, {5, 3}, {2, -4}, {7, 9}}, &m_List);
    ASSERT_EQ(m_List.topLevelItemCount(), 4);
    vertical->m_Selected[3] = 1;  // the row of point 3
    ASSERT_EQ(vertical->DeleteRows(), 1);
    ASSERT_EQ(vertical->m_PointCount, 4);
    EXPECT_EQ(vertical->Point(3).x, 7);
    ASSERT_EQ(m_List.topLevelItemCount(), 3);
    EXPECT_EQ(m_List.topLevelItem(2)->text(2), "9.00");

    CMeasureBase* single = AddObject(MK_VERTICAL, {{0, 0}, {10, 0}, {5, 3}}, &m_List);
    single->m_Selected[2] = 1;
    EXPECT_EQ(single->DeleteRows(), 0);  // only the base line is left
    EXPECT_EQ(single->m_PointCount, 2);
    EXPECT_EQ(m_List.topLevelItemCount(), 3);
}

TEST_F(MeasureRows, CountedPointsShowTheirCount)
{
    QTreeWidget counter;
    counter.setColumnCount(2);
    // This kind uses two columns, number and count, and one row for all its points. The number is
    // 1 because this list has no foreign row.
    CMeasureBase* points = AddObject(MK_COUNTPOINTS, {{1, 1}, {2, 2}, {3, 3}}, &counter);
    ASSERT_EQ(counter.topLevelItemCount(), 1);
    EXPECT_EQ(counter.topLevelItem(0)->text(0), "1");
    EXPECT_EQ(counter.topLevelItem(0)->text(1), "3");
    points->m_PointCount = 0;
    EXPECT_EQ(points->Calculate(0, 0), 1);  // the last point went: so does the row
    EXPECT_EQ(counter.topLevelItemCount(), 0);
    EXPECT_EQ(points->DeleteRows(), 0);
}

TEST_F(MeasureRows, WithoutAListNothingIsWritten)
{
    for (const ROWCASE& c : kRowCases) {
        // Without a list the object still joins the chain and is computed; the three row methods
        // then report 0 instead of failing.
        CMeasureBase* object = AddObject(c.kind, c.points, nullptr);
        EXPECT_EQ(object->AddRows(), 0) << c.kind;
        EXPECT_EQ(object->UpdateRows(), 0) << c.kind;
        EXPECT_EQ(object->DeleteRows(), 0) << c.kind;
    }
    EXPECT_EQ(m_List.topLevelItemCount(), 1);
    auto* destroyed = new QTreeWidget;  // a list that went away
    CMeasureBase* line = AddObject(MK_LINE, {{0, 0}, {3, 4}}, destroyed);
    // The object outlives its list here, so it has to notice that the widget is gone: UpdateRows
    // reports 0 while Calculate still succeeds.
    delete destroyed;
    EXPECT_EQ(line->UpdateRows(), 0);
    EXPECT_EQ(line->Calculate(0, 0), 1);
}

TEST_F(MeasureRows, RowNumbersAndCircleSelection)
{
    const struct {
        MEASUREKIND kind;
        int32_t points;
        int32_t rows;
        // Where in m_Rows the first number is stored. It is 2 for the perpendicular, whose first
        // two entries belong to the base line: five points give three rows, numbered 7, 8 and 9 at
        // indices 2 to 4.
        int32_t firstIndex;
    } cases[] = {
        {MK_LINE, 2, 3, 0},      {MK_TWOCIRCLE, 6, 3, 0}, {MK_CIRCLE, 3, 4, 0}, {MK_CONTLINE, 5, 5, 0},
        {MK_VERTICAL, 5, 3, 2},  {MK_AREALINE, 4, 1, 0},  {MK_COUNTPOINTS, 9, 1, 0},
    };
    for (const auto& c : cases) {
        auto object = MakeObject(c.kind, {});
        object->m_PointCount = c.points;
        ASSERT_EQ(object->SetRowIndex(7), c.rows) << c.kind;
        for (int32_t k = 0; k < c.rows; ++k)
            EXPECT_EQ(object->m_Rows[c.firstIndex + k], 7 + k) << c.kind;
    }

    auto* circle = static_cast<CLengthCircle*>(AddObject(MK_CIRCLE, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5}},
                                                         &m_List));
    // Items 2 and 4 are the circle's rows 1 and 3, diameter and area, as item 0 is the foreign
    // row.
    m_List.topLevelItem(2)->setSelected(true);
    m_List.topLevelItem(4)->setSelected(true);
    ASSERT_EQ(circle->ReadCircleRowSelection(), 1);
    EXPECT_EQ(circle->m_Selected[0], 0);
    EXPECT_EQ(circle->m_Selected[1], 1);
    EXPECT_EQ(circle->m_Selected[2], 0);
    EXPECT_EQ(circle->m_Selected[3], 1);
    circle->m_hList = nullptr;
    EXPECT_EQ(circle->ReadCircleRowSelection(), 0);
}

TEST_F(MeasureRows, PointDeletionWithoutRowsLeavesOtherRows)
{
    AddObject(MK_LINE, {{0, 0}, {3, 4}, {1, 1}}, &m_List);  // rows 1 to 3
    for (const MEASUREKIND kind : {MK_CONTLINE, MK_VERTICAL}) {
        // Kept out of the chain and never given rows, so the deletion can change the points alone:
        // five become four, while the foreign row and the line's three stay.
        auto object = MakeObject(kind, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {5, 5}});
        object->m_Id = 4242;
        object->m_hList = &m_List;  // a list, but no row of its own in it
        object->m_Selected[2] = 1;
        EXPECT_EQ(object->DeleteRows(), 1) << kind;
        EXPECT_EQ(object->m_PointCount, 4) << kind;
        EXPECT_EQ(m_List.topLevelItemCount(), 4) << kind;
    }
}

TEST_F(MeasureRows, MoreValuesThanRowsLeaveTheNextObjectsRows)
{
    CMeasureBase* vertical = AddObject(MK_VERTICAL, {{0, 0}, {10, 0}, {5, 3}}, &m_List);  // one row
    AddObject(MK_LINE, {{0, 0}, {3, 4}, {1, 1}}, &m_List);
    vertical->SetPoint(3, {5, 9});  // a second measured point without a row yet
    vertical->m_PointCount = 4;
    // Yields two values, 3.00 and 9.00, for one row. Writing the second to the following item
    // would overwrite the line's distance in item 2.
    vertical->Calculate(0, 0);
    EXPECT_EQ(m_List.topLevelItem(1)->text(2), "3.00");
    EXPECT_EQ(m_List.topLevelItem(2)->text(1), Q(u"距離 - 二点間"));  // the line's row is its own
    EXPECT_EQ(m_List.topLevelItem(2)->text(2), "5.00");
}
