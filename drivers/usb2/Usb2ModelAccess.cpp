/*
 * Wraps a model's register calls in lambdas that hold it by reference, so the model must outlive
 * the result.
 */
#include "drivers/usb2/Usb2ModelAccess.h"

USB2PROGRAMMEACCESS Usb2ModelAccess(CZCMSdkLib& model)
{
    USB2PROGRAMMEACCESS access;
    access.write = [&model](uint16_t reg, uint32_t value) { return model.WriteSensorRegister(reg, value); };
    access.writeRaw = access.write;
    access.read = [&model](uint16_t reg, uint32_t* value) { return model.ReadSensorRegister(reg, value); };
    return access;
}
