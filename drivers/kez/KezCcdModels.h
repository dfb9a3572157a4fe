#pragma once
// Makes the KEZ-board CCD and timing-programme models by class name.
#include "drivers/usb2/ZCMSdkLib.h"

#include <cstdint>
#include <memory>

// The object of the class (the variant flag for RH24-KEZ and RH43-KEZ);
// null for a class not among them.
std::unique_ptr<CZCMSdkLib> MakeKezCcdModel(const char* className, int32_t argument);
