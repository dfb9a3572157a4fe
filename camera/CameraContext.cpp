#include "camera/CameraContext.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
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
    // The ROIC capture thread runs the object's code: it is stopped and
    // joined before the object goes. Each driver object closes its device
    // in its destructor.
    if (m_pRoic)
        m_pRoic->StopCapture();
    // A disk camera's stop may leave its thread finishing a read the kernel
    // holds: the close waits for it while the whole object is still there.
    if (m_pUsb3Disk)
        m_pUsb3Disk->CloseDevice();
    m_pRoic.reset();
    m_pJ5.reset();
    m_pUsb3Disk.reset();
    m_pUsb2.reset();
    m_pCapture.reset();
    ClearDeviceLists();
    m_Kind = 0;
    return 1;
}
