// CCameraContext: the family objects that serve the kind, the camera's
// identification memory and device presence.
#include "camera/CameraContext.h"

#include "drivers/direct/RadUvaUSB3Lib.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "media/Capture.h"

namespace {

// USB2 kinds whose board holds the identification memory.
constexpr KindSet kIdMemoryBoardKinds = "3-8, 11, 12, 17, 22, 75-95";

}  // namespace

CRadUvaU3J5Base* CCameraContext::ServingJ5() const
{
    return IsJ5Kind() ? m_pJ5.get() : nullptr;
}

CZCMSdkLib* CCameraContext::ServingUsb2(const KindSet& kinds) const
{
    return kinds.Has(m_Kind) ? m_pUsb2.get() : nullptr;
}

CRadUvaUSB3Lib* CCameraContext::ServingUsb3Disk() const
{
    return CamKind::FamilyOf(m_Kind) == CAMFAMILY::Usb3Disk ? m_pUsb3Disk.get() : nullptr;
}

int32_t CCameraContext::ReadIdByte(uint16_t address, uint8_t* byte)
{
    if (!byte)
        return 0;
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->ReadEeprom(address, byte);
    if (CZCMSdkLib* usb2 = ServingUsb2(kIdMemoryBoardKinds))
        return usb2->ReadRegister16(address, byte);
    return 0;
}

int32_t CCameraContext::IsDevicePresent(int32_t index)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->IsDevicePresent(index);
    switch (CamKind::FamilyOf(m_Kind)) {
    case CAMFAMILY::DirectShow:
        return index >= 0 && index < CAPTURE_MAX_DEVICES && m_DeviceNames[index][0] != 0;
    case CAMFAMILY::Roic:
        return m_pRoic && index >= 0 && index < m_pRoic->m_BoardCount;
    case CAMFAMILY::Usb2:
        return m_pUsb2 ? m_pUsb2->IsDevicePresent(index) : 0;
    case CAMFAMILY::Usb3Disk:
        return m_pUsb3Disk ? m_pUsb3Disk->IsDevicePresent(index) : 0;
    default:
        return 0;
    }
}
