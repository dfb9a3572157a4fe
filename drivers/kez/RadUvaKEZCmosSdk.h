#pragma once
// What the KEZ-board CMOS models share: their row of the model table, the
// open sequence (select the unit, reset, start the sensor, the full window,
// mirrors and trigger off), the region refusals made before anything is
// sent, the ranges the access layer answers, and register lists as data.
#include "drivers/kez/KezModelTable.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstddef>
#include <cstdint>

// One step of a start-up list.
enum KEZSTEPOP : uint8_t {
    KEZ_WRITE = 0,  // sensor register := value
    KEZ_OR,         // sensor register := its value read back | value
    KEZ_PAUSE,      // wait value ms
    KEZ_FPGA,       // FPGA register := value
};
struct KEZSTEP {
    uint16_t reg;
    uint16_t value;
    uint8_t op = KEZ_WRITE;
};

class CRadUvaKEZCmosSdk : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::GetColorGainDefault;
    using CZCMSdkLib::GetColorGainMax;

    // 0, the code of SelectDevice (22 above unit 8), or 19 when the unit
    // does not open at all (nothing more is sent then).
    int32_t Open(int32_t index) override;
    // 1 and nothing sent for a window outside the full frame, a size below
    // 4 x 3, a mode the model does not take, or a transfer the base would
    // refuse; 1 when the buffers cannot be had; else the model's answer.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;

    uint32_t GetExposureTimeMin() override { return m_Model.exposure.min; }
    uint32_t GetExposureTimeMax() override { return m_Model.exposure.max; }
    uint32_t GetExposureTimeDefault() override { return m_Model.exposure.def; }
    uint32_t GetGlobalGainMin() override { return m_Model.gain.min; }
    uint32_t GetGlobalGainMax() override { return m_Model.gain.max; }
    uint32_t GetGlobalGainDefault() override { return m_Model.gain.def; }
    uint32_t GetColorGainMin(uint16_t reg) override;
    uint32_t GetColorGainMax(uint16_t reg) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;

    const KEZMODEL& Model() const { return m_Model; }

protected:
    // Construction steps 2 to 6 for the kind's row; the model's constructor
    // opens unit 0 itself.
    explicit CRadUvaKEZCmosSdk(int32_t kind);

    // ---- the model's parts of Open and SetROI -----------------------------------------------
    virtual void BeforeSelect(int32_t) {}
    virtual bool ResetsOnOpen() const { return true; }
    virtual void InitSensor() = 0;
    // Mirrors and trigger after the full window.
    virtual void OpenSettings() = 0;
    // A window the table accepts: 0 done, 1 refused.
    virtual int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
    // The registers that name colour channels.
    virtual bool IsChannelRegister(uint16_t reg) const { return IsColorGainRegister(reg); }

    // ---- register helpers ---------------------------------------------------------------------
    // The sensor register's value, 0 when it cannot be read.
    uint32_t SensorValue(uint16_t reg);
    // Sensor register := (value read & keep) | set; the write's result.
    int32_t ChangeSensor(uint16_t reg, uint32_t keep, uint32_t set);
    void RunSteps(const KEZSTEP* steps, size_t count);
    template <size_t N>
    void RunSteps(const KEZSTEP (&steps)[N])
    {
        RunSteps(steps, N);
    }

    const KEZMODEL& m_Model;
};

// Rounded up to a multiple of k.
constexpr int32_t KezRoundUp(int32_t value, int32_t k)
{
    return (value + k - 1) / k * k;
}
// Rounded down to a multiple of k.
constexpr int32_t KezRoundDown(int32_t value, int32_t k)
{
    return value / k * k;
}
