/*
 * Turns the stored section order, the open flags and the measured heights into positions for the
 * whole panel column. ComputePanelLayout is the entry: it scales the design lengths, settles the
 * order, stacks the sections from y = 0 and only then decides on the scroll bar, since that needs
 * the total height. The helpers keep no state, and the frame, list and section heights they give
 * agree only when called with the same metrics and rowsExtra.
 */
#include "dialogs/ControlLayout.h"

#include "platform/WinTypes.h"

#include <algorithm>

namespace {

// Design lengths are for 96 dpi; MulDiv rounds to the nearest, so 23 at 144 dpi gives 34.5 and
// becomes 35.
int32_t Scale(int32_t value, int32_t dpi)
{
    return MulDiv(value, dpi, 96);
}

}  // namespace

PANELMETRICS PanelMetrics(int32_t dpiX, int32_t dpiY)
{
    return {Scale(23, dpiY), Scale(6, dpiY), Scale(30, dpiX), Scale(41, dpiY), Scale(11, dpiY)};
}

// The counts must cover the rows that g_ControlItems gives each section, or the last items fall
// below the frame. An index out of range gives 0.
int32_t SectionRows(int32_t section)
{
    static const int32_t rows[CONTROL_SECTION_COUNT] = {3, 6, 2, 4, 6, 8, 4};
    return section >= 0 && section < CONTROL_SECTION_COUNT ? rows[section] : 0;
}

int32_t ItemRowOffset(int32_t row, int32_t headerHeight, const PANELMETRICS& m)
{
    return headerHeight + m.RowGap + row * m.RowHeight;
}

// The row count cancels out, so one value serves all sections. At 96 dpi a header of 24 and
// captions of 20 give 24 + 20 + 12 - 23 - 30 = 3 pixels more.
int32_t RowsOverflow(int32_t headerHeight, int32_t itemHeight, const PANELMETRICS& m)
{
    // The last row's bottom plus d, against the frame's e + rows * c.
    return std::max(0, headerHeight + itemHeight + 2 * m.RowGap - m.RowHeight - m.ClosedHeight);
}

namespace {

// The growth of a section's rows: the navigator's picture has no captions.
int32_t RowsGrowth(int32_t section, int32_t rowsExtra)
{
    return section == SECTION_NAVIGATOR ? 0 : rowsExtra;
}

}  // namespace

// The 0 for a section without a list doubles as the test in the two height functions below. At 96
// dpi the measure list starts at 30 + 8 * 23 = 214, plus rowsExtra.
int32_t SectionListOffset(int32_t section, int32_t rowsExtra, const PANELMETRICS& m)
{
    if (section == SECTION_MEASURE || section == SECTION_COUNTER)
        return m.ClosedHeight + SectionRows(section) * m.RowHeight + rowsExtra;
    return 0;
}

int32_t OpenFrameHeight(int32_t section, int32_t listHeight, int32_t rowsExtra, const PANELMETRICS& m)
{
    if (const int32_t list = SectionListOffset(section, rowsExtra, m))
        return list + listHeight;
    return m.ClosedHeight + SectionRows(section) * m.RowHeight + RowsGrowth(section, rowsExtra);
}

// Taller than the frame by the gap to the next section: at 96 dpi three rows take 41 + 69 = 110
// against a frame of 99.
int32_t OpenSectionHeight(int32_t section, int32_t listHeight, int32_t rowsExtra, const PANELMETRICS& m)
{
    if (const int32_t list = SectionListOffset(section, rowsExtra, m))
        return m.ListMargin + list + listHeight;
    return m.SectionExtra + SectionRows(section) * m.RowHeight + RowsGrowth(section, rowsExtra);
}

void ResolveSectionOrder(const int32_t stored[CONTROL_SECTION_COUNT], int32_t order[CONTROL_SECTION_COUNT])
{
    bool seen[CONTROL_SECTION_COUNT] = {};
    bool valid = true;
    for (int i = 0; i < CONTROL_SECTION_COUNT && valid; ++i) {
        const int32_t s = stored[i];
        // The range test comes first because s then indexes seen. Seven values in range without a
        // repeat must be a permutation; a single bad one drops the whole stored order, so no
        // section is lost or shown twice.
        valid = s >= 0 && s < CONTROL_SECTION_COUNT && !seen[s];
        if (valid)
            seen[s] = true;
    }
    for (int i = 0; i < CONTROL_SECTION_COUNT; ++i)
        order[i] = valid ? stored[i] : i;
}

int32_t ClampListRows(int32_t rows)
{
    return std::clamp(rows, 1, 1000);
}

// A count of 0 still gets one row. Ten rows of 18 under a header of 20 with a frame of 4 make 204.
int32_t ListHeightForRows(int32_t rows, int32_t headerHeight, int32_t rowHeight, int32_t frame)
{
    return headerHeight + ClampListRows(rows) * rowHeight + frame;
}

PANELLAYOUT ComputePanelLayout(const PANELLAYOUTINPUT& in)
{
    const PANELMETRICS m = PanelMetrics(in.DpiX, in.DpiY);
    int32_t order[CONTROL_SECTION_COUNT];
    ResolveSectionOrder(in.Order, order);
    PANELLAYOUT out = {};
    out.RowsExtra = RowsOverflow(in.HeaderHeight, in.ItemHeight, m);
    int32_t y = 0;
    for (const int32_t s : order) {
        const int32_t list = s == SECTION_MEASURE ? in.MeasureListHeight
                             : s == SECTION_COUNTER ? in.CounterListHeight
                                                    : 0;
        out.Top[s] = y;
        if (in.Open[s]) {
            out.FrameHeight[s] = OpenFrameHeight(s, list, out.RowsExtra, m);
            y += OpenSectionHeight(s, list, out.RowsExtra, m);
        } else {
            out.FrameHeight[s] = in.HeaderHeight;
            y += m.ClosedHeight;
        }
    }
    out.ContentHeight = y;
    // A column exactly as high as the client area already gets the scroll bar. Without one, the
    // zeroed ScrollRange and ScrollPos stand and the tops stay unshifted.
    if (y < in.ClientHeight) {
        out.Width = Scale(200, in.DpiX);
        return out;
    }
    out.ShowScrollBar = 1;
    out.ScrollRange = y;
    // Closing a section can leave the old position past the end, so it is clamped first and the
    // tops shifted by the result: content 900 in a client of 600 turns 450 into 300.
    out.ScrollPos = std::clamp(in.ScrollPos, 0, std::max(0, y - in.ClientHeight));
    out.Width = Scale(184, in.DpiX);
    for (int32_t& top : out.Top)
        top -= out.ScrollPos;
    return out;
}
