#pragma once
// The register access a programme or a sensor list runs over: the model's
// own sensor register read and write (the write also for the reset pulse).
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/Usb2Programme.h"

USB2PROGRAMMEACCESS Usb2ModelAccess(CZCMSdkLib& model);
