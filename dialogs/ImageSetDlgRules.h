#pragma once
// The rules of the single-page image settings dialog, without a window:
// which controls a camera cannot use, which kinds turn their Bayer phase
// with a mirror, and which camera setting each slider row edits.
#include <cstdint>
#include <vector>

class CCameraContext;

// Control ids first to last.
struct IDRANGE {
    int32_t First;
    int32_t Last;
    bool operator==(const IDRANGE&) const = default;
};

// What the disabling depends on.
struct IMAGESETCAMERA {
    int32_t Kind = 0;
    int32_t Color = 0;     // "Color": 2 colour
    int32_t AutoIris = 0;  // 1 drives the exposure, 2 the gain
    bool ExposureControl = false;
};

// The control ranges to disable, in the order the rules are checked (a
// range can appear more than once).
std::vector<IDRANGE> ImageSetDisabledRanges(const IMAGESETCAMERA& camera);
// Whether id lies in one of ranges.
bool InRanges(const std::vector<IDRANGE>& ranges, int32_t id);

// The kind has colour gains of its own.
bool HasColorGainsOfKind(int32_t kind);
// The kind's Bayer phase turns 0<->1, 2<->3 with the vertical mirror, and
// 0<->2, 1<->3 with the horizontal one.
bool PhaseFollowsMirrorV(int32_t kind);
bool PhaseFollowsMirrorH(int32_t kind);
constexpr int32_t SwapPhaseV(int32_t phase) { return phase ^ 1; }
constexpr int32_t SwapPhaseH(int32_t phase) { return phase ^ 2; }

// The dialog's slider rows, by slider id (edit id + 1, spin id + 2).
enum IMAGESETROW : int32_t {
    ISROW_BAYER_B = 0,  // labelled "B ゲイン", edits Bayer.R_Gain
    ISROW_BAYER_G,
    ISROW_BAYER_R,      // labelled "R ゲイン", edits Bayer.B_Gain
    ISROW_BRIGHTNESS,
    ISROW_CONTRAST,
    ISROW_HUE,
    ISROW_SATURATION,
    ISROW_SHARPNESS,
    ISROW_GAMMA,
    ISROW_GLOBALGAIN,
    ISROW_COLORGAIN_G1,
    ISROW_COLORGAIN_R,
    ISROW_COLORGAIN_B,
    ISROW_COLORGAIN_G2,
    ISROW_EXPOSURE,
    ISROW_COUNT,
};

struct IMAGESETROWINFO {
    int32_t SliderId;
    const char* Japanese;  // the row's label
    const char* English;
};
extern const IMAGESETROWINFO kImageSetRows[ISROW_COUNT];

// The camera setting a row edits.
int32_t& ImageSetRowSetting(CCameraContext& camera, IMAGESETROW row);
// The row of an edit id, or ISROW_COUNT.
IMAGESETROW ImageSetRowOfEdit(int32_t editId);
