#pragma once
// Blob labelling of the automatic counter: the MARK_HIT pixels of a mark
// image are joined into 8-connected blobs, each blob is measured, and the
// blobs within the area and elongation limits are returned.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/CounterMask.h"
#include "imaging/ImageOp.h"
#include "platform/WinTypes.h"

// One blob. Columns and rows count from the top-left corner of the picture.
struct BLOBINFO {
    int32_t area;         // pixels
    int32_t centerX;      // sum of the pixels' columns / area, truncated
    int32_t centerY;      // sum of the pixels' rows / area, truncated
    int32_t reserved[5];  // 0
    RECT bounds;          // smallest and largest column and row, all inclusive
    uint64_t valueSum;    // sum of the source samples (sources of other than 4 bytes per pixel)
    double floatSum;      // sum of the source samples read as floats (4 bytes per pixel)
};
static_assert(sizeof(BLOBINFO) == 64);
static_assert(offsetof(BLOBINFO, bounds) == 32 && offsetof(BLOBINFO, valueSum) == 48);

// Labels written into the mark image lie below MAX_BLOB_LABEL, which stands
// for "no label"; it lies just under the mark values, so that no count of
// labels a frame can need reaches it.
inline constexpr uint32_t MAX_BLOB_LABEL = MARK_HIT - 1;

// marks: the W x H mark image, memory row r at marks + r x W (bottom-up, as
// the mark image's pixels); source: the frame the marks were made from,
// which gives W, H and the samples summed into valueSum or floatSum; region:
// the rectangle to label, rows counted from the top of the picture, or null
// for the whole image. The outermost rows and columns of the mark image are
// first set to MARK_MISS. Selected pixels inside the region are labelled and
// their marks replaced by provisional labels. Blobs are returned in the order
// of their first pixel (rows from the top, then columns), those with
// minArea <= area <= maxArea and a bounding box whose longer side divided by
// its shorter (sides of 0 counting as 1) is below maxElongation. Returns the
// number of records placed in blobs, which is emptied first.
int LabelBlobs(uint32_t* marks, const IMGDESC& source, const RECT* region, int minArea, int maxArea,
               int maxElongation, std::vector<BLOBINFO>& blobs);

// The same with the frame as an image; marks are the mark image's pixels.
class CDibImage;
int LabelBlobs(uint32_t* marks, const CDibImage& source, const RECT* region, int minArea, int maxArea,
               int maxElongation, std::vector<BLOBINFO>& blobs);
