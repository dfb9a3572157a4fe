/*
 * Deletes a counted object when the count drops from 1 to 0.
 */
#include "imaging/fusion/RefTarget.h"

namespace FUSION {

CRefTarget::~CRefTarget() = default;

void CRefTarget::ReleaseRef() const noexcept
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

}  // namespace FUSION
