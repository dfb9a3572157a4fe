#pragma once
// The cameras found at start-up, shown by the camera picker.
#include <cstdint>
#include <string>
#include <vector>

// Interface kinds of a discovered camera.
enum : int32_t {
    IF_USB2 = 0x100,
    IF_VIDEO = 0x200,
    IF_USB3_DISK = 0x500,
    IF_USB3_J5 = 0x600,
    IF_ROIC = 0xA00,
};

struct CAMERALISTENTRY {
    int32_t interfaceKind;
    int32_t kind;  // CAMKIND; 1 for every video device
    int32_t unit;  // the index OpenDevice receives; a video device's position in the enumeration
    std::u16string name;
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
