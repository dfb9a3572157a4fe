/*
 * Converts measurement objects to stored bytes or text lines and back, with one table of per-kind
 * layouts that drives the writing, size check and reading of records. Saving takes the chain's
 * lock shared, builds the whole block in memory from the objects in chain order, then writes it to
 * disk with the lock released. Loading goes from the end of the data: the trailer gives the length
 * of the record area, the area is walked record by record, and each accepted record becomes a new
 * object in the target chain. The loading functions take no lock themselves. Writer, finiteness
 * check and reader all step through the fields in the same order, so a change to that order has to
 * be made in all three and in the size formula.
 */
#include "measure/MeasureRecord.h"

#include "measure/DrawCrossLine.h"
#include "measure/DrawText.h"
#include "measure/LogFont.h"
#include "measure/MeasureDraw.h"
#include "measure/MeasureChain.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureTexts.h"
#include "measure/MeasurementTrailer.h"
#include "platform/AtomicFile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <unistd.h>

// Records are copied field by field with memcpy: the program runs on
// little-endian machines only, which this keeps honest.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char kTrailerText[] = "_MES1200";
constexpr size_t kStyleBytes = sizeof(MEASURESTYLEBLOCK);
// 1024 UTF-16 units of two bytes each, so 2048 bytes. The field has this size however short the
// text is.
constexpr size_t kTextBytes = size_t(kMeasureTextUnits) * 2;

// An element count a * n + b of a record with point count n.
struct COUNTRULE {
    // Elements stored for each counted point.
    int32_t a;
    // Elements stored whatever the count is.
    int32_t b;
    // n is 64-bit, so the product is formed in 64 bits even for the largest int32 count. The rule
    // {1, 1} gives 5 for n = 4; {0, 10} gives 10 for every n.
    constexpr int64_t Of(int64_t n) const { return a * n + b; }
};

// The fields of one kind's record, in file order.
struct RECORDLAYOUT {
    bool known;
    // Whether an int32 count follows Kind. Without it the points start at byte 4 instead of byte
    // 8.
    bool pointCount;
    COUNTRULE points;
    bool unit;
    COUNTRULE results;
    COUNTRULE labelPoints;
    COUNTRULE labelFlags;
    bool text;
};

constexpr COUNTRULE kNone = {0, 0};
constexpr COUNTRULE kPerPoint = {1, 0};

// Layout of a kind that stores a count, a unit and results but no text; label positions and flags
// default to none.
constexpr RECORDLAYOUT Measured(COUNTRULE points, COUNTRULE results, COUNTRULE labelPoints = kNone,
                                COUNTRULE labelFlags = kNone)
{
    return {true, true, points, true, results, labelPoints, labelFlags, false};
}

// Indexed by kind.
constexpr RECORDLAYOUT kLayouts[] = {
    Measured({0, 3}, {0, 3}),                                    // 0 line
    Measured({0, 5}, {0, 4}),                                    // 1 circle
    Measured(kPerPoint, kPerPoint, kPerPoint, kPerPoint),        // 2 perpendicular
    Measured(kPerPoint, kPerPoint, kPerPoint, kPerPoint),        // 3 polyline
    Measured({0, 10}, {0, 3}, {0, 5}, {0, 5}),                   // 4 two circles
    Measured({1, 1}, {0, 1}, kNone, {0, 1}),                     // 5 polygon area
    Measured({0, 5}, {0, 4}),                                    // 6 circle area
    Measured({0, 4}, {0, 1}),                                    // 7 rectangle
    Measured({1, 1}, {0, 1}),                                    // 8 parallelogram
    Measured(kPerPoint, {0, 1}),                                 // 9 three-point angle
    Measured({0, 8}, {0, 1}),                                    // 10 two-line angle
    {true, false, {0, 1}, false, kNone, kNone, kNone, false},    // 11 cross line
    {true, true, {0, 3}, false, kNone, kNone, kNone, false},     // 12 scale bar
    {true, false, {0, 1}, false, kNone, kNone, kNone, true},     // 13 text
    Measured(kPerPoint, kPerPoint, kPerPoint, kPerPoint),        // 14 counted points
};
constexpr int32_t kKindCount = int32_t(sizeof kLayouts / sizeof kLayouts[0]);

// The index check keeps negative and too large kinds read from a file out of the table. Callers
// take null as a kind without records.
constexpr const RECORDLAYOUT* Layout(MEASUREKIND kind)
{
    return kind >= 0 && kind < kKindCount ? &kLayouts[kind] : nullptr;
}

// Bytes of a record from Kind on, without the leading Size field. For a line this is 4 + 4 + 3 *
// 16 + 4 + 3 * 8 + 104 = 188.
constexpr int64_t LayoutSize(const RECORDLAYOUT& layout, int64_t n)
{
    return 4 + (layout.pointCount ? 4 : 0) + 16 * layout.points.Of(n) + (layout.unit ? 4 : 0)
           + 8 * layout.results.Of(n) + int64_t(kStyleBytes) + 16 * layout.labelPoints.Of(n)
           + 4 * layout.labelFlags.Of(n) + (layout.text ? int64_t(kTextBytes) : 0);
}

}  // namespace

int64_t MeasureRecordSize(MEASUREKIND kind, int64_t n)
{
    const RECORDLAYOUT* layout = Layout(kind);
    return layout && n >= 0 ? LayoutSize(*layout, n) : -1;
}

// The sizes of the record format.
static_assert(LayoutSize(kLayouts[MK_LINE], 0) == 188);
static_assert(LayoutSize(kLayouts[MK_CIRCLE], 0) == 228);
static_assert(LayoutSize(kLayouts[MK_AREACIRCLE], 0) == 228);
// The fixed part is Kind, count, unit and style: 4 + 4 + 4 + 104 = 116. Each point adds 16 for
// itself, 8 for its result, 16 for its label position and 4 for its flag, together 44.
static_assert(LayoutSize(kLayouts[MK_VERTICAL], 5) == 116 + 44 * 5);
static_assert(LayoutSize(kLayouts[MK_CONTLINE], 0) == 116);
static_assert(LayoutSize(kLayouts[MK_COUNTPOINTS], 3) == 116 + 44 * 3);
static_assert(LayoutSize(kLayouts[MK_TWOCIRCLE], 0) == 400);
// One point more than the count, one result and one flag: 4 + 4 + 16 * 5 + 4 + 8 + 104 + 4 = 208
// for four vertices.
static_assert(LayoutSize(kLayouts[MK_AREALINE], 4) == (4 + 9) * 16);
static_assert(LayoutSize(kLayouts[MK_AREARECT], 0) == 188);
static_assert(LayoutSize(kLayouts[MK_AREARHOMBUS], 3) == 16 * 3 + 140);
static_assert(LayoutSize(kLayouts[MK_ANGLETRIGONE], 3) == 16 * 3 + 124);
static_assert(LayoutSize(kLayouts[MK_ANGLETWOLINE], 0) == 252);
static_assert(LayoutSize(kLayouts[MK_CROSSLINE], 0) == int64_t(sizeof(CROSSLINERECORD)));
static_assert(LayoutSize(kLayouts[MK_SCALE], 0) == 160);
// Kind 4, one point 16, style 104 and text 2048; this kind has neither count nor unit.
static_assert(LayoutSize(kLayouts[MK_TEXT], 0) == 2172);

namespace {

// Appends plain values to a byte string.
class CRecordWriter {
public:
    explicit CRecordWriter(std::string& out) : m_Out(out) {}
    template <class T>
    void Put(const T& value)
    {
        // Copies the object representation of value, so T must be trivially copyable and free of
        // padding for the bytes to match the format.
        m_Out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template <class T>
    void PutArray(const CTArray<T>& values, int64_t count)
    {
        for (int64_t i = 0; i < count; ++i)
            Put(values.At(int32_t(i)));
    }

private:
    std::string& m_Out;
};

// Reads plain values from a record whose size was checked against its
// layout.
class CRecordReader {
public:
    // The reader keeps no end pointer and checks no bounds. It may only be used after
    // IsValidMeasureRecord has accepted the record, and the calls must follow the layout's field
    // order.
    explicit CRecordReader(const uint8_t* at) : m_At(at) {}
    template <class T>
    T Get()
    {
        T value;
        // Fields can lie at addresses unsuited to their type, so the value is copied out instead
        // of read through a cast pointer.
        std::memcpy(&value, m_At, sizeof value);
        m_At += sizeof value;
        return value;
    }
    const uint8_t* Skip(size_t bytes)
    {
        const uint8_t* at = m_At;
        m_At += bytes;
        return at;
    }

private:
    const uint8_t* m_At;
};

// The initialisers follow the member order of MEASURESTYLEBLOCK, which is also the byte order in
// the record.
MEASURESTYLEBLOCK StyleOf(const CMeasureBase& object)
{
    return {object.m_PenColor, object.m_PenWidth, object.m_Font, object.m_TextColor};
}

// The cast tests the object's real class, not its m_Kind, so the result is null for anything that
// is not a CDrawText.
const char16_t* TextOf(const CMeasureBase& object)
{
    const auto* text = dynamic_cast<const CDrawText*>(&object);
    return text ? text->m_Text : nullptr;
}

// The point count of a record (at its Kind), or 0 for a layout without one.
int32_t RecordCount(const RECORDLAYOUT& layout, const uint8_t* record)
{
    // The count sits right after the 4-byte Kind. The caller must have made sure that the record
    // holds 8 bytes when the layout has a count.
    int32_t n = 0;
    if (layout.pointCount)
        std::memcpy(&n, record + 4, sizeof n);
    return n;
}

// Whether count doubles from at are all finite.
bool DoublesFinite(const uint8_t* at, int64_t count)
{
    // The doubles need not be aligned: in a line record the results start at 8 + 48 + 4 = 60,
    // which is no multiple of 8. A count of 0 gives true.
    for (int64_t i = 0; i < count; ++i) {
        double value;
        std::memcpy(&value, at + 8 * i, sizeof value);
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Whether the points, results and label positions of a record whose size
// matches its layout for count n are all finite.
bool RecordValuesFinite(const RECORDLAYOUT& layout, const uint8_t* record, int64_t n)
{
    // Finds the three groups of doubles by adding up the fields before them. For two circles the
    // points start at 8, the results at 8 + 160 + 4 = 172 and the labels at 172 + 24 + 104 = 300.
    const uint8_t* points = record + (layout.pointCount ? 8 : 4);
    const uint8_t* results = points + 16 * layout.points.Of(n) + (layout.unit ? 4 : 0);
    const uint8_t* labels = results + 8 * layout.results.Of(n) + kStyleBytes;
    return DoublesFinite(points, 2 * layout.points.Of(n)) && DoublesFinite(results, layout.results.Of(n))
           && DoublesFinite(labels, 2 * layout.labelPoints.Of(n));
}

// Grows values to hold at least count elements.
template <class T>
bool Hold(CTArray<T>& values, int64_t count)
{
    // Grow is given the number of missing elements, not the new total. An array that is already
    // large enough is left alone and never shrunk.
    return count <= values.Count() || values.Grow(int32_t(count - values.Count()));
}

// Writes by index, so values must already hold count elements; LoadMeasureRecord sees to that with
// Hold.
template <class T>
void Take(CRecordReader& reader, CTArray<T>& values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        values[int32_t(i)] = reader.Get<T>();
}

}  // namespace

// Writes the fields in the order that LayoutSize counts and LoadMeasureRecord reads. Size leaves
// out its own 4 bytes, so a line gives 192 bytes with Size = 188.
std::string MakeMeasureRecord(const CMeasureBase& object)
{
    const RECORDLAYOUT* layout = Layout(object.m_Kind);
    if (!layout)
        return {};
    // A negative count is stored as 0, because IsValidMeasureRecord rejects negative counts on
    // reading.
    const int32_t n = std::max(object.m_PointCount, 0);
    std::string record;
    CRecordWriter out(record);
    out.Put(int32_t(LayoutSize(*layout, n)));
    out.Put(object.m_Kind);
    if (layout->pointCount)
        out.Put(n);
    out.PutArray(object.m_Points, layout->points.Of(n));
    if (layout->unit)
        out.Put(object.m_Unit);
    out.PutArray(object.m_Results, layout->results.Of(n));
    out.Put(StyleOf(object));
    out.PutArray(object.m_Points2, layout->labelPoints.Of(n));
    out.PutArray(object.m_PointInts, layout->labelFlags.Of(n));
    if (layout->text) {
        char16_t text[kMeasureTextUnits] = {};
        // A text object of another class than CDrawText keeps the zeroed buffer, so the field
        // still has its full length.
        if (const char16_t* own = TextOf(object))
            std::memcpy(text, own, sizeof text);
        text[kMeasureTextUnits - 1] = 0;
        out.Put(text);
    }
    return record;
}

// The checks build on each other: the size must cover Kind and count before they are read, and
// must equal the layout's formula before the doubles are visited.
bool IsValidMeasureRecord(const uint8_t* record, size_t size)
{
    if (!record || size < 4)
        return false;
    MEASUREKIND kind;
    std::memcpy(&kind, record, sizeof kind);
    const RECORDLAYOUT* layout = Layout(kind);
    // A kind without a layout passes so that ForEachMeasureRecord does not report it as damage.
    // LoadMeasureRecord and CreateMeasureFromRecord therefore have to turn such kinds away
    // themselves.
    if (!layout)
        return true;
    if (layout->pointCount && size < 8)
        return false;
    const int32_t n = RecordCount(*layout, record);
    // The comparison is made in 64 bits, so a huge count cannot wrap round to a size that happens
    // to fit.
    if (n < 0 || LayoutSize(*layout, n) != int64_t(size))
        return false;
    // A kind with a fixed number of points holds no more than those.
    if (layout->points.a == 0 && n > layout->points.b)
        return false;
    // Infinities and NaN are refused here, before any value reaches an object.
    return RecordValuesFinite(*layout, record, n);
}

// std::clamp keeps the sign of the height, which a LOGFONT uses to tell character height from cell
// height. Index 31 is the last of the 32 units of the face name.
void ClampMeasureStyle(CMeasureBase& object)
{
    object.m_PenWidth = std::clamp(object.m_PenWidth, 1, kMaxPenWidth);
    object.m_Font.lfHeight = std::clamp(object.m_Font.lfHeight, -kMaxFontPixels, kMaxFontPixels);
    object.m_Font.lfFaceName[31] = 0;
}

// Everything that can fail comes before the first field is assigned. On 0 the object's kind, count
// and values are as before, though some arrays may have grown.
int32_t LoadMeasureRecord(CMeasureBase& object, const uint8_t* record, size_t size)
{
    if (!IsValidMeasureRecord(record, size))
        return 0;
    CRecordReader in(record);
    const MEASUREKIND kind = in.Get<MEASUREKIND>();
    const RECORDLAYOUT* layout = Layout(kind);
    if (!layout)
        return 0;
    // Layouts without a count get 1 here while the size check used 0. Both give the same sizes,
    // because those layouts have no per-point elements.
    const int32_t n = layout->pointCount ? in.Get<int32_t>() : 1;
    const int64_t points = layout->points.Of(n), results = layout->results.Of(n);
    // Label positions and flags can differ in number: a polygon stores no position but one flag.
    // Both arrays are sized for the larger of the two.
    const int64_t labels = std::max(layout->labelPoints.Of(n), layout->labelFlags.Of(n));
    // Each array holds at least n + 1 elements even where the record gives fewer. A polyline with
    // 4 points stores 4 results, but room is made for 5.
    if (!Hold(object.m_Points, std::max<int64_t>(points, n + 1)) || !Hold(object.m_Results, std::max<int64_t>(results, n + 1))
        || !Hold(object.m_Selected, n + 1) || !Hold(object.m_Points2, std::max<int64_t>(labels, n + 1))
        || !Hold(object.m_PointInts, std::max<int64_t>(labels, n + 1)))
        return 0;
    object.m_Kind = kind;
    object.m_PointCount = n;
    Take(in, object.m_Points, points);
    if (layout->unit)
        object.m_Unit = in.Get<MEASUREUNIT>();
    Take(in, object.m_Results, results);
    const MEASURESTYLEBLOCK style = in.Get<MEASURESTYLEBLOCK>();
    object.m_PenColor = style.PenColor;
    object.m_PenWidth = style.PenWidth;
    object.m_Font = style.LabelFont;
    object.m_TextColor = style.TextColor;
    // Must follow the style assignments above, since it corrects the values just taken from the
    // record.
    ClampMeasureStyle(object);
    Take(in, object.m_Points2, layout->labelPoints.Of(n));
    Take(in, object.m_PointInts, layout->labelFlags.Of(n));
    if (layout->text) {
        // The reader moves past the text even when the object is not a CDrawText, and the text is
        // then dropped.
        const uint8_t* text = in.Skip(kTextBytes);
        if (auto* own = dynamic_cast<CDrawText*>(&object)) {
            std::memcpy(own->m_Text, text, kTextBytes);
            // The stored text may fill all 1024 units without a terminator, so the last one is
            // overwritten with zero.
            own->m_Text[kMeasureTextUnits - 1] = 0;
        }
    }
    return 1;
}

// ---- text lines -------------------------------------------------------------

namespace {

// One exported value: its name (string id and a suffix), result index and
// unit text.
struct EXPORTLINE {
    // String id passed to MeasureText.
    uint32_t nameId;
    const char16_t* nameSuffix;
    // Index into the object's results, which need not equal the line number.
    int32_t result;
    std::u16string unit;
};

// How many lines an object exports; 0 for kinds without lines.
int32_t ExportLineCount(const CMeasureBase& object)
{
    switch (object.m_Kind) {
    case MK_LINE:
    case MK_TWOCIRCLE:
        return 3;
    case MK_CIRCLE:
    case MK_AREACIRCLE:
        return 4;
    case MK_VERTICAL:
        // The lines start at result 2, so 5 points give 3 lines for results 2, 3 and 4. Fewer than
        // 3 points give none.
        return std::max(object.m_PointCount - 2, 0);
    case MK_CONTLINE:
        return std::max(object.m_PointCount, 0);
    case MK_AREALINE:
    case MK_AREARECT:
    case MK_AREARHOMBUS:
    case MK_ANGLETRIGONE:
    case MK_ANGLETWOLINE:
        return 1;
    default:
        return 0;
    }
}

// i must be below ExportLineCount for the object: it indexes axes (3 entries) and circleNames (4
// entries) unchecked.
EXPORTLINE ExportLine(const CMeasureBase& object, int32_t i)
{
    static const char16_t* const axes[] = {u"", u"X:", u"Y:"};
    static const uint32_t circleNames[] = {3238, 3153, 3152, 3154};
    switch (object.m_Kind) {
    case MK_LINE:
        return {3151, axes[i], i, object.LengthUnit()};
    case MK_CIRCLE:
    case MK_AREACIRCLE:
        // The first three values of a circle are lengths and the fourth is an area, hence the
        // different unit.
        return {circleNames[i], u"", i, i == 3 ? object.CircleAreaUnit() : object.LengthUnit()};
    case MK_VERTICAL:
        return {3155, u"", 2 + i, object.LengthUnit()};
    case MK_CONTLINE:
        return {i == 0 ? 3157u : 3156u, u"", i, object.LengthUnit()};
    case MK_TWOCIRCLE:
        return {i == 2 ? 3237u : 3153u, u"", i, object.LengthUnit()};
    case MK_AREALINE:
        return {3158, u"", 0, object.CircleAreaUnit()};
    case MK_AREARECT:
        return {3159, u"", 0, object.CircleAreaUnit()};
    case MK_AREARHOMBUS:
        return {3160, u"", 0, object.CircleAreaUnit()};
    case MK_ANGLETRIGONE:
        return {3149, u"", 0, CMeasureBase::AngleUnit()};
    default:
        return {3150, u"", 0, CMeasureBase::AngleUnit()};
    }
}

std::u16string RecordNumberText(int64_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// The number of the object's first row (1-based), or 0 without rows.
int32_t FirstRowNumber(const CMeasureBase& object)
{
    return object.m_Rows.At(object.RowIndexOffset());
}

// Kinds 0 to 10 and 14 are saved only while they have rows.
bool NeedsRows(MEASUREKIND kind)
{
    return (kind >= MK_LINE && kind <= MK_ANGLETWOLINE) || kind == MK_COUNTPOINTS;
}

// Writes the low byte first, in keeping with the FF FE mark that opens the block.
void AppendUtf16(std::string& out, std::u16string_view text)
{
    for (const char16_t unit : text) {
        out.push_back(char(unit & 0xFF));
        out.push_back(char(unit >> 8));
    }
}

}  // namespace

std::u16string MeasureTextLines(const CMeasureBase& object, int32_t mode)
{
    const int32_t first = FirstRowNumber(object);
    // A first row number of 0 means that the object has no rows, so there is no number to start
    // from.
    if ((mode != MEASURE_SAVE_TAB && mode != MEASURE_SAVE_COMMA) || first <= 0)
        return {};
    const char16_t separator = mode == MEASURE_SAVE_TAB ? u'\t' : u',';
    std::u16string lines;
    const int32_t count = ExportLineCount(object);
    for (int32_t i = 0; i < count; ++i) {
        const EXPORTLINE line = ExportLine(object, i);
        lines += RecordNumberText(int64_t(first) + i) + separator + MeasureText(line.nameId) + line.nameSuffix
                 + separator + object.ValueText(object.Result(line.result)) + separator + line.unit + u"\r\n";
    }
    return lines;
}

std::string MeasureDataBlock(const CMeasureChain& chain, int32_t mode, int32_t append)
{
    std::string block = "\xFF\xFE";
    uint32_t length = 0;
    const CMeasureBase* object = chain.m_Head;
    // Both the chain's count and the null link end the walk, so neither is trusted alone to stop
    // it.
    for (int32_t i = 0; i < chain.m_Count && object; ++i, object = object->m_Next) {
        // Objects left out here add neither bytes nor length. Cross lines, scale bars and texts do
        // not need rows.
        if (!Layout(object->m_Kind) || (NeedsRows(object->m_Kind) && FirstRowNumber(*object) <= 0))
            continue;
        if (mode == MEASURE_SAVE_TAB || mode == MEASURE_SAVE_COMMA) {
            const std::u16string lines = MeasureTextLines(*object, mode);
            AppendUtf16(block, lines);
            length += lines.empty() ? 0 : 1;
        } else if (mode == MEASURE_SAVE_RECORDS) {
            const std::string record = MakeMeasureRecord(*object);
            block += record;
            // record.size() includes the Size field, so the sum is the whole record area. The FF
            // FE mark is not counted, which lets a reader find the first record by going back from
            // the trailer.
            length += uint32_t(record.size());
        }
    }
    if (append) {
        MES_TRAILER trailer;
        // Copies the 8 characters without the terminating zero, which has no place in the trailer.
        std::memcpy(trailer.Text, kTrailerText, sizeof trailer.Text);
        trailer.Length = length;
        block.append(reinterpret_cast<const char*>(&trailer), sizeof trailer);
    }
    return block;
}

// ---- writing ----------------------------------------------------------------

int32_t SaveMeasureData(const CMeasureChain& chain, const char16_t* path, int32_t mode, int32_t append,
                        bool durable)
{
    if (!path || !*path)
        return 0;
    std::string block;
    {
        // The lock covers only the building of the block, so a slow disk does not keep others from
        // the chain.
        std::shared_lock lock(chain.m_Lock);
        block = MeasureDataBlock(chain, mode, append);
    }
    const std::string file = ToUtf8(path);
    if (append)
        return AppendFileChecked(file, block, durable) ? 1 : 0;
    // A new file is always written beside and renamed, which flushes it.
    return WriteFileAtomic(file, block) ? 1 : 0;
}

// ---- reading ----------------------------------------------------------------

bool FindMeasureBlock(const uint8_t* data, size_t size, const uint8_t** area, size_t* length)
{
    if (!data || !area || !length)
        return false;
    size_t trailer = 0;
    // The 12-byte form is tried first, then the 20-byte one. Each size test comes before the
    // subtraction, which would otherwise wrap below zero.
    if (size >= kMesTrailerBytes && IsMeasurementTrailer(data + size - kMesTrailerBytes, kMesTrailerBytes))
        trailer = kMesTrailerBytes;
    else if (size >= kMesWideTrailerBytes && IsMeasurementTrailer(data + size - kMesWideTrailerBytes, kMesWideTrailerBytes))
        trailer = kMesWideTrailerBytes;
    if (trailer == 0)
        return false;
    uint32_t stored;
    // In both forms the length is the last 4 bytes. With 1000 bytes of data, a 12-byte trailer and
    // a length of 384, the area starts at 604.
    std::memcpy(&stored, data + size - 4, sizeof stored);
    if (stored > size - trailer)
        return false;
    *length = stored;
    *area = data + size - trailer - stored;
    return true;
}

bool ForEachMeasureRecord(const uint8_t* area, size_t length,
                          const std::function<void(const uint8_t* record, size_t size)>& onRecord)
{
    size_t offset = 0;
    bool whole = true;
    while (offset < length) {
        // Ensures that the 4 bytes of Size are there, and that length - offset - 4 below cannot
        // wrap.
        if (length - offset < 4)
            return false;
        int32_t size;
        std::memcpy(&size, area + offset, sizeof size);
        // Sizes below 4 could not hold a Kind. The negative ones are caught by the first test,
        // before the conversion to size_t would make them huge.
        if (size < 4 || size_t(size) > length - offset - 4)
            return false;
        const uint8_t* record = area + offset + 4;
        // A damaged record is still framed by its Size: it alone is left out.
        if (IsValidMeasureRecord(record, size_t(size)))
            onRecord(record, size_t(size));
        else
            whole = false;
        // Steps over Size and the bytes it counts: after a line record with Size 188 the next one
        // starts 192 bytes on.
        offset += 4 + size_t(size);
    }
    return whole;
}

CMeasureBase* AttachMeasureFromRecord(const MEASURETARGET& target, CMeasureBase* object, const uint8_t* record,
                                      size_t size)
{
    // Takes ownership before the first return, so the object is deleted on every failing path, a
    // missing chain included.
    std::unique_ptr<CMeasureBase> owned(object);
    if (!owned || !target.chain)
        return nullptr;
    if (target.style) {
        // The style is set before the load so that the record's own style replaces it. The
        // calibration has no field in the record and comes from the target.
        owned->CopyStyle(*target.style);
        owned->m_XPerPixel = target.style->m_XPerPixel;
        owned->m_YPerPixel = target.style->m_YPerPixel;
    }
    if (!owned->LoadFromRecord(record, size))
        return nullptr;
    // Ownership goes over to the chain only once the record has loaded.
    CMeasureBase* added = owned.release();
    if (target.list)
        target.chain->AddToList(added, target.list);
    else
        target.chain->Add(added);
    return added;
}

CMeasureBase* CreateMeasureFromRecord(const MEASURETARGET& target, const uint8_t* record, size_t size)
{
    if (!target.chain || !IsValidMeasureRecord(record, size))
        return nullptr;
    MEASUREKIND kind;
    std::memcpy(&kind, record, sizeof kind);
    // The unsigned comparison refuses negative kinds along with those above 13; both can reach
    // this point because IsValidMeasureRecord passes kinds without a layout.
    if (uint32_t(kind) > uint32_t(MK_TEXT))
        return nullptr;
    // A text skips AttachMeasureFromRecord, so it gets neither the target's style and calibration
    // nor rows in the list.
    if (kind == MK_TEXT) {
        std::unique_ptr<CMeasureBase> text(CreateMeasureObject(kind));
        if (!text || !text->LoadFromRecord(record, size))
            return nullptr;
        CMeasureBase* added = text.release();
        target.chain->Add(added);
        return added;
    }
    // Works on a copy so that clearing the list for this one object leaves the caller's target as
    // it was for the next record.
    MEASURETARGET attach = target;
    if (kind == MK_CROSSLINE || kind == MK_SCALE)
        attach.list = nullptr;
    return AttachMeasureFromRecord(attach, CreateMeasureObject(kind), record, size);
}

MeasureBlockResult LoadMeasureBlock(const uint8_t* data, size_t size, const MEASURETARGET& target)
{
    const uint8_t* area = nullptr;
    size_t length = 0;
    // The trailer is looked for before anything is removed, so data without a valid one leaves the
    // chain and the list alone.
    if (!target.chain || !FindMeasureBlock(data, size, &area, &length))
        return MeasureBlockResult::None;
    target.chain->RemoveAll();
    if (target.list)
        target.list->clear();
    // The result reflects only the walk and its record checks. A valid record for which no object
    // is created does not count as damage.
    const bool whole = ForEachMeasureRecord(
        area, length, [&](const uint8_t* record, size_t bytes) { CreateMeasureFromRecord(target, record, bytes); });
    return whole ? MeasureBlockResult::Loaded : MeasureBlockResult::Damaged;
}

std::u16string MeasureFileBeside(std::u16string_view imagePath)
{
    const size_t slash = imagePath.rfind(u'/');
    const size_t dot = imagePath.rfind(u'.');
    // A dot in a folder name or at the start of the file name is no extension: "/a.b/photo" gives
    // "/a.b/photo.mes" and "/a/.png" gives "/a/.png.mes". Only the last extension goes, so
    // "/a/p.tar.gz" gives "/a/p.tar.mes".
    const bool hasExtension = dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash + 1);
    std::u16string path(hasExtension ? imagePath.substr(0, dot) : imagePath);
    return path + u".mes";
}

namespace {

// pread may return fewer bytes than asked for, so the loop goes on until all are read. An
// interrupted call is repeated; an error or the end of the file gives false.
bool ReadAt(int fd, uint8_t* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
        at += got;
    }
    return true;
}

// The block that ends the open file fd of size bytes (the record area and
// the trailer), or empty when there is none.
std::string ReadTrailingBlock(int fd, off_t size)
{
    uint8_t tail[kMesWideTrailerBytes] = {};
    // Reads the last 20 bytes, enough for either trailer form, or the whole file when it is
    // shorter.
    const size_t tailBytes = size_t(std::min<off_t>(size, off_t(sizeof tail)));
    if (tailBytes < kMesTrailerBytes || !ReadAt(fd, tail, tailBytes, size - off_t(tailBytes)))
        return {};
    // The length is checked against the whole file, not the tail read.
    size_t trailer = kMesTrailerBytes;
    if (!IsMeasurementTrailer(tail + tailBytes - kMesTrailerBytes, kMesTrailerBytes))
        trailer = kMesWideTrailerBytes;
    uint32_t stored;
    std::memcpy(&stored, tail + tailBytes - 4, sizeof stored);
    // For a file of 12 to 19 bytes that lacks the short trailer, size - 20 is negative, so the
    // signed comparison refuses it. The limit of 64 MiB is applied before memory is reserved for
    // the block.
    if (!IsMeasurementTrailer(tail, tailBytes) || off_t(stored) > size - off_t(trailer)
        || stored > kMaxMeasureBlockBytes)
        return {};
    std::string block(stored + trailer, '\0');
    // If the file has become shorter since its size was taken, the read fails and the result is
    // empty.
    if (!ReadAt(fd, reinterpret_cast<uint8_t*>(block.data()), block.size(), size - off_t(block.size())))
        return {};
    return block;
}

}  // namespace

bool LoadMeasureFile(const char16_t* path, const MEASURETARGET& target, MeasureBlockResult* result)
{
    if (!path || !result)
        return false;
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO without a writer; fstat
    // then rejects everything that is not a regular file.
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    std::string block;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // An empty block is not an error: LoadMeasureBlock finds no trailer in it and answers None,
    // with the chain unchanged.
    if (regular)
        block = ReadTrailingBlock(fd, info.st_size);
    ::close(fd);
    if (!regular)
        return false;
    *result = LoadMeasureBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), target);
    return true;
}
