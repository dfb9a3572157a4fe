#pragma once
// What the YH48 sensor's cameras share (the plain YH48 of kind 102 and the
// YH48-KEZ of kind 75): exposure in register 11, the automatic exposure and
// gain bits of register 175, and the ranges of the exposure.
#include "drivers/usb2/ZCMSdkLib.h"

#include <cstdint>

constexpr uint32_t kYh48ExposureDefault = 480;
constexpr uint32_t kYh48ExposureMax = 32767;
constexpr uint32_t kYh48AutoExposureBit = 0x1;
constexpr uint32_t kYh48AutoGainBit = 0x2;

// Register 11 & 0x7FFF; 0 when it cannot be read.
uint32_t Yh48GetExposureTime(CZCMSdkLib& camera);
// Register 175 read, the bit set (on non-zero) or cleared, written back;
// answers 1.
int32_t Yh48SetAutoBit(CZCMSdkLib& camera, uint32_t bit, int32_t on);
