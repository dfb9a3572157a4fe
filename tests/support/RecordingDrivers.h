#pragma once
// Recording stand-ins for the five driver families: each operation writes
// "Name(arg, arg)" into the object's call log and answers what the test set
// for that name (0 unless set). Out-parameters receive the value set with
// SetOutput. Tests install one into a camera context and then read which
// operation a control reached and with which arguments.
#include "camera/CameraContext.h"
#include "drivers/direct/RadUvaUSB3Lib.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "drivers/direct/ZCMSdkLibKEZ.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "view/Capture.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace zmtest {

std::string FormatCallArgument(int64_t value);
std::string FormatCallArgument(uint64_t value);
std::string FormatCallArgument(double value);
std::string FormatCallArgument(const void* pointer);  // "null" or "ptr"

template <class T>
std::string CallArgument(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return FormatCallArgument(static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return FormatCallArgument(double(value));
    else if constexpr (std::is_signed_v<T>)
        return FormatCallArgument(int64_t(value));
    else
        return FormatCallArgument(uint64_t(value));
}

// The text a recorded call has: CallText("SetColorGain", 0x3402, 20) is
// "SetColorGain(13314, 20)".
template <class... A>
std::string CallText(const char* op, A... args)
{
    std::string text = std::string(op) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + CallArgument(args), first = false), ...);
    return text + ")";
}

class CCallRecorder {
public:
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // The last call, or "" when there was none.
    std::string LastCall() const { return m_Calls.empty() ? std::string() : m_Calls.back(); }
    void ClearCalls() { m_Calls.clear(); }
    void SetAnswer(const std::string& op, double value) { m_Answers[op] = value; }
    void SetOutput(const std::string& op, double value) { m_Outputs[op] = value; }

protected:
    template <class R, class... A>
    R Reply(const char* op, A... args)
    {
        m_Calls.push_back(CallText(op, args...));
        return R(Lookup(m_Answers, op));
    }
    // As Reply, writing the operation's output value into *out first.
    template <class R, class T, class... A>
    R ReplyOut(const char* op, T* out, A... args)
    {
        m_Calls.push_back(CallText(op, args...));
        if (out)
            *out = T(Lookup(m_Outputs, op));
        return R(Lookup(m_Answers, op));
    }

private:
    static double Lookup(const std::map<std::string, double>& table, const char* op);

    std::vector<std::string> m_Calls;
    std::map<std::string, double> m_Answers;
    std::map<std::string, double> m_Outputs;
};

// ---- DirectShow ---------------------------------------------------------------------

class CRecordingCapture : public CCapture, public CCallRecorder {
public:
    int32_t EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH]) override;
    int32_t BuildGraph() override { return Reply<int32_t>("BuildGraph"); }
    int32_t EnsureGraph() override { return Reply<int32_t>("EnsureGraph"); }
    int32_t StartPreview() override { return Reply<int32_t>("StartPreview"); }
    int32_t Run() override { return Reply<int32_t>("Run"); }
    int32_t Stop() override { return Reply<int32_t>("Stop"); }
    int32_t DestroyGraph() override { return Reply<int32_t>("DestroyGraph"); }
    int32_t ShowDevicePage(QWidget* owner) override { return Reply<int32_t>("ShowDevicePage", owner); }
    int32_t ShowFormatPage(QWidget* owner) override { return Reply<int32_t>("ShowFormatPage", owner); }
    int32_t ReadStreamFormat() override { return Reply<int32_t>("ReadStreamFormat"); }
};

// ---- ROIC -------------------------------------------------------------------------------

class CRecordingRoic : public CRoic64Sdk, public CCallRecorder {
public:
    void CaptureThreadProc() override { Reply<int32_t>("CaptureThreadProc"); }
};

// ---- USB2 ------------------------------------------------------------------------------

// The operations of every USB2 model, on either base class.
template <class Base>
class TRecordingUsb2 : public Base, public CCallRecorder {
public:
    int32_t Open(int32_t index) override { return Reply<int32_t>("Open", index); }
    int32_t Open(int32_t index, int32_t format) override { return Reply<int32_t>("Open", index, format); }
    int32_t SetVideoStandard(int32_t flag) override { return Reply<int32_t>("SetVideoStandard", flag); }
    int32_t SetSamplingRate(int32_t flag) override { return Reply<int32_t>("SetSamplingRate", flag); }
    int32_t ResetDevice() override { return Reply<int32_t>("ResetDevice"); }
    int32_t IsDevicePresent(int32_t index) override { return Reply<int32_t>("IsDevicePresent", index); }
    int32_t GetDeviceIndex() override { return Reply<int32_t>("GetDeviceIndex"); }
    int32_t GetMaxDeviceCount() override { return Reply<int32_t>("GetMaxDeviceCount"); }
    int32_t SetTransfer16Bit(int32_t on16) override { return Reply<int32_t>("SetTransfer16Bit", on16); }
    int32_t StartCapture() override { return Reply<int32_t>("StartCapture"); }
    int32_t StopCapture() override { return Reply<int32_t>("StopCapture"); }
    int32_t WaitForFrame() override { return Reply<int32_t>("WaitForFrame"); }
    int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply<int32_t>("GetFrame", buffer, color, autoWhite, kind);
    }
    int32_t Snapshot() override { return Reply<int32_t>("Snapshot"); }
    int32_t StartTransfer() override { return Reply<int32_t>("StartTransfer"); }
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply<int32_t>("GetImage", buffer, color, autoWhite, kind);
    }
    int32_t EndSnapshot() override { return Reply<int32_t>("EndSnapshot"); }
    int32_t SetTransferTimeout(uint32_t ms) override { return Reply<int32_t>("SetTransferTimeout", ms); }
    int32_t ReadRegister16(uint16_t address, uint8_t* byte) override
    {
        return ReplyOut<int32_t>("ReadRegister16", byte, address);
    }
    int32_t ReadIoPort(int32_t port, uint8_t* byte) override { return ReplyOut<int32_t>("ReadIoPort", byte, port); }
    int32_t ReadDataBlock(int32_t device, int32_t width, uint16_t address, int32_t length,
                          uint8_t* destination) override
    {
        return Reply<int32_t>("ReadDataBlock", device, width, address, length, destination);
    }
    int32_t WriteTimingRegister(int32_t index, uint32_t value) override
    {
        return Reply<int32_t>("WriteTimingRegister", index, value);
    }
    int32_t SetExposureTime(uint32_t value) override { return Reply<int32_t>("SetExposureTime", value); }
    int32_t SetExposureTime(uint32_t value, int32_t extra) override
    {
        return Reply<int32_t>("SetExposureTime", value, extra);
    }
    uint32_t GetExposureTime() override { return Reply<uint32_t>("GetExposureTime"); }
    uint32_t GetExposureTimeMin() override { return Reply<uint32_t>("GetExposureTimeMin"); }
    uint32_t GetExposureTimeMax() override { return Reply<uint32_t>("GetExposureTimeMax"); }
    uint32_t GetExposureTimeDefault() override { return Reply<uint32_t>("GetExposureTimeDefault"); }
    int32_t SetGlobalGain(uint32_t value) override { return Reply<int32_t>("SetGlobalGain", value); }
    int32_t SetGlobalGain(uint32_t value, int32_t extra) override
    {
        return Reply<int32_t>("SetGlobalGain", value, extra);
    }
    uint32_t GetGlobalGain() override { return Reply<uint32_t>("GetGlobalGain"); }
    uint32_t GetGlobalGainMin() override { return Reply<uint32_t>("GetGlobalGainMin"); }
    uint32_t GetGlobalGainMax() override { return Reply<uint32_t>("GetGlobalGainMax"); }
    uint32_t GetGlobalGainDefault() override { return Reply<uint32_t>("GetGlobalGainDefault"); }
    int32_t SetColorGain(uint16_t reg, uint32_t value) override { return Reply<int32_t>("SetColorGain", reg, value); }
    uint32_t GetColorGain(uint16_t reg) override { return Reply<uint32_t>("GetColorGain", reg); }
    uint32_t GetColorGainMin(uint16_t reg) override { return Reply<uint32_t>("GetColorGainMin", reg); }
    uint32_t GetColorGainMax(uint16_t reg) override { return Reply<uint32_t>("GetColorGainMax", reg); }
    uint32_t GetColorGainDefault(uint16_t reg) override { return Reply<uint32_t>("GetColorGainDefault", reg); }
    uint32_t GetColorGainMax() override { return Reply<uint32_t>("GetColorGainMax"); }
    uint32_t GetColorGainDefault() override { return Reply<uint32_t>("GetColorGainDefault"); }
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override
    {
        return Reply<int32_t>("SetROI", x, y, width, height, mode);
    }
    int32_t SetExtTrigger(int32_t mode) override { return Reply<int32_t>("SetExtTrigger", mode); }
    int32_t SetExtTrigger(int32_t mode, int32_t option) override
    {
        return Reply<int32_t>("SetExtTrigger", mode, option);
    }
    int32_t SetExtTrigger(int32_t mode, int32_t a, int32_t b, int32_t c) override
    {
        return Reply<int32_t>("SetExtTrigger", mode, a, b, c);
    }
    int32_t SetPixelClockMode(int32_t mode) override { return Reply<int32_t>("SetPixelClockMode", mode); }
    int32_t GetPixelClockMode(int32_t* mode) override { return ReplyOut<int32_t>("GetPixelClockMode", mode); }
    int32_t SetMirrorH(int32_t on) override { return Reply<int32_t>("SetMirrorH", on); }
    int32_t SetMirrorV(int32_t on) override { return Reply<int32_t>("SetMirrorV", on); }
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override
    {
        return ReplyOut<int32_t>("ReadSensorRegister", value, address);
    }
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override
    {
        return Reply<int32_t>("WriteSensorRegister", address, value);
    }
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override
    {
        return ReplyOut<int32_t>("ReadFpgaRegister", value, reg);
    }
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override
    {
        return Reply<int32_t>("WriteFpgaRegister", reg, value);
    }
    int32_t SetSensorModeBit(int32_t flag) override { return Reply<int32_t>("SetSensorModeBit", flag); }
    int32_t SetAutoGain(int32_t on) override { return Reply<int32_t>("SetAutoGain", on); }
};

// A plain USB2 model (kinds 96-130).
using CRecordingUsb2 = TRecordingUsb2<CZCMSdkLib>;

// A USB2 model on the KEZ board (kinds 3-8, 11, 12, 17, 22, 75-95).
class CRecordingUsb2KEZ : public TRecordingUsb2<CZCMSdkLibKEZ> {
public:
    int32_t SetPertierVoltage(int32_t value) override { return Reply<int32_t>("SetPertierVoltage", value); }
    int32_t IsExposureSecondsSupported() override { return Reply<int32_t>("IsExposureSecondsSupported"); }
    int32_t SetExposureSeconds(double seconds) override { return Reply<int32_t>("SetExposureSeconds", seconds); }
    int32_t GetExposureSeconds(double* seconds) override
    {
        return ReplyOut<int32_t>("GetExposureSeconds", seconds);
    }
    int32_t GetExposureSecondsMin(double* seconds) override
    {
        return ReplyOut<int32_t>("GetExposureSecondsMin", seconds);
    }
    int32_t GetExposureSecondsMax(double* seconds) override
    {
        return ReplyOut<int32_t>("GetExposureSecondsMax", seconds);
    }
    int32_t GetSensorTemperature(double* celsius) override
    {
        return ReplyOut<int32_t>("GetSensorTemperature", celsius);
    }
    int32_t GetPertierMonitor() override { return Reply<int32_t>("GetPertierMonitor"); }
    int32_t ApplyPixelClockMode() override { return Reply<int32_t>("ApplyPixelClockMode"); }
};

// ---- USB3 disk interface ------------------------------------------------------------

class CRecordingUsb3Disk : public CRadUvaUSB3Lib, public CCallRecorder {
public:
    int32_t Open(int32_t index) override { return Reply<int32_t>("Open", index); }
    int32_t GetMaxDeviceCount() override { return Reply<int32_t>("GetMaxDeviceCount"); }
    int32_t IsDevicePresent(int32_t index) override { return Reply<int32_t>("IsDevicePresent", index); }
    int32_t GetDeviceIndex() override { return Reply<int32_t>("GetDeviceIndex"); }
    int32_t SetTransfer16Bit(int32_t on16) override { return Reply<int32_t>("SetTransfer16Bit", on16); }
    int32_t SetTransferTimeout(uint32_t ms) override { return Reply<int32_t>("SetTransferTimeout", ms); }
    float GetFrameRate() override { return Reply<float>("GetFrameRate"); }
    int32_t Snapshot() override { return Reply<int32_t>("Snapshot"); }
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply<int32_t>("GetImage", buffer, color, autoWhite, kind);
    }
    int32_t EndSnapshot() override { return Reply<int32_t>("EndSnapshot"); }
    int32_t StartCapture() override { return Reply<int32_t>("StartCapture"); }
    int32_t StopCapture() override { return Reply<int32_t>("StopCapture"); }
    int32_t WaitForFrame() override { return Reply<int32_t>("WaitForFrame"); }
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply<int32_t>("GetLatestFrame", buffer, color, autoWhite, kind);
    }
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override
    {
        return Reply<int32_t>("SetROI", x, y, width, height, mode);
    }
    int32_t SetMirrorH(int32_t on) override { return Reply<int32_t>("SetMirrorH", on); }
    int32_t SetMirrorV(int32_t on) override { return Reply<int32_t>("SetMirrorV", on); }
    int32_t SetExtTrigger(int32_t mode, int32_t option) override
    {
        return Reply<int32_t>("SetExtTrigger", mode, option);
    }
    int32_t SetPixelClockMode(int32_t mode) override { return Reply<int32_t>("SetPixelClockMode", mode); }
    int32_t GetPixelClockMode(int32_t* mode) override { return ReplyOut<int32_t>("GetPixelClockMode", mode); }
    int32_t WriteRegister16(uint16_t address, uint16_t value) override
    {
        return Reply<int32_t>("WriteRegister16", address, value);
    }
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override
    {
        return ReplyOut<int32_t>("ReadRegister16", value, address);
    }
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override
    {
        return ReplyOut<int32_t>("ReadSensorRegister", value, address);
    }
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override
    {
        return Reply<int32_t>("WriteSensorRegister", address, value);
    }
    int32_t SetExposureTime(uint32_t value) override { return Reply<int32_t>("SetExposureTime", value); }
    uint32_t GetExposureTime() override { return Reply<uint32_t>("GetExposureTime"); }
    int32_t SetGlobalGain(uint32_t value) override { return Reply<int32_t>("SetGlobalGain", value); }
    uint32_t GetGlobalGain() override { return Reply<uint32_t>("GetGlobalGain"); }
    int32_t SetColorGain(uint16_t reg, uint32_t value) override { return Reply<int32_t>("SetColorGain", reg, value); }
    uint32_t GetColorGain(uint16_t reg) override { return Reply<uint32_t>("GetColorGain", reg); }
};

// ---- USB3-J5 ---------------------------------------------------------------------------

class CRecordingJ5 : public CRadUvaU3J5Base, public CCallRecorder {
public:
    int32_t CreateDevice(const uint8_t* id) override { return Reply<int32_t>("CreateDevice", id); }
    int32_t GetDeviceCount(uint16_t productId) override { return Reply<int32_t>("GetDeviceCount", productId); }
    int32_t SetProductId(uint16_t productId) override { return Reply<int32_t>("SetProductId", productId); }
    int32_t SelectAndOpen(int32_t index) override { return Reply<int32_t>("SelectAndOpen", index); }
    int32_t IsDevicePresent(int32_t index) override { return Reply<int32_t>("IsDevicePresent", index); }
    int32_t GetOpenedInstance() override { return Reply<int32_t>("GetOpenedInstance"); }
    int32_t GetMaxDeviceCount() override { return Reply<int32_t>("GetMaxDeviceCount"); }
    int32_t StartCapture(int32_t mode) override { return Reply<int32_t>("StartCapture", mode); }
    int32_t StopCapture(int32_t mode) override { return Reply<int32_t>("StopCapture", mode); }
    void SetFrameTimeout(uint32_t ms) override { Reply<int32_t>("SetFrameTimeout", ms); }
    int32_t WaitForFrame(uint32_t ms) override { return Reply<int32_t>("WaitForFrame", ms); }
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind, int32_t reserved) override
    {
        return Reply<int32_t>("GetLatestFrame", buffer, color, autoWhite, kind, reserved);
    }
    float GetMeasuredFrameRate() override { return Reply<float>("GetMeasuredFrameRate"); }
    int32_t SetBitDepth(int32_t on16) override { return Reply<int32_t>("SetBitDepth", on16); }
    int32_t CheckColorModeA(int32_t mode) override { return Reply<int32_t>("CheckColorModeA", mode); }
    int32_t CheckColorModeB(int32_t mode) override { return Reply<int32_t>("CheckColorModeB", mode); }
    int32_t SetPixelClockMode(int32_t mode) override { return Reply<int32_t>("SetPixelClockMode", mode); }
    int32_t GetPixelClockMode(int32_t* mode) override { return ReplyOut<int32_t>("GetPixelClockMode", mode); }
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override
    {
        return Reply<int32_t>("SetROI", x, y, width, height, mode);
    }
    int32_t SetMirrorH(int32_t on) override { return Reply<int32_t>("SetMirrorH", on); }
    int32_t SetMirrorV(int32_t on) override { return Reply<int32_t>("SetMirrorV", on); }
    int32_t SetExtTrigger(int32_t mode, int32_t option) override
    {
        return Reply<int32_t>("SetExtTrigger", mode, option);
    }
    int32_t ReadEeprom(uint16_t address, uint8_t* byte) override { return ReplyOut<int32_t>("ReadEeprom", byte, address); }
    int32_t GetMaxWidth() override { return Reply<int32_t>("GetMaxWidth"); }
    int32_t GetMaxHeight() override { return Reply<int32_t>("GetMaxHeight"); }
    int32_t SetGlobalGain(uint32_t value) override { return Reply<int32_t>("SetGlobalGain", value); }
    uint32_t GetGlobalGain() override { return Reply<uint32_t>("GetGlobalGain"); }
    uint32_t GetGlobalGainMin() override { return Reply<uint32_t>("GetGlobalGainMin"); }
    uint32_t GetGlobalGainMax() override { return Reply<uint32_t>("GetGlobalGainMax"); }
    uint32_t GetGlobalGainDefault() override { return Reply<uint32_t>("GetGlobalGainDefault"); }
    int32_t SetExposureTimeUs(uint32_t us) override { return Reply<int32_t>("SetExposureTimeUs", us); }
    uint32_t GetExposureTimeUs() override { return Reply<uint32_t>("GetExposureTimeUs"); }
    uint32_t GetExposureTimeUsMin() override { return Reply<uint32_t>("GetExposureTimeUsMin"); }
    uint32_t GetExposureTimeUsMax() override { return Reply<uint32_t>("GetExposureTimeUsMax"); }
    uint32_t GetExposureTimeUsDefault() override { return Reply<uint32_t>("GetExposureTimeUsDefault"); }
    int32_t IsExposureSecAvailable() override { return Reply<int32_t>("IsExposureSecAvailable"); }
    int32_t SetExposureSec(double seconds) override { return Reply<int32_t>("SetExposureSec", seconds); }
    int32_t GetExposureSec(double* seconds) override { return ReplyOut<int32_t>("GetExposureSec", seconds); }
    int32_t GetExposureSecMin(double* seconds) override { return ReplyOut<int32_t>("GetExposureSecMin", seconds); }
    int32_t GetExposureSecMax(double* seconds) override { return ReplyOut<int32_t>("GetExposureSecMax", seconds); }
    int32_t SetColorGainR(uint32_t value) override { return Reply<int32_t>("SetColorGainR", value); }
    uint32_t GetColorGainR() override { return Reply<uint32_t>("GetColorGainR"); }
    int32_t SetColorGainG1(uint32_t value) override { return Reply<int32_t>("SetColorGainG1", value); }
    uint32_t GetColorGainG1() override { return Reply<uint32_t>("GetColorGainG1"); }
    int32_t SetColorGainG2(uint32_t value) override { return Reply<int32_t>("SetColorGainG2", value); }
    uint32_t GetColorGainG2() override { return Reply<uint32_t>("GetColorGainG2"); }
    int32_t SetColorGainB(uint32_t value) override { return Reply<int32_t>("SetColorGainB", value); }
    uint32_t GetColorGainB() override { return Reply<uint32_t>("GetColorGainB"); }
    uint32_t GetColorGainMin() override { return Reply<uint32_t>("GetColorGainMin"); }
    uint32_t GetColorGainMax() override { return Reply<uint32_t>("GetColorGainMax"); }
    uint32_t GetColorGainDefault() override { return Reply<uint32_t>("GetColorGainDefault"); }
    int32_t WriteSensorRegister(int32_t bus, uint16_t address, uint32_t value) override
    {
        return Reply<int32_t>("WriteSensorRegister", bus, address, value);
    }
    uint16_t ReadSensorRegister(int32_t bus, uint16_t address, int32_t* ok) override
    {
        return ReplyOut<uint16_t>("ReadSensorRegister", ok, bus, address);
    }
    int32_t WriteFpgaRegister(uint8_t reg, uint8_t value) override
    {
        return Reply<int32_t>("WriteFpgaRegister", reg, value);
    }
    uint8_t ReadFpgaRegister(uint8_t reg, int32_t* ok) override { return ReplyOut<uint8_t>("ReadFpgaRegister", ok, reg); }
    int32_t SetHdrMode(int32_t mode) override { return Reply<int32_t>("SetHdrMode", mode); }
    int32_t IsHdrModeAvailable() override { return Reply<int32_t>("IsHdrModeAvailable"); }
    int32_t SetGlobalReset(int32_t value) override { return Reply<int32_t>("SetGlobalReset", value); }
    int32_t SetSensorTemperature(int32_t value) override { return Reply<int32_t>("SetSensorTemperature", value); }
    int32_t SetDefectPixelCorrection(int32_t value) override
    {
        return Reply<int32_t>("SetDefectPixelCorrection", value);
    }
    int32_t SetDefectPixelThreshold(uint16_t value) override
    {
        return Reply<int32_t>("SetDefectPixelThreshold", value);
    }
    int32_t SetPeltier(int32_t value) override { return Reply<int32_t>("SetPeltier", value); }
    int32_t IsPeltierAvailable() override { return Reply<int32_t>("IsPeltierAvailable"); }
    int32_t IsTemperatureAvailable() override { return Reply<int32_t>("IsTemperatureAvailable"); }
    int32_t GetTemperature(double* celsius) override { return ReplyOut<int32_t>("GetTemperature", celsius); }
    int32_t IsSensorTempOffsetAvailable() override { return Reply<int32_t>("IsSensorTempOffsetAvailable"); }
    int32_t IsFpgaTemperatureAvailable() override { return Reply<int32_t>("IsFpgaTemperatureAvailable"); }
    int32_t GetFpgaTemperature(double* celsius) override { return ReplyOut<int32_t>("GetFpgaTemperature", celsius); }
    int32_t GetSensorModeCode() override { return Reply<int32_t>("GetSensorModeCode"); }
};

// ---- installing a stand-in into a camera context ---------------------------------------

// Each puts a new stand-in into the context's member of its family, sets the
// context's kind and returns the stand-in, which the context owns.
CRecordingCapture* InstallCapture(CCameraContext& context, int32_t kind = CAMKIND_DIRECTSHOW);
CRecordingRoic* InstallRoic(CCameraContext& context, int32_t kind = CAMKIND_QK75REDE_ROIC);
CRecordingUsb2* InstallUsb2(CCameraContext& context, int32_t kind);
CRecordingUsb2KEZ* InstallUsb2KEZ(CCameraContext& context, int32_t kind);
CRecordingUsb3Disk* InstallUsb3Disk(CCameraContext& context, int32_t kind);
CRecordingJ5* InstallJ5(CCameraContext& context, int32_t kind);

// The recorder of whatever stand-in the context holds, or null.
CCallRecorder* InstalledRecorder(const CCameraContext& context);

}  // namespace zmtest
