#pragma once
// The base of the USB2 driver cameras.

class CZCMSdkLib {
public:
    CZCMSdkLib() = default;
    virtual ~CZCMSdkLib();
    CZCMSdkLib(const CZCMSdkLib&) = delete;
    CZCMSdkLib& operator=(const CZCMSdkLib&) = delete;
};
