#pragma once
// The cooled infrared cameras of the KEZ board (kinds 3, 4, 5, 6, 17): no
// sensor programme; window, exposure, gain and trigger live in FPGA
// registers, and the board drives a Peltier cooler (drive level in FPGA 25,
// monitor voltage in FPGA 26-27). One class body over a row of each model's
// numbers; each model's class only picks its row.
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstdint>

// The three register forms among the five models.
enum class KEZIRFORM : int32_t {
    Y26,   // 640 x 512: FPGA window in units of 4, gain and trigger bits in FPGA 20, per-unit memory
    Y42,   // 320 x 256: FPGA window in units of 2, gain in FPGA 24
    PK74,  // 128 x 128: one extra line sent, exposure x 4 over FPGA 32-34, cooler offset 42
};

struct KEZINFRAREDMODEL {
    int32_t kind;
    const char* deviceBaseName;
    KEZIRFORM form;
    int32_t fullWidth, fullHeight;
    KEZDEPTH depth;
    uint32_t exposureMin, exposureMax, exposureDefault;
    uint32_t gainMin, gainMax, gainDefault;
    int32_t peltierOffset;  // slot 15 answers FPGA 25 less this
    int32_t peltierMax;     // the highest drive level the panels offer
};

class CKezInfraredModel : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::GetColorGainMax;

    ~CKezInfraredModel() override;

    // 0; SelectDevice's code; 19 for a unit that does not open.
    int32_t Open(int32_t index) override;
    // Modes 0-3, 17 and 18 (kept, the readout does not change): 0 applied,
    // 1 refused with nothing sent.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;

    int32_t SetExposureTime(uint32_t value) override;
    // 0 when a register could not be read.
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return m_Row.exposureMin; }
    uint32_t GetExposureTimeMax() override { return m_Row.exposureMax; }
    uint32_t GetExposureTimeDefault() override { return m_Row.exposureDefault; }
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return m_Row.gainMin; }
    uint32_t GetGlobalGainMax() override { return m_Row.gainMax; }
    uint32_t GetGlobalGainDefault() override { return m_Row.gainDefault; }
    // The option is ignored.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    using CZCMSdkLib::SetExtTrigger;

    // The PK74 models have no sensor registers and keep no colour gains:
    // writes are accepted and reads answer 0, without a device access.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGain(uint16_t reg) override;

    // ---- the cooler ----------------------------------------------------------------------------
    // The drive level (FPGA 25 less the model's offset; 0 unread or below it).
    uint8_t GetPertierVoltage() override;
    // The level, clamped to 0 to the model's maximum, plus its offset: the
    // result of the write.
    int32_t SetPertierVoltage(int32_t level) override;
    // Millivolts of the 12-bit monitor (FPGA 26 high, 27 low nibble); -1
    // when FPGA 26 cannot be read.
    int32_t GetPertierMonitor() override;

    const KEZINFRAREDMODEL& Row() const { return m_Row; }
    // The row of a kind of 3, 4, 5, 6, 17 (kind 3's for any other).
    static const KEZINFRAREDMODEL& RowOfKind(int32_t kind);

    static constexpr uint16_t kTagAddress = 0x1900;
    static constexpr uint16_t kUnitBytesAddress = 0x1910;

protected:
    explicit CKezInfraredModel(const KEZINFRAREDMODEL& row);

private:
    // Y26: a unit whose memory is tagged gets its four bytes in FPGA 20-23.
    void LoadUnitSettings();
    void WriteFpgaWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    void WriteFrameSize();
    // Y26: FPGA 20 read, bit `mask` set or cleared, written back.
    int32_t UpdateControlBit(uint32_t mask, bool set);

    const KEZINFRAREDMODEL& m_Row;
};
