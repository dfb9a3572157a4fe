// CCameraContext: the family objects that serve the kind, the camera's
// identification memory, the devices of the kind and their presence.
#include "camera/CameraContext.h"

#include "camera/UsbDeviceDirectory.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/roic/RoicLink.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "media/Capture.h"
#include "platform/BlockDeviceList.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// USB2 kinds whose board holds the identification memory.
constexpr KindSet kIdMemoryBoardKinds = "3-8, 11, 12, 17, 22, 75-95";

}  // namespace

// Null when the kind is not a USB3-J5 kind and also when its object was never made, so callers
// need just one test before they fall through to the kind switch. The pointer is borrowed: the
// context's smart pointer keeps the object, and the pointer must not outlive it.
CRadUvaU3J5Base* CCameraContext::ServingJ5() const
{
    return IsJ5Kind() ? m_pJ5.get() : nullptr;
}

// The kind list is the only gate here; the family is not checked, so a caller must pass a list
// that names USB2 kinds. An object held for a kind outside the list yields null.
CZCMSdkLib* CCameraContext::ServingUsb2(const KindSet& kinds) const
{
    return kinds.Has(m_Kind) ? m_pUsb2.get() : nullptr;
}

CZCMSdkLib* CCameraContext::ServingUsb2Family() const
{
    return CamKind::FamilyOf(m_Kind) == CAMFAMILY::Usb2 ? m_pUsb2.get() : nullptr;
}

CRadUvaUSB3Lib* CCameraContext::ServingUsb3Disk() const
{
    return CamKind::FamilyOf(m_Kind) == CAMFAMILY::Usb3Disk ? m_pUsb3Disk.get() : nullptr;
}

// J5 comes first, then the USB2 boards in kIdMemoryBoardKinds. A null byte pointer or a kind that
// nothing serves gives 0, and this method then writes nothing through the pointer.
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

// For DirectShow this reads the name list that EnumerateDevices fills, so a device counts as
// present only after that call. Other families ask their driver object, and a missing object reads
// as absent.
int32_t CCameraContext::IsDevicePresent(int32_t index)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->IsDevicePresent(index);
    switch (CamKind::FamilyOf(m_Kind)) {
    case CAMFAMILY::DirectShow:
        return index >= 0 && index < CAPTURE_MAX_DEVICES && m_DeviceNames[index][0] != 0;
    case CAMFAMILY::Roic:
        return m_pRoic ? m_pRoic->IsDevicePresent(index) : 0;
    case CAMFAMILY::Usb2:
        return m_pUsb2 ? m_pUsb2->IsDevicePresent(index) : 0;
    case CAMFAMILY::Usb3Disk:
        return m_pUsb3Disk ? m_pUsb3Disk->IsDevicePresent(index) : 0;
    default:
        return 0;
    }
}

int32_t CCameraContext::ReadBoardBlock(int32_t device, int32_t addressWidth, uint16_t address, int32_t length,
                                       uint8_t* destination)
{
    CZCMSdkLib* usb2 = ServingUsb2(kIdMemoryBoardKinds);
    return usb2 ? usb2->ReadDataBlock(device, addressWidth, address, length, destination) : 0;
}

// The result's meaning depends on the family: a board or device count from the driver object for
// some, but for disk drives just 1 or 0, with the number found in m_DriveCount.
int32_t CCameraContext::EnumerateDevices()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetMaxDeviceCount();
    switch (CamKind::FamilyOf(m_Kind)) {
    case CAMFAMILY::DirectShow:
        // Clearing before the null test means that names from an earlier scan are gone even when
        // there is no capture object.
        ClearDeviceLists();
        return m_pCapture ? m_pCapture->EnumDeviceNames(m_DeviceNames) : 0;
    case CAMFAMILY::Roic:
        return m_pRoic ? m_pRoic->m_BoardCount : 0;
    case CAMFAMILY::Usb2:
        return m_pUsb2 ? m_pUsb2->GetMaxDeviceCount() : 0;
    case CAMFAMILY::Usb3Disk:
        return m_pUsb3Disk ? m_pUsb3Disk->GetMaxDeviceCount() : 0;
    case CAMFAMILY::DiskDrive:
        return EnumerateDiskDrives();
    default:
        return 0;
    }
}

void CCameraContext::ClearDeviceLists()
{
    std::fill(std::begin(m_DriveList), std::end(m_DriveList), 0);
    m_DriveCount = 0;
    std::memset(m_DeviceNames, 0, sizeof m_DeviceNames);
}

int32_t CCameraContext::EnumerateDiskDrives()
{
    ClearDeviceLists();
    // The whole USB disks that nothing uses, in name order; the list keeps
    // their positions in that order, as many as it has room for.
    const size_t count = std::min(GetBlockDeviceLister().ListUnusedUsbDisks().size(), std::size(m_DriveList));
    for (size_t i = 0; i < count; ++i)
        m_DriveList[i] = int32_t(i);
    m_DriveCount = int32_t(count);
    return count > 0 ? 1 : 0;
}

// -1 stands for no device, because 0 is a valid index.
int32_t CCameraContext::GetDeviceIndex()
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->GetOpenedInstance();
    switch (CamKind::FamilyOf(m_Kind)) {
    case CAMFAMILY::DirectShow:
        return m_pCapture ? m_pCapture->m_DeviceIndex : -1;
    case CAMFAMILY::Roic:
        return m_pRoic ? m_pRoic->m_BoardNumber : -1;
    case CAMFAMILY::Usb2:
        return m_pUsb2 ? m_pUsb2->GetDeviceIndex() : -1;
    case CAMFAMILY::Usb3Disk:
        return m_pUsb3Disk ? m_pUsb3Disk->GetDeviceIndex() : -1;
    default:
        return -1;
    }
}

int32_t CCameraContext::IsDeviceLost()
{
    if (CRadUvaUSB3Lib* disk = ServingUsb3Disk())
        return disk->IsDeviceGone() ? 1 : 0;
    return 0;
}

int32_t CCameraContext::IsUnitAttached(int32_t index)
{
    switch (CamKind::FamilyOf(m_Kind)) {
    case CAMFAMILY::Roic:
        // Needs no driver object, unlike the other families here: with two boards counted, index 0
        // and 1 answer 1 and index 2 answers 0.
        return index >= 0 && RoicCountBoards() > index ? 1 : 0;
    case CAMFAMILY::Usb2: {
        if (!m_pUsb2)
            return 0;
        const std::string base(m_pUsb2->m_DeviceBaseName);
        const std::vector<USBDEVICEENTRY> devices = GetUsbDeviceDirectory().ListDevices();
        return std::any_of(devices.begin(), devices.end(),
                           [&](const USBDEVICEENTRY& device) {
                               // Base name and unit must both match. An empty base name matches
                               // nothing, so a directory entry without a name can't pass as this
                               // camera.
                               return !base.empty() && device.deviceBase == base && device.unit == index;
                           })
                   ? 1
                   : 0;
    }
    case CAMFAMILY::Usb3Disk:
        return m_pUsb3Disk && m_pUsb3Disk->IsUnitAttached(index) ? 1 : 0;
    default:
        return 0;
    }
}
