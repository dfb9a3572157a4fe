#pragma once
// The control panel's column: seven collapsible sections stacked in the
// stored order, and the scroll bar when they do not fit. Pure arithmetic.
#include <cstdint>

constexpr int CONTROL_SECTION_COUNT = 7;
constexpr int SECTION_NAVIGATOR = 1;
constexpr int SECTION_MEASURE = 5;
constexpr int SECTION_COUNTER = 6;

struct PANELLAYOUTINPUT {
    int32_t Order[CONTROL_SECTION_COUNT];  // section index at each position
    int32_t Open[CONTROL_SECTION_COUNT];   // open flag of each section
    int32_t HeaderHeight;                  // client height of a header button
    int32_t ItemHeight;                    // height an item's caption takes
    int32_t MeasureListHeight;             // heights of lists 3010 and 3013
    int32_t CounterListHeight;
    int32_t ClientHeight;                  // the panel's client height
    int32_t ScrollPos;                     // current vertical scroll position
    int32_t DpiX;
    int32_t DpiY;
};

struct PANELLAYOUT {
    int32_t Top[CONTROL_SECTION_COUNT];          // y of each section (by index)
    int32_t FrameHeight[CONTROL_SECTION_COUNT];  // its frame's height
    int32_t ContentHeight;                       // the whole column
    int32_t ShowScrollBar;
    int32_t ScrollRange;  // 0 to this; 0 without the scroll bar
    int32_t ScrollPos;    // clamped
    int32_t Width;        // width of headers, frames and lists
    int32_t RowsExtra;    // RowsOverflow of the header and item heights
};

// Scaled design lengths of the column.
struct PANELMETRICS {
    int32_t RowHeight;      // c: 23 (Y)
    int32_t RowGap;         // d: 6 (Y)
    int32_t ClosedHeight;   // e: 30 (X)
    int32_t SectionExtra;   // g: 41 (Y)
    int32_t ListMargin;     // 11 (Y)
};
PANELMETRICS PanelMetrics(int32_t dpiX, int32_t dpiY);

// Item rows of each section (the navigator counts as six).
int32_t SectionRows(int32_t section);
// Offset of item row k from its section's top.
int32_t ItemRowOffset(int32_t row, int32_t headerHeight, const PANELMETRICS& m);
// How much taller than the design a section of item rows is made so that its
// last row, itemHeight high, ends a row gap (d) above the frame's bottom, as
// its first row begins d below the header: 0 where header and captions are
// no taller than the design's (h + itemHeight at most e + c - 2d), else the
// excess. Every row section grows by the same amount, whatever its rows.
int32_t RowsOverflow(int32_t headerHeight, int32_t itemHeight, const PANELMETRICS& m);
// Offset of a section's list from its top (0 when it has none), below rows
// grown by rowsExtra.
int32_t SectionListOffset(int32_t section, int32_t rowsExtra, const PANELMETRICS& m);
// Frame height and height taken in the column of an open section.
int32_t OpenFrameHeight(int32_t section, int32_t listHeight, int32_t rowsExtra, const PANELMETRICS& m);
int32_t OpenSectionHeight(int32_t section, int32_t listHeight, int32_t rowsExtra, const PANELMETRICS& m);

// The stored order when it is a permutation of 0-6, else 0 to 6.
void ResolveSectionOrder(const int32_t stored[CONTROL_SECTION_COUNT], int32_t order[CONTROL_SECTION_COUNT]);
// Rows shown by a result list: the stored count clamped to 1-1000.
int32_t ClampListRows(int32_t rows);
// Height of a list showing rows rows: header, rows and frame.
int32_t ListHeightForRows(int32_t rows, int32_t headerHeight, int32_t rowHeight, int32_t frame);

PANELLAYOUT ComputePanelLayout(const PANELLAYOUTINPUT& in);
