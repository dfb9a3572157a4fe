/*
 * Recognises a camera by its identification sector, then passes status, command and image
 * transfers to the block device at fixed offsets. The private constructor leaves Identify as the
 * way to a link, so the check comes before the first command.
 */
#include "drivers/disk/DiskCameraLink.h"

#include <cstring>

bool IsDiskCameraSector(const uint8_t* sector, uint16_t modelCode)
{
    // The compared 21 bytes end after "Camera", so the version text is ignored. Model 0x0680 needs
    // 0x80 in byte 26 and 0x06 in byte 27.
    return std::memcmp(sector, USB3DISK_SIGNATURE, USB3DISK_SIGNATURE_COMPARED) == 0 &&
           sector[USB3DISK_MODEL_LOW] == uint8_t(modelCode) && sector[USB3DISK_MODEL_LOW + 1] == uint8_t(modelCode >> 8);
}

bool ReadsAsDiskCamera(IBlockDevice& device, uint16_t modelCode)
{
    CAlignedBuffer sector(USB3DISK_SECTOR);
    return sector.Data() && device.Read(USB3DISK_STATUS_OFFSET, sector.Data(), USB3DISK_SECTOR) == BLOCKIO::Done &&
           IsDiskCameraSector(sector.Data(), modelCode);
}

std::unique_ptr<CDiskCameraLink> CDiskCameraLink::Identify(std::unique_ptr<IBlockDevice> device, uint16_t modelCode)
{
    if (!device || !ReadsAsDiskCamera(*device, modelCode))
        return nullptr;
    return std::unique_ptr<CDiskCameraLink>(new CDiskCameraLink(std::move(device)));
}

BLOCKIO CDiskCameraLink::ReadStatus(uint8_t* sector)
{
    return m_Device->Read(USB3DISK_STATUS_OFFSET, sector, USB3DISK_SECTOR);
}

BLOCKIO CDiskCameraLink::WriteCommand(const uint8_t* sector)
{
    return m_Device->Write(USB3DISK_COMMAND_OFFSET, sector, USB3DISK_SECTOR);
}

BLOCKIO CDiskCameraLink::ReadFrame(uint8_t* buffer, size_t bytes)
{
    return m_Device->Read(USB3DISK_IMAGE_OFFSET, buffer, bytes);
}
