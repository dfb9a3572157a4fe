#pragma once
// The RH24-KEZ camera (kinds 7 and 11, 1292 x 1040) and, through the row
// its derived class gives, the RH43-KEZ (kinds 8 and 12): a sensor of
// 16-bit registers programmed at every Open with three tables (two
// sequencer tables of 1536 pairs and the base table), exposure in lines
// with a frame blanking that follows the window height. The variant flag
// chooses the second device base name and nothing else.
//
// The table values are the sensor's programme data, read from
// "<model>-programme.txt": the sequencer tables by address ("0x8000"), the
// base table by the programme's step, a register and a value hole each
// ("step3073.reg", "step3073": 62 := 0 is step 0, the sequencer tables steps
// 1-3072), registers ascending below 255 before the given closing 62 := 1
// and 255 := 1; the given first entries and telling rows are checked.
// Without a good file the programme is not sent.
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "platform/CameraDataFile.h"

#include <cstdint>
#include <vector>

struct KEZRHMODEL {
    const char* model;  // names its camera data file
    const char* deviceBaseNames[2];
    int32_t fullWidth, fullHeight;
    uint32_t exposureMin;
    int32_t heightAdd;        // register 5 := height word + this
    uint32_t exposureUnread;  // the exposure used when register 15 cannot be read
    uint32_t floor16, floor8;  // frame-blanking floors with the trigger off
    size_t baseEntries;        // base-table pairs, the closing two included
    const uint16_t (*telling)[2];
    size_t tellingCount;
    const uint16_t (*firstSequencer)[2];
    size_t firstSequencerCount;
    bool lineLength;       // keeps the line length and the exposure-units record
    bool fpgaTail;         // FPGA 7, 12, 13 after the programme
    bool triggerStarts;    // the trigger's wait begins with a frame start
};

class CRadUvaRH24KEZSdk : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::WriteSensorRegister;
    using CZCMSdkLib::GetColorGainDefault;
    using CZCMSdkLib::GetColorGainMax;

    static constexpr size_t kSequencerEntries = 1536;

    explicit CRadUvaRH24KEZSdk(int32_t variant);
    // The model's row.
    static const KEZRHMODEL& ModelRow();

    // 0; the code of SelectDevice; 19 when the unit does not open at all
    // (nothing sent).
    int32_t Open(int32_t index) override;
    // 1 and nothing changed for a window outside the full frame, a height
    // below 1, a width below 4 or a mode other than 0-3, 17, 18.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Registers 14 (frame blanking) and 15 (lines); always 1.
    int32_t SetExposureTime(uint32_t value) override;
    // Register 15 (0 when unread).
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return m_Row.exposureMin; }
    uint32_t GetExposureTimeMax() override { return 32767; }
    uint32_t GetExposureTimeDefault() override { return 637; }
    // Registers 35 and 36 := the index's value in both bytes; always 1.
    int32_t SetGlobalGain(uint32_t index) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 11; }
    uint32_t GetGlobalGainDefault() override { return 0; }
    uint32_t GetColorGainMin(uint16_t) override { return 0; }
    uint32_t GetColorGainMax(uint16_t) override { return 0; }
    uint32_t GetColorGainDefault(uint16_t) override { return 0; }
    // Register 1, the exposure's wait when on, FPGA 11; 0 when either write
    // failed (the trigger flag kept).
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // Command 12 with the address's two bytes: 1 and the value high byte first.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    // 04 address high, low, value high, low: 1 when sent.
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;

    int32_t ProgrammeFlag() const { return m_ProgrammeFlag; }
    double LineLength() const { return m_LineLength; }
    // Microseconds of `lines` at the kept line length (80 MHz pixel clock).
    int32_t Microseconds(uint32_t lines) const;
    // The programme's pairs in order (62 := 0 first); false without a good file.
    bool LoadProgramme(std::vector<uint32_t>& pairs) const;
    // Writes the programme (and the RH24's FPGA tail) and sets the
    // programme flag: 1, or 0 with nothing sent without a good file. The
    // pairs read are kept and used again while the file stays as it was.
    int32_t InitRegisters();

protected:
    CRadUvaRH24KEZSdk(int32_t variant, const KEZRHMODEL& row);
    // The register's value, 0 when it cannot be read.
    uint32_t SensorValue(uint16_t reg);
    // Register 1 := 1, register := value, register 1 := 0.
    void WriteOpened(uint16_t reg, uint32_t value);

    const KEZRHMODEL& m_Row;

private:
    // The programme of the file as it is now: the kept pairs while the file
    // is unchanged, else read afresh; null without a good file.
    const std::vector<uint32_t>* Programme();
    void RefreshLineLength();
    void KeepUnits(uint32_t lines);

    std::vector<uint32_t> m_Programme;
    CAMERADATASTAMP m_ProgrammeStamp;  // of the file m_Programme came from
    bool m_ProgrammeKept = false;      // m_Programme stands for that file while unchanged
    int32_t m_ProgrammeFlag = 0;
    double m_LineLength = 0.0;
    int32_t m_HeightWord = 0;
    int32_t m_UnitsMin = 0, m_UnitsMax = 0, m_UnitsDefault = 0;
};
