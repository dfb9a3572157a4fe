/*
 * Supplies the fallback answers for operations that a model may override, and passes colour gains
 * to the base's register write only for registers that IsColorGainRegister accepts.
 */
#include "drivers/direct/ZCMSdkLibKEZ.h"

CZCMSdkLibKEZ::~CZCMSdkLibKEZ() = default;

int32_t CZCMSdkLibKEZ::SetPertierVoltage(int32_t) { return 0; }
int32_t CZCMSdkLibKEZ::IsExposureSecondsSupported() { return 0; }
int32_t CZCMSdkLibKEZ::SetExposureSeconds(double) { return 0; }
int32_t CZCMSdkLibKEZ::GetExposureSeconds(double*) { return 0; }
int32_t CZCMSdkLibKEZ::GetExposureSecondsMin(double*) { return 0; }
int32_t CZCMSdkLibKEZ::GetExposureSecondsMax(double*) { return 0; }
int32_t CZCMSdkLibKEZ::GetSensorTemperature(double*) { return 0; }
// Differs from the other fallbacks because 0 could pass for a reading.
int32_t CZCMSdkLibKEZ::GetPertierMonitor() { return -1; }
int32_t CZCMSdkLibKEZ::ApplyPixelClockMode() { return 0; }

namespace {

constexpr uint32_t kColorGainDefault = 14;

}  // namespace

int32_t CZCMSdkLibKEZ::SetColorGain(uint16_t reg, uint32_t value)
{
    // The qualified call goes to the base version even if a model overrides it; 0x10E is written
    // as 0x0E.
    return IsColorGainRegister(reg) ? CZCMSdkLib::WriteSensorRegister(reg, value & 0xFF) : 0;
}

uint32_t CZCMSdkLibKEZ::GetColorGainDefault(uint16_t reg)
{
    return IsColorGainRegister(reg) ? kColorGainDefault : 0;
}
