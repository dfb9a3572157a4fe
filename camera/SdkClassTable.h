#pragma once
// The driver class of each camera kind and the USB product id of each
// USB3-J5 kind: the data of the factory (and, read backwards, of discovery).
#include "camera/CameraKind.h"

#include <cstdint>

// What the constructor of the kind's class is given.
enum class SDKARGUMENT : int32_t {
    None,   // no argument (0 is passed to the maker)
    Fixed,  // the row's value
    Flag,   // the factory's flag (kind 22)
};

struct SDKCLASS {
    int32_t kind;
    CAMFAMILY family;
    const char* className;
    SDKARGUMENT argumentKind;
    int32_t argument;
    bool autoGainOff;  // turn the camera's automatic gain off after construction
};

// The class of every USB3-J5 kind; the kind chooses only the product id.
constexpr const char* SDK_J5_CLASS = "CRadUvaUSB3J5SimpleSdk";

// The row of a kind that is not a USB3-J5 kind, or null for kinds without a
// driver object and for the USB3-J5 kinds.
const SDKCLASS* FindSdkClass(int32_t kind);

// The USB product id of a USB3-J5 kind, 0 for other kinds.
uint16_t J5ProductIdOfKind(int32_t kind);
// The USB3-J5 kind of a product id, 0 when none has it.
int32_t J5KindOfProductId(uint16_t productId);
