/*
 * Supplies what the measurement kinds share: list rows, value texts, circle hits and array access
 * that grows on demand. A kind's Calculate stores its results and calls UpdateRows, which asks the
 * kind's RowText for each text and writes it into the list. Rows are found by the object id stored
 * in column 0, not by remembered positions, because rows of other objects may come and go. AddRows
 * must therefore run after the object has its final id.
 */
#include "measure/MeasureBase.h"

#include "measure/MeasureGeometry.h"
#include "measure/MeasureRecord.h"
#include "measure/MeasureTexts.h"
#include "platform/WideText.h"

#include <QTreeWidgetItem>
#include <charconv>
#include <string>

namespace {

std::u16string NumberText(double value, int decimals)
{
    // The largest double has 309 digits before the point; sign, point and at most 9 decimals still
    // fit.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars writes no closing 0, so the end comes from the returned pointer.
    return std::u16string(buffer, result.ptr);
}

std::u16string NumberText(int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// axis prefix, "%d: " when numbered, the value with the object's decimals,
// the unit prefix when withUnit is set, the suffix.
std::u16string LabelText(const CMeasureBase& object, const char16_t* axis, double value, int32_t number,
                         int32_t withUnit, const char16_t* suffix)
{
    const int decimals = object.m_Decimals >= 2 && object.m_Decimals <= 9 ? object.m_Decimals : 1;
    std::u16string result = axis;
    // Number 3, value 12.5, two decimals, unit 1 and suffix "m" give "3: 12.50mm"; without
    // withUnit the number and prefix are dropped and "12.50m" remains.
    if (number > 0 && withUnit)
        result += NumberText(number) + u": ";
    result += NumberText(value, decimals);
    if (withUnit)
        result += UnitPrefix(object.m_Unit);
    if (suffix)
        result += suffix;
    return result;
}

// A cell of a result list. Its text is also its tip: the panel's columns
// keep their widths, and a text wider than its column shows whole there.
void SetRowCell(QTreeWidgetItem& item, int column, const std::u16string& text)
{
    const QString shown = QString::fromStdU16String(text);
    item.setText(column, shown);
    item.setToolTip(column, shown);
}

}  // namespace

const char16_t* UnitPrefix(MEASUREUNIT unit)
{
    static const char16_t* const prefixes[] = {u"u", u"m", u"c", u""};
    return unit >= 0 && unit <= 3 ? prefixes[unit] : u"";
}

int32_t CMeasureBase::AddRows()
{
    if (!m_hList)
        return 0;
    const int32_t rows = RowCount(), offset = RowIndexOffset();
    // Only the highest index needs reserving: three rows at offset 2 need element 4.
    if (rows > 0 && !m_Rows.Reserve(offset + rows - 1))
        return 0;
    // The count is taken once before the loop, since each new item raises it; with 5 rows present
    // the new ones are numbered 6, 7 and so on.
    const int32_t count = m_hList->topLevelItemCount();
    for (int32_t k = 0; k < rows; ++k) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QTreeWidgetItem(m_hList.data());
        item->setText(0, QString::number(count + k + 1));
        item->setData(0, Qt::UserRole, QVariant::fromValue(m_Id));
        m_Rows[offset + k] = count + k + 1;
    }
    return 1;
}

int32_t CMeasureBase::UpdateRows()
{
    const int32_t first = FirstRow();
    if (first < 0)
        return 0;
    ROWTEXT text;
    // Row 0 is asked for first, so a class without row texts leaves before any cell is touched;
    // the loop then reuses this text.
    if (!RowText(0, text))
        return 0;
    const int32_t rows = RowCount();
    for (int32_t k = 0; k < rows && first + k < m_hList->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_hList->topLevelItem(first + k);
        if (item->data(0, Qt::UserRole).toUInt() != m_Id)
            break;  // the rows of the next object
        if (k > 0)
            RowText(k, text);
        SetRowCell(*item, 1, text.name);
        // Rows with a single column keep whatever their value and unit cells hold.
        if (text.columns >= 3) {
            SetRowCell(*item, 2, text.value);
            SetRowCell(*item, 3, text.unit);
        }
    }
    return 1;
}

int32_t CMeasureBase::DeleteRows()
{
    if (!m_hList)
        return 0;
    // The search starts afresh after each removal because the later rows move up. Taking an item
    // out of the tree passes ownership to the caller, hence the delete.
    for (int32_t row = FirstRow(); row >= 0; row = FirstRow())
        delete m_hList->takeTopLevelItem(row);
    return 1;
}

int32_t CMeasureBase::SetRowIndex(int32_t row)
{
    const int32_t rows = RowCount(), offset = RowIndexOffset();
    if (rows > 0 && !m_Rows.Reserve(offset + rows - 1))
        return 0;
    for (int32_t k = 0; k < rows; ++k)
        m_Rows[offset + k] = row + k;
    return rows;
}

int32_t CMeasureBase::FormatValue(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                                  const char16_t* suffix)
{
    CopyText(text, cap, LabelText(*this, u"", value, number, withUnit, suffix));
    return 1;
}

int32_t CMeasureBase::LoadFromRecord(const uint8_t* record, size_t size)
{
    return LoadMeasureRecord(*this, record, size);
}

int32_t CMeasureBase::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return 0;
}

bool CMeasureBase::RowText(int32_t /*k*/, ROWTEXT& /*text*/) const
{
    return false;
}

void CMeasureBase::CopyStyle(const CMeasureBase& style)
{
    // Ten elements let the early points, results and flags be read as zero before anything is
    // placed. Id, kind and point count are not taken from the template.
    m_Points.Grow(10);
    m_Points2.Grow(10);
    m_Results.Grow(10);
    m_Selected.Grow(10);
    m_Rows.Grow(10);
    m_PointInts.Grow(10);
    m_Unit = style.m_Unit;
    m_Decimals = style.m_Decimals;
    m_XPerPixel = style.m_XPerPixel;
    m_YPerPixel = style.m_YPerPixel;
    m_PenColor = style.m_PenColor;
    m_PenWidth = style.m_PenWidth;
    m_Font = style.m_Font;
    m_TextColor = style.m_TextColor;
}

int32_t CMeasureBase::FormatLabel(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                                  const char16_t* suffix, int32_t axis)
{
    CopyText(text, cap, LabelString(value, number, withUnit, suffix, axis));
    return 1;
}

std::u16string CMeasureBase::LabelString(double value, int32_t number, int32_t withUnit, const char16_t* suffix,
                                         int32_t axis) const
{
    const char16_t* prefix = axis == 1 ? u"X:" : axis == 2 ? u"Y:" : u"";
    return LabelText(*this, prefix, value, number, withUnit, suffix);
}

int32_t CMeasureBase::HitTestCircle(double x, double y, double tolerance)
{
    // The centre is tested before the rim, so on a circle smaller than the tolerance a grab takes
    // the centre.
    if (InHitBox(Point(3), x, y, tolerance)) {
        m_GrabbedPoint = 0;
        return 1;
    }
    if (OnRimBand(Point(3), Point(4).x, x, y, tolerance)) {
        m_GrabbedPoint = 1;
        return 1;
    }
    return 0;
}

void CMeasureBase::SetPoint(int32_t i, DPOINT p)
{
    // A failed reservation drops the write, and a later read through Point then gives (0, 0) if
    // the element does not exist.
    if (m_Points.Reserve(i))
        m_Points[i] = p;
}

void CMeasureBase::SetResult(int32_t i, double value)
{
    if (m_Results.Reserve(i))
        m_Results[i] = value;
}

int32_t CMeasureBase::FirstRow() const
{
    if (!m_hList)
        return -1;
    const int32_t count = m_hList->topLevelItemCount();
    for (int32_t row = 0; row < count; ++row) {
        const QVariant data = m_hList->topLevelItem(row)->data(0, Qt::UserRole);
        // A row without item data would convert to 0 and match an object still being created, so
        // validity is checked first.
        if (data.isValid() && data.toUInt() == m_Id)
            return row;
    }
    return -1;
}

std::u16string CMeasureBase::ValueText(double value) const
{
    // Rows show the unit in a column of its own, so the value is formatted without number, prefix
    // or suffix.
    return LabelText(*this, u"", value, 0, 0, u"");
}

std::u16string CMeasureBase::LengthUnit() const
{
    return std::u16string(UnitPrefix(m_Unit)) + u"m";
}

std::u16string CMeasureBase::CircleAreaUnit() const
{
    return std::u16string(UnitPrefix(m_Unit)) + MeasureText(3148);
}

std::u16string CMeasureBase::AreaUnit() const
{
    std::u16string format = MeasureText(3146);
    // The prefix is put in by search and replace, so a text without the placeholder comes back
    // unchanged; unit 1 turns "%s㎡" into "m㎡".
    const size_t at = format.find(u"%s");
    if (at != std::u16string::npos)
        format.replace(at, 2, UnitPrefix(m_Unit));
    return format;
}

std::u16string CMeasureBase::AngleUnit()
{
    return MeasureText(3147);
}

bool CMeasureBase::ValueRow(ROWTEXT& text, uint32_t nameId, double value, std::u16string unit) const
{
    text.name = MeasureText(nameId);
    text.value = ValueText(value);
    text.unit = std::move(unit);
    text.columns = 3;
    return true;
}

void CMeasureBase::DeleteListRow(int32_t row)
{
    // The range check lets callers pass a computed row, even when the list has become shorter.
    if (m_hList && row >= 0 && row < m_hList->topLevelItemCount())
        delete m_hList->takeTopLevelItem(row);
}

void CMeasureBase::RemovePoint(int32_t i)
{
    // The three arrays must shift together, or labels and their flags would belong to the wrong
    // points. Results are not shifted, so the caller has to recalculate.
    m_Points.RemoveAt(i, 1);
    m_Points2.RemoveAt(i, 1);
    m_PointInts.RemoveAt(i, 1);
    --m_PointCount;
}

bool CMeasureBase::ReserveLabels(int32_t n)
{
    // Element n itself is included, one more than a loop over points 0 to n - 1 uses. On false the
    // caller must not write labels.
    return m_Points2.Reserve(n) && m_PointInts.Reserve(n);
}
