#pragma once
// The QK24-KEZ camera (kind 78), 1280 x 1024: window, exposure, blanking and
// gain live in FPGA registers. Each frame carries one line more than the
// image, which the extraction drops again. No colour gains, one colour-gain
// range without a register; mirrors only keep their flags.
#include "drivers/kez/RadUvaHN78KEZSdk.h"

class CRadUvaQK24KEZSdk : public CRadUvaHN78KEZSdk {
public:
    // The per-register ranges stay the base's.
    using CRadUvaHN78KEZSdk::GetColorGainDefault;
    using CRadUvaHN78KEZSdk::GetColorGainMax;

    CRadUvaQK24KEZSdk();

    // Slot 1: the first m_ActiveLines - 1 lines of the frame in one copy.
    int32_t ExtractImage(void* destination, const void* source) override;
    // Lines (1 for 0, at most 8512): FPGA 131-132 := the blanking past the
    // window height + 8, FPGA 129-130 := lines. 0 with nothing written when
    // the height cannot be read back, 0 when the blanking is not written,
    // else the result of the last write.
    int32_t SetExposureTime(uint32_t value) override;
    // FPGA 129-130; 0 when either cannot be read.
    uint32_t GetExposureTime() override;
    // FPGA 133 := value & 0x7F; the getter answers it & 0x0F.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    int32_t SetColorGain(uint16_t, uint32_t) override { return 0; }
    uint32_t GetColorGain(uint16_t) override { return 0; }
    uint32_t GetColorGainMax() override { return m_Model.colorGain.max; }
    uint32_t GetColorGainDefault() override { return m_Model.colorGain.def; }
    // Flags only, 0.
    int32_t SetMirrorH(int32_t on) override { return CZCMSdkLib::SetMirrorH(on); }
    int32_t SetMirrorV(int32_t on) override { return CZCMSdkLib::SetMirrorV(on); }

protected:
    void InitSensor() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
};
