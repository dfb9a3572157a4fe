#pragma once
// The NH97 disk-interface camera (kind 33, CMOS, 2048 x 1080) on two
// disks: a fixed full window, mirrors, gain and exposure through sensor
// registers written to both disks.
#include "drivers/disk/RadUvaUSB3Lib2.h"

// Its sensor registers.
constexpr uint16_t NH97_MIRRORS = 40;  // bit 0 horizontal, bit 1 vertical
constexpr uint16_t NH97_EXPOSURE = 42;  // bits 0-7; 43 and 44 the next bytes
constexpr uint16_t NH97_GAIN = 103;

class CRadUvaNH97USB3Sdk : public CRadUvaUSB3Lib2 {
public:
    CRadUvaNH97USB3Sdk();
    ~CRadUvaNH97USB3Sdk() override;

    // The window is always the full sensor at mode 0, whatever is asked;
    // 0, 20 when capture was not paused.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // 0, 20 when capture was not paused.
    int32_t SetMirrorH(int32_t on) override { return SetMirror(0x01, on, m_MirrorH); }
    int32_t SetMirrorV(int32_t on) override { return SetMirror(0x02, on, m_MirrorV); }
    int32_t GetMirrorH() override { return m_MirrorH = m_Mirrors & 0x01; }
    int32_t GetMirrorV() override { return m_MirrorV = (m_Mirrors >> 1) & 0x01; }

    // The write's result; 0 when capture was not paused (nothing kept).
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override { return m_Gain < 0 ? 0 : uint32_t(m_Gain); }
    // Three byte registers; 1 once capture paused, whatever they gave.
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override { return m_Exposure < 0 ? 0 : uint32_t(m_Exposure); }

private:
    int32_t SetMirror(int32_t bit, int32_t on, int32_t& state);

    int32_t m_Mirrors = 0;  // the last value of register 40
    int32_t m_Gain = -1;
    int32_t m_Exposure = -1;
};
