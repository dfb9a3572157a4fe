#pragma once
// One run of the automatic counter on a frame: the mark image (level method:
// the contrast to the diagonal neighbours; colour method: the closeness to
// the detection colour, then closed by two dilations and two erosions),
// the blobs found in it, and their summary for the counter dialog. No
// widgets: the image window draws and stores what it returns.
#include "imaging/BlobLabel.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDibImage;

// What a run needs of the counter settings.
struct AUTOCOUNTPARAM {
    int32_t Type;     // 0 colour method, otherwise level method
    COLORREF Color;   // detection colour (colour method)
    int32_t Level;    // threshold (level) or tolerance (colour)
    int32_t Min;      // smallest and largest blob in pixels, inclusive
    int32_t Max;
};

// The blobs of a run as the dialog shows them: the first largest and the
// first smallest blob with their centres, and the sum of all areas.
struct AUTOCOUNTSUMMARY {
    int32_t Count;
    int32_t MaxArea;
    POINT MaxCenter;
    int32_t MinArea;
    POINT MinCenter;
    uint32_t AreaSum;
};

inline constexpr int COUNTER_NEIGHBOUR_DISTANCE = 10;
inline constexpr int COUNTER_MARGIN = 10;
inline constexpr int COUNTER_ELONGATION_LIMIT = 10000000;
inline constexpr int COUNTER_CLOSE_PASSES = 2;
inline constexpr int32_t COUNTER_FIRST_SMALLEST = 100000000;

class CAutoCounter {
public:
    virtual ~CAutoCounter() = default;

    // Makes the mark image of frame (W x H marks, memory rows bottom-up as
    // the frame's). Frames of other than 8 or 24 bits are left all
    // MARK_MISS. False when a buffer cannot be had: no mark image then.
    bool Mark(const CDibImage& frame, const AUTOCOUNTPARAM& param);
    // Labels the mark image within the search margin into blobs (emptied
    // first); the mark image is used up. Returns the number of blobs, 0
    // without a mark image or when the labelling runs out of memory.
    int Label(const CDibImage& frame, const AUTOCOUNTPARAM& param, std::vector<BLOBINFO>& blobs);

    const uint32_t* Marks() const { return m_Marks.get(); }
    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }

    static AUTOCOUNTSUMMARY Summarize(const std::vector<BLOBINFO>& blobs);
    // "Count:\t%d\r\nMax:\t%dpx\r\nMin:\t%dpx\r\nAvg:\t%.1fpx".
    static std::u16string ResultText(const AUTOCOUNTSUMMARY& summary);

protected:
    // A buffer of count marks, or null when it cannot be allocated.
    virtual std::unique_ptr<uint32_t[]> Allocate(size_t count);

private:
    void MarkLevel(const CDibImage& frame, const AUTOCOUNTPARAM& param);
    void MarkColor(const CDibImage& frame, const AUTOCOUNTPARAM& param);
    bool CloseMarks();

    std::unique_ptr<uint32_t[]> m_Marks;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// Mark-image filters over width x height marks: the outermost rows and
// columns become MARK_MISS; inside them a pixel becomes MARK_HIT when it or
// any of its four neighbours is (dilate), or when it and all four are
// (erode). Images narrower or lower than 3 are all MARK_MISS. Return 1.
int DilateMarkerMask(uint32_t* out, const uint32_t* in, int width, int height);
int ErodeMarkerMask(uint32_t* out, const uint32_t* in, int width, int height);
