#pragma once
// The record that every measurement and overlay object shares: its points,
// style, unit, computed values and result-list rows, with the virtual
// operations that the fourteen kinds override. Objects live in chains
// (CMeasureChain) linked through m_Prev and m_Next.
#include "measure/MeasureTypes.h"
#include "measure/TArray.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <string>

// The texts of one result-list row: columns 1 (name), 2 (value) and 3
// (unit); columns is how many of them the row shows (3, or 1 in the
// counter list).
struct ROWTEXT {
    std::u16string name;
    std::u16string value;
    std::u16string unit;
    int32_t columns = 3;
};

class CMeasureBase {
public:
    CMeasureBase() = default;
    // Copies every field; the copy owns copies of the six arrays.
    CMeasureBase(const CMeasureBase&) = default;
    CMeasureBase& operator=(const CMeasureBase&) = default;
    virtual ~CMeasureBase() = default;
    // A new object of the same class holding a copy of this one (its own
    // fields included, such as the text of a text object).
    virtual CMeasureBase* Clone() const { return new CMeasureBase(*this); }

    // With a result list, appends the object's rows (RowCount of them): row
    // k gets the number c + k + 1 as its text ("%d"; c the list's rows
    // before) and m_Id as item data, and the number goes into m_Rows at the
    // row's index (RowIndexOffset + k). 1, or 0 without a list or when the
    // numbers cannot be stored.
    virtual int32_t AddRows();
    // Writes columns 1 to 3 of each row from RowText, as far as the rows
    // following the first one are the object's. 1, or 0 without a list,
    // without a row of the object, or for a class without row texts.
    virtual int32_t UpdateRows();
    // With a result list, removes every row whose item data is m_Id; 1, or
    // 0 without a list.
    virtual int32_t DeleteRows();
    // Stores row, row + 1, ... in m_Rows at the index of each of the
    // object's rows; returns the number of rows, or 0 when the numbers
    // cannot be stored.
    virtual int32_t SetRowIndex(int32_t row);
    // The text of one value in the object's unit and decimals (2 to 9, any
    // other value giving 1): "%d: %.Nf" of number and value when number > 0
    // and withUnit is set, else "%.Nf" of value; then the unit prefix when
    // withUnit is set; then suffix. Written into text, cut to cap - 1 units.
    // Returns 1.
    virtual int32_t FormatValue(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                                const char16_t* suffix);
    // Fills the object from a stored record (record points at its kind;
    // size is the number of bytes there): the kind's record layout
    // (LoadMeasureRecord). 1, or 0 for no record or a damaged one.
    virtual int32_t LoadFromRecord(const uint8_t* record, size_t size);

    // The kind's calculation: values, computed points and label positions
    // from the points, then the rows. imageWidth and imageHeight give the
    // image shown (0 when none; only the polygon area reads them). Base,
    // and the overlay kinds: nothing, 0.
    virtual int32_t Calculate(int32_t imageWidth, int32_t imageHeight);
    // How many rows the object has in its list, and the index in m_Rows and
    // m_Selected of its first row. Base: 1 and 0.
    virtual int32_t RowCount() const { return 1; }
    virtual int32_t RowIndexOffset() const { return 0; }
    // The texts of row k (0 = the object's first row); false for a class
    // without row texts (the base).
    virtual bool RowText(int32_t k, ROWTEXT& text) const;

    // Prepares a new object for creation from a style template: ten zeroed
    // elements in each of the six arrays, and the template's unit,
    // decimals, lengths per pixel, pen, font and text colour.
    void CopyStyle(const CMeasureBase& style);
    // A label: the axis prefix ("X:" for axis 1, "Y:" for axis 2, else
    // none), then as FormatValue. Returns 1.
    int32_t FormatLabel(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                        const char16_t* suffix, int32_t axis);
    // The text FormatLabel writes, without a length cap (axis 0: FormatValue's).
    std::u16string LabelString(double value, int32_t number, int32_t withUnit, const char16_t* suffix,
                               int32_t axis = 0) const;
    // The centre P3 is hit in its half-open box of half-width tolerance
    // (m_GrabbedPoint 0), else the rim band of radius P4.x (m_GrabbedPoint
    // 1). 1 for a hit, else 0.
    int32_t HitTestCircle(double x, double y, double tolerance);

    // The points a calculation uses: m_PointCount, plus the live cursor
    // point while the object is being created (m_Id 0).
    int32_t UsedPointCount() const { return m_PointCount + (m_Id == 0 ? 1 : 0); }
    // Point i, or (0, 0) when the array does not hold it.
    DPOINT Point(int32_t i) const { return m_Points.At(i); }
    double Result(int32_t i) const { return m_Results.At(i); }
    // Write element i, growing the array first; nothing when it cannot grow.
    void SetPoint(int32_t i, DPOINT p);
    void SetResult(int32_t i, double value);
    // The list row of the object's first row, or -1 (also without a list).
    int32_t FirstRow() const;
    // The value alone with the object's decimals.
    std::u16string ValueText(double value) const;
    // The unit texts of rows: prefix + "m"; prefix + "㎡" (3148); "%s㎡"
    // (3146) with the prefix; "°" (3147).
    std::u16string LengthUnit() const;
    std::u16string CircleAreaUnit() const;
    std::u16string AreaUnit() const;
    static std::u16string AngleUnit();

    uint32_t m_Id = 0;       // 0 while the object is being created
    int32_t m_Reserved = 0;
    CMeasureBase* m_Prev = nullptr;
    CMeasureBase* m_Next = nullptr;
    MEASUREKIND m_Kind = 0;
    int32_t m_PointCount = 0;     // points placed so far
    CTArray<DPOINT> m_Points;
    MEASUREUNIT m_Unit = 0;
    int32_t m_Decimals = 0;       // digits after the point (2-9; else 1)
    double m_XPerPixel = 0.0;    // length per pixel in X, in m_Unit
    double m_YPerPixel = 0.0;    // length per pixel in Y
    int32_t m_CameraIndex = 0;
    int32_t m_GrabbedPoint = 0;      // index of the point or label being dragged
    int32_t m_SubIndex = 0;      // 1 when a label is being dragged, 0 for a point
    CTArray<int32_t> m_PointInts;   // one int32 per label: 1 = placed by hand
    QPointer<QTreeWidget> m_hList;   // the result list; item data of column 0 is m_Id
    CTArray<int32_t> m_Selected;  // selection flags of the object's rows
    CTArray<int32_t> m_Rows;   // the object's row numbers; element 0 is its first row
    CTArray<double> m_Results;       // the computed values
    COLORREF m_PenColor = 0;
    int32_t m_PenWidth = 0;
    LOGFONTW m_Font = {};
    COLORREF m_TextColor = 0;
    CTArray<DPOINT> m_Points2;   // label positions

protected:
    // The one row of a kind with a single value: name (string id), result 0
    // with the object's decimals, unit. Returns true.
    bool ValueRow(ROWTEXT& text, uint32_t nameId, double value, std::u16string unit) const;
    // Deletes list row `row` when it exists.
    void DeleteListRow(int32_t row);
    // Removes point i with its label position and label flag.
    void RemovePoint(int32_t i);
    // Grows the label positions and flags to hold element n.
    bool ReserveLabels(int32_t n);
};

// The unit prefix of a unit: "u", "m", "c", "" for 0 to 3; "" otherwise.
const char16_t* UnitPrefix(MEASUREUNIT unit);
