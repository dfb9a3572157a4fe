#pragma once
// The FX3 device object: the shared table of FX3 devices and the selected
// device's identification. Discovery gets one from the driver-object maker;
// the program has none until the FX3 transport exists.
#include <cstdint>

constexpr int32_t FX3_DEVICE_INFO_SIZE = 64;

class CZorCy3Cam {
public:
    virtual ~CZorCy3Cam() = default;
    // Refreshes the shared device table; the number of its entries.
    virtual int32_t EnumerateDevices() = 0;
    // Makes table entry n the selected device; 0 when it cannot be opened.
    virtual int32_t SelectDevice(int32_t n) = 0;
    // Allocates the transfer buffer when missing and resets the selected
    // device; 0 when the buffer cannot be allocated.
    virtual int32_t AllocateTransferBuffer() = 0;
    // The 64-byte information block of the selected device: bytes 2-3 the
    // product id (little-endian), bytes 8-23 the model text. Non-zero when read.
    virtual int32_t ReadDeviceInfo(uint8_t* block) = 0;
};
