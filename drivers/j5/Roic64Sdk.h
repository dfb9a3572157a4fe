#pragma once
// The controller of the 64x64 ROIC sensor head on a serial port.

class CRoic64Sdk {
public:
    CRoic64Sdk() = default;
    virtual ~CRoic64Sdk();
    CRoic64Sdk(const CRoic64Sdk&) = delete;
    CRoic64Sdk& operator=(const CRoic64Sdk&) = delete;
};
