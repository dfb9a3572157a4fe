// The record, trailer and text forms of the measurement objects against
// fixtures written from the record layout by tests/data/make_measure_records.py.
#include "measure/DrawText.h"
#include "measure/MeasureChain.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureRecord.h"
#include "measure/MeasureTexts.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Indexed by kind, 0 to 14. The fixture files hold the same counts, so a change here needs new
// fixtures.
const int32_t kCounts[] = {2, 3, 5, 4, 4, 4, 3, 4, 3, 3, 4, 1, 3, 1, 3};
const char16_t kText[] = u"測定 text ✓";

std::string RecordFixture(const std::string& name)
{
    return ReadFileBytes(TestDataDir() + "/measure_records/" + name);
}

// Kind 3 gives kind03.rec; two digits keep the name well within the 16 characters.
std::string KindFixture(int32_t kind)
{
    char name[16];
    std::snprintf(name, sizeof name, "kind%02d.rec", kind);
    return RecordFixture(name);
}

// The pointer looks into the string, so the string must outlive it and stay unchanged; callers
// keep it in a named variable.
const uint8_t* Bytes(const std::string& data)
{
    return reinterpret_cast<const uint8_t*>(data.data());
}

// The object the fixture script describes for a kind, with rows numbered
// from row.
std::unique_ptr<CMeasureBase> FixtureObject(int32_t k, int32_t row = 1)
{
    std::unique_ptr<CMeasureBase> object(CreateMeasureObject(k));
    const int32_t n = kCounts[k];
    object->m_PointCount = n;
    // Fills 12 slots, more than the largest count of 5, so a writer that went by array length
    // instead of the point count would not match the fixtures.
    for (int32_t i = 0; i < 12; ++i) {
        // Thirds and sevenths have no exact binary form, so a value that was rounded or recomputed
        // on the way would differ in its bytes. Kind 2, point 1 gives x = 201.25 and y =
        // 19.8333...
        object->SetPoint(i, {k * 100 + i + 0.25, k * 10 - i * 0.5 + 1.0 / 3});
        object->SetResult(i, k + i / 7.0);
        // Room for slot i is made before it is written through the index.
        object->m_Points2.Reserve(i);
        object->m_Points2[i] = {i * 3.5 + k, -2.25 * i};
        object->m_PointInts.Reserve(i);
        object->m_PointInts[i] = i % 2;
    }
    object->m_Unit = k % 4;
    object->m_PenColor = 0x00112233 + k;
    object->m_PenWidth = k + 1;
    // Cleared first, because the font is compared byte for byte and the fields not set below must
    // be zero.
    object->m_Font = {};
    object->m_Font.lfHeight = -16;
    object->m_Font.lfWeight = 400;
    object->m_Font.lfCharSet = 128;
    CopyText(object->m_Font.lfFaceName, u"MS UI Gothic");
    object->m_TextColor = 0x00ABCDEF - k;
    // The cast gives null for the other kinds, which have no text.
    if (auto* text = dynamic_cast<CDrawText*>(object.get()))
        CopyText(text->m_Text, kText);
    // The row number matters for saving: MeasureDataBlock leaves out a line whose first row is 0.
    object->SetRowIndex(row);
    return object;
}

// The offsets of the records (their Size fields) in a block file.
std::vector<size_t> RecordOffsets(const std::string& block)
{
    std::vector<size_t> offsets;
    // Starts after the two-byte mark and stops at the 12-byte trailer. A file with one line record
    // has 2 + 192 + 12 = 206 bytes: the walk notes offset 2, moves to 194 and ends, as 194 + 12 is
    // not below 206. Size fields are followed as they stand, so this is for intact blocks.
    for (size_t at = 2; at + 12 < block.size();) {
        offsets.push_back(at);
        int32_t size;
        // Copied instead of read through a pointer, since a record may start at an unaligned
        // offset.
        std::memcpy(&size, block.data() + at, 4);
        // Size does not count its own four bytes: a line stores 188 and takes up 192.
        at += 4 + size_t(size);
    }
    return offsets;
}

// Gives the kinds in chain order, so one comparison checks the number of objects, their kinds and
// their order.
std::vector<MEASUREKIND> Kinds(const CMeasureChain& chain)
{
    std::vector<MEASUREKIND> kinds;
    for (const CMeasureBase* o = chain.m_Head; o; o = o->m_Next)
        kinds.push_back(o->m_Kind);
    return kinds;
}

// Gives the tests a chain, a style and a tree to read into, with the Japanese texts loaded for the
// exported lines. The style's decimals and pixel sizes are distinctive, so a test can tell what
// came from the style and what from the record.
class MeasureRecord : public testing::Test {
protected:
    void SetUp() override
    {
        LoadMeasureTexts(GetJapaneseResource());
        m_Style.m_Decimals = 3;
        m_Style.m_XPerPixel = 2.5;
        m_Style.m_YPerPixel = 0.5;
        m_Style.m_Unit = 2;
        m_List.setColumnCount(4);
    }
    // Members are destroyed in reverse order, so the tree would go before the chain. Emptying the
    // chain here lets objects with rows leave while the tree still exists.
    void TearDown() override { m_Chain.RemoveAll(); }
    // Holds pointers to the fixture's own members, so what a read creates shows up in m_Chain and
    // m_List.
    MEASURETARGET Target() { return {&m_Chain, &m_Style, &m_List}; }
    // A chain holding one old object, to see whether a read replaced it.
    void AddOldObject() { m_Chain.Add(FixtureObject(MK_AREARECT).release()); }

    CMeasureChain m_Chain;
    CMeasureBase m_Style;
    QTreeWidget m_List;
};

TEST_F(MeasureRecord, WriterEqualsTheFixtureOfEveryKind)
{
    for (int32_t k = 0; k <= MK_COUNTPOINTS; ++k) {
        SCOPED_TRACE(k);
        const std::string fixture = KindFixture(k);
        ASSERT_FALSE(fixture.empty());
        EXPECT_EQ(MakeMeasureRecord(*FixtureObject(k)), fixture);
        // The stored Size must agree with MeasureRecordSize, which also leaves out the four bytes
        // of the field itself.
        int32_t size;
        std::memcpy(&size, fixture.data(), 4);
        EXPECT_EQ(MeasureRecordSize(k, kCounts[k]), size);
    }
    // An unknown kind and a negative count both answer -1 instead of a size.
    EXPECT_EQ(MeasureRecordSize(15, 0), -1);
    EXPECT_EQ(MeasureRecordSize(MK_VERTICAL, -1), -1);
}

TEST_F(MeasureRecord, WriterPutsZerosWhereTheArraysEnd)
{
    // This object has no template, so its arrays hold no slots, yet the record keeps its full
    // length: 4 bytes Size, 4 bytes Kind and 396 zeros make 404.
    std::unique_ptr<CMeasureBase> bare(CreateMeasureObject(MK_TWOCIRCLE));
    const std::string record = MakeMeasureRecord(*bare);
    ASSERT_EQ(record.size(), 404u);
    EXPECT_EQ(record.substr(8), std::string(396, '\0'));
}

TEST_F(MeasureRecord, ReadingRestoresEveryKindBitExact)
{
    // Stops at MK_TEXT: count points are written but not read back, as the end of this test shows.
    for (int32_t k = 0; k <= MK_TEXT; ++k) {
        SCOPED_TRACE(k);
        const std::string fixture = KindFixture(k);
        // The reader takes the record without its Size field, so both pointer and length move by
        // four.
        CMeasureBase* object = CreateMeasureFromRecord(Target(), Bytes(fixture) + 4, fixture.size() - 4);
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->m_Id, 0u);
        // Writing it again gives the same bytes: points, results, unit,
        // style, labels and text all came back bit for bit.
        EXPECT_EQ(MakeMeasureRecord(*object), fixture);
        if (k == MK_TEXT) {
            // A text object does not take decimals or pixel sizes from the target style; the other
            // kinds read here do.
            EXPECT_EQ(object->m_Decimals, 0);
            EXPECT_EQ(object->m_XPerPixel, 0.0);
            EXPECT_EQ(std::u16string(static_cast<CDrawText*>(object)->m_Text), kText);
            EXPECT_EQ(object->m_PointCount, 1);
        } else {
            EXPECT_EQ(object->m_Decimals, 3);
            EXPECT_EQ(object->m_XPerPixel, 2.5);
            EXPECT_EQ(object->m_YPerPixel, 0.5);
        }
        // Polylines and the like can take one more point while edited.
        EXPECT_GT(object->m_Points2.Count(), object->m_PointCount);
        EXPECT_GT(object->m_PointInts.Count(), object->m_PointCount);
    }
    // Kinds 0 to 10 got rows; cross line, scale bar and text none.
    EXPECT_GT(m_List.topLevelItemCount(), 0);
    std::unique_ptr<CMeasureBase> counter(FixtureObject(MK_COUNTPOINTS));
    const std::string fixture = KindFixture(MK_COUNTPOINTS);
    // The refused record must add nothing, so the chain keeps the 14 objects of kinds 0 to 13.
    EXPECT_EQ(CreateMeasureFromRecord(Target(), Bytes(fixture) + 4, fixture.size() - 4), nullptr);
    EXPECT_EQ(m_Chain.m_Count, MK_TEXT + 1);
}

TEST_F(MeasureRecord, BlockOfEveryKindWritesAndReadsInBothTrailers)
{
    // Kind 14 stands in the middle, so reading has to step over it and go on with kind 6.
    const MEASUREKIND order[] = {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13};
    for (const MEASUREKIND k : order)
        m_Chain.Add(FixtureObject(k).release());
    // The last argument asks for the trailer behind the records; with 0 the block ends after the
    // last record.
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_RECORDS, 1), RecordFixture("all_kinds.mes"));
    m_Chain.RemoveAll();

    for (const char* name : {"all_kinds.mes", "all_kinds_wide.mes"}) {
        SCOPED_TRACE(name);
        // If the read added to the chain instead of replacing it, this rectangle would show up in
        // the list of kinds.
        AddOldObject();
        const std::string block = RecordFixture(name);
        EXPECT_EQ(LoadMeasureBlock(Bytes(block), block.size(), Target()), MeasureBlockResult::Loaded);
        const std::vector<MEASUREKIND> kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        EXPECT_EQ(Kinds(m_Chain), kinds);
    }
}

TEST_F(MeasureRecord, CrossLineAloneGivesOneRecordOrOnlyTheMark)
{
    m_Chain.Add(FixtureObject(MK_CROSSLINE).release());
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_RECORDS, 1), RecordFixture("crossline_append.mes"));
    // A cross line has no rows to export, so the text modes produce just the two-byte mark.
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_TAB, 0), "\xFF\xFE");
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_COMMA, 0), "\xFF\xFE");
    // An unknown mode writes no records but still a trailer with length 0. The explicit length, 2
    // + 8 + 4 = 14, is needed because the zeros would end a plain literal.
    EXPECT_EQ(MeasureDataBlock(m_Chain, 7, 1), std::string("\xFF\xFE_MES1200\0\0\0\0", 14));
}

TEST_F(MeasureRecord, LineExportsThreeNumberedLinesInBothSeparators)
{
    // Numbering starts at row 5, so the export must use the object's own row numbers and not count
    // from 1.
    std::unique_ptr<CMeasureBase> line(FixtureObject(MK_LINE, 5));
    line->m_Decimals = 3;
    line->m_Unit = MU_MILLIMETRE;
    // The three values are exact in binary and need at most three decimals, so no rounding enters
    // the expected text.
    line->SetResult(0, 12.25);
    line->SetResult(1, 3.5);
    line->SetResult(2, -7.125);
    m_Chain.Add(line.release());
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_TAB, 0), RecordFixture("line_mode1.txt"));
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_COMMA, 0), RecordFixture("line_mode2.txt"));
}

TEST_F(MeasureRecord, LineCountsAndDecimalsOfTheMultiRowKinds)
{
    struct CASE {
        MEASUREKIND kind;
        int32_t points;
        int32_t decimals;
        size_t lines;
        std::u16string first;
    };
    // Decimals of 0 and 10 both come out as one digit, 3.0 and 24.3, while 1, 2 and 9 are used as
    // given. The first number is result 0, equal to the kind, except for the perpendicular, whose
    // first line shows result 2: 24.26 rounded to 24.3.
    const CASE cases[] = {
        {MK_CONTLINE, 4, 0, 4, u"1\t距離 - 連続線 - 総計\t3.0\tm\r\n"},
        {MK_VERTICAL, 5, 10, 3, u"1\t距離 - 垂線\t24.3\tcm\r\n"},
        {MK_CIRCLE, 3, 1, 4, u"1\t円 - 半径\t1.0\tm\r\n"},
        {MK_AREALINE, 4, 2, 1, u"1\t面積 - 多角形\t5.00\t㎡\r\n"},
        {MK_ANGLETRIGONE, 3, 9, 1, u"1\t角度 - 三点\t9.000000000\t°\r\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CMeasureBase> object(FixtureObject(c.kind));
        object->m_PointCount = c.points;
        object->m_Decimals = c.decimals;
        // Even kinds get unit 2 and odd kinds unit 3, so the perpendicular prints cm and the
        // lengths of the others m. The area turns the same unit into ㎡, and the angle prints °
        // regardless.
        object->m_Unit = 2 + c.kind % 2;
        // Numbered again because the point count has changed since FixtureObject did it.
        object->SetRowIndex(1);
        object->SetResult(2, 24.26);
        const std::u16string lines = MeasureTextLines(*object, MEASURE_SAVE_TAB);
        size_t count = 0;
        // Counts line ends, so a last line without one would be missed and the count would fall
        // short.
        for (size_t at = lines.find(u"\r\n"); at != std::u16string::npos; at = lines.find(u"\r\n", at + 1))
            ++count;
        EXPECT_EQ(count, c.lines);
        EXPECT_EQ(lines.substr(0, c.first.size()), c.first);
    }
}

TEST_F(MeasureRecord, ObjectsWithoutRowsAreLeftOutButOverlaysStay)
{
    std::unique_ptr<CMeasureBase> line(FixtureObject(MK_LINE));
    line->m_Rows[0] = 0;  // its rows were deleted
    m_Chain.Add(line.release());
    // A scale bar has no rows by nature, so their absence must not keep it out of the records.
    m_Chain.Add(FixtureObject(MK_SCALE).release());
    const std::string scale = KindFixture(MK_SCALE);
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_RECORDS, 0), "\xFF\xFE" + scale);
    EXPECT_EQ(MeasureDataBlock(m_Chain, MEASURE_SAVE_TAB, 0), "\xFF\xFE");
}

// ---- damaged blocks ---------------------------------------------------------

void PutInt(std::string& data, size_t at, int32_t value)
{
    // Overwrites four bytes in place; the block keeps its length and later offsets stay valid.
    std::memcpy(data.data() + at, &value, 4);
}

// One way to spoil a good block, with the outcome expected from loading it. The function gets the
// record offsets of the intact block, so it can aim at one field of one record.
struct DAMAGE {
    const char* name;
    void (*apply)(std::string& block, const std::vector<size_t>& records);
    MeasureBlockResult result;
    size_t kept;  // objects read (when the chain was replaced): a damaged
                  // record whose Size still frames it costs only itself;
                  // a Size that does not ends the walk
};

// Offsets follow the file's order, where kind 14 stands at index 6, so r[2] is the perpendicular
// and r[12] the cross line. An intact block yields 14 objects from 15 records, as kind 14 is not
// read; losing one more gives 13. A bad Size at r[2] ends the walk with the 2 objects before it.
// The trailer's length sits in the last four bytes; size - 12 makes the area begin at the mark,
// size - 11 one byte before the file.
const DAMAGE kDamage[] = {
    {"short file", [](std::string& b, const std::vector<size_t>&) { b.resize(11); }, MeasureBlockResult::None, 0},
    {"length past the start",
     [](std::string& b, const std::vector<size_t>&) { PutInt(b, b.size() - 4, int32_t(b.size() - 11)); },
     MeasureBlockResult::None, 0},
    {"length of all but the mark", [](std::string& b, const std::vector<size_t>&) { PutInt(b, b.size() - 4, int32_t(b.size() - 12)); },
     MeasureBlockResult::Damaged, 0},
    {"size 0", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2], 0); }, MeasureBlockResult::Damaged, 2},
    {"size 3", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2], 3); }, MeasureBlockResult::Damaged, 2},
    {"size past the area", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2], 1 << 30); },
     MeasureBlockResult::Damaged, 2},
    {"wrong size", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[1], 224); }, MeasureBlockResult::Damaged, 1},
    {"negative count", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2] + 8, -1); },
     MeasureBlockResult::Damaged, 13},
    {"huge count", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2] + 8, 0x7FFFFFFF); },
     MeasureBlockResult::Damaged, 13},
    {"line count past its points", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[0] + 8, 0x7FFFFFF0); },
     MeasureBlockResult::Damaged, 13},
    {"count past its size", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[2] + 8, 6); },
     MeasureBlockResult::Damaged, 13},
    {"NaN point",
     [](std::string& b, const std::vector<size_t>& r) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         // Skips Size, Kind and count (12 bytes), three points of 16 bytes and one x, which lands
         // on the y of the polyline's fourth and last point.
         std::memcpy(b.data() + r[3] + 12 + 16 * 3 + 8, &nan, 8);
     },
     MeasureBlockResult::Damaged, 13},
    {"infinite cross line",
     [](std::string& b, const std::vector<size_t>& r) {
         const double inf = std::numeric_limits<double>::infinity();
         // A cross line has no count field, so its first coordinate follows Size and Kind
         // directly, at offset 8.
         std::memcpy(b.data() + r[12] + 8, &inf, 8);
     },
     MeasureBlockResult::Damaged, 13},
    {"unknown kind", [](std::string& b, const std::vector<size_t>& r) { PutInt(b, r[4] + 4, -3); },
     MeasureBlockResult::Loaded, 13},
};

TEST_F(MeasureRecord, DamagedRecordsAreLeftOutAndTheRestRead)
{
    const std::string good = RecordFixture("all_kinds.mes");
    // Taken from the good block, because a spoiled Size would lead the walk astray.
    const std::vector<size_t> records = RecordOffsets(good);
    ASSERT_EQ(records.size(), 15u);
    for (const DAMAGE& d : kDamage) {
        SCOPED_TRACE(d.name);
        AddOldObject();
        // An exact-size copy, so that ASan sees any read past the end.
        std::string damaged = good;
        d.apply(damaged, records);
        const std::vector<uint8_t> bytes(damaged.begin(), damaged.end());
        EXPECT_EQ(LoadMeasureBlock(bytes.data(), bytes.size(), Target()), d.result);
        if (d.result == MeasureBlockResult::None) {
            // With no block recognised, the old object must survive; a damaged block replaces the
            // chain even when nothing in it can be read.
            ASSERT_EQ(m_Chain.m_Count, 1);
            EXPECT_EQ(m_Chain.m_Head->m_Kind, MK_AREARECT);
        } else {
            EXPECT_EQ(size_t(m_Chain.m_Count), d.kept);
        }
        m_Chain.RemoveAll();
    }
}

TEST_F(MeasureRecord, TextAndFaceNameEndInsideTheirFields)
{
    std::string record = KindFixture(MK_TEXT);
    // The style block starts at 24; pen colour, pen width and the 28 bytes of font fields before
    // the name put the face name at 60. Its 32 characters of two bytes end at 124. The fill leaves
    // no terminator inside.
    std::fill(record.begin() + 24 + 36, record.begin() + 24 + 100, 'A');  // face name
    std::fill(record.begin() + 128, record.end(), 'B');                 // text
    const std::vector<uint8_t> bytes(record.begin(), record.end());
    CMeasureBase* object = CreateMeasureFromRecord(Target(), bytes.data() + 4, bytes.size() - 4);
    ASSERT_NE(object, nullptr);
    // The last character of each field has to become the terminator, leaving 31 of 32 here and
    // 1023 of 1024 for the text.
    EXPECT_EQ(TextLength(object->m_Font.lfFaceName, 32), 31u);
    EXPECT_EQ(TextLength(static_cast<CDrawText*>(object)->m_Text, 1024), 1023u);
}

// A line's record: Size, Kind, count, three points, unit, three results,
// then the style block (pen colour, pen width, font).
constexpr size_t kLineResult = 4 + 4 + 4 + 48 + 4;
// The results start at 64; three of them and the pen colour put the pen width at 64 + 24 + 4 = 92,
// and the font height at 96.
constexpr size_t kLinePenWidth = kLineResult + 24 + 4;
constexpr size_t kLineFontHeight = kLinePenWidth + 4;

TEST_F(MeasureRecord, ValuesNoDrawingCanUseAreClampedOrRefused)
{
    // Pen widths are held to 1 to 20 and font heights to -1000 to 1000, keeping the sign. The
    // columns give both fields after the read; the one not altered keeps the fixture's value, 1 or
    // -16.
    struct {
        size_t at;
        int32_t stored;
        int32_t penWidth, fontHeight;
    } clamped[] = {
        {kLinePenWidth, 1000, 20, -16},   {kLinePenWidth, -5, 1, -16},      {kLinePenWidth, 0, 1, -16},
        {kLineFontHeight, -5000, 1, -1000}, {kLineFontHeight, 70000, 1, 1000},
    };
    for (const auto& c : clamped) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.stored);
        std::string record = KindFixture(MK_LINE);
        PutInt(record, c.at, c.stored);
        const std::vector<uint8_t> bytes(record.begin(), record.end());
        CMeasureBase* object = CreateMeasureFromRecord(Target(), bytes.data() + 4, bytes.size() - 4);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_PenWidth, c.at == kLinePenWidth ? c.penWidth : 1);
        EXPECT_EQ(object->m_Font.lfHeight, c.fontHeight);
        m_Chain.RemoveAll();
    }
    // A NaN or infinity has no nearest usable value, so the record is refused instead of clamped.
    // It is put into the second of the three results.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        std::string record = KindFixture(MK_LINE);
        std::memcpy(record.data() + kLineResult + 8, &bad, 8);
        EXPECT_FALSE(IsValidMeasureRecord(Bytes(record) + 4, record.size() - 4));
    }
}

// Each record's Size frames it, so one damaged record costs only itself.
TEST_F(MeasureRecord, ADamagedRecordAmongManyCostsOnlyItself)
{
    for (int i = 0; i < 43; ++i)
        m_Chain.Add(FixtureObject(MK_CROSSLINE).release());
    std::string block = MeasureDataBlock(m_Chain, MEASURE_SAVE_RECORDS, 1);
    m_Chain.RemoveAll();
    const std::vector<size_t> records = RecordOffsets(block);
    ASSERT_EQ(records.size(), 43u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Spoils the first coordinate of the first record. Its Size is intact, so the reader finds the
    // next record and 43 - 1 = 42 objects remain.
    std::memcpy(block.data() + records[0] + 8, &nan, 8);
    EXPECT_EQ(LoadMeasureBlock(Bytes(block), block.size(), Target()), MeasureBlockResult::Damaged);
    EXPECT_EQ(m_Chain.m_Count, 42);
}

// ---- files ------------------------------------------------------------------

TEST_F(MeasureRecord, AppendedBlocksReadTheLastOne)
{
    CTempFolder folder;
    const std::u16string path = FromUtf8(folder / "image.mes");
    m_Chain.Add(FixtureObject(MK_LINE).release());
    ASSERT_EQ(SaveMeasureData(m_Chain, path.c_str(), MEASURE_SAVE_RECORDS, 1), 1);
    m_Chain.RemoveAll();
    m_Chain.Add(FixtureObject(MK_SCALE).release());
    m_Chain.Add(FixtureObject(MK_TEXT).release());
    ASSERT_EQ(SaveMeasureData(m_Chain, path.c_str(), MEASURE_SAVE_RECORDS, 1, true), 1);
    m_Chain.RemoveAll();

    const std::string file = ReadFileBytes(ToUtf8(path));
    // The trailer's length 0xC0 is 192: the line's record with its Size field, without the mark in
    // front. The first block must still be there after the second save.
    EXPECT_EQ(file.substr(0, 2 + 192 + 12), "\xFF\xFE" + KindFixture(MK_LINE) + std::string("_MES1200\xC0\0\0\0", 12));
    // The reader starts from the trailer at the end of the file, so the line in the first block is
    // not read.
    EXPECT_EQ(LoadMeasureBlock(Bytes(file), file.size(), Target()), MeasureBlockResult::Loaded);
    EXPECT_EQ(Kinds(m_Chain), (std::vector<MEASUREKIND>{MK_SCALE, MK_TEXT}));
}

TEST_F(MeasureRecord, FailedSavesReportAndKeepTheOldFile)
{
    CTempFolder folder;
    const std::string image = folder / "image.tif";
    // With 4000 bytes already there, the limit of 4096 leaves room for 96, less than a single line
    // record. The save must fail part way, and the old bytes must still be intact.
    const std::string old(4000, 'x');
    WriteFileBytes(image, old);
    for (int32_t k = 0; k <= MK_TEXT; ++k)
        m_Chain.Add(FixtureObject(k).release());
    const std::u16string path = FromUtf8(image);
    {
        zmtest::CFileSizeLimit limit(4096);
        EXPECT_EQ(SaveMeasureData(m_Chain, path.c_str(), MEASURE_SAVE_RECORDS, 1), 0);
        EXPECT_EQ(ReadFileBytes(image), old);
        EXPECT_EQ(SaveMeasureData(m_Chain, path.c_str(), MEASURE_SAVE_RECORDS, 0), 0);
        EXPECT_EQ(ReadFileBytes(image), old);
    }
    // A folder that does not exist is reported as a failed save as well.
    EXPECT_EQ(SaveMeasureData(m_Chain, FromUtf8(folder / "missing/x.mes").c_str(), MEASURE_SAVE_TAB, 0), 0);
    // Outside the limit's scope the same save goes through and puts the block behind the old
    // content, which stays as the file's beginning.
    EXPECT_EQ(SaveMeasureData(m_Chain, path.c_str(), MEASURE_SAVE_RECORDS, 1), 1);
    EXPECT_EQ(ReadFileBytes(image).substr(0, old.size()), old);
}

}  // namespace

namespace {

TEST(MeasureFileBeside, ReplacesTheExtension)
{
    EXPECT_EQ(MeasureFileBeside(u"/data/img.0001.tif"), u"/data/img.0001.mes");
    // The dot belongs to the folder, so the name has no extension and one is added.
    EXPECT_EQ(MeasureFileBeside(u"/data.d/image"), u"/data.d/image.mes");
    // A dot at the start of the name does not begin an extension.
    EXPECT_EQ(MeasureFileBeside(u"/data/.hidden"), u"/data/.hidden.mes");
    EXPECT_EQ(MeasureFileBeside(u"a.mes"), u"a.mes");
}

TEST_F(MeasureRecord, FilesReadOnlyTheirLastBlock)
{
    CTempFolder folder;
    const std::string image = folder / "image.bmp";
    // The block follows 3000 bytes of other data, as in an image file, and is found from the
    // file's end.
    WriteFileBytes(image, std::string(3000, 'P') + RecordFixture("crossline_append.mes"));
    // Starts with a different value, so Loaded can only come from the call.
    MeasureBlockResult result = MeasureBlockResult::Damaged;
    ASSERT_TRUE(LoadMeasureFile(FromUtf8(image).c_str(), Target(), &result));
    EXPECT_EQ(result, MeasureBlockResult::Loaded);
    EXPECT_EQ(Kinds(m_Chain), std::vector<MEASUREKIND>{MK_CROSSLINE});

    WriteFileBytes(image, RecordFixture("crossline_append.mes") + RecordFixture("all_kinds_wide.mes"));
    ASSERT_TRUE(LoadMeasureFile(FromUtf8(image).c_str(), Target(), &result));
    // The last block alone gives 14: its 15 records without kind 14. The cross line block before
    // it adds nothing.
    EXPECT_EQ(m_Chain.m_Count, 14);

    // Eight bytes are too few for a 12-byte trailer. The file was readable, so the call still
    // succeeds; the result is None and the chain keeps its 14 objects.
    WriteFileBytes(image, "_MES1200");
    ASSERT_TRUE(LoadMeasureFile(FromUtf8(image).c_str(), Target(), &result));
    EXPECT_EQ(result, MeasureBlockResult::None);
    EXPECT_EQ(m_Chain.m_Count, 14);
    EXPECT_FALSE(LoadMeasureFile(FromUtf8(folder / "none.mes").c_str(), Target(), &result));
    // A folder cannot be read as a file and counts as a failure, like a missing file.
    EXPECT_FALSE(LoadMeasureFile(FromUtf8(folder.Path()).c_str(), Target(), &result));
}

}  // namespace
