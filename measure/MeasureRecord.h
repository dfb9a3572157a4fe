#pragma once
// The stored forms of the measurement objects: the tab- and comma-separated
// text lines of their values, the binary MEASURERECORD of every kind, and the
// MES_TRAILER that closes a block of records at the end of a ".mes" file or
// of an image file. Every integer and double is little-endian.
//
// A record is an int32 Size (the bytes that follow it), an int32 Kind and the
// kind's fields without padding: PointCount, Points (DPOINTs), Unit, Results
// (doubles), the style block, LabelPoints, LabelFlags (int32) and Text, each
// present and sized as the kind's layout says.
#include "measure/MeasureBase.h"
#include "platform/WinTypes.h"

#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CMeasureChain;

#pragma pack(push, 1)
// Pen, label font and text colour of a record (104 bytes).
struct MEASURESTYLEBLOCK {
    uint32_t PenColor;   // COLORREF 0x00BBGGRR
    int32_t PenWidth;
    LOGFONTW LabelFont;
    uint32_t TextColor;  // COLORREF
};
// The end of a block: "_MES1200" and the byte length of its records.
struct MES_TRAILER {
    char Text[8];
    uint32_t Length;
};
#pragma pack(pop)
static_assert(sizeof(MEASURESTYLEBLOCK) == 104);
static_assert(offsetof(MEASURESTYLEBLOCK, LabelFont) == 8);
static_assert(offsetof(MEASURESTYLEBLOCK, TextColor) == 100);
static_assert(sizeof(MES_TRAILER) == 12);

// Export modes of SaveMeasureData.
enum : int32_t {
    MEASURE_SAVE_TAB = 1,
    MEASURE_SAVE_COMMA = 2,
    MEASURE_SAVE_RECORDS = 3,
};

inline constexpr size_t kMesTrailerBytes = 12;      // "_MES1200" + uint32
inline constexpr size_t kMesWideTrailerBytes = 20;  // UTF-16LE text + uint32
inline constexpr int32_t kMeasureTextUnits = 1024;  // Text field of a text record

// The Size of a kind's record with point count n, or -1 for a kind without
// records or a negative count. Exact in 64 bits for every int32 n.
int64_t MeasureRecordSize(MEASUREKIND kind, int64_t n);

// The whole record of an object (Size first); empty for a kind without
// records. Elements the object's arrays lack are written as zeros.
std::string MakeMeasureRecord(const CMeasureBase& object);

// Checks a record (record at Kind, size = its Size): a known kind, Size
// equal to the kind's formula for its count, a count no larger than the
// points a fixed-size kind stores, finite points, results and label
// positions. Kinds above 14 pass with any Size of at least 4 (they are
// skipped).
bool IsValidMeasureRecord(const uint8_t* record, size_t size);

// Brings a loaded style within what drawing takes: a pen 1 to kMaxPenWidth
// wide, a font height within kMaxFontPixels either way, the face name ended
// inside its field.
void ClampMeasureStyle(CMeasureBase& object);

// Fills object from a checked record of its layout: kind, point count (1 for
// kinds 11 and 13), points, unit, results, style (the face name ended inside
// its field), label positions and flags; the arrays grow to hold at least
// what the record gives (and one label more for editing). 1, or 0 for no
// record or one that does not pass IsValidMeasureRecord.
int32_t LoadMeasureRecord(CMeasureBase& object, const uint8_t* record, size_t size);

// The text lines of an object in mode 1 (tab) or 2 (comma), numbered from
// its first row number (m_Rows at its first row's index); empty for kinds 11
// to 14, other modes and objects without rows.
std::u16string MeasureTextLines(const CMeasureBase& object, int32_t mode);

// The bytes SaveMeasureData writes: FF FE, the lines or records of the
// chain's objects in order, and with append the trailer. Walks from m_Head
// without moving m_Current (the caller holds the chain's lock at least
// shared).
std::string MeasureDataBlock(const CMeasureChain& chain, int32_t mode, int32_t append);

// Writes MeasureDataBlock to path. Without append a new file is written
// beside path and renamed over it; with append the block is added to the end
// in one write, and on failure the file is cut back to its old length. With
// durable the file (and a new file's folder) is flushed to disk before the
// call returns. 1 on success, 0 when anything failed (an old file then stays
// as it was). Takes the chain's lock shared.
int32_t SaveMeasureData(const CMeasureChain& chain, const char16_t* path, int32_t mode, int32_t append,
                        bool durable = false);

// The record area of the block that ends data: its start and length, from
// the 12-byte ASCII or the 20-byte UTF-16 trailer. False when data does not
// end in a trailer or its length does not fit before it.
bool FindMeasureBlock(const uint8_t* data, size_t size, const uint8_t** area, size_t* length);

// Hands each record of a record area to onRecord (at its Kind, with its
// Size), in order. A record that fails IsValidMeasureRecord is passed over
// (its Size still frames it); one that is short or runs past the area ends
// the walk. Returns true when every record was handed on, false when one
// was passed over or the walk ended early.
bool ForEachMeasureRecord(const uint8_t* area, size_t length,
                          const std::function<void(const uint8_t* record, size_t size)>& onRecord);

// Where restored objects go: the chain (the caller holds its lock
// exclusively), the style and calibration in use, and the result list.
struct MEASURETARGET {
    CMeasureChain* chain;
    const CMeasureBase* style;
    QTreeWidget* list;  // may be null
};

// Gives a new object the target's style and calibration, loads the record
// into it and adds it to the chain (with rows in the list when one is
// given). Takes ownership; the object is deleted when the record does not
// load. Returns the object or null.
CMeasureBase* AttachMeasureFromRecord(const MEASURETARGET& target, CMeasureBase* object, const uint8_t* record,
                                      size_t size);
// Creates the object of a checked record's kind and attaches it: kinds 0 to
// 10 with the list, 11 and 12 without; 13 a text taking only the record's
// fields; kinds above 13 are ignored. Returns the object or null.
CMeasureBase* CreateMeasureFromRecord(const MEASURETARGET& target, const uint8_t* record, size_t size);

// How a block was read.
enum class MeasureBlockResult {
    None,     // no trailer: nothing changed
    Loaded,   // the chain was replaced by the block's objects
    Damaged,  // the chain was replaced; damaged records were left out
};
// Reads the block that ends data into the target: when data ends in a valid
// trailer, the chain is emptied (and the list), then every record that is
// not damaged is restored.
MeasureBlockResult LoadMeasureBlock(const uint8_t* data, size_t size, const MEASURETARGET& target);

// The ".mes" file beside an image: its path with the extension (the part of
// the file name from its last '.') replaced by ".mes", or ".mes" appended
// when the name has none.
std::u16string MeasureFileBeside(std::u16string_view imagePath);

// Largest record block read from a file.
inline constexpr size_t kMaxMeasureBlockBytes = 64u << 20;

// Reads the block that ends the file at path into target as LoadMeasureBlock
// does, reading only the trailer and the record area. False when the file
// cannot be opened (result untouched); otherwise true with the result (None
// for a file without a valid trailer or a block too large).
bool LoadMeasureFile(const char16_t* path, const MEASURETARGET& target, MeasureBlockResult* result);
