#pragma once
// The sector protocol of the USB3 disk-interface cameras, and the one
// object that may write to a disk: a link is only made from a disk whose
// identification sector names the camera, and it touches no sector but
// the camera's three (status, command, image).
#include "platform/BlockDevice.h"

#include <cstdint>
#include <memory>

constexpr uint64_t USB3DISK_STATUS_OFFSET = 0x20000;
constexpr uint64_t USB3DISK_COMMAND_OFFSET = 0x20200;
constexpr uint64_t USB3DISK_IMAGE_OFFSET = 0x20400;
constexpr size_t USB3DISK_SECTOR = BLOCK_SECTOR_BYTES;

// The identification text; a camera is recognised by its first 21 bytes.
constexpr char USB3DISK_SIGNATURE[] = "ZORVIK USB 3.0 Camera V1.0";
constexpr size_t USB3DISK_SIGNATURE_COMPARED = 21;
constexpr size_t USB3DISK_MODEL_LOW = 26;  // the model code, low then high byte
constexpr size_t USB3DISK_READY_FLAG = 256;
constexpr size_t USB3DISK_REGISTER8 = 257;
constexpr size_t USB3DISK_REGISTER16 = 258;  // little-endian

// Command codes (byte 0 of the command sector).
constexpr uint8_t USB3DISK_CMD_START = 16;
constexpr uint8_t USB3DISK_CMD_WRITE = 32;
constexpr uint8_t USB3DISK_CMD_READ = 33;

// True when a 512-byte sector is the identification sector of modelCode.
bool IsDiskCameraSector(const uint8_t* sector, uint16_t modelCode);
// Reads the identification sector of device: true when it names modelCode.
bool ReadsAsDiskCamera(IBlockDevice& device, uint16_t modelCode);

class CDiskCameraLink {
public:
    // A link over device when its identification sector names modelCode,
    // else null (and the device is closed).
    static std::unique_ptr<CDiskCameraLink> Identify(std::unique_ptr<IBlockDevice> device, uint16_t modelCode);

    // sector: USB3DISK_SECTOR bytes on a sector boundary.
    BLOCKIO ReadStatus(uint8_t* sector);
    BLOCKIO WriteCommand(const uint8_t* sector);
    // One frame of bytes (whole sectors) into an aligned buffer.
    BLOCKIO ReadFrame(uint8_t* buffer, size_t bytes);

private:
    explicit CDiskCameraLink(std::unique_ptr<IBlockDevice> device) : m_Device(std::move(device)) {}
    std::unique_ptr<IBlockDevice> m_Device;
};
