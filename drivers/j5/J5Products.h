#pragma once
// The USB3-J5 products: the sensor class, bus address and camera model
// number that each USB product id selects, and the device name of those
// that have one.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>

// How the camera model number reaches the sensor object.
enum J5MODELSETTING : uint8_t {
    J5_MODEL_NONE = 0,    // stays 0
    J5_MODEL_STORED = 1,  // written at construction
    J5_MODEL_SET = 2,     // through SetCameraModel
    J5_MODEL_BOTH = 3,    // written, then set
};

struct J5PRODUCT {
    uint16_t productId;
    SENSORCLASS sensorClass;  // 0x3020: the MT9F001, or the MT9F002 its chip names
    uint8_t busAddress;
    uint32_t model;
    J5MODELSETTING modelSetting;
    const char* deviceName;  // printf form with the instance, or null
};

constexpr uint16_t J5_PRODUCT_MT9F = 0x3020;
constexpr uint16_t J5_PRODUCT_TIMESTAMPED = 0x3042;
constexpr uint16_t J5_PRODUCT_KN58 = 0x32D0;
constexpr uint16_t J5_PRODUCT_KP73UV = 0x31E0;

// The row of a product id, or null.
const J5PRODUCT* FindJ5Product(uint16_t productId);
int32_t J5ProductCount();
const J5PRODUCT& J5ProductAt(int32_t index);

// The product ids whose frames come without status packets through tagged
// read requests.
bool IsJ5Group3310(int32_t productId);
// The heads whose KAI timing generator is powered down at close.
bool IsJ5KaiHead(int32_t productId);
