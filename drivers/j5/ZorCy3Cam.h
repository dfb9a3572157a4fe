#pragma once
// One USB3-J5 camera device: vendor requests on the control endpoint, bulk
// transfers for status packets, frames and tagged read and write requests,
// and the register buses behind the FX3 bridge (CControllerBase). Discovery
// and the camera object each hold one.
#include "drivers/j5/ControllerBase.h"
#include "drivers/j5/Fx3Api.h"
#include "platform/MappedBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>

constexpr int32_t FX3_DEVICE_INFO_SIZE = 64;
constexpr int32_t FX3_STATUS_PACKET_SIZE = 64;
constexpr int32_t FX3_SERIAL_LENGTH = 32;
constexpr size_t FX3_TRANSFER_BUFFER_SIZE = 67108902;  // 64 MiB and a record
constexpr uint32_t FX3_MAX_BULK_LENGTH = 0x4000000;
constexpr uint8_t FX3_EP_DATA_IN = 0x81;
constexpr uint8_t FX3_EP_REQUEST_OUT = 0x01;
constexpr uint8_t FX3_EP_AUX_IN = 0x83;

// The block sent on endpoint 0x01 in front of a tagged read or write.
#pragma pack(push, 1)
struct FX3REQUESTHEADER {
    char Tag[4];  // "ZU3R" or "ZU3W"
    uint32_t Format;  // 2
    uint32_t AddressLow;
    uint32_t AddressHigh;
    uint32_t Length;
    uint8_t Zero[12];
};
#pragma pack(pop)
static_assert(sizeof(FX3REQUESTHEADER) == 32);
static_assert(offsetof(FX3REQUESTHEADER, Length) == 16);

// What the capture engine passes to the frame operations.
struct FX3FRAMEREQUEST {
    uint8_t StatusPacket[FX3_STATUS_PACKET_SIZE];  // u32 at 16: payload bytes
    uint32_t PacketWord;                           // packet bytes 32-35
    uint8_t* ReceiveBuffer;
    uint32_t BufferCapacity;
    uint32_t AuxLength;
};

class CZorCy3Cam : public CFx3Api, public CControllerBase {
public:
    // On the given interface class (16 bytes), or the bridge driver's.
    explicit CZorCy3Cam(const uint8_t* interfaceGuid = nullptr);
    ~CZorCy3Cam() override;

    // ---- device and frames -------------------------------------------------------
    virtual int32_t OpenDevice();
    virtual int32_t ReadStatusPacket(FX3FRAMEREQUEST* request);
    virtual int32_t ReadImage(FX3FRAMEREQUEST* request, uint32_t timeoutMs);
    virtual int32_t ReadAuxPipe(FX3FRAMEREQUEST* request);
    // The low 32 bits of *count are the bytes wanted; on success *count is
    // what came.
    virtual int32_t ReadImageRequest(FX3FRAMEREQUEST* request, uint64_t* count, uint32_t timeoutMs);
    virtual int32_t CloseDevice();  // 0
    virtual int32_t WriteDataRequest(uint64_t address, const uint8_t* buffer, uint32_t bufferSize, uint32_t length);
    virtual int32_t ReadImageRequestLarge(uint64_t address, uint8_t* buffer, uint32_t bufferSize, uint32_t length);
    virtual int32_t WriteVendor3C(uint8_t value);
    virtual int32_t ReadVendor3D(uint8_t* value);
    virtual int32_t TransferSync(const FX3HANDLE& handle, uint8_t* destination, uint32_t length, uint8_t endpoint,
                                 uint32_t* count);
    virtual int32_t BulkTransfer(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                 uint32_t* count);
    virtual int32_t BulkTransferTimeout(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                        uint32_t* count, uint32_t timeoutMs);
    virtual int32_t BulkTransfer3000(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                     uint32_t* count);

    // ---- controller -------------------------------------------------------------------
    int32_t ReleaseDevice() override;
    int32_t SelectDevice(int32_t index) override;
    int32_t ReadFpgaRegister16(uint16_t* value) override;
    int32_t ReadDeviceStatus(uint8_t* status) override;
    int32_t SendVendorCommandCC() override;
    int32_t I2cWrite(uint8_t address, const uint8_t* data, int32_t count, uint32_t timeoutMs) override;
    int32_t I2cRead(uint8_t address, uint8_t* data, int32_t count, uint32_t timeoutMs) override;
    int32_t WriteVendorD0(uint16_t address, uint32_t value) override;
    int32_t ReadVendorD1(uint16_t address, uint16_t* value) override;
    int32_t WriteVendor3E(uint16_t address, uint16_t value) override;
    int32_t ReadVendor3F(uint16_t address, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint8_t reg, uint8_t value) override;
    int32_t ReadFpgaRegister(uint8_t reg, uint8_t* value) override;
    int32_t WriteAuxDevice(uint8_t reg, uint8_t value) override;
    int32_t ReadAuxDevice(uint8_t reg, uint8_t* value) override;
    int32_t WriteEeprom(uint16_t address, uint8_t value) override;
    int32_t ReadEeprom(uint16_t address, uint8_t* value) override;
    int32_t AbortPipe() override;
    int32_t GetSerialNumber(char16_t* buffer) override;

    // ---- more of the device -----------------------------------------------------------
    // Allocates the transfer buffer when missing, then resets the device; 0
    // only when the buffer cannot be had.
    int32_t AllocateTransferBuffer();
    int32_t ResetDevice();
    int32_t ResetEndpoint(uint8_t endpoint);
    // 4 SuperSpeed or faster, 3 high, 2 full, 1 low, 0 unknown; 1 when opened.
    int32_t GetDeviceSpeed(int32_t* speed);
    // The 64-byte information block: bytes 2-3 the product id, 8-23 the
    // model text, 24-25 the firmware version, 52 the GPIO25 flag. 1 only when
    // all 64 bytes came.
    int32_t ReadDeviceInfo(uint8_t* block);
    int32_t ReadDeviceInfo2(uint8_t* block);
    int32_t SendVendorCommandC0();
    // On the given handle, else on the held one.
    int32_t PollStatus(const FX3HANDLE* handle);
    bool IsDeviceOpen() const;

private:
    // A vendor request with its 64-byte data area on its own handle (or the
    // given one); the data bytes back, -1 on failure.
    int32_t VendorRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                          const FX3HANDLE* handle = nullptr);
    int32_t ReadBlock(uint8_t request, uint8_t* block);
    int32_t RunBulk(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint, uint32_t* count,
                    uint32_t timeoutMs, bool poll);
    bool SendRequestHeader(const FX3HANDLE& handle, const char* tag, uint64_t address, uint32_t length);
    int32_t MoveTagged(const char* tag, uint64_t address, uint8_t* buffer, uint32_t bufferSize, uint32_t length);
    bool ReadChunksQueued(const FX3HANDLE& handle, uint8_t* buffer, uint32_t payload, uint32_t timeoutMs);
    // The held handle, opened when missing; `opened` tells whether this call did.
    FX3HANDLE HoldDevice(bool& opened);
    FX3HANDLE HeldDevice() const;
    void EndCall(bool opened);
    void ClearSerialCache();

    mutable std::mutex m_DeviceLock;  // guards m_Device
    FX3HANDLE m_Device;
    CMappedBuffer m_TransferBuffer;
    std::mutex m_SerialLock;
    char16_t m_SerialNumber[FX3_SERIAL_LENGTH] = {};
    std::mutex m_BusLock;
    std::mutex m_EepromLock;
};
