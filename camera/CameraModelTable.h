#pragma once
// The camera-model table: display name, stored-settings key, device friendly
// name, driver enumeration key and device base name of the kinds 0 to 31.
#include <cstdint>

// One row: five wide texts of 64 characters, each NUL-terminated in its field.
struct CAMERAMODELINFO {
    char16_t ModelDisplayName[64];  // shown in the camera lists and dialogs
    char16_t RegistryKey[64];       // user key of the model's stored settings
    char16_t FriendlyName[64];      // compared by the reconnect probe
    char16_t ServiceEnumKey[64];    // machine key whose "Count" gives the units
    char16_t DeviceBaseName[64];    // base of the device path "\\.\%s-%d"
};
static_assert(sizeof(CAMERAMODELINFO) == 640);

// Rows 0 to 31, indexed by the kind; row 0 is a placeholder.
constexpr int32_t CAMERA_MODEL_ROWS = 32;
extern const CAMERAMODELINFO g_CameraModelTable[CAMERA_MODEL_ROWS];

// The row of a kind. Kinds outside 0 to 31 (a stored -1, or any kind of 32
// and above) have no row and get one whose five texts are empty.
const CAMERAMODELINFO& GetCameraModelInfo(int32_t kind);
