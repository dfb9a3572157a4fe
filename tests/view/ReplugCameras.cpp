/*
 * Keeps a simulated camera's driver link in step with unplugging, replugging and refused starts.
 */
#include "tests/view/ReplugCameras.h"

namespace zmtest {

bool CUnitLink::RefusesStart()
{
    if (m_Dead.load())
        return true;
    int32_t left = m_RefusedStarts.load();
    // A failed exchange reloads left, so racing starts never use up the same refusal.
    while (left > 0) {
        if (m_RefusedStarts.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

void CReplugCamera::Unplug()
{
    m_Link.Lose();
    Simulated().Unplug();
}

void CReplugCamera::Replug(int32_t refusedStarts)
{
    m_Link.RefuseStarts(refusedStarts);
    Simulated().Replug();
}

}  // namespace zmtest
