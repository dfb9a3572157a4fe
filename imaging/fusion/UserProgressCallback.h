#pragma once
// Adapter that an engine puts between its filter and a progress receiver: the
// filter reports lines, the adapter turns the count of lines done into a value
// within the receiver's range and passes on only values that changed.
#include "imaging/fusion/ProgressCallback.h"

namespace FUSION {

class CFilter;

class CUserProgressCallback : public CProgressCallback {
public:
    void SetReceiver(const CRef<CProgressCallback>& receiver) { m_Receiver = receiver; }
    const CRef<CProgressCallback>& GetReceiver() const { return m_Receiver; }
    // Starts an operation (adding an image, reconstructing) of totalSteps steps.
    void Begin(int32_t totalSteps);
    // Starts a filter pass; the filter reads it back through GetTotal.
    void SetPassTotal(int32_t passTotal) { m_PassTotal = passTotal; }
    int32_t GetStepsDone() const { return m_StepsDone; }
    int32_t GetTotalSteps() const { return m_TotalSteps; }

    // One step done; the step number itself is not used.
    bool Progress(int32_t step) override;
    int32_t GetTotal() override { return m_PassTotal; }
    CRef<CProgressCallback> Clone() const override;

    // With a receiver, makes the adapter when there is none, points it at the
    // receiver and hands it to the filter; without one, takes the filter's
    // progress away and lets go of the adapter.
    static void Attach(CRef<CUserProgressCallback>& adapter, CFilter& filter,
                       const CRef<CProgressCallback>& receiver);
    // The value for the receiver after stepsDone of totalSteps steps.
    static int32_t ScaleValue(int32_t stepsDone, int32_t totalSteps, int32_t range);
    // Forgets the last value reported (by any adapter of the process).
    static void ResetLastValue();

private:
    int32_t m_StepsDone = 0;
    int32_t m_PassTotal = 0;
    int32_t m_TotalSteps = 0;
    CRef<CProgressCallback> m_Receiver;
};

}  // namespace FUSION
