#pragma once
// The cameras found at start-up, shown by the camera picker. Enumerate scans
// the five camera families in a fixed order: USB3 disk-interface cameras,
// USB2 driver cameras, video devices, ROIC boards, USB3-J5 cameras. Each
// step asks its own process-wide source, so tests give simulated devices.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a camera was found.
enum : int32_t {
    CAMIF_USB2DRIVER = 0x100,
    CAMIF_DIRECTSHOW = 0x200,
    CAMIF_USB3DISK = 0x500,
    CAMIF_USB3J5 = 0x600,
    CAMIF_ROIC = 0xA00,
};

constexpr int32_t CAMERALIST_NAME_LENGTH = 64;
constexpr int32_t CAMERALIST_UNITS = 8;
constexpr int32_t CAMERALIST_VIDEO_SLOTS = 8;
constexpr int32_t CAMERALIST_VIDEO_NAME_LENGTH = 128;

struct CAMERALISTENTRY {
    int32_t InterfaceKind;
    int32_t CameraKind;  // CAMKIND; 1 for every video device
    int32_t UnitNumber;  // the index the device is opened by
    char16_t DisplayName[CAMERALIST_NAME_LENGTH];  // cut to 63 units
};
static_assert(sizeof(CAMERALISTENTRY) == 140);

class CCameraList {
public:
    CCameraList() = default;

    // Empties the list, scans the five families and returns the count.
    int32_t Enumerate();
    void Clear();

    // USB2 driver cameras: one entry per answering unit of model row `code`;
    // video devices: one entry for the device at position `code`. Returns 1.
    int32_t AddEntries(int32_t interfaceKind, int32_t code, std::u16string_view name);
    // One entry: kind `code` and `unit` (a video device: kind 1, unit `code`).
    int32_t AddEntry(int32_t interfaceKind, int32_t code, std::u16string_view name, int32_t unit);
    // The units 0-7 of model row `row` that answer, into m_ProbedUnits; the count.
    int32_t ProbeUnits(int32_t row);
    // The names of the first 8 video devices (an unnamed device keeps its
    // slot empty); 1 when devices could be listed, 0 when there are none.
    int32_t EnumDirectShowDevices(char16_t (*names)[CAMERALIST_VIDEO_NAME_LENGTH]);

    std::vector<CAMERALISTENTRY> m_Entries;
    int32_t m_EntryCount = 0;
    int32_t m_ProbedUnits[CAMERALIST_UNITS] = {};

private:
    void AddUsb3DiskCameras();
    void AddUsb2Cameras();
    void AddVideoDevices();
    void AddRoicBoards();
    void AddJ5Cameras();
};

// The number of present devices whose name (the friendly name, else the USB
// product string) is exactly `name`; 0 when none.
int32_t CountPresentDevicesByName(std::u16string_view name);
