#pragma once
// The USB2 cameras on the KEZ board (kinds 3-8, 11, 12, 17, 22 and 75-95):
// an FPGA with its own 8-bit register file beside the sensor, and a
// configuration memory in place of the I/O ports. The operations that only
// these models have answer 0 (not available) unless the model overrides them.
//
// A model's constructor builds this part first (attributes 1, the exposure
// records empty and unsupported, the debug-log path beside the executable),
// then stores its device base name and probes its units (PrepareUnits), and
// opens unit 0 last without looking at the result.
#include "drivers/usb2/ZCMSdkLib.h"

#include <cstdint>
#include <string>

// How a model selects 8 or 16 bits: the transfer-mode command always says 16
// bits; FPGA register 14 takes the model's value for the flag.
enum class KEZDEPTH : int32_t {
    Standard = 0,  // 1 / 0
    QH32,          // 0x85 / 0x84, then 2 ms and one frame transfer started
    QP32,          // 0x85 / 0x84
    RK64,          // 5 / 4
    Infrared,      // 9 / 8
    Count,
};

class CZCMSdkLibKEZ : public CZCMSdkLib {
public:
    CZCMSdkLibKEZ();
    ~CZCMSdkLibKEZ() override;

    // ---- slots 6, 9 and 10 ----------------------------------------------------------------
    // Keeps the flag, sends the transfer mode with 16 bits, writes FPGA
    // register 14 with the model's value (the write's result is not
    // reported); answers 1.
    int32_t SetTransfer16Bit(int32_t on16) override;
    // Configuration memory 0x1800 + n under the register lock, any n.
    int32_t ReadIo(uint8_t n, uint8_t* byte) override;
    int32_t WriteIo(uint8_t n, uint8_t value) override;

    // ---- slots 14 to 33 ---------------------------------------------------------------------
    virtual int32_t Reserved14();
    // Cooler voltage; non-zero on success.
    virtual uint8_t GetPertierVoltage();
    virtual int32_t SetPertierVoltage(int32_t value);
    virtual int32_t IsSensorTemperatureAvailable();
    // Sensor temperature in degrees Celsius (kind 22); non-zero when read.
    virtual int32_t GetSensorTemperature(double* celsius);
    virtual int32_t GetAttribute1();
    virtual int32_t GetAttribute2();
    // Exposure in 100-microsecond units: each getter writes its field and
    // answers the supported flag.
    virtual int32_t IsExposureUnitsSupported();
    virtual int32_t SetExposureUnits(int32_t value);
    virtual int32_t GetExposureUnits(int32_t* value);
    virtual int32_t GetExposureUnitsMin(int32_t* value);
    virtual int32_t GetExposureUnitsMax(int32_t* value);
    virtual int32_t GetExposureUnitsDefault(int32_t* value);
    // Exposure in seconds (the model of kind 22), as the units record.
    virtual int32_t IsExposureSecondsSupported();
    virtual int32_t SetExposureSeconds(double seconds);
    virtual int32_t GetExposureSeconds(double* seconds);
    virtual int32_t GetExposureSecondsMin(double* seconds);
    virtual int32_t GetExposureSecondsMax(double* seconds);
    virtual int32_t GetExposureSecondsDefault(double* seconds);
    // The FPGA firmware record: 1 and its fields once a model read it (a
    // version other than 0), else 0 with the outputs untouched.
    virtual int32_t GetDeviceInfo(uint16_t* version, uint16_t* year, uint8_t* month, uint8_t* day);

    // Cooler monitor in millivolts (kinds 3-6, 17); -1 when it cannot be read.
    virtual int32_t GetPertierMonitor();
    // Kind 83: applies the clock mode that SetPixelClockMode kept as pending.
    virtual int32_t ApplyPixelClockMode();

    // ---- registers --------------------------------------------------------------------------
    // 8-bit FPGA registers (commands 38 and 37): 1 and the value; 0 and 0.
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;
    // FPGA register 15.
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    // Registers 43-46: sensor register := value & 0xFF; default 14. Other
    // registers 0.
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;

    // The debug log's hook: writes nothing.
    void WriteDebugLog(const char16_t* text);
    const std::u16string& DebugLogPath() const { return m_DebugLogPath; }
    // The last transfer size written to FPGA registers 0 to 3.
    uint32_t FrameSizeCopy() const { return m_FrameSizeCopy; }

protected:
    // The FPGA register that switches external triggering on (1) and off (0).
    static constexpr uint16_t kFpgaTrigger = 11;
    // The pause most models take after announcing a frame size.
    static constexpr uint32_t kAnnouncePauseMs = 100;

    // Construction steps 5 and 6: the device base name, then the probe.
    void PrepareUnits(const char* deviceBaseName);
    // Whether the selected unit opens at all.
    bool UnitOpens();
    // A value over two consecutive FPGA registers, low byte first: 1 when
    // both were written.
    int32_t WriteFpgaPair(uint16_t low, uint32_t value);
    // Both read, low byte first: 1 and the value; 0 otherwise.
    int32_t ReadFpgaPair(uint16_t low, uint32_t* value);
    // The transfer size to FPGA registers 0 to 3 and kept as the copy;
    // then the pause, and the alternate-transfer flags when asked.
    void AnnounceFrameSize(uint32_t pauseMs, bool setAlternate);
    // Both alternate-transfer flags: the frame's bytes reach 3,072,000.
    void SetAlternateFlags();
    void ClearAlternateFlags();
    // Region refusals are checked before anything is sent: false when the
    // base would refuse a transfer of this width and these lines.
    static bool GeometryPossible(int32_t width, int32_t lines);
    // SetGeometry(width, 0, width, lines, 0, lines, ring): true when taken.
    bool ApplyGeometry(int32_t width, int32_t lines, int32_t ringCount);

    // A 9-bit gain over two sensor registers: the low byte to `low` (0 when
    // that write fails), bit 8 to the next register; 1. Read back the same way.
    int32_t WriteSensorGain9(uint16_t low, uint32_t value);
    uint32_t ReadSensorGain9(uint16_t low);

    // The exposure-units record of a model that fills it.
    void SetExposureUnitsRecord(int32_t supported, int32_t min, int32_t max, int32_t def, int32_t current);
    // A frame size the model wrote to FPGA registers 0 to 3 itself.
    void KeepFrameSizeCopy(uint32_t size) { m_FrameSizeCopy = size; }
    void SetAttribute1(int32_t value) { m_Attribute1 = value; }
    // The exposure-seconds record of a model that fills it.
    void SetExposureSecondsRecord(int32_t supported, double min, double max, double def, double current);
    // The current entries of both records after an exposure was taken.
    void KeepExposureUnits(int32_t units) { m_UnitsCurrent = units; }
    void KeepExposureSeconds(double seconds) { m_SecondsCurrent = seconds; }
    // The FPGA firmware record (all zero: not read).
    void KeepFirmwareRecord(uint16_t version, uint16_t year, uint8_t month, uint8_t day);
    uint16_t FirmwareVersion() const { return m_FirmwareVersion; }

    KEZDEPTH m_Depth = KEZDEPTH::Standard;

private:
    int32_t m_Attribute1 = 1;
    int32_t m_Attribute2 = 1;
    int32_t m_UnitsMin = 0, m_UnitsMax = 0, m_UnitsCurrent = 0, m_UnitsDefault = 0;
    int32_t m_UnitsSupported = 0;
    double m_SecondsMin = 0.0, m_SecondsMax = 0.0, m_SecondsCurrent = 0.0, m_SecondsDefault = 0.0;
    int32_t m_SecondsSupported = 0;
    uint16_t m_FirmwareVersion = 0, m_FirmwareYear = 0;
    uint8_t m_FirmwareMonth = 0, m_FirmwareDay = 0;
    std::u16string m_DebugLogPath;
    uint32_t m_FrameSizeCopy = 0;
};
