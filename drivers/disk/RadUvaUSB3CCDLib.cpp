/*
 * Runs a group of CCD cameras with one body of code, where a table row chosen by kind supplies the
 * registers, limits and access forms. The setters keep the limited gain and exposure, and
 * StartCapture sends them again for models whose row asks for it.
 */
#include "drivers/disk/RadUvaUSB3CCDLib.h"

#include "drivers/disk/DiskCameraModels.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr uint32_t kCcdRestartPause = 100;

// The kind must have a row in kCcdModels, since the result of the search is used as found.
const USB3CCDMODEL& CcdModelOf(int32_t kind)
{
    const auto row = std::find_if(std::begin(kCcdModels), std::end(kCcdModels),
                                  [&](const USB3CCDMODEL& r) { return r.kind == kind; });
    return *row;
}

}  // namespace

CRadUvaUSB3CCDLib::CRadUvaUSB3CCDLib(int32_t kind) : m_Ccd(CcdModelOf(kind))
{
    ConstructModel(*DiskCameraModelOf(kind));
}

CRadUvaUSB3CCDLib::~CRadUvaUSB3CCDLib()
{
    CloseDevice();
}

int32_t CRadUvaUSB3CCDLib::StartOneShot()
{
    return StartCaptureThread(USB3DISK_ONE_FRAME, false);
}

int32_t CRadUvaUSB3CCDLib::StartCapture()
{
    const int32_t result = StartCaptureThread(USB3DISK_RUNNING, false);
    if (result != USB3DISK_DONE || m_Ccd.restart == CCDRESTART::None)
        return result;
    const bool paced = m_Ccd.restart == CCDRESTART::Paced;
    if (paced)
        Sleep(kCcdRestartPause);
    // Sent after the start has succeeded, with a pause before each value on paced models. The
    // results are ignored, so the caller sees just the outcome of the start.
    SetGlobalGain(m_Gain);
    if (paced)
        Sleep(kCcdRestartPause);
    SetExposureTime(m_Exposure);
    return result;
}

int32_t CRadUvaUSB3CCDLib::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return m_Ccd.wordWrites ? WriteRegisterWord(address, uint16_t(value)) : WriteRegister16(address, uint16_t(value));
}

int32_t CRadUvaUSB3CCDLib::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint16_t word = 0;
    if (!m_Ccd.sensorReads || !ReadRegister16(address, &word))
        return 0;
    *value = word;
    return 1;
}

int32_t CRadUvaUSB3CCDLib::SetExposureTime(uint32_t value)
{
    const uint16_t exposure = std::clamp(uint16_t(value), m_Ccd.exposureMin, m_Ccd.exposureMax);
    return UnderPause(0, [&] {
        // Stored inside the guard, so a failed pause leaves the earlier value for the next
        // restart.
        m_Exposure = exposure;
        return WriteSensorRegister(m_Ccd.exposureRegister, exposure);
    });
}

int32_t CRadUvaUSB3CCDLib::SetGlobalGain(uint32_t gain)
{
    // The mask is applied before the limit, so bits outside it cannot push the gain up to the
    // limit.
    const uint16_t value = std::min(uint16_t(uint16_t(gain) & m_Ccd.gainMask), m_Ccd.gainLimit);
    return UnderPause(0, [&] {
        m_Gain = value;
        return WriteSensorRegister(m_Ccd.gainRegister, value);
    });
}
