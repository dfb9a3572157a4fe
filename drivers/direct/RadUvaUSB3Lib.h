#pragma once
// The base of the USB3 cameras that present themselves as a disk.

class CRadUvaUSB3Lib {
public:
    CRadUvaUSB3Lib() = default;
    virtual ~CRadUvaUSB3Lib();
    CRadUvaUSB3Lib(const CRadUvaUSB3Lib&) = delete;
    CRadUvaUSB3Lib& operator=(const CRadUvaUSB3Lib&) = delete;
};
