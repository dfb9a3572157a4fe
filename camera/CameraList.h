#pragma once
// The cameras found at start-up, shown by the camera picker.
#include <cstdint>
#include <vector>

// How a camera was found.
enum : int32_t {
    CAMIF_USB2DRIVER = 0x100,
    CAMIF_DIRECTSHOW = 0x200,
    CAMIF_USB3DISK = 0x500,
    CAMIF_USB3J5 = 0x600,
    CAMIF_ROIC = 0xA00,
};

struct CAMERALISTENTRY {
    int32_t InterfaceKind;
    int32_t CameraKind;        // CAMKIND; 1 for every video device
    int32_t UnitNumber;        // the index the device is opened by
    char16_t DisplayName[64];  // cut to 63 units
};

class CCameraList {
public:
    // Discovers the connected cameras into the list and returns their number.
    int32_t Enumerate();
    void Clear() { m_Entries.clear(); }
    const std::vector<CAMERALISTENTRY>& Entries() const { return m_Entries; }

private:
    std::vector<CAMERALISTENTRY> m_Entries;
};
