#include "drivers/j5/Roic64Sdk.h"

CRoic64Sdk::~CRoic64Sdk() = default;

uint32_t CRoic64Sdk::GetRawFrameSize() const
{
    return uint32_t(m_Width) * uint32_t(m_Height) * 4u;
}
