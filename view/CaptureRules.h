#pragma once
// The rules of a capture start and of frame receipt that need no window and
// no camera: the frame size and ring geometry of a start, the converter
// box's video modes, the histogram limits, the heartbeat test, the defect
// list file and its filter, and the camera-data histogram.
#include "camera/CameraKind.h"
#include "imaging/DibImage.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// ---- long exposure ------------------------------------------------------------

// The kinds whose long exposure is switched by a bit of FPGA register 20, and
// that bit.
inline constexpr KindSet kLongExposureKinds = "3, 4";
inline constexpr uint32_t kLongExposureBit = 1u << 3;

// ---- frame size and rings ---------------------------------------------------

// The divisor of a SubSample setting: 2 for 1 and 17, 4 for 2 and 18, 8 for 3
// and 19, else 1.
int32_t SubsampleFactor(int32_t subSample);

// W x H of a start: "Size.EH" x "Size.EV" (the width doubled for a kind-24
// HDR frame), both divided by the SubSample divisor. 64 bits: nothing wraps.
struct CAPTURESIZE {
    int64_t Width;
    int64_t Height;
};
CAPTURESIZE CaptureFrameSize(int32_t sizeEH, int32_t sizeEV, int32_t subSample, bool doubleWidth);

// Whether rings of that size can be made: both sides positive and at most
// 2^28 pixels.
bool CaptureSizeUsable(const CAPTURESIZE& size);

// Workers and slots: 1 and 3 above 10,000,000 pixels, else 6 and 18.
struct RINGGEOMETRY {
    int32_t Workers;
    int32_t Slots;
};
RINGGEOMETRY ChooseRingGeometry(const CAPTURESIZE& size);

// The converter box's input mode for a frame size: the open's format index
// and, for the listed sizes, its video standard and sampling rate.
struct CONVERTERMODE {
    int32_t Index;
    bool Listed;          // false: standard and rate are not set
    int32_t VideoStandard;
    int32_t SamplingRate;
};
CONVERTERMODE ConverterBoxMode(int32_t width, int32_t height);

// "Histogram.Max" becomes the table size when at or above it; "AILevel"
// becomes size - 1 when above that.
void ClampHistogramSettings(int32_t tableSize, int32_t& histogramMax, int32_t& aiLevel);

// The heartbeat is stale when now - heartbeat, unsigned 32-bit, exceeds 500.
bool HeartbeatIsStale(uint32_t now, uint32_t heartbeat);

// The display rate the status bar shows, with sinceDrawn the time since the
// last frame drawn (unsigned 32-bit): the measured rate while frames are
// drawn; 0 once none has been drawn for two frame intervals of that rate,
// and at least two seconds (the camera or video device stopped sending).
double ShownDisplayRate(double measured, uint32_t sinceDrawn);

// ---- the defect list ----------------------------------------------------------

// The pairs of a "DatFile": consecutive little-endian (int32 x, int32 y);
// a trailing partial pair is ignored. False, list unchanged, when the bytes
// hold more than maxPairs pairs.
bool ParseDefectList(const std::string& bytes, int64_t maxPairs, std::vector<POINT>& list);
// Reads the file at path and parses it; false (list unchanged) when it
// cannot be read or holds too many pairs, which the debug log reports.
bool ReadDefectListFile(const char16_t* path, int64_t maxPairs, std::vector<POINT>& list);

// Where the sensor positions of the list land in a frame. The list counts x
// from the sensor's left and y from the bottom row of the default frame
// DW x DH. A frame smaller than the default frame divided by the subsampling
// divisor is a partial frame whose top-left sensor pixel is (OriginX,
// OriginY), y from the top; a full frame has origin (0, 0). A sensor pixel
// maps to column (sx - OriginX) / s and row from the top (sy - OriginY) / s,
// with sx = x, or DW - 1 - x when the camera mirrors horizontally itself, and
// sy = DH - 1 - y, or y when it mirrors vertically itself. Positions that
// land outside the frame are skipped; several pixels of one subsampled cell
// land on the same frame pixel, which is then replaced once.
struct DEFECTLISTGEOMETRY {
    int32_t DefaultWidth;
    int32_t DefaultHeight;
    int32_t Factor;     // subsampling divisor, 1, 2, 4 or 8
    int32_t MirrorH;    // the camera mirrors horizontally in hardware
    int32_t MirrorV;
    int32_t OriginX;    // "Size.EHS"
    int32_t OriginY;    // "Size.EVS"
};
// The list filter on an 8- or 16-bit image: the listed pixels are marked in
// flags (made like the image), then each takes the integer mean of the
// nearest unlisted pixel to the left, right, above and below. 0 when the
// image is empty or of another depth, else 1.
int32_t ApplyDefectListFilter(CDibImage& image, const std::vector<POINT>& list, const DEFECTLISTGEOMETRY& geometry,
                              CDibImage& flags, std::vector<uint32_t>& work);

// ---- histogram ------------------------------------------------------------------

// Counts the samples of area (left, top, right, bottom in image pixels, top
// row 0; each pair put in order and limited to the image) into table, which
// is cleared first. bits 8: bytes (stride / width must be 1); 12, 13, 14:
// 16-bit samples masked to that many bits when rightAligned, else shifted
// right by 16 - bits; 16: 16-bit samples (stride / width 2). Samples beyond
// the table are skipped. False when nothing could be counted.
bool CountHistogram(const uint8_t* pixels, int32_t bits, int32_t width, int32_t height, int32_t stride,
                    int32_t rightAligned, const int32_t area[4], int32_t* table, int32_t tableSize);
// First and last non-empty bin, both -1 when every bin is empty.
void HistogramRange(const int32_t* table, int32_t tableSize, int32_t& first, int32_t& last);

// ---- interval save ------------------------------------------------------------

// Whether a frame drawn at clock t is due for the interval save of period
// ms, with last the last-save time that the windows of one path share (bit
// 32 set once a time was taken, the time in the low 32 bits): the first
// check only starts the period, then one save per period is claimed by
// whichever window comes first.
bool ClaimIntervalSave(std::atomic<uint64_t>& last, uint32_t t, uint32_t period);
