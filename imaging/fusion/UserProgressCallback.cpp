/*
 * Counts the steps a filter reports, scales the count to the receiver's range and forwards it only
 * when it differs from the last value forwarded. Attach connects receiver, adapter and filter;
 * Begin then sets the step total, since with a total of 0 the raw count goes out unscaled.
 */
#include "imaging/fusion/UserProgressCallback.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "imaging/fusion/Filter.h"

namespace FUSION {

namespace {

// The last value any adapter passed on; one value for the whole process.
// Atomic, because engines may run on several threads at once.
constexpr int32_t NoValue = std::numeric_limits<int32_t>::min();
std::atomic<int32_t> g_LastValue{NoValue};

}  // namespace

void CUserProgressCallback::Begin(int32_t totalSteps)
{
    m_StepsDone = 0;
    m_TotalSteps = totalSteps;
}

int32_t CUserProgressCallback::ScaleValue(int32_t stepsDone, int32_t totalSteps, int32_t range)
{
    if (totalSteps <= 0 || range <= 0)
        return stepsDone;
    // Clamping holds surplus steps at the end of the range, and the 64-bit product cannot
    // overflow: 50 of 200 steps with range 100 give 5000 / 200 = 25.
    const int64_t done = std::clamp<int64_t>(stepsDone, 0, totalSteps);
    return static_cast<int32_t>(done * range / totalSteps);
}

bool CUserProgressCallback::Progress(int32_t)
{
    ++m_StepsDone;
    if (!m_Receiver)
        return true;
    const int32_t value = ScaleValue(m_StepsDone, m_TotalSteps, m_Receiver->GetTotal());
    // Swap and comparison are one atomic step, so two threads bringing the same new value in
    // succession forward it once.
    if (g_LastValue.exchange(value, std::memory_order_relaxed) == value)
        return true;
    return m_Receiver->Progress(value);
}

CRef<CProgressCallback> CUserProgressCallback::Clone() const { return new CUserProgressCallback; }

void CUserProgressCallback::Attach(CRef<CUserProgressCallback>& adapter, CFilter& filter,
                                  const CRef<CProgressCallback>& receiver)
{
    if (!receiver) {
        filter.SetProgress(nullptr);
        adapter.Release();
        return;
    }
    if (!adapter)
        adapter = new CUserProgressCallback;
    adapter->SetReceiver(receiver);
    filter.SetProgress(adapter);
}

void CUserProgressCallback::ResetLastValue() { g_LastValue.store(NoValue, std::memory_order_relaxed); }

}  // namespace FUSION
