#pragma once
// The auto-exposure (auto iris) controller: keeps the mean level of the
// measuring area near the target by scaling the exposure or the global gain.
// It acts only after five out-of-band frames in a row, limits each change to
// a step that halves while the control overshoots both ways, and paces its
// changes by the display rate.
//
// Pure logic: the caller measures the mean, reads the clock (milliseconds,
// wrapping; differences are taken unsigned) and applies the value it gets
// back. One state serves the whole process (both image windows feed one
// history); every call runs under its mutex.
#include <cstdint>
#include <mutex>
#include <optional>

// Auto-iris modes of the camera record ("AutoIris").
enum : int32_t {
    AUTOIRIS_OFF = 0,
    AUTOIRIS_EXPOSURE = 1,
    AUTOIRIS_GAIN = 2,
};

// What one frame gives the controller.
struct AEFRAME {
    uint32_t now;       // millisecond clock
    int32_t mode;       // AUTOIRIS_*
    int32_t mean;       // measured mean level; 0 counts as 1
    int32_t level;      // target level ("AILevel")
    double displayFps;  // display rate; 0: no pacing
};

// The decision of one frame.
struct AEDECISION {
    int32_t result = 0;     // 0: off or paced; 1 otherwise
    bool adjust = false;    // out of band for five frames: a new value is due
    double ratio = 1.0;     // target / mean, limited to 1 -+ step
};

// What a new value is computed from, read from the camera only when a
// decision asks for an adjustment.
struct AEVALUES {
    int32_t mode;        // AUTOIRIS_EXPOSURE or AUTOIRIS_GAIN
    int32_t kind;        // CAMKIND of the camera
    int32_t mean;        // as measured (0 counts as 1)
    int32_t level;       // target level
    int64_t current;     // exposure ("Exposure") or the camera's global gain
    int64_t minimum;     // the range of that value
    int64_t maximum;
    int64_t globalGain;  // kind 110 steps its exposure by its global gain
};

// The controller's state, for inspection.
struct AESTATE {
    bool started;
    double step;
    uint32_t lastAdjust;
    bool upperClamp;
    uint32_t upperStart;
    bool lowerClamp;
    uint32_t lowerStart;
    uint32_t lastHalving;
    int32_t history[5];
    int32_t historyIndex;
};

class CAutoExposure {
public:
    CAutoExposure() = default;
    CAutoExposure(const CAutoExposure&) = delete;
    CAutoExposure& operator=(const CAutoExposure&) = delete;

    // The one controller of the process.
    static CAutoExposure& Shared();

    // Runs the controller for one frame: clamp windows, step, band history
    // and pacing.
    AEDECISION Step(const AEFRAME& frame);
    // The new exposure or gain for an adjusting decision, limited to the
    // range; none when nothing is to change (kind 110 with a gain that is
    // far from every table entry, or a decision that does not adjust).
    static std::optional<int64_t> NewValue(const AEDECISION& decision, const AEVALUES& values);

    AESTATE State() const;

    // The initial step and the bounds of the band.
    static constexpr double kInitialStep = 0.2;
    static constexpr double kBandLow = 0.8;
    static constexpr double kBandHigh = 1.2;

private:
    void Start(uint32_t now);
    void UpdateWindows(uint32_t now);
    double ClampRatio(double ratio);
    bool RecordBand(double ratio);
    bool Paced(uint32_t now, double displayFps);

    mutable std::mutex m_Lock;
    AESTATE m_State = {};
};

// The inverse-stepping kinds: a larger exposure value darkens the picture.
bool IsInverseExposureKind(int32_t kind);
// Kind 110's step index for a global gain: the largest table index whose
// value lies within 300 of the gain, 0 when none does.
int32_t GainStepIndex110(int64_t gain);
// The pacing wait in ms for a display rate: 50000 / fps^2, at most 2000;
// 0 for a rate of 0.
uint32_t PacingWait(double displayFps);
