#pragma once
// The plain USB2 model classes with 8-bit sensor registers, the Y34 and the
// KP67, made by class name.
#include "drivers/usb2/ZCMSdkLib.h"

#include <memory>

// The model of that class name (probed and opened on unit 0), else null.
std::unique_ptr<CZCMSdkLib> MakePlainUsb2Model(const char* className);
