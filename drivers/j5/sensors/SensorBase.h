#pragma once
// The sensor driver base of the USB3-J5 cameras: the geometry and range
// record the panels show, the controller through which every register access
// goes, and the 158 operations in slot order with their base answers. A
// sensor class is built from its catalogue row (SensorCatalogue) and
// overrides what its hardware offers; the range getters, the constant answers
// and the plain register paths follow the class's rows of the catalogue.
#include "drivers/j5/ControllerBase.h"
#include "drivers/j5/sensors/RegisterShadow.h"
#include "drivers/j5/sensors/SensorCatalogue.h"
#include "drivers/j5/sensors/SensorExposure.h"
#include "drivers/j5/sensors/TimingShadow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct SENSORWINDOW;  // SensorRegionMath.h

struct SENSORGEOMETRY {
    int32_t m_MaxWidth;
    int32_t m_MaxHeight;
    int32_t m_EffectiveOffsetX;
    int32_t m_EffectiveOffsetY;
    int32_t m_EffectiveWidth;
    int32_t m_EffectiveHeight;
    int32_t m_CapsA;
    int32_t m_CapsB;
    int32_t m_RoiX;
    int32_t m_RoiY;
    int32_t m_RoiWidth;
    int32_t m_RoiHeight;
    int32_t m_LineLength;
    int32_t m_FrameLength;
    int32_t m_RoiMode;
    int32_t m_DefaultRoiMode;
    int32_t m_GeometryFlag1;
    int32_t m_ExtTriggerType;
    int32_t m_GeometryFlag2;
    int32_t m_GeometryFlag3;
    SENSORRANGE m_GlobalGain;
    SENSORRANGE m_ExposureTime;
    SENSORRANGE m_ColorGainR;
    SENSORRANGE m_ColorGainG1;
    SENSORRANGE m_ColorGainG2;
    SENSORRANGE m_ColorGainB;
    SENSORRANGE m_ExposureTimeUs;
    int32_t m_PgaGainMin;
    int32_t m_PgaGainMax;
    int32_t m_PgaGainAvailable;
    int32_t m_PgaGainValue;
    int32_t m_PgaGainDefault;
    int32_t m_PgaGainExValue;
    int32_t m_PgaGainExDefault;
    SENSORRANGE m_BlackLevel;
    int32_t m_ConversionGainAvailable;
    int32_t m_ConversionGainValue;
    double m_ExposureSecMin;
    double m_ExposureSecMax;
    double m_ExposureSecValue;
    double m_ExposureSecDefault;
    int32_t m_ExposureSecAvailable;
    double m_ExposureStepSec;
    int32_t m_ShortExposureMode;
    int32_t m_GeometryFlag4;
    int32_t m_MirrorVValue;
    int32_t m_MirrorVDefault;
    int32_t m_MirrorVAvailable;
    int32_t m_MirrorHValue;
    int32_t m_MirrorHDefault;
    int32_t m_MirrorHAvailable;
    int32_t m_BitDepth;
    int32_t m_PixelClockKHz;
    int32_t m_ReadoutOrientation;
    int32_t m_SensorMode;
};

class CSensorBase {
public:
    // Runs the base construction, then copies the class's catalogue row.
    CSensorBase(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress);
    virtual ~CSensorBase();  // slot 0
    CSensorBase(const CSensorBase&) = delete;
    CSensorBase& operator=(const CSensorBase&) = delete;

    SENSORCLASS Class() const { return m_Class; }

    // ---- slots 1-27 -------------------------------------------------------------------
    virtual void SetCameraModel(uint32_t model);
    virtual void SetTriggerState(uint32_t mode);
    virtual uint32_t GetTriggerState();
    virtual int32_t IsSensorPresent();
    virtual int32_t InitSensor();
    virtual int32_t ConnectSerialConsole();
    virtual int32_t RestartSensor();
    virtual int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode);
    virtual int32_t GetROI(int32_t* x, int32_t* width, int32_t* y, int32_t* height, int32_t* mode);
    virtual int32_t SetExtTrigger(int32_t type);
    virtual int32_t GetExtTrigger(int32_t* type);
    virtual int32_t SetTriggerOption(int32_t option);
    virtual int32_t GenerateTriggerSignal();
    virtual int32_t IsSoftTriggerAvailable();
    virtual int32_t SetBitDepth(int32_t selector);
    virtual int32_t SetExposureTime(int32_t exposure);
    virtual int32_t GetExposureTime(int32_t* exposure);
    virtual int32_t SetGlobalGain(int32_t gain);
    virtual int32_t GetGlobalGain(int32_t* gain);
    virtual int32_t SetColorGainR(int32_t gain);
    virtual int32_t GetColorGainR(int32_t* gain);
    virtual int32_t SetColorGainG1(int32_t gain);
    virtual int32_t GetColorGainG1(int32_t* gain);
    virtual int32_t SetColorGainG2(int32_t gain);
    virtual int32_t GetColorGainG2(int32_t* gain);
    virtual int32_t SetColorGainB(int32_t gain);
    virtual int32_t GetColorGainB(int32_t* gain);

    // ---- slots 28-46: range getters and channel gains ------------------------------------
    virtual int32_t GetExposureTimeMin(int32_t* value);
    virtual int32_t GetExposureTimeMax(int32_t* value);
    virtual int32_t GetExposureTimeDefault(int32_t* value);
    virtual int32_t GetGlobalGainMin(int32_t* value);
    virtual int32_t GetGlobalGainMax(int32_t* value);
    virtual int32_t GetGlobalGainDefault(int32_t* value);
    virtual int32_t GetColorGainMin(int32_t* value);
    virtual int32_t GetColorGainMax(int32_t* value);
    virtual int32_t GetColorGainDefault(int32_t* value);
    virtual int32_t SetChannelGain(int32_t channel, int32_t gain);
    virtual int32_t GetChannelGain(int32_t channel, int32_t* gain);
    virtual int32_t GetChannelGainMin(int32_t* value);
    virtual int32_t GetChannelGainMax(int32_t* value);
    virtual int32_t GetChannelGainDefault(int32_t* value);
    virtual int32_t SetChannelOffset(int32_t channel, int32_t offset);
    virtual int32_t GetChannelOffset(int32_t channel, int32_t* offset);
    virtual int32_t GetChannelOffsetMin(int32_t* value);
    virtual int32_t GetChannelOffsetMax(int32_t* value);
    virtual int32_t GetChannelOffsetDefault(int32_t* value);

    // ---- slots 47-67: black level, conversion gain, PGA -----------------------------------
    virtual int32_t IsBlackLevelAvailable();
    virtual int32_t SetBlackLevel(int32_t level);
    virtual int32_t GetBlackLevel(int32_t* value);
    virtual int32_t GetBlackLevelMin(int32_t* value);
    virtual int32_t GetBlackLevelMax(int32_t* value);
    virtual int32_t GetBlackLevelDefault(int32_t* value);
    virtual int32_t IsConversionGainAvailable();
    virtual int32_t SetConversionGain(int32_t mode);
    virtual int32_t GetConversionGain(int32_t* mode);
    virtual int32_t IsPgaGainAvailable();
    virtual int32_t GetPgaGainMin(int32_t* value);
    virtual int32_t GetPgaGainMax(int32_t* value);
    virtual int32_t GetPgaGainDefault(int32_t* value);
    virtual int32_t GetPgaGainExDefault(int32_t* value);
    virtual int32_t GetPgaGainValue(int32_t* value);
    virtual int32_t GetPgaGainExValue(int32_t* value);
    virtual int32_t SetPgaGain(int32_t index);
    virtual int32_t SetPgaGainEx(int32_t selector);
    virtual int32_t GetPgaGain(int32_t* index);
    virtual int32_t GetPgaGainEx(int32_t* selector);
    virtual int32_t GetPgaGainLabel(int32_t index, char16_t* label);

    // ---- slots 68-80: time-unit exposure, mirrors ------------------------------------------
    virtual int32_t SetExposureTimeUs(int32_t exposure);
    virtual int32_t GetExposureTimeUs(int32_t* exposure);
    virtual int32_t GetExposureTimeUsMin(int32_t* value);
    virtual int32_t GetExposureTimeUsMax(int32_t* value);
    virtual int32_t GetExposureTimeUsDefault(int32_t* value);
    virtual int32_t SetMirrorV(int32_t on);
    virtual int32_t GetMirrorV(int32_t* on);
    virtual int32_t SetMirrorH(int32_t on);
    virtual int32_t GetMirrorH(int32_t* on);
    virtual int32_t GetDefaultMirrorV();
    virtual int32_t GetDefaultMirrorH();
    virtual int32_t GetSensorFlagA();
    virtual int32_t GetSensorFlagB();

    // ---- slots 81-97: registers and the geometry copy -----------------------------------------
    virtual int32_t AccessBoardRegister(int32_t function, void* data);
    virtual int32_t WriteSensorRegister(uint32_t reg, uint32_t value);
    virtual int32_t ReadSensorRegister(uint32_t reg, int32_t* value);
    virtual int32_t WriteSensorRegisterChecked(uint32_t reg, uint32_t value);
    virtual int32_t ReadSensorRegisterChecked(uint32_t reg, int32_t* value);
    virtual int32_t WriteSensorRegisterAlt(uint32_t code, uint64_t payload);
    virtual int32_t SetWaitTime(int32_t value);
    virtual int32_t GetWaitTime(int32_t* value);
    virtual int32_t ReservedSensor89();
    virtual int32_t ReservedSensor90();
    virtual int32_t ReservedSensor91();
    virtual int32_t ReservedSensor92();
    virtual int32_t SetPixelClockMode(int32_t mode);
    virtual int32_t GetPixelClockMode(int32_t* mode);
    virtual int32_t ReservedSensor95();
    virtual int32_t ReservedSensor96();
    virtual int32_t GetGeometry(SENSORGEOMETRY* geometry);

    // ---- slots 98-126: stream, defects, thermal, shutter, console -------------------------------
    virtual void RestartStream();
    virtual void SendControllerCommand();
    virtual int32_t IsDefectPixelCorrectionAvailable();
    virtual int32_t SetDefectPixelCorrection(int32_t level);
    virtual int32_t GetDefectPixelCorrection(int32_t* level);
    virtual int32_t IsPeltierAvailable();
    virtual int32_t GetPeltier();
    virtual int32_t SetPeltier(int32_t on);
    virtual int32_t SetPeltierAuxBit(int32_t on);
    virtual int32_t IsTemperatureAvailable();
    virtual int32_t GetTemperature(double* celsius);
    virtual int32_t UpdateSensorTemperature();
    virtual int32_t StartWorkerThread();  // 1 when a worker runs
    virtual void StopWorkerThread();
    virtual int32_t IsWorkerThreadRunning();
    virtual int32_t EnableSensorTemperature(int32_t on);
    virtual int32_t IsShutterModeAvailable();
    virtual int32_t GetShutterMode(int32_t* mode);
    virtual int32_t SetShutterMode(int32_t mode);
    virtual int32_t ReadSerialConsole(char* buffer, int32_t length);
    virtual int32_t WriteSerialConsole(const char* text, int32_t length);
    virtual int32_t IsGlobalResetAvailable();
    virtual int32_t GetGlobalReset(int32_t* mode);
    virtual int32_t SetGlobalReset(int32_t on);
    virtual int32_t IsSensorTempControlAvailable();
    virtual int32_t ReservedSensor123();
    virtual int32_t ReservedSensor124();
    virtual int32_t GetSensorTemperature(int32_t* celsius);
    virtual int32_t SetSensorTemperature(int32_t celsius);

    // ---- slots 127-157: seconds, board, HDR, colour checks, board recovery ------------------------
    virtual int32_t IsExposureSecAvailable();
    virtual int32_t GetExposureSecMin(double* seconds);
    virtual int32_t GetExposureSecMax(double* seconds);
    virtual int32_t GetExposureSecDefault(double* seconds);
    virtual int32_t GetExposureSec(double* seconds);
    virtual int32_t SetExposureSec(double seconds);
    virtual int32_t IsShortExposureModeAvailable();
    virtual int32_t GetShortExposureMode(int32_t* mode);
    virtual int32_t SetShortExposureMode(int32_t on);
    virtual int32_t IsBoardInfoAvailable(int32_t useGiven, int32_t version);
    virtual int32_t GetBoardInfo(int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision);
    virtual int32_t IsHdrModeAvailable();
    virtual int32_t GetHdrMode();
    virtual int32_t SetHdrMode(int32_t mode);
    virtual int32_t IsHdrModeExAvailable();
    virtual int32_t GetHdrModeEx();
    virtual int32_t SetHdrModeEx(int32_t mode);
    virtual int32_t CheckColorModeA();
    virtual int32_t CheckColorModeB();
    virtual int32_t IsColorSensor();
    virtual int32_t IsReg24CommandAvailable();
    virtual int32_t IssueReg24Command();
    virtual int32_t ResetSensorBoard();
    virtual int32_t IsSensorBoardResetRequired();
    virtual void ReadSensorBoardStatus();
    virtual int32_t RecoverSensorBoard();
    virtual int32_t SoftReset();
    virtual int32_t GetSensorModeCode();
    virtual void ReadFpgaRegisterBank();
    virtual int32_t IsWarmupWaitRequired();
    virtual void SetWarmupWaitRequired(int32_t flag);

    // ---- shared helpers -------------------------------------------------------------------------
    // The board version word, read once (FPGA 0x11 high, 0x10 low) and cached.
    int32_t GetBoardVersion(uint16_t* version);
    // A board word read once and kept: up to 10 reads 100 ms apart until one
    // answers; a word of 0 counts as not read.
    int32_t KeptBoardWord(std::atomic<uint16_t>& kept, const std::function<bool(uint16_t*)>& read, uint16_t* word);
    int32_t IsLegacyBoard();  // version at most 272
    int32_t WriteFpgaRegisterVerified(uint8_t reg, uint8_t value);
    int32_t WriteFpgaRegisterVerifiedHiRes(uint8_t reg, uint8_t value);
    int32_t WaitFpgaResponse(uint8_t reg);
    // 1 when bit 14 of the board version word is set, 0 when it is clear or
    // cannot be read.
    int32_t GetBoardVersionBit14();
    // FPGA register 129 bit 1 (the board is ready), after a 100 ms pulse of
    // the register when it is not; 0 when it is not set within 5000 ms.
    int32_t WaitSensorBoardReady();
    // The class's closing steps (SensorClosingSteps) through the virtual
    // setters, each result ignored; the answer of the last one (0 for none).
    int32_t RunClosingSteps();
    // Restarts the head's stream with a 1 ms pulse of its FPGA stream
    // register while it runs free; 0 without a controller.
    int32_t PulseStreamRestart();
    // The line heads' status registers, read and not used.
    void ReadLineSensorStatus();
    // Diagnostic text; written to the debug log only while ZM_J5_LOG is set.
    static void WriteDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // ---- exposure (SensorBaseExposure.cpp) ---------------------------------------------------------
    // A time in microseconds or nanoseconds converted with the class's line
    // time and applied through SetExposureTime; 0 when the line time is 0,
    // when the class has no such routine, or when the write fails.
    virtual int32_t ApplyExposureUs(uint64_t microseconds);
    virtual int32_t ApplyExposureNs(uint64_t nanoseconds);
    // Loads the FPGA's exposure timer for trigger operation from the recorded
    // exposure; `withEnable` stops and starts the timer around it where the
    // class does that on request. 0 where the class has no timer.
    virtual int32_t WriteTriggerTiming(int32_t withEnable);
    // The value as two or three sensor-register bytes in `order`; 1 when
    // every write made succeeded (with StopOnFailure the first failure ends).
    int32_t WriteSensorBytes(const j5exposure::SENSORBYTES& regs, uint32_t value, j5exposure::FRAMEORDER order,
                             const j5exposure::BYTEPACE& pace);
    // The FPGA exposure timer writes; the exposure is the recorded one.
    void WriteFpgaTiming(const j5exposure::FPGATIMING& timing);
    // A time-unit exposure and its seconds recorded together.
    void RecordTime(uint32_t units);
    // The lines of time `t` at `lineTime` (time units) through
    // SetExposureTime: at least 1 line, or Min with `floorMin`, at most Max;
    // records the time of the bound taken, else t.
    int32_t ApplyLineTime(uint32_t t, double lineTime, bool floorMin);
    // The lines read before the exposure ends in trigger mode (IMX487,
    // IMX535): by default from the ROI mode; the classes keep the value of
    // their last window.
    virtual int32_t ReadoutOffsetLines() const;

private:
    uint32_t SensorValueOfTime(uint32_t& t);
    int32_t ApplyTime(uint64_t microseconds, uint64_t nanoseconds);
    void RecordAppliedTime(double seconds);
    int32_t WritePk92Exposure(uint64_t microseconds);

public:

    // ---- data model ---------------------------------------------------------------------------------
    SENSORGEOMETRY m_Geometry;
    uint8_t m_Spare[32] = {};
    CControllerBase* m_Controller;
    uint8_t m_BusAddress;
    uint32_t m_TriggerMode = 15;
    std::atomic<uint16_t> m_BoardVersion{0};  // read lazily by the owner, a worker and the UI thread
    uint32_t m_CameraModel = 0;
    int32_t m_TriggerOption = 0;
    int32_t m_HdrModeEx = 0;
    int32_t m_FreeRun = 1;
    int32_t m_WaitTime = 300;
    int32_t m_BoardPeriod = 1;
    uint8_t m_FpgaReg23 = 0;
    int32_t m_RoiDirty = 1;
    int32_t m_BoardInfoVersion = 0;
    uint16_t m_BoardInfoDate = 0;
    uint8_t m_BoardInfoRev = 0;
    uint8_t m_BoardInfoSubRev = 0;
    int32_t m_FramePeriodMin = 0;
    int32_t m_FramePeriodMax = 0;
    int32_t m_FramePeriodValue = 0;
    int32_t m_FramePeriodApplied = 0;
    int32_t m_LinePeriodMin = 0;
    int32_t m_LinePeriodMax = 0;
    int32_t m_LinePeriodValue = 0;
    int32_t m_LinePeriodApplied = 0;
    // The register lock of the classes whose catalogue row has one.
    std::unique_ptr<std::mutex> m_Lock;

protected:
    // The whole access under m_Lock where the class has one.
    std::unique_lock<std::mutex> LockRegisters();
    // The plain transfer shapes on the sensor's bus address.
    int32_t WriteShape(SENSORSHAPE shape, uint32_t reg, uint32_t value);
    int32_t ReadShape(SENSORSHAPE shape, uint32_t reg, int32_t* value);
    int32_t I2cSend(const uint8_t* bytes, int32_t count);
    int32_t I2cReceive(uint8_t* bytes, int32_t count);
    // FPGA register 2 reads 0.
    bool IsBridgeIdle();
    // Register 2 polled `pauseMs` apart until (value & mask) == 0 or `limitMs`
    // pass on the millisecond clock.
    bool WaitBridge(uint8_t mask, uint32_t pauseMs, uint32_t limitMs);
    // Read-back variants of the checked write.
    int32_t ReadBack(SENSORREADBACK kind, uint32_t reg, uint32_t value);
    int32_t AnswerOf(int32_t slot, int32_t base) const;
    int32_t RangeGetter(int32_t bit, int32_t member, int32_t* value) const;
    const SENSORREGISTERPATH& Path() const;
    void SetBracket(uint8_t value);
    // The frame length of a frame rate (AccessBoardRegister function 0 of
    // the heads that have it); the divisor is the line time term.
    int32_t ApplyFrameRate(const void* data, double divisor, int32_t margin);
    // The 2 address bytes, then up to 300 polls of register 2 10 ms apart
    // until bits 7 and 4 are clear, then 1 byte; under m_Lock.
    int32_t ReadGated(uint32_t reg, int32_t* value);
    // 16/8 write, then register 2 bit 7 clear within 200 ms; the value is
    // remembered only then.
    int32_t WriteAndWaitBridge(uint32_t reg, uint32_t value, CRegisterShadow& shadow);
    // The value into the timing shadow, then vendor request 0xD0.
    int32_t WriteTimingRegister(uint32_t reg, uint32_t value, CTimingShadow& shadow);
    // The frame length of a frame rate with the line time of the head's own
    // line length and pixel clock.
    int32_t ApplyFrameRateOfLine(const void* data, int32_t margin);
    // The 8-byte command frame of the line sensors (FPGA 0x20-0x27, count
    // 0x31, pulse on bit 0 of 0x30); 1, 0 without a controller.
    int32_t SendLineFrame(const uint8_t (&frame)[8]);
    // A 16-bit word in two FPGA registers, low byte first; the high byte only
    // after the low one.
    int32_t WriteFpgaWord(uint8_t lowRegister, uint16_t value);
    int32_t ReadFpgaWord(uint8_t lowRegister, uint16_t* value);
    // AccessBoardRegister function 0 of the heads that pass it to
    // SetWaitTime; every other function 0.
    int32_t PassWaitTime(int32_t function, void* data);
    // AccessBoardRegister functions 0 and 1 of the line-sensor heads: the
    // 16-bit word in FPGA 0x50/0x51; -1 for another function.
    int32_t AccessLineBoardWord(int32_t function, void* data);
    // The heads with two model numbers: the first sets orientation 4, the
    // next one 1; any other changes nothing.
    void SetPairedCameraModel(uint32_t model, uint32_t first);
    // 0 when bit 14 of the board version word is set, 1 when it is clear or
    // cannot be read.
    int32_t CheckColorModeBByBoard();

public:
    // ---- initialisation steps shared by several classes ----------------------------------------
    // Up to 300 reads of FPGA register 2, 10 ms apart, until one succeeds
    // with (value & mask) == 0; false without a controller or after the last.
    bool WaitFpgaIdle(uint8_t mask);
    // The readiness wait of the IMX250 family: bus 0x5E reads a first byte
    // of 0, then FPGA register 2 shows neither bit 7 nor bit 4, then FPGA
    // register 96 := 1. True at once without a controller.
    bool WaitSonyReadiness();
    // After the closing steps: the board version word; when it is below
    // `threshold` (or cannot be read and `whenUnreadable`), the board-ready
    // handshake.
    void RunBoardVersionStep(uint16_t threshold, bool whenUnreadable);
    // Registers 0x720 and 0x740 by checked reads: the high code with 1 sets
    // the conversion gain to 1, the low code with 0 to 0, else it stays.
    void ReadConversionGain(int32_t highCode, int32_t lowCode);
    // Head register 22 up to 10 times, 1000 ms apart, until it is non-zero;
    // the caller goes on either way.
    void WaitHeadRegister22();
    // The head's exposure (GetExposureTime) as default and value.
    void TakeHeadExposure();
    // Writing 8 to FPGA register 160 asks the head to refresh its
    // information registers; false when the write fails.
    bool RequestBoardInfo();
    // The 14-bit head line length of FPGA registers 102 (low) and 103.
    bool ReadHeadLineLengthRegisters(int32_t* length);
    // FPGA registers 116-123 into the board information members; with
    // `check`, only when IsBoardInfoAvailable accepts the version read.
    void ReadBoardInfoRegisters(bool check);

    // ---- signal levels and windows shared by several classes -------------------------------------
    // The standby bracket of the Sony heads around `body`: checked 0x200 = 1,
    // 50 ms, checked `second` = 1 (0x210 or 0x20C), 50 ms, the body, then
    // 0x200 = 0, 50 ms, `second` = 0, 50 ms; the body's answer.
    int32_t RunInStandby(uint32_t second, const std::function<int32_t()>& body);
    // A 16-bit value into a low/high register pair by checked writes, the
    // high byte masked; true when both were written.
    bool WriteSensorPair(uint32_t low, int64_t value, uint32_t highMask);
    // Bit 0 when the width differs from m_MaxWidth, bit 1 when the height
    // differs from m_MaxHeight: the cropped bits of the Sony window groups.
    uint32_t CroppedBits(int64_t width, int64_t height) const;
    // The line length into 0x2D8 (low byte) and 0x2D9; 1 when both bytes were
    // written.
    int32_t WriteLineLengthRegisters(uint32_t value);
    // The line length written, inside the standby bracket on 0x210 (528) or
    // 0x20C (524) when it differs from the applied one; kept as the applied
    // one and 1 when both bytes were written, else 0.
    int32_t WriteLineLengthStandby528(int32_t value);
    int32_t WriteLineLengthStandby524(int32_t value);
    // An FPGA write whose outcome goes to the debug log, then a 10 ms pause;
    // 0 without a controller.
    int32_t WriteFpgaRegisterLogged(uint8_t reg, uint8_t value);
    // No start or size below 0, x + width within m_MaxWidth and y + height
    // within m_MaxHeight, summed in 64 bits so that no start near the integer
    // limit wraps past the check. Every window passes it before its first
    // register write.
    bool FitsArray(int64_t x, int64_t width, int64_t y, int64_t height) const;
    bool FitsArray(const SENSORWINDOW& window) const;
    // FitsArray for the heads whose mode 1 reads the whole array and takes
    // starts not above 0 without sending them: those count as 0.
    bool FitsArrayInMode(int64_t x, int64_t width, int64_t y, int64_t height, int32_t mode) const;
    // The applied window into the geometry record.
    void StoreRoi(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode);
    // SetROI with the stored window and mode, so that a new depth reaches the head.
    int32_t ReapplyRoi();

private:
    int32_t WriteLineLengthInStandby(uint32_t second, int32_t value);

    SENSORCLASS m_Class;
};
