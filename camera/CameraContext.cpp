#include "camera/CameraContext.h"

#include "drivers/direct/RadUvaUSB3Lib.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "media/Capture.h"

#include <algorithm>
#include <cstring>

CCameraContext::CCameraContext() = default;

CCameraContext::~CCameraContext()
{
    FinalizeWriters();
    ReleaseCamera();
}

bool CCameraContext::HasSdkObject() const
{
    const bool any = m_pCapture || m_pUsb2 || m_pUsb3Disk || m_pJ5 || m_pRoic;
    return any && m_Kind != -1;
}

int32_t CCameraContext::DestroySdkObject()
{
    // Each driver object closes its device in its destructor.
    m_pRoic.reset();
    m_pJ5.reset();
    m_pUsb3Disk.reset();
    m_pUsb2.reset();
    m_pCapture.reset();
    std::fill(std::begin(m_DriveList), std::end(m_DriveList), 0);
    std::memset(m_DeviceNames, 0, sizeof m_DeviceNames);
    m_Kind = 0;
    return 1;
}
