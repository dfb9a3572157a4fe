/*
 * Exercises the measuring objects and the linked chain that holds them: value formatting, rows in
 * a result list, copying, ids, removal, and loading a cross line from a packed record. An object
 * works alone until a list is assigned to it; then it adds and deletes its rows there. Objects
 * handed to the chain are linked through their previous and next pointers, and the chain's head,
 * tail, current position and count must agree after each change tested. A small derived class
 * counts its destructions to show that copies and deletions respect the real class.
 */
#include "measure/DrawCrossLine.h"
#include "measure/MeasureChain.h"

#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>
#include <string>

namespace {

// A kind with a member of its own, as the text object has.
class CTestText : public CMeasureBase {
public:
    // The counter belongs to the test and must outlive the objects. A copy takes the same pointer,
    // so source and copy add to one count.
    explicit CTestText(int* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~CTestText() override
    {
        if (m_Destroyed)
            ++*m_Destroyed;
    }
    // Goes through the copy constructor of the derived class, so m_Text and the base's arrays come
    // along. A derived class without this override would be cloned as something else.
    CMeasureBase* Clone() const override { return new CTestText(*this); }
    std::u16string m_Text;
    int* m_Destroyed;
};

std::u16string Format(CMeasureBase& object, double value, int32_t number, int32_t withUnit, const char16_t* suffix,
                      size_t cap = 64)
{
    std::u16string text(cap, u'\0');
    EXPECT_EQ(object.FormatValue(text.data(), cap, value, number, withUnit, suffix), 1);
    // Drops the zeros after the terminator; otherwise they would count in the comparison with the
    // expected text.
    text.resize(TextLength(text.data(), cap));
    return text;
}

}  // namespace

TEST(MeasureBase, FormatValueTable)
{
    // The number prefix needs both a nonzero number and the unit flag: 3 with flag 0 prints just
    // 1.50m. Decimals 0 and 10 both fall back to one place, while 9 is used as given. 2.25 lies
    // exactly halfway and prints as 2.2. Unit 7 matches no known unit and adds no prefix.
    const struct {
        int32_t decimals;
        MEASUREUNIT unit;
        double value;
        int32_t number;
        int32_t withUnit;
        const char16_t* suffix;
        const char16_t* text;
    } cases[] = {
        {2, MU_MILLIMETRE, 1.5, 3, 1, u"m", u"3: 1.50mm"},
        {2, MU_MILLIMETRE, 1.5, 3, 0, u"m", u"1.50m"},
        {0, MU_MICROMETRE, 2.25, 0, 1, u"m", u"2.2um"},
        {10, MU_CENTIMETRE, 2.26, 1, 1, u"㎡", u"1: 2.3c㎡"},
        {9, MU_METRE, 1.0, 2, 1, u"m", u"2: 1.000000000m"},
        {3, 7, -0.5, 0, 1, u"m", u"-0.500m"},
        {1, MU_MICROMETRE, 90.0, 5, 0, u"°", u"90.0°"},
    };
    for (const auto& c : cases) {
        CMeasureBase object;
        object.m_Decimals = c.decimals;
        object.m_Unit = c.unit;
        EXPECT_EQ(Format(object, c.value, c.number, c.withUnit, c.suffix), c.text) << ToUtf8(c.text);
    }
    CMeasureBase object;
    // A capacity of 4 leaves room for three characters and the terminator.
    EXPECT_EQ(Format(object, 1234.5, 0, 0, u"m", 4), u"123");  // cut to the buffer
}

TEST(MeasureBase, RowsInTheResultList)
{
    QTreeWidget list;
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"1"}));
    CMeasureBase object;  // its row array is still empty
    object.m_Id = 77;
    EXPECT_EQ(object.AddRows(), 0);  // no list yet
    object.m_hList = &list;
    ASSERT_EQ(object.AddRows(), 1);
    ASSERT_EQ(object.m_Rows.Count(), 1);
    // Row numbers count from 1: the list already had one row, so the new one is 2, while its index
    // in the widget is 1. The same number is shown in column 0.
    EXPECT_EQ(object.m_Rows[0], 2);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "2");
    ASSERT_EQ(object.AddRows(), 1);
    EXPECT_EQ(list.topLevelItemCount(), 3);

    ASSERT_EQ(object.DeleteRows(), 1);  // both rows of the object go, the other stays
    EXPECT_EQ(list.topLevelItemCount(), 1);

    CMeasureBase fresh;
    // The row array of a new object is empty, so setting an index has to make room first.
    EXPECT_EQ(fresh.SetRowIndex(5), 1);
    EXPECT_EQ(fresh.m_Rows[0], 5);
    // Knowing a row index is not enough: without a list, updating and deleting report 0.
    EXPECT_EQ(fresh.UpdateRows(), 0);
    EXPECT_EQ(fresh.DeleteRows(), 0);
    EXPECT_EQ(fresh.LoadFromRecord(nullptr, 0), 0);
}

TEST(MeasureBase, CopiesKeepTheirClassAndOwnTheirArrays)
{
    int destroyed = 0;
    CMeasureChain chain;
    {
        // The inner block ends the source's life while the chain still holds the copy, which
        // exposes arrays shared between the two.
        CTestText text(&destroyed);
        text.m_Kind = MK_TEXT;
        text.m_Text = u"label";
        text.m_Points.Grow(10);
        text.m_Points[0] = {3.0, 4.0};
        CMeasureBase* copy = chain.InsertCopy(text);
        ASSERT_NE(copy, nullptr);
        auto* copied = dynamic_cast<CTestText*>(copy);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->m_Text, u"label");
        // Different addresses mean the points were duplicated. A shared buffer would be freed with
        // the source and leave the copy dangling.
        EXPECT_NE(copy->m_Points.Data(), text.m_Points.Data());
    }
    EXPECT_EQ(destroyed, 1);  // the source went; the copy's arrays are intact
    // InsertCopy has made the copy the current object, so it can be reached here after the local
    // pointer is out of scope.
    EXPECT_EQ(chain.m_Current->m_Points[0].y, 4.0);
    chain.RemoveAll();
    EXPECT_EQ(destroyed, 2);  // destroyed through the base class as what it is
}

TEST(MeasureChain, AddGivesFreshIds)
{
    CMeasureChain chain;
    // A null object is refused without being counted: the count is 1 after the next Add.
    EXPECT_EQ(chain.Add(nullptr), nullptr);
    auto* first = new CMeasureBase;
    chain.Add(first);
    EXPECT_EQ(chain.m_Count, 1);
    EXPECT_EQ(chain.m_Current, first);
    EXPECT_EQ(first->m_Prev, nullptr);
    EXPECT_EQ(first->m_Next, nullptr);
    EXPECT_NE(first->m_Id, 0u);

    // An id already held by an object is passed over: one linked with an
    // id of its own, as a copy is.
    auto* second = new CMeasureBase;
    second->m_Id = first->m_Id + 1;
    // The current object is first, so second is linked right behind it and becomes the tail that
    // third must follow.
    chain.InsertAfterCurrent(second);
    auto* third = new CMeasureBase;
    chain.m_Current = first;  // Add appends at the end wherever the current position is
    chain.Add(third);
    EXPECT_EQ(chain.m_Count, 3);
    EXPECT_EQ(second->m_Next, third);
    EXPECT_EQ(third->m_Prev, second);
    EXPECT_EQ(chain.m_Tail, third);
    EXPECT_NE(third->m_Id, second->m_Id);
    EXPECT_NE(third->m_Id, first->m_Id);
    EXPECT_NE(third->m_Id, 0u);
}

TEST(MeasureChain, RemoveAndSeek)
{
    CMeasureChain chain;
    CMeasureBase* objects[3];
    // The chain takes over the objects, so the test never deletes them and keeps the pointers for
    // comparison.
    for (auto*& object : objects)
        chain.Add(object = new CMeasureBase);

    EXPECT_EQ(chain.SeekId(12345), 0);
    EXPECT_EQ(chain.m_Current, objects[2]);  // left on the last object
    EXPECT_EQ(chain.GetById(objects[1]->m_Id), objects[1]);

    // Set by hand so that the removal does not depend on where the lookups left the position.
    chain.m_Current = objects[0];
    ASSERT_EQ(chain.RemoveCurrent(), 1);  // the first: the second becomes current
    EXPECT_EQ(chain.m_Current, objects[1]);
    EXPECT_EQ(chain.m_Head, objects[1]);
    EXPECT_EQ(objects[1]->m_Prev, nullptr);

    chain.m_Current = objects[2];
    ASSERT_EQ(chain.RemoveCurrent(), 1);  // the last: the one before it
    EXPECT_EQ(chain.m_Current, objects[1]);
    EXPECT_EQ(chain.m_Tail, objects[1]);
    EXPECT_EQ(chain.m_Count, 1);

    // Removing the sole remaining object must clear head, tail and current together; a pointer
    // left behind would dangle. With no current object, a further removal reports 0.
    EXPECT_EQ(chain.RemoveById(objects[1]->m_Id), 1);
    EXPECT_EQ(chain.m_Count, 0);
    EXPECT_EQ(chain.m_Current, nullptr);
    EXPECT_EQ(chain.m_Head, nullptr);
    EXPECT_EQ(chain.m_Tail, nullptr);
    EXPECT_EQ(chain.RemoveCurrent(), 0);
}

TEST(DrawCrossLine, LoadFromRecord)
{
    CDrawCrossLine line;
    // The null pointer is refused even with a plausible size, and no array is allocated.
    EXPECT_EQ(line.LoadFromRecord(nullptr, 124), 0);
    EXPECT_EQ(line.m_Points.Count(), 0);

    CROSSLINERECORD record = {};
    record.Kind = MK_CROSSLINE;
    record.x = 10.5;
    record.y = -2.0;
    record.PenColor = 0x0000FF;
    record.PenWidth = 3;
    record.Font = DefaultLabelFont();
    for (char16_t& c : record.Font.lfFaceName)
        c = u'W';  // no terminator in the field
    record.TextColor = 0x00FF00;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    // One byte too few is refused, since reading the whole record would run past the data.
    EXPECT_EQ(line.LoadFromRecord(bytes, sizeof record - 1), 0);
    ASSERT_EQ(line.LoadFromRecord(bytes, sizeof record), 1);
    // The arrays get ten slots although a cross line uses one point; m_PointCount tells how many
    // are in use.
    EXPECT_EQ(line.m_Points.Count(), 10);
    EXPECT_EQ(line.m_Results.Count(), 10);
    EXPECT_EQ(line.m_Selected.Count(), 10);
    EXPECT_EQ(line.m_PointCount, 1);
    EXPECT_EQ(line.m_Kind, MK_CROSSLINE);
    EXPECT_EQ(line.m_Points[0].x, 10.5);
    EXPECT_EQ(line.m_Points[0].y, -2.0);
    EXPECT_EQ(line.m_PenColor, 0x0000FFu);
    EXPECT_EQ(line.m_PenWidth, 3);
    EXPECT_EQ(line.m_TextColor, 0x00FF00u);
    EXPECT_EQ(line.m_Font.lfCharSet, SHIFTJIS_CHARSET);
    // All 32 units were filled, so the last one is overwritten with a terminator and 31 letters
    // remain.
    EXPECT_EQ(TextLength(line.m_Font.lfFaceName, 32), 31u);
    EXPECT_EQ(line.m_CameraIndex, 0);

    // Packed fields are read by value.
    const CROSSLINERECORD stored = CDrawCrossLine::MakeRecord(line);
    // The test macros take their arguments by reference, and a packed field may be misaligned for
    // that, so the values go through locals.
    const double x = stored.x;
    const int32_t width = stored.PenWidth;
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(width, 3);
    const double none = CDrawCrossLine::MakeRecord(CMeasureBase()).x;
    EXPECT_EQ(none, 0.0);  // no point: zero
}
