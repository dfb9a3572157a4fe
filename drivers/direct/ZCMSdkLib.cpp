/*
 * Holds the base's answers for operations that only some models have, so a model overrides just
 * the forms it supports.
 */
#include "drivers/direct/ZCMSdkLib.h"

CZCMSdkLib::~CZCMSdkLib() = default;

// The forms below belong to a few models; every other model has none of
// them and answers 0.

int32_t CZCMSdkLib::Open(int32_t index, int32_t format)
{
    (void)format;
    // The one-argument form is pure in this class, so the call reaches the model's own Open.
    return Open(index);
}

int32_t CZCMSdkLib::SetVideoStandard(int32_t) { return 0; }
int32_t CZCMSdkLib::SetSamplingRate(int32_t) { return 0; }
int32_t CZCMSdkLib::SetExposureTime(uint32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetGlobalGain(uint32_t, int32_t) { return 0; }
uint32_t CZCMSdkLib::GetColorGainMax() { return 0; }
uint32_t CZCMSdkLib::GetColorGainDefault() { return 0; }
// A model overriding one of these forms hides the others by name; calls through CZCMSdkLib still
// find all three.
int32_t CZCMSdkLib::SetExtTrigger(int32_t) { return 0; }
int32_t CZCMSdkLib::SetExtTrigger(int32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetExtTrigger(int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::WriteSensorRegister(uint16_t, uint32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetSensorModeBit(int32_t) { return 0; }
int32_t CZCMSdkLib::SetAutoGain(int32_t) { return 0; }
