#include "drivers/j5/sensors/SensorY54ZELT.h"

#include "platform/Sleep.h"

namespace {

constexpr uint32_t kHeadReadyRegister = 22;
constexpr int32_t kHeadReadyAttempts = 10;
constexpr uint32_t kHeadReadyPauseMs = 1000;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 512;

}  // namespace

CSensorY54ZELT::CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y54ZELT, controller, busAddress)
{
}

int32_t CSensorY54ZELT::InitSensor()
{
    // The sequence goes on after the last attempt whether or not the head
    // answered; without a controller there is no head to wait for.
    for (int32_t attempt = 0; m_Controller && attempt < kHeadReadyAttempts; ++attempt) {
        int32_t ready = 0;
        if (ReadSensorRegister(kHeadReadyRegister, &ready) && ready != 0)
            break;
        Sleep(kHeadReadyPauseMs);
    }
    int32_t exposure = 0;
    if (GetExposureTime(&exposure)) {
        m_Geometry.m_ExposureTime.Default = exposure;
        m_Geometry.m_ExposureTime.Value = exposure;
    }
    SetGlobalGain(m_Geometry.m_GlobalGain.Default);
    SetMirrorH(m_Geometry.m_MirrorHDefault);
    SetMirrorV(m_Geometry.m_MirrorVDefault);
    SetROI(0, kWidth, 0, kHeight, 0);
    return 1;
}
