/*
 * Opens a CMOS camera and checks its windows, leaving sensor-specific work to virtual methods of
 * the model class. Open selects the unit, optionally resets it, starts the sensor, sets the full
 * window and then applies the remaining settings. The register helpers let models change single
 * bits and play lists of steps.
 */
#include "drivers/kez/RadUvaKEZCmosSdk.h"

#include "platform/Sleep.h"

// Open cannot be called here: the methods it relies on are still pure virtual while this
// constructor runs.
CRadUvaKEZCmosSdk::CRadUvaKEZCmosSdk(int32_t kind) : m_Model(KezModel(kind))
{
    m_Depth = m_Model.depth;
    PrepareUnits(m_Model.deviceBaseName);
}

int32_t CRadUvaKEZCmosSdk::Open(int32_t index)
{
    // Runs while the previous unit is still selected, even if the selection then fails.
    BeforeSelect(index);
    const int32_t selected = SelectDevice(index);
    if (selected != USB2_OK)
        return selected;
    if (!UnitOpens())
        return USB2_ERR_FRAME;
    if (ResetsOnOpen())
        ResetDevice();
    InitSensor();
    SetROI(0, 0, m_Model.fullWidth, m_Model.fullHeight, 0);
    OpenSettings();
    return USB2_OK;
}

int32_t CRadUvaKEZCmosSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (!KezWindowAccepted(m_Model, x, y, width, height, mode))
        return 1;
    return ProgramWindow(x, y, width, height, mode);
}

uint32_t CRadUvaKEZCmosSdk::GetColorGainMin(uint16_t reg)
{
    return IsChannelRegister(reg) ? m_Model.colorGain.min : 0;
}

uint32_t CRadUvaKEZCmosSdk::GetColorGainMax(uint16_t reg)
{
    return IsChannelRegister(reg) ? m_Model.colorGain.max : 0;
}

uint32_t CRadUvaKEZCmosSdk::GetColorGainDefault(uint16_t reg)
{
    return IsChannelRegister(reg) ? m_Model.colorGain.def : 0;
}

uint32_t CRadUvaKEZCmosSdk::SensorValue(uint16_t reg)
{
    uint32_t value = 0;
    // A failed read looks the same as a register holding 0.
    return ReadSensorRegister(reg, &value) ? value : 0;
}

int32_t CRadUvaKEZCmosSdk::ChangeSensor(uint16_t reg, uint32_t keep, uint32_t set)
{
    // With keep 0xFFF0 and set 5, a register holding 0x1234 becomes 0x1235. After a failed read
    // only the set bits are written.
    return WriteSensorRegister(reg, (SensorValue(reg) & keep) | set);
}

void CRadUvaKEZCmosSdk::RunSteps(const KEZSTEP* steps, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const KEZSTEP& step = steps[i];
        switch (step.op) {
        case KEZ_OR:
            // The all-ones mask keeps every bit, so this step can set bits but not clear them.
            ChangeSensor(step.reg, 0xFFFFFFFFu, step.value);
            break;
        case KEZ_PAUSE:
            Sleep(step.value);
            break;
        case KEZ_FPGA:
            WriteFpgaRegister(step.reg, step.value);
            break;
        default:
            WriteSensorRegister(step.reg, step.value);
            break;
        }
    }
}

