#pragma once
// The record that every measurement and overlay object shares: its points,
// style, unit, computed values and result-list rows, with the six virtual
// operations that the fourteen kinds override. Objects live in chains
// (CMeasureChain) linked through m_Prev and m_Next.
#include "measure/MeasureTypes.h"
#include "measure/TArray.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QTreeWidget>
#include <cstddef>
#include <cstdint>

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

    // Base: with a result list, appends one row whose text is its number
    // ("%d", rows + 1) and whose item data is m_Id, and stores that number
    // in m_Rows element 0. 1 when a row was added, else 0.
    virtual int32_t AddRows();
    // Base: nothing; 0.
    virtual int32_t UpdateRows();
    // Base: with a result list, removes every row whose item data is m_Id;
    // 1, or 0 without a list.
    virtual int32_t DeleteRows();
    // Base: stores row in m_Rows element 0; returns the number of rows
    // of the object (1), or 0 when the element cannot be made.
    virtual int32_t SetRowIndex(int32_t row);
    // The text of one value in the object's unit and decimals (2 to 9, any
    // other value giving 1): "%d: %.Nf" of number and value when number > 0
    // and withUnit is set, else "%.Nf" of value; then the unit prefix when
    // withUnit is set; then suffix. Written into text, cut to cap - 1 units.
    // Returns 1.
    virtual int32_t FormatValue(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                                const char16_t* suffix);
    // Fills the object from a stored record (record points at its kind;
    // size is the number of bytes there). Base: 0.
    virtual int32_t LoadFromRecord(const uint8_t* record, size_t size);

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
};

// The unit prefix of a unit: "u", "m", "c", "" for 0 to 3; "" otherwise.
const char16_t* UnitPrefix(MEASUREUNIT unit);
