#pragma once
// Defect-pixel masks of an image window: per mask set a dark and a bright
// reference frame with the hot-pixel and dead-pixel maps built from them; the
// ".msk" file that stores the references; and the two corrections applied to
// each frame, the flat field between the references and the fill of flagged
// pixels from their neighbours.
//
// Set 0 holds 8-bit images, set 1 16-bit images. Nothing here locks: the
// window serialises access to its sets (its mask lock) and does the file I/O
// on copies or on new sets that it swaps in.
#include "imaging/DibImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One mask set.
struct DEFECTMASK {
    CDibImage HotMap;       // non-zero where the dark reference is too bright
    CDibImage DeadMap;      // non-zero where the bright reference is too dark
    CDibImage DefectMap;    // work image of the fill: flagged pixels of the frame
    CDibImage DarkFrame;    // maps to 0
    CDibImage BrightFrame;  // maps to full scale
    double DarkMean = 0.0;  // mean of the dark reference's interior
    double BrightMean = 0.0;
    std::vector<uint32_t> FillWork;  // scratch of the fill, kept between frames
};

// The header of a mask file, little-endian; the four planes follow at
// offset 40 in the order of the size fields.
#pragma pack(push, 1)
struct MASKFILEHEADER {
    char Magic[16];        // "ZORVIK MASK1000" and a NUL
    int32_t Width;         // of every plane, pixels
    int32_t Height;
    int32_t DarkSize8;     // plane 1: 8-bit dark reference of set 0
    int32_t BrightSize8;   // plane 2: 8-bit bright reference of set 0
    int32_t DarkSize16;    // plane 3: 16-bit dark reference of set 1
    int32_t BrightSize16;  // plane 4: 16-bit bright reference of set 1
};
#pragma pack(pop)
static_assert(sizeof(MASKFILEHEADER) == 40);
static_assert(offsetof(MASKFILEHEADER, Width) == 16 && offsetof(MASKFILEHEADER, DarkSize8) == 24);
static_assert(offsetof(MASKFILEHEADER, BrightSize16) == 36);

inline constexpr char kMaskFileMagic[16] = "ZORVIK MASK1000";

// ---- maps ------------------------------------------------------------------

// The limits of the maps: a dark-reference pixel above `hot` is hot, a
// bright-reference pixel below `dead` is dead.
struct DEFECTLIMITS {
    int32_t hot;
    int32_t dead;
};
// For 8-bit data 192 / 64; for 16-bit data by the sensor's bit depth.
DEFECTLIMITS GetDefectLimits(int32_t bitCount, int32_t sensorDepth);

enum DEFECTMAPKIND : int32_t {
    DEFECTMAP_HOT = 0,   // HotMap from DarkFrame, DarkMean
    DEFECTMAP_DEAD = 1,  // DeadMap from BrightFrame, BrightMean
};
// Rebuilds one map of the set from its reference: a zeroed image like the
// reference, 1 at every pixel at least 2 pixels from each edge that passes
// its limit; the reference's mean is the mean of those interior pixels (0
// when there are none). False, map emptied and mean 0, when the reference is
// missing or not of 8 or 16 bits.
bool BuildDefectMap(DEFECTMASK& set, int32_t which, int32_t sensorDepth);
// Both maps of the set.
bool RebuildDefectMaps(DEFECTMASK& set, int32_t sensorDepth);

// Exchanges the contents of two sets (no pixel is copied).
void SwapDefectMask(DEFECTMASK& a, DEFECTMASK& b);
// Copies the four reference frames of sets[2] into copy[2]; false when one
// cannot be copied.
bool CopyMaskReferences(const DEFECTMASK* sets, DEFECTMASK* copy);

// ---- the mask file ---------------------------------------------------------

// Reads a mask file into sets[2], which should be new sets, and rebuilds
// their maps with the limits of sensorDepth. The file is refused (0, the
// sets left as they were) unless its magic matches, its width and height are
// positive and equal width and height, every size field equals row length x
// height of its plane and all four planes are there. 1 when taken.
int32_t ReadMaskFile(const char16_t* path, int32_t width, int32_t height, int32_t sensorDepth, DEFECTMASK* sets);
// Writes the references of sets[2] to path, through a new file that replaces
// the old one only when every byte was written. 0 (the old file kept) when
// the four references are not 8, 8, 16 and 16 bits of one size, or any step
// fails; else 1.
int32_t WriteMaskFile(const char16_t* path, const DEFECTMASK* sets);

// ---- corrections -----------------------------------------------------------

// How a frame meets its references.
struct FLATFIELDPARAM {
    int32_t margin;    // pixels nearer an edge are not corrected
    int32_t offsetX;   // the frame's position on the sensor ("Size.EHS")
    int32_t offsetY;   // ("Size.EVS"), in memory rows
    int32_t mirrorV;   // the reference row counts from its last row
    int32_t mirrorH;   // the reference column counts from its last column
    int32_t dataBits;  // 16-bit frames: full scale is 2^dataBits
    int32_t shift;     // 16-bit frames: samples are at the top of the word by this much
};
// The parameters of a camera kind: margin 2 for kinds 3, 4, 6, 10, 14, 16
// and 24 unless the kind takes partial frames and the frame is not the full
// sensor; the USB3-J5 kinds of 12, 13 and 14 bits shift by 16 - depth.
FLATFIELDPARAM MakeFlatFieldParam(int32_t kind, int32_t frameWidth, int32_t frameHeight, int32_t sensorDepth,
                                  int32_t offsetX, int32_t offsetY, int32_t mirrorV, int32_t mirrorH);
// Stretches each pixel of an 8-bit frame (set 0) or a 16-bit frame (set 1)
// between its dark and bright reference: ((p - d) x full scale) / (b - d),
// truncated and limited to the scale; left alone where b = d, where the
// reference position lies outside the references, or when the references
// differ in size. 0 for other depths or missing references, else 1.
int32_t ApplyFlatField(CDibImage& frame, const DEFECTMASK* sets, const FLATFIELDPARAM& param);

// The defect fill: every pixel at least the border (1 pixel for 8 bits, 4
// for 16) from each edge that is non-zero in the hot or the dead map (read at
// the frame's own row length and position) is flagged in DefectMap and takes
// the mean of the nearest unflagged pixel in each of the four directions.
// 0 when the frame is not of the function's depth or holds more bytes than
// either map; else 1.
int32_t FillDefectPixels8(CDibImage& frame, DEFECTMASK& set);
int32_t FillDefectPixels16(CDibImage& frame, DEFECTMASK& set);
// The fill itself: each pixel of frame flagged (non-zero) in flags, of the
// same layout, takes the mean of the nearest unflagged pixel to the left, to
// the right, above and below, truncated; a pixel with none keeps its value.
bool FillFlaggedPixels(CDibImage& frame, const CDibImage& flags, std::vector<uint32_t>& work);
