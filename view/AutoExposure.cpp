/*
 * Turns the measured mean of one frame into a limited correction ratio and, once that ratio has
 * stayed out of band, into a new exposure or gain. Step holds the lock and works on the shared
 * state in a fixed order: expire the clamp windows, limit the ratio, record it in the history,
 * test the pacing. NewValue uses no controller state; it takes the decision from Step with the
 * camera's values, picks a formula by mode and kind, and limits the result to the range.
 */
#include "view/AutoExposure.h"

#include <array>
#include <cmath>

namespace {

// Width of the clamp windows and the time after which a halved step goes
// back to its initial size, in ms.
constexpr uint32_t kClampWindow = 1500;
constexpr uint32_t kStepRecovery = 3000;
constexpr uint32_t kMaxPacingWait = 2000;
// The smallest value of an upward proportional step.
constexpr int64_t kMinUpwardValue = 5;

constexpr std::array<int32_t, 7> kInverseKinds = {86, 108, 109, 115, 116, 118, 141};
constexpr int32_t kGainSteppedKind = 110;

// Kind 110: gain value of step index i + 1.
constexpr std::array<int32_t, 33> kGainSteps110 = {
    192, 303, 384, 445, 483, 512, 551, 592, 625, 659, 690, 720, 755, 775, 802, 823, 840,
    860, 870, 887, 904, 920, 931, 948, 962, 976, 993, 1000, 1010, 1013, 1020, 1023, 2000,
};
constexpr int64_t kGainStepReach = 300;

int64_t Limit(int64_t value, int64_t minimum, int64_t maximum)
{
    // The maximum is applied last, so it wins if a range arrives with its minimum above its
    // maximum.
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    return value;
}

// A double truncated toward zero, kept inside what 64 bits hold.
int64_t Truncate(double value)
{
    constexpr double kBound = 9.0e18;
    // Only NaN differs from itself. It and values beyond 64 bits are caught before the cast,
    // because converting them to an integer is undefined.
    if (!(value == value))
        return 0;
    if (value > kBound)
        return int64_t(kBound);
    if (value < -kBound)
        return -int64_t(kBound);
    return int64_t(value);
}

int64_t ProportionalValue(int64_t current, double ratio)
{
    int64_t value = Truncate(double(current) * ratio);
    // Truncation could hold a small value in place: 3 at ratio 1.2 gives 3.6, cut back to 3.
    // Lifting it to 5 lets the next such step reach 6.
    if (ratio > 1.0 && value < kMinUpwardValue)
        value = kMinUpwardValue;
    return value;
}

int64_t InverseStepValue(const AEVALUES& v)
{
    const int64_t e = v.current;
    const int64_t mean = v.mean;
    const int64_t level = v.level;
    // The first match wins, so the +10 case is left for values from 801 to 1000. With level 100
    // and mean 140, 1200 becomes 1202, 900 becomes 910 and 500 becomes 540.
    if (mean > level + 15 && e > 1000)
        return e + 2;
    if (mean > level + 30 && e > 800)
        return e + 10;
    return level - mean < 0 ? e + 40 : e - 40;
}

std::optional<int64_t> GainSteppedValue(const AEVALUES& v)
{
    const int32_t index = GainStepIndex110(v.globalGain);
    if (index == 0)
        return std::nullopt;
    const int64_t e = v.current;
    if (v.maximum <= 0)
        return e;  // no range to step in
    const int64_t mean = v.mean;
    const int64_t level = v.level;
    // Index and maximum are both nonzero here, so the divisions are defined. Index 32, maximum
    // 640, level 100 and mean 120 give -20 / 0.25 = -80; with e at 500 the divisor stays -5 and
    // the value rises by 16.
    const float q = float(level - mean) / (float(index * 5) / float(v.maximum));
    float divisor = -5.0f;
    if (mean > level + 15 && e > 1000)
        divisor = -30.0f;
    else if (mean > level + 30 && e > 800)
        divisor = -20.0f;
    return e + Truncate(double(q / divisor));
}

}  // namespace

bool IsInverseExposureKind(int32_t kind)
{
    for (int32_t k : kInverseKinds)
        if (k == kind)
            return true;
    return false;
}

int32_t GainStepIndex110(int64_t gain)
{
    int32_t index = 0;
    for (size_t i = 0; i < kGainSteps110.size(); ++i) {
        const int64_t distance = gain - kGainSteps110[i];
        // No early exit: the last hit wins. Gain 192 gives 5, because 483 is 291 away and 512 is
        // 320 away; gain 1500 is near no entry and gives 0.
        if (distance < kGainStepReach && distance > -kGainStepReach)
            index = int32_t(i + 1);
    }
    return index;
}

uint32_t PacingWait(double displayFps)
{
    if (!(displayFps > 0.0))
        return 0;
    const double wait = 50000.0 / (displayFps * displayFps);
    // 30 fps waits 55 ms and 10 fps 500 ms; from 5 fps down the cap holds. Comparing as double
    // keeps a huge quotient out of the integer cast.
    return wait >= double(kMaxPacingWait) ? kMaxPacingWait : uint32_t(wait);
}

CAutoExposure& CAutoExposure::Shared()
{
    static CAutoExposure controller;
    return controller;
}

AESTATE CAutoExposure::State() const
{
    std::lock_guard lock(m_Lock);
    return m_State;
}

void CAutoExposure::Start(uint32_t now)
{
    // Step calls this with m_Lock already held; the mutex is not recursive, so it must not be
    // locked again here.
    m_State = {};
    m_State.started = true;
    m_State.step = kInitialStep;
    m_State.lastAdjust = now;
    m_State.upperStart = now;
    m_State.lowerStart = now;
}

void CAutoExposure::UpdateWindows(uint32_t now)
{
    AESTATE& s = m_State;
    // Expiry comes before the test for both flags, so that a clamp from an old window does not
    // count as an overshoot.
    if (now - s.upperStart > kClampWindow) {
        s.upperStart = now;
        s.upperClamp = false;
    }
    if (now - s.lowerStart > kClampWindow) {
        s.lowerStart = now;
        s.lowerClamp = false;
    }
    if (s.upperClamp && s.lowerClamp) {
        // Overshot both ways within one window: smaller steps.
        s.upperClamp = false;
        s.lowerClamp = false;
        s.upperStart = now;
        s.lowerStart = now;
        // Restarts the recovery time. Another double clamp before it runs out halves again, from
        // 0.1 to 0.05.
        s.lastHalving = now;
        s.step /= 2.0;
    }
    if (now - s.lastHalving > kStepRecovery)
        s.step = kInitialStep;
}

double CAutoExposure::ClampRatio(double ratio)
{
    AESTATE& s = m_State;
    if (ratio < 1.0 - s.step) {
        s.lowerClamp = true;
        ratio = 1.0 - s.step;
    }
    if (ratio > 1.0 + s.step) {
        s.upperClamp = true;
        ratio = 1.0 + s.step;
    }
    return ratio;
}

bool CAutoExposure::RecordBand(double ratio)
{
    AESTATE& s = m_State;
    // The bounds count as out of band because the ratio arrives already limited: at the initial
    // step it cannot go past 0.8 or 1.2.
    s.history[s.historyIndex] = ratio <= kBandLow || ratio >= kBandHigh ? 1 : 0;
    s.historyIndex = (s.historyIndex + 1) % 5;
    for (int32_t entry : s.history)
        if (!entry)
            return false;
    return true;
}

bool CAutoExposure::Paced(uint32_t now, double displayFps)
{
    if (now - m_State.lastAdjust < PacingWait(displayFps))
        return true;
    // The time restarts for each frame let through, whether or not that frame leads to a change.
    m_State.lastAdjust = now;
    return false;
}

AEDECISION CAutoExposure::Step(const AEFRAME& frame)
{
    std::lock_guard lock(m_Lock);
    if (!m_State.started)
        Start(frame.now);
    AEDECISION decision;
    if (frame.mode != AUTOIRIS_EXPOSURE && frame.mode != AUTOIRIS_GAIN)
        return decision;
    UpdateWindows(frame.now);
    const int32_t mean = frame.mean == 0 ? 1 : frame.mean;
    decision.ratio = ClampRatio(double(frame.level) / double(mean));
    // Recorded before the pacing test, so paced frames also count toward the five.
    const bool outOfBand = RecordBand(decision.ratio);
    if (Paced(frame.now, frame.displayFps))
        return decision;
    decision.result = 1;
    decision.adjust = outOfBand;
    return decision;
}

std::optional<int64_t> CAutoExposure::NewValue(const AEDECISION& decision, const AEVALUES& values)
{
    if (!decision.adjust)
        return std::nullopt;
    AEVALUES v = values;
    if (v.mean == 0)
        v.mean = 1;
    std::optional<int64_t> value;
    if (v.mode == AUTOIRIS_GAIN)
        value = ProportionalValue(v.current, decision.ratio);
    else if (v.mode != AUTOIRIS_EXPOSURE)
        return std::nullopt;
    else if (IsInverseExposureKind(v.kind))
        value = InverseStepValue(v);
    else if (v.kind == kGainSteppedKind)
        value = GainSteppedValue(v);
    else
        value = ProportionalValue(v.current, decision.ratio);
    if (!value)
        return std::nullopt;
    return Limit(*value, v.minimum, v.maximum);
}
