#pragma once
// The settings of the disk-interface cameras with a KAI sensor (kinds 43 to
// 48) over their base class: binning through the timing generator's
// read-out registers (written only when the mode changed, or after an
// open), gain and exposure with each model's limits, kept by the object.
// The window stays the full sensor.
#include "drivers/direct/RadUvaUSB3Lib.h"
#include "drivers/direct/DiskCameraModels.h"

#include <algorithm>

struct KAIMODEL {
    int32_t kind;
    // A model with limits clamps the gain and writes it only after the
    // gain-control write succeeded; the others write it in any case.
    bool limited;
    uint16_t gainLimit;
    uint16_t exposureMin, exposureMax;
};

inline constexpr KAIMODEL kKaiModels[] = {
    {43, true, 1023, 2, 4453},      // PN35
    {44, true, 1023, 1, 1267},      // RH67
    {45, false, 0xFFFF, 0, 0xFFFF}, // YP65
    {46, true, 511, 1, 2523},       // RN34
    {47, false, 0xFFFF, 0, 0xFFFF}, // QH34
    {48, false, 0xFFFF, 0, 0xFFFF}, // NH47
};

// The timing generator's registers.
constexpr uint16_t KAI_READOUT_HOLD = 0x3000;
constexpr uint16_t KAI_OUTPUTS = 0x3001;
constexpr uint16_t KAI_BINNED = 0x3002;
constexpr uint16_t KAI_GAIN_CONTROL = 0x3003;
constexpr uint16_t KAI_GAIN = 0x0005;
constexpr uint16_t KAI_EXPOSURE = 0x2004;
constexpr int32_t KAI_MAX_MODE = 3;

template <typename Base>
class TKaiCamera : public Base {
public:
    // 0 done; 1 for a mode above 3, which is not kept (nothing written,
    // capture left alone); 20 capture not paused.
    int32_t SetROI(int32_t, int32_t, int32_t width, int32_t height, int32_t mode) override
    {
        this->NoteAskedWindow(width, height, mode);
        if (uint32_t(mode) > uint32_t(KAI_MAX_MODE))
            return USB3DISK_REFUSED;
        return this->UnderPause(USB3DISK_NOT_STARTED, [&] {
            if (mode != this->m_RoiMode)
                m_ReadoutDirty = 1;
            this->m_RoiMode = mode;
            if (m_ReadoutDirty) {
                WriteTimingRegister(KAI_READOUT_HOLD, 0);
                WriteTimingRegister(KAI_OUTPUTS, 0);
                WriteTimingRegister(KAI_BINNED, mode ? 1 : 0);
                WriteTimingRegister(KAI_READOUT_HOLD, 1);
                m_ReadoutDirty = 0;
            }
            return USB3DISK_DONE;
        });
    }

    // The base's open; the read-out registers are written again at the next
    // SetROI.
    int32_t OpenDevice() override
    {
        if (!Base::OpenDevice())
            return 0;
        m_ReadoutDirty = 1;
        return 1;
    }

    // The gain-control write, then the gain; the gain write's result (0 when
    // capture was not paused).
    int32_t SetGlobalGain(uint32_t gain) override
    {
        return this->UnderPause(0, [&] {
            const int32_t control = WriteTimingRegister(KAI_GAIN_CONTROL, 1);
            if (m_Kai.limited && !control)
                return 0;
            m_Gain = std::min(uint16_t(gain), m_Kai.gainLimit);
            return WriteTimingRegister(KAI_GAIN, uint16_t(m_Gain));
        });
    }
    uint32_t GetGlobalGain() override { return m_Gain < 0 ? 0 : uint32_t(m_Gain); }

    int32_t SetExposureTime(uint32_t value) override
    {
        const uint16_t exposure = std::clamp(uint16_t(value), m_Kai.exposureMin, m_Kai.exposureMax);
        return this->UnderPause(0, [&] {
            m_Exposure = exposure;
            return WriteTimingRegister(KAI_EXPOSURE, exposure);
        });
    }
    uint32_t GetExposureTime() override { return m_Exposure < 0 ? 0 : uint32_t(m_Exposure); }

    // The timing generator's register write (the 16-bit form).
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override
    {
        return WriteTimingRegister(address, uint16_t(value));
    }

protected:
    explicit TKaiCamera(int32_t kind)
        : m_Kai(*std::find_if(std::begin(kKaiModels), std::end(kKaiModels),
                              [&](const KAIMODEL& row) { return row.kind == kind; }))
    {
        const DISKCAMERAMODEL& model = *DiskCameraModelOf(kind);
        m_HalfWidth = model.width / 2;
        this->ConstructModel(model);
    }
    ~TKaiCamera() override { this->CloseDevice(); }

    int32_t WriteTimingRegister(uint16_t address, uint16_t value) { return this->WriteRegisterWord(address, value); }

    int32_t m_HalfWidth = 0;
    int32_t m_Gain = -1;
    int32_t m_Exposure = -1;
    int32_t m_ReadoutDirty = 1;

private:
    const KAIMODEL& m_Kai;
};
