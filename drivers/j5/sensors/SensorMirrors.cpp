/*
 * Holds constant tables that tell how each sensor class mirrors its image, which offset codes go
 * with that and how pixel-clock modes map to dividers, and answers lookups on them. No register is
 * touched here. Small constexpr builders make one side, wrappers change one field of a copy, and a
 * row joins a vertical and a horizontal side. The compiler checks that the rows follow the class
 * enum. A lookup that finds nothing gives a fallback row or kind, 0 or, for the divider lookup,
 * null.
 */
#include "drivers/j5/sensors/SensorMirrors.h"

#include <iterator>

namespace {

// The values are positional, so a field inserted into MIRRORSIDE shifts them here and in the
// builders below.
constexpr MIRRORSIDE kBase{MIRROR_BASE, 0, 0, false, MIRROR_SENSOR, MIRROR_SENSOR, false, 0, MIRROR_NO_EXTRA,
                           0, 0, false, false};

constexpr MIRRORSIDE MirrorSideOf(int8_t answer)
{
    MIRRORSIDE side = kBase;
    side.kind = MIRROR_RECORD;
    side.answer = answer;
    return side;
}

// Both record the request and touch no register; they differ only in the answer, 0 or 1.
constexpr MIRRORSIDE kRecord0 = MirrorSideOf(0);
constexpr MIRRORSIDE kRecord1 = MirrorSideOf(1);

constexpr MIRRORSIDE Bit(uint16_t reg, uint16_t mask, MIRRORACCESS read, MIRRORACCESS write, bool writeDecides,
                         MIRROREXTRA extra = MIRROR_NO_EXTRA)
{
    // Success answers 1 unless Answering replaces it. With writeDecides false, the result of the
    // write does not turn the answer into 0.
    return {MIRROR_BIT, reg, mask, false, read, write, writeDecides, 1, extra, 0, 0, false, false};
}

// This and the other wrappers work on a copy and set one field each, so they can be nested in any
// order and leave shared constants such as kRecord1 unchanged.
constexpr MIRRORSIDE Inverted(MIRRORSIDE side)
{
    side.inverted = true;
    return side;
}

constexpr MIRRORSIDE Answering(MIRRORSIDE side, int8_t answer)
{
    side.answer = answer;
    return side;
}

constexpr MIRRORSIDE RecordedFirst(MIRRORSIDE side)
{
    side.recordsFirst = true;
    return side;
}

// FPGA register 63 of the KAI heads: bit 1 vertical, bit 0 horizontal.
constexpr MIRRORSIDE Fpga63(uint16_t mask) { return Bit(63, mask, MIRROR_FPGA, MIRROR_FPGA, true); }

constexpr MIRRORSIDE Combined(uint16_t reg, uint16_t mask, MIRROREXTRA extra = MIRROR_NO_EXTRA)
{
    // Both directions share one register, so the side needs the other direction's record as well
    // as its own mask. A failed write answers 0.
    return {MIRROR_COMBINED, reg, mask, false, MIRROR_CHECKED, MIRROR_CHECKED, true, 1, extra, 0, 0, false, false};
}

constexpr MIRRORSIDE Value(uint16_t reg, uint8_t on, uint8_t off, MIRRORACCESS write,
                           MIRROREXTRA extra = MIRROR_NO_EXTRA)
{
    // The mask is 0 because the whole register is replaced, not a single bit.
    return {MIRROR_VALUE, reg, 0, false, MIRROR_SENSOR, write, true, 1, extra, on, off, false, false};
}

constexpr MIRRORSIDE RecordsFlag(MIRRORSIDE side)
{
    side.recordsFlag = true;
    return side;
}

constexpr MIRRORSIDE kOrientation{MIRROR_ORIENTATION, 0, 0, false, MIRROR_SENSOR, MIRROR_SENSOR, false, 1,
                                  MIRROR_NO_EXTRA, 0, 0, false, false};

// One side serves both directions, and both getters answer the record.
constexpr MIRRORROW Both(SENSORCLASS c, MIRRORSIDE side) { return {c, side, side, true, true}; }

constexpr MIRRORROW Sides(SENSORCLASS c, MIRRORSIDE v, MIRRORSIDE h) { return {c, v, h, true, true}; }

// Setters and getters of the base.
constexpr MIRRORROW None(SENSORCLASS c) { return {c, kBase, kBase, false, false}; }

constexpr MIRRORROW CombinedRow(SENSORCLASS c, uint16_t reg, MIRROREXTRA extraH = MIRROR_NO_EXTRA)
{
    return Sides(c, Combined(reg, MIRROR_V_BIT), Combined(reg, MIRROR_H_BIT, extraH));
}

constexpr MIRRORROW ReadWriteRow(SENSORCLASS c, uint16_t reg, MIRRORACCESS write, MIRROREXTRA extraV,
                                 MIRROREXTRA extraH)
{
    return Sides(c, Bit(reg, MIRROR_V_BIT, MIRROR_SENSOR, write, false, extraV),
                 Bit(reg, MIRROR_H_BIT, MIRROR_SENSOR, write, false, extraH));
}

// Indexed directly by class value, so the order of the rows is part of the data. Wrappers apply
// from the inside out: for the MT9P001, Bit starts with the answer 1, Answering makes it -1, the
// write's own result, and RecordedFirst moves the recording ahead of the register access.
constexpr MIRRORROW kMirrorRows[] = {
    Both(SENSOR_MT9F001, kRecord1),
    Both(SENSOR_MT9F002, kRecord1),
    Sides(SENSOR_MT9P001,
          RecordedFirst(Answering(Bit(0x20, 0x8000, MIRROR_SENSOR, MIRROR_SENSOR, false, MIRROR_ROW_START), -1)),
          RecordedFirst(Answering(Bit(0x20, 0x4000, MIRROR_SENSOR, MIRROR_SENSOR, false), -1))),
    Both(SENSOR_MT9J001, kRecord1),
    Both(SENSOR_ICX274, kRecord1),
    Sides(SENSOR_NH32, Fpga63(0x02), Fpga63(0x01)),
    Sides(SENSOR_QP34, Inverted(Fpga63(0x02)), Inverted(Fpga63(0x01))),
    Sides(SENSOR_NP48, Inverted(Fpga63(0x02)), Inverted(Fpga63(0x01))),
    Sides(SENSOR_IMX178, Inverted(Bit(0x20F, MIRROR_V_BIT, MIRROR_SENSOR, MIRROR_SENSOR, true)),
          Inverted(Bit(0x20F, MIRROR_H_BIT, MIRROR_SENSOR, MIRROR_SENSOR, true))),
    Sides(SENSOR_IMX174, Inverted(Combined(0x216, MIRROR_V_BIT)), Inverted(Combined(0x216, MIRROR_H_BIT))),
    Sides(SENSOR_IMX183, RecordsFlag(Value(26, 1, 0, MIRROR_SENSOR)), kRecord1),
    Sides(SENSOR_IMX159, kBase, kRecord1),
    None(SENSOR_PK28),
    Sides(SENSOR_RH24, Answering(Bit(2, MIRROR_V_BIT, MIRROR_SENSOR, MIRROR_SENSOR, false, MIRROR_HEAD_BRACKET), 0),
          Answering(Bit(2, MIRROR_H_BIT, MIRROR_SENSOR, MIRROR_SENSOR, false, MIRROR_HEAD_BRACKET), 0)),
    Both(SENSOR_Y54ZELT, kRecord0),
    Both(SENSOR_Q87ZELT, kRecord0),
    {SENSOR_Y87REDE, kBase, kBase, true, true},
    Both(SENSOR_YH43, kRecord0),
    Both(SENSOR_RK43, kRecord0),
    Both(SENSOR_YN59, kRecord0),
    CombinedRow(SENSOR_IMX264, 0x20E),
    CombinedRow(SENSOR_IMX252, 0x20E),
    CombinedRow(SENSOR_IMX265, 0x20E),
    Both(SENSOR_KP73UV, kRecord0),
    Sides(SENSOR_IMX226, Value(26, MIRROR_THE_ARGUMENT, 0, MIRROR_CHECKED, MIRROR_FPGA_ROWS), kRecord0),
    Both(SENSOR_Q57ZELT, kRecord1),
    Both(SENSOR_HN93, kRecord0),
    Both(SENSOR_G1467X, kRecord0),
    CombinedRow(SENSOR_IMX990, 0x404, MIRROR_COLUMN_WORD),
    CombinedRow(SENSOR_IMX991, 0x404, MIRROR_COLUMN_WORD),
    CombinedRow(SENSOR_IMX250, 0x20E),
    Sides(SENSOR_QP29, Value(0x600, 2, 0, MIRROR_CHECKED), Value(0x601, 2, 0, MIRROR_CHECKED)),
    Sides(SENSOR_GLUX9701, Bit(1, 0x40, MIRROR_CHECKED, MIRROR_CHECKED, false),
          Bit(2, 0x01, MIRROR_CHECKED, MIRROR_CHECKED, false, MIRROR_REAPPLY_V)),
    Both(SENSOR_KN58, kRecord1),
    ReadWriteRow(SENSOR_IMX536, 0x404, MIRROR_CHECKED, MIRROR_NO_EXTRA, MIRROR_COLUMN_CODE),
    ReadWriteRow(SENSOR_IMX487, 0x404, MIRROR_SENSOR, MIRROR_NO_EXTRA, MIRROR_COLUMN_CODE),
    ReadWriteRow(SENSOR_IMX273, 0x20E, MIRROR_CHECKED, MIRROR_ROW_CODE, MIRROR_NO_EXTRA),
    {SENSOR_RK94, kBase, kOrientation, false, true},
    None(SENSOR_QH62),
    None(SENSOR_KP76),
    None(SENSOR_NP62),
    {SENSOR_IMX675, kBase, kBase, true, true},
    CombinedRow(SENSOR_IMX992, 0x404, MIRROR_COLUMN_WORD),
    Sides(SENSOR_PK92, Value(178, MIRROR_THE_ARGUMENT, 0, MIRROR_FPGA_LOGGED),
          Value(177, MIRROR_THE_ARGUMENT, 0, MIRROR_FPGA_LOGGED)),
    CombinedRow(SENSOR_IMX993, 0x404, MIRROR_COLUMN_WORD),
    CombinedRow(SENSOR_IMX535, 0x404),
};
// Catches a class added to the enum without a row here, which would otherwise be read past the end
// of the table.
static_assert(std::size(kMirrorRows) == SENSOR_CLASS_COUNT, "one mirror row per sensor class");

// The count alone would miss two swapped rows, which would give each class the other's registers.
constexpr bool MirrorRowsInClassOrder()
{
    for (size_t i = 0; i < std::size(kMirrorRows); ++i)
        if (kMirrorRows[i].sensorClass != SENSORCLASS(i))
            return false;
    return true;
}
static_assert(MirrorRowsInClassOrder(), "mirror rows in class order");

// Column codes by ROI mode 0, 1, 17 and any other, mirrored and not.
struct MIRRORCOLUMNS {
    SENSORCLASS sensorClass;
    // Compared only for the IMX991, which has one row for each state of the bit.
    bool boardBit14;
    int16_t on[4];
    int16_t off[4];
    bool fullWidthOnly;  // ROI mode 0 gives the mirrored code only for a full-width window
};

constexpr MIRRORCOLUMNS kColumns[] = {
    {SENSOR_IMX487, false, {8, 4, 4, 0}, {0, 0, 0, 0}, true},
    {SENSOR_IMX536, false, {8, 4, 0, 0}, {0, 0, 0, 0}, true},
    {SENSOR_IMX990, false, {104, 52, 104, 104}, {8, 4, 8, 8}, false},
    {SENSOR_IMX991, false, {104, 52, 104, 104}, {8, 4, 8, 8}, false},
    {SENSOR_IMX991, true, {100, 48, 100, 100}, {4, 0, 4, 4}, false},
    {SENSOR_IMX992, false, {16, 8, 8, 0}, {112, 52, 52, 0}, false},
    {SENSOR_IMX993, false, {16, 8, 8, 0}, {112, 52, 52, 0}, false},
};

int32_t ColumnIndex(int32_t roiMode)
{
    switch (roiMode) {
    case 0: return 0;
    case 1: return 1;
    case 17: return 2;
    // Mode 5, for example, takes the last column.
    default: return 3;
    }
}

constexpr int32_t kRowCodeMirrored = 11;
constexpr int32_t kRowCodeSubsampled = 15;
constexpr int32_t kRowCodeFullFrame = 19;

// Dividers stand in the order of CLOCK_DIVIDER_REGISTERS. The second one is 1, 4 or 2 and differs
// in each row, so 0x302 alone is enough to tell the mode.
constexpr CLOCKROW kClocks[] = {
    {2, {3, 1, 3, 40, 6, 1}, 80000},
    {1, {5, 4, 3, 40, 10, 4}, 16000},
    {0, {5, 2, 3, 40, 10, 2}, 32000},  // any other mode
};
// Must keep pointing at the mode 0 row if rows are added or moved, since the mode and rate lookups
// fall back to it.
constexpr const CLOCKROW& kOtherClock = kClocks[2];

}  // namespace

const MIRRORROW& SensorMirrorsOf(SENSORCLASS sensorClass)
{
    // Static storage keeps the returned reference valid after the call. A class outside the enum's
    // range gets the base operation in both directions.
    static constexpr MIRRORROW kNone = None(SENSOR_CLASS_COUNT);
    return sensorClass >= 0 && sensorClass < SENSOR_CLASS_COUNT ? kMirrorRows[sensorClass] : kNone;
}

int32_t SensorRowCode(int32_t roiMode, bool fullWidth, bool fullHeight, bool on)
{
    if (roiMode != 0)
        return on ? kRowCodeMirrored : kRowCodeSubsampled;
    // In mode 0 only an unmirrored full frame gives 19; a partial window gives 11 whether
    // mirroring is on or off.
    return fullWidth && fullHeight && !on ? kRowCodeFullFrame : kRowCodeMirrored;
}

int32_t SensorColumnCode(SENSORCLASS sensorClass, bool boardBit14, int32_t roiMode, bool fullWidth, bool on)
{
    for (const MIRRORCOLUMNS& row : kColumns) {
        if (row.sensorClass != sensorClass || (sensorClass == SENSOR_IMX991 && row.boardBit14 != boardBit14))
            continue;
        const int32_t index = ColumnIndex(roiMode);
        // A mirrored IMX487 in mode 0 gives 8 at full width and 0 in a narrower window. The width
        // plays no part in other modes or for rows without the flag.
        if (index == 0 && row.fullWidthOnly && !fullWidth)
            return row.off[0];
        return on ? row.on[index] : row.off[index];
    }
    // Reached when the class has no row in kColumns, as with the IMX535.
    return 0;
}

CLOCKKIND SensorClockKind(SENSORCLASS sensorClass)
{
    switch (sensorClass) {
    case SENSOR_MT9J001: return CLOCK_DIVIDERS;
    case SENSOR_MT9P001: return CLOCK_FROM_RATE;
    // Classes without a clock path of their own stay with the base.
    default: return CLOCK_BASE;
    }
}

const CLOCKROW& SensorClockOfMode(int32_t mode)
{
    for (const CLOCKROW& row : kClocks) {
        if (row.mode == mode)
            return row;
    }
    // Mode 7, for example, gives a row whose own mode field is 0, so the mode in force has to be
    // taken from the row and not from the request.
    return kOtherClock;
}

// Null tells the caller that the divider belongs to no known mode: 4 gives the mode 1 row, 3 gives
// null.
const CLOCKROW* SensorClockOfDivider(int32_t divider)
{
    for (const CLOCKROW& row : kClocks) {
        if (row.dividers[CLOCK_READ_DIVIDER] == divider)
            return &row;
    }
    return nullptr;
}

// The rate must match exactly. 80000 gives the mode 2 row, while 79999 falls back to the 32000 kHz
// row; the caller cannot see from the row's mode alone that nothing matched.
const CLOCKROW& SensorClockOfRate(int32_t kHz)
{
    for (const CLOCKROW& row : kClocks) {
        if (row.kHz == kHz)
            return row;
    }
    return kOtherClock;
}
