#include "drivers/j5/Roic64Sdk.h"

CRoic64Sdk::~CRoic64Sdk()
{
    // A capture thread still running on this object is told to stop and
    // waited for, so that the object never goes away under it.
    m_CaptureState = ROIC_STATE_STOP;
    if (m_CaptureThread.joinable())
        m_CaptureThread.join();
}

uint32_t CRoic64Sdk::GetRawFrameSize() const
{
    return uint32_t(m_Width) * uint32_t(m_Height) * 4u;
}
