/*
 * Turns a frame into an image of hit and miss marks, has blobs labelled in it and reduces them to
 * a summary and a text. Mark must succeed before Label, which refuses a frame of another size; as
 * labelling uses the marks up, a further count needs a new Mark. The type in the parameters
 * selects contrast or colour marking, and only colour marks are closed afterwards. Summarize and
 * ResultText are static and work on their arguments alone.
 */
#include "measure/AutoCounter.h"

#include "imaging/CounterMask.h"
#include "imaging/DibImage.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>

namespace {

// Calls a mark procedure over the whole frame as the blit bridge would,
// writing width x height marks.
template <class Record>
void RunMarkProc(BLITPROC procedure, uint32_t* marks, const CDibImage& frame, const Record& record)
{
    RECT whole = {0, 0, frame.m_Width, frame.m_Height};
    // The procedure receives the address of a pointer to the record, not of the record itself.
    // Both live on this stack frame, so they are valid only during the call.
    const Record* holder = &record;
    procedure(reinterpret_cast<uint8_t*>(marks), frame.m_pBits, &whole, 0, 0, 4, uint16_t(frame.BytesPerPixel()),
              frame.m_Width * 4, frame.m_Stride, reinterpret_cast<intptr_t>(&holder), 0);
}

// One filter pass: the border MARK_MISS, each inner pixel from its cross of
// five inputs by join (any for dilate, all for erode).
template <bool Any>
int FilterMarks(uint32_t* out, const uint32_t* in, int width, int height)
{
    const size_t w = size_t(width);
    // Below three pixels in either direction there is no inner pixel, and the neighbour reads
    // further down would leave the image.
    if (width < 3 || height < 3) {
        std::fill(out, out + w * size_t(height), MARK_MISS);
        return 1;
    }
    std::fill(out, out + w, MARK_MISS);
    std::fill(out + w * size_t(height - 1), out + w * size_t(height), MARK_MISS);
    for (int y = 1; y < height - 1; ++y) {
        const uint32_t* up = in + size_t(y - 1) * size_t(width);
        const uint32_t* mid = up + width;
        const uint32_t* down = mid + width;
        uint32_t* o = out + size_t(y) * size_t(width);
        for (int x = 1; x < width - 1; ++x) {
            const bool c = mid[x] == MARK_HIT, l = mid[x - 1] == MARK_HIT, r = mid[x + 1] == MARK_HIT,
                       u = up[x] == MARK_HIT, d = down[x] == MARK_HIT;
            // Bitwise operators on the bools evaluate all five inputs without short-circuit
            // branches. With one hit among the five, dilate gives a hit and erode a miss.
            const bool hit = Any ? (c | l | r | u | d) : (c & l & r & u & d);
            o[x] = hit ? MARK_HIT : MARK_MISS;
        }
        o[0] = o[width - 1] = MARK_MISS;
    }
    return 1;
}

// The level method's marks, as MarkContrast8Proc and MarkContrast24Proc
// make them over the whole frame (memory rows; a neighbour counts at r > d,
// r < R - d, c > d, c < C - d), with the pixels that have all four
// neighbours taken in one plain pass.
template <int Bytes>
void MarkContrastRows(uint32_t* marks, const CDibImage& frame, int threshold)
{
    // The strict r > d leaves row 10 without an upper neighbour although row 0 exists. With R =
    // 100, rows 11 to 89 have both lines.
    const int d = COUNTER_NEIGHBOUR_DISTANCE, R = frame.m_Height, C = frame.m_Width;
    for (int r = 0; r < R; ++r) {
        const uint8_t* self = frame.Row(r);
        const uint8_t* up = r > d ? frame.Row(r - d) : nullptr;
        const uint8_t* down = r < R - d ? frame.Row(r + d) : nullptr;
        uint32_t* m = marks + size_t(r) * size_t(C);
        // Columns with a neighbour missing, and rows without both lines.
        auto edge = [&](int c) {
            // Averages only the diagonal neighbours that exist. Each sample is the first byte of
            // its pixel, also with three bytes per pixel.
            unsigned sum = 0, count = 0;
            for (const uint8_t* line : {up, down}) {
                if (!line)
                    continue;
                if (c > d)
                    sum += line[(c - d) * Bytes], ++count;
                if (c < C - d)
                    sum += line[(c + d) * Bytes], ++count;
            }
            // A pixel is hit when it is darker than its surroundings by more than the threshold:
            // neighbours 120 and 130 average 125, so a pixel of 100 is hit at threshold 20. With
            // no neighbour, count is 0 and the test ends before the division.
            m[c] = count && int(sum / count) - int(self[c * Bytes]) > threshold ? MARK_HIT : MARK_MISS;
        };
        const int first = d + 1, last = C - d - 1;  // columns with both sides
        // Columns with both sides exist only from a width of 22 on, where first and last are both
        // 11. Narrower frames must take the edge path throughout, or the split loops below would
        // run past the row.
        if (!up || !down || first > last) {
            for (int c = 0; c < C; ++c)
                edge(c);
            continue;
        }
        for (int c = 0; c < first; ++c)
            edge(c);
        for (int c = first; c <= last; ++c) {
            // Four bytes sum to 1020 at most and are never negative, so the shift by 2 equals the
            // division by 4 that edge makes for a full set of neighbours.
            const int sum = up[(c - d) * Bytes] + up[(c + d) * Bytes] + down[(c - d) * Bytes] + down[(c + d) * Bytes];
            m[c] = (sum >> 2) - int(self[c * Bytes]) > threshold ? MARK_HIT : MARK_MISS;
        }
        for (int c = last + 1; c < C; ++c)
            edge(c);
    }
}

}  // namespace

int DilateMarkerMask(uint32_t* out, const uint32_t* in, int width, int height)
{
    return FilterMarks<true>(out, in, width, height);
}

int ErodeMarkerMask(uint32_t* out, const uint32_t* in, int width, int height)
{
    return FilterMarks<false>(out, in, width, height);
}

std::unique_ptr<uint32_t[]> CAutoCounter::Allocate(size_t count)
{
    // The nothrow form turns a failed allocation into null, which the callers test. The marks
    // start uninitialised, so each buffer must be filled before it is read.
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]);
}

bool CAutoCounter::Mark(const CDibImage& frame, const AUTOCOUNTPARAM& param)
{
    // The old image goes first, so a failure below cannot leave marks that belong to an earlier
    // frame.
    m_Marks.reset();
    m_Width = m_Height = 0;
    if (frame.IsEmpty() || frame.m_Width <= 0 || frame.m_Height <= 0)
        return false;
    // Widening both factors to size_t before multiplying keeps the product from overflowing
    // int32_t.
    m_Marks = Allocate(size_t(frame.m_Width) * size_t(frame.m_Height));
    if (!m_Marks)
        return false;
    m_Width = frame.m_Width;
    m_Height = frame.m_Height;
    // The mark procedures write every mark; other depths mark nothing.
    if (frame.m_BitCount != 8 && frame.m_BitCount != 24)
        std::fill(m_Marks.get(), m_Marks.get() + size_t(m_Width) * size_t(m_Height), MARK_MISS);
    if (param.Type != 0) {
        MarkLevel(frame, param);
        return true;
    }
    MarkColor(frame, param);
    if (CloseMarks())
        return true;
    // Without the work buffer the marks are still unclosed; they are dropped so that Label finds
    // no image and returns 0.
    m_Marks.reset();
    m_Width = m_Height = 0;
    return false;
}

void CAutoCounter::MarkLevel(const CDibImage& frame, const AUTOCOUNTPARAM& param)
{
    if (frame.m_BitCount == 8)
        MarkContrastRows<1>(m_Marks.get(), frame, param.Level);
    else if (frame.m_BitCount == 24)
        MarkContrastRows<3>(m_Marks.get(), frame, param.Level);
}

void CAutoCounter::MarkColor(const CDibImage& frame, const AUTOCOUNTPARAM& param)
{
    if (frame.m_BitCount == 8) {
        // An 8-bit frame has a single channel, so the red part of the detection colour serves as
        // the grey value to match.
        const MARKBANDPARAM record = {int32_t(GetRValue(param.Color)), param.Level};
        RunMarkProc(MarkGrayBandProc, m_Marks.get(), frame, record);
    } else if (frame.m_BitCount == 24) {
        const MARKCOLORPARAM record = {int32_t(GetRValue(param.Color)), int32_t(GetGValue(param.Color)),
                                       int32_t(GetBValue(param.Color)), param.Level};
        RunMarkProc(MarkColorDistanceProc, m_Marks.get(), frame, record);
    }
}

bool CAutoCounter::CloseMarks()
{
    // The filters read neighbours while they write, so they cannot run in place and need a second
    // buffer.
    std::unique_ptr<uint32_t[]> work = Allocate(size_t(m_Width) * size_t(m_Height));
    if (!work)
        return false;
    uint32_t* marks = m_Marks.get();
    // Dilating first fills small holes, and the same number of erosions then takes the blobs back
    // to about their old outline. A single miss with hits on its four sides ends up as a hit, if
    // it lies far enough from the border.
    for (int i = 0; i < COUNTER_CLOSE_PASSES; ++i) {
        DilateMarkerMask(work.get(), marks, m_Width, m_Height);
        // The swap makes the fresh output the member image and the old image the next output. The
        // raw pointer must be fetched again, or the next pass would read and write the same
        // buffer.
        std::swap(work, m_Marks);
        marks = m_Marks.get();
    }
    for (int i = 0; i < COUNTER_CLOSE_PASSES; ++i) {
        ErodeMarkerMask(work.get(), marks, m_Width, m_Height);
        std::swap(work, m_Marks);
        marks = m_Marks.get();
    }
    return true;
}

int CAutoCounter::Label(const CDibImage& frame, const AUTOCOUNTPARAM& param, std::vector<BLOBINFO>& blobs)
{
    blobs.clear();
    if (!m_Marks || frame.m_Width != m_Width || frame.m_Height != m_Height)
        return 0;
    // The margin is cut from all four sides: a 640 x 480 frame is searched from (10,10) to
    // (630,470).
    const RECT region = {COUNTER_MARGIN, COUNTER_MARGIN, m_Width - COUNTER_MARGIN, m_Height - COUNTER_MARGIN};
    try {
        return LabelBlobs(m_Marks.get(), frame, &region, param.Min, param.Max, COUNTER_ELONGATION_LIMIT, blobs);
    } catch (const std::bad_alloc&) {
        // The labelling may have added blobs before memory ran out, so the list is emptied to
        // match the returned 0.
        blobs.clear();
        return 0;
    }
}

AUTOCOUNTSUMMARY CAutoCounter::Summarize(const std::vector<BLOBINFO>& blobs)
{
    AUTOCOUNTSUMMARY s = {};
    s.Count = int32_t(blobs.size());
    // Starting from a huge minimum lets the first blob below it replace it; with no blobs this
    // start value stays in MinArea. The strict comparisons keep the earlier blob when two areas
    // are equal.
    s.MinArea = COUNTER_FIRST_SMALLEST;
    for (const BLOBINFO& b : blobs) {
        if (b.area > s.MaxArea) {
            s.MaxArea = b.area;
            s.MaxCenter = {b.centerX, b.centerY};
        }
        if (b.area < s.MinArea) {
            s.MinArea = b.area;
            s.MinCenter = {b.centerX, b.centerY};
        }
        s.AreaSum += uint32_t(b.area);
    }
    return s;
}

std::u16string CAutoCounter::ResultText(const AUTOCOUNTSUMMARY& summary)
{
    // An empty run would divide by zero, so its mean is set to 0. A sum of 10 over 4 blobs shows
    // as 2.5.
    const double mean = summary.Count > 0 ? double(summary.AreaSum) / summary.Count : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "Count:\t%d\r\nMax:\t%dpx\r\nMin:\t%dpx\r\nAvg:\t%.1fpx", summary.Count,
                  summary.MaxArea, summary.MinArea, mean);
    // The text is plain ASCII, so copying char by char to UTF-16 is a correct conversion.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
