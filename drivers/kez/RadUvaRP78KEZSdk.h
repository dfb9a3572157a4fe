#pragma once
// The KEZ-board cameras whose sensor crops its own readout window (kinds 91
// and 92): 16-bit sensor addresses with 8-bit values, 2 x 2 binning in the
// sensor, the exposure as a frame length and a shutter line, and the
// exposure's duration in FPGA registers 20-23. Both models are this class
// with their row of numbers (KEZWINDOWEDMODEL); CRadUvaYN47KEZSdk only
// picks its row.
//
// The sensor's start-up list is given only in part: its 199 (200) writes
// come from "<model>-startup.txt", each step n as the rows "step<n>.reg"
// (its address, 0x201-0x129E) and "step<n>" (its 8-bit value); the writes
// the code names must be among them with their values. Without a good file
// the list is left out and Open goes on.
//
// The frame sent is the sensor's window rounded up to a multiple of 4 in
// both directions (mode 1: the whole binned frame); the frame delivered is
// the window asked for, cut out of it by slot 1.
#include "drivers/kez/KezProgramme.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstdint>
#include <vector>

struct KEZWINDOWEDMODEL {
    int32_t kind;
    const char* model;  // names its camera data files
    const char* deviceBaseName;
    int32_t fullWidth, fullHeight;
    int32_t lineLength;         // the line length at construction
    uint32_t exposureDefault;   // the access layer's default
    int32_t windowBaseH, windowBaseV;  // window starts are counted back from these
    int32_t lineAdd;            // mode 0 line length (f + this) x 1.5
    int32_t frameAdd;           // minimum frame length: height word + this
    int32_t binnedHeightWord, binnedWidthWord;
    uint8_t binnedLineLow, binnedLineHigh;  // 0x214, 0x215 in mode 1
    int32_t binnedLineLength;
    int32_t binnedOffsetY;      // the binned frame's first line past y4 / 2
    size_t startupWrites;
    const KEZNAMEDWRITE* named;
    size_t namedCount;
    bool controlAtStartup;      // control register 96 := 1 with the sensor interface
    uint32_t pauseAfterList;    // ms after the start-up list
};

class CRadUvaRP78KEZSdk : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::GetColorGainDefault;
    using CZCMSdkLib::GetColorGainMax;

    CRadUvaRP78KEZSdk();
    ~CRadUvaRP78KEZSdk() override;

    // 0; SelectDevice's code; 19 for a unit that does not open.
    int32_t Open(int32_t index) override;
    // Mode 0 full resolution, 1 binning 2 x 2: 0 accepted, 1 refused with
    // nothing sent (also when the buffers cannot be had).
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Slot 1: the window out of the raw frame, row by row.
    int32_t ExtractImage(void* destination, const void* source) override;

    // In lines; the FPGA gets the duration, the sensor frame length and shutter. 1.
    int32_t SetExposureTime(uint32_t lines) override;
    uint32_t GetExposureTime() override { return m_KeptExposure; }
    uint32_t GetExposureTimeMin() override { return 1; }
    uint32_t GetExposureTimeMax() override { return 32767; }
    uint32_t GetExposureTimeDefault() override { return m_Row.exposureDefault; }
    // 0x404 := g & 0xFF (0 when that fails), 0x405 := bit 8; 1.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 480; }
    uint32_t GetGlobalGainDefault() override { return 0; }

    // 1 when the trigger register took it (FPGA 11 and the flag follow), else 0.
    int32_t SetExtTrigger(int32_t on) override;
    // The option is ignored.
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    using CZCMSdkLib::SetExtTrigger;
    // Register 0x20E (bit 1 columns, bit 0 lines not reversed): 0, or -1
    // with the flag kept when the write fails.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    // Not supported: 1 with nothing sent (the getter writes no mode).
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;

    // The sensor: {12, hi, lo} with 6 ms before and after the reply, value
    // byte 0: 1 and the value, 0 and 0 when the exchange failed. The write
    // {4, hi, lo, value}: 1 when sent.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // Board control register {14, reg, value}: 1 when sent.
    int32_t WriteControlRegister(uint8_t reg, uint8_t value);

    // The FPGA duration of an exposure of `lines` at a line length.
    static uint32_t ExposureDuration(uint32_t lines, int32_t lineLength);

    const KEZWINDOWEDMODEL& Row() const { return m_Row; }
    // The RP78-KEZ's numbers, without a camera.
    static const KEZWINDOWEDMODEL& ModelRow();
    int32_t LineLength() const { return m_LineLength; }
    int32_t HeightWord() const { return m_HeightWord; }

    static constexpr const char* kStartupProgramme = "startup";

protected:
    explicit CRadUvaRP78KEZSdk(const KEZWINDOWEDMODEL& row);

private:
    void RunStartup();
    // The start-up list from the model's file; false when it cannot be had.
    bool LoadStartupList(std::vector<KEZNAMEDWRITE>& writes) const;
    void ProgramFullResolution(int32_t x, int32_t y, int32_t width, int32_t height, int32_t f, int32_t g);
    bool ProgramBinned(int32_t x4, int32_t y4, int32_t outWidth, int32_t outHeight, int32_t g);
    // Sensor writes held by 0x208 and bracketed by control register 96.
    void ReleaseHold();
    void WriteMultiByte(uint16_t first, uint32_t value, const uint8_t masks[], size_t count);
    int32_t WriteMirrors(int32_t mirrorH, int32_t mirrorV);

    const KEZWINDOWEDMODEL& m_Row;
    uint32_t m_KeptExposure = 1500;
    int32_t m_LineLength;
    int32_t m_HeightWord = 0;
    int32_t m_WidthWord = 0;
    int32_t m_RowStart = 0;
    int32_t m_ColumnStart = 0;
};
