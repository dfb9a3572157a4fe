#pragma once
// The base of the FX3 camera device: its part of the machine-wide device
// table, the enumeration of the FX3 bridges into it and the opening of a
// table entry. The bridges are the USB devices that the site's udev rules
// tag ZM_FX3=1 (tools/udev/); an entry's path has the form
// \\?\usb#vid_VVVV&pid_PPPP#<serial, else bus-ports>#{interface class}.
#include "drivers/j5/Fx3DeviceTable.h"
#include "platform/UsbDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The driver's device-interface class {328184C5-93E6-49B7-94B8-2ADA13AABB39},
// in its 16-byte memory form.
extern const uint8_t FX3_INTERFACE_GUID[16];

// The record that went in front of every transfer of the bridge's driver
// (38 bytes). Here its fields are the arguments and results of a transfer;
// nothing of it is sent.
#pragma pack(push, 1)
struct FX3TRANSFERHEADER {
    uint8_t RequestType;
    uint8_t Request;
    uint16_t Value;
    uint16_t Index;
    uint16_t Length;
    uint32_t TimeoutSeconds;
    uint8_t Reserved1;
    uint8_t Endpoint;
    uint32_t DriverStatus;
    uint32_t UsbStatus;
    uint32_t Reserved2;
    uint32_t Reserved3;
    uint32_t DataOffset;
    uint32_t DataLength;
};
#pragma pack(pop)
static_assert(sizeof(FX3TRANSFERHEADER) == 38);
static_assert(offsetof(FX3TRANSFERHEADER, Endpoint) == 13 && offsetof(FX3TRANSFERHEADER, DataLength) == 34);

// The data area of a vendor request.
constexpr uint16_t FX3_CONTROL_DATA_SIZE = 64;
constexpr int32_t FX3_DEBUG_PATH_LENGTH = 512;

using FX3HANDLE = std::shared_ptr<CUsbDevice>;

// The table entry's path of a listed device under an interface class.
std::u16string Fx3DevicePath(const USBDEVICEINFO& device, const uint8_t* interfaceGuid);
// The ids at characters 12-15 and 21-24 of a path; false when not hex.
bool ParseFx3PathIds(const char16_t* path, uint16_t& vendorId, uint16_t& productId);

class CFx3Api {
public:
    CFx3Api();
    virtual ~CFx3Api();
    CFx3Api(const CFx3Api&) = delete;
    CFx3Api& operator=(const CFx3Api&) = delete;

    int32_t SetInterfaceGuid(const uint8_t* guid);
    // Adds the present bridges not yet in the table; the entry count.
    int32_t EnumerateDevices();
    int32_t OpenTableEntry(FX3HANDLE* handle, int32_t index, int32_t overlapped);
    int32_t IsTableEntryUsable(int32_t index);

    // Reads of the process's table.
    int32_t GetEntryCount() const;
    // The entry at index 0-31; false outside.
    bool GetEntry(int32_t index, FX3DEVICEENTRY& entry) const;
    int32_t GetSelectedIndex() const { return m_SelectedIndex; }
    uint16_t GetSelectedProductId() const;
    int32_t GetLastSubmissionError() const { return m_LastSubmissionError; }

protected:
    // The driver calls, on the seam. Each answers 1 on success, 0 on failure.
    // A vendor request with its 64-byte data area; the bytes back, -1 on failure.
    int32_t SendControlTransfer(CUsbDevice& device, FX3TRANSFERHEADER& record, uint8_t* data);
    // A bulk transfer waited for up to timeoutMs; a time-out cancels it.
    USBRESULT RunBulkTransfer(CUsbDevice& device, uint8_t endpoint, uint8_t* buffer, size_t length,
                              uint32_t timeoutMs);
    int32_t ResetPipe(CUsbDevice& device, uint8_t endpoint);
    int32_t ResetPort(CUsbDevice& device);
    int32_t QueryDeviceSpeed(CUsbDevice& device, int32_t* speed);
    int32_t CloseDeviceHandle(FX3HANDLE& handle);

    int32_t m_SelectedIndex = 0;
    uint8_t m_InterfaceGuid[16] = {};
    int32_t m_LastSubmissionError = 0;
    char16_t m_DebugLogPath[FX3_DEBUG_PATH_LENGTH] = {};

private:
    bool IsDefaultInterface() const;
    // Where the backend finds a table path, remembered for the entry opened
    // last (every vendor request opens its entry).
    std::string BackendPathOfEntry(const FX3DEVICEENTRY& entry);

    std::mutex m_OpenedLock;
    char16_t m_OpenedPath[FX3_PATH_LENGTH] = {};
    std::string m_OpenedBackendPath;
    uint64_t m_OpenedGeneration = 0;
};
