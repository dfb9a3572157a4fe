/*
 * Each override turns its call into text and a lookup: Reply or ReplyOut builds the text with
 * CallText, Record logs it, and the number found under the operation's name goes back converted to
 * the return type. The class templates stack the operations that families share, from
 * TRecordingCamera through TRecordingUnitCamera to TRecordingUsb2, and the concrete classes add
 * their own. Nothing is simulated behind the calls: a setter does not change what its getter
 * answers. A test therefore sets its answers and outputs before it drives the code that reads
 * them.
 */
#pragma once
// Recording stand-ins for the five driver families: each operation writes
// "Name(arg, arg)" into the object's call log and answers what the test set
// for that name (0 unless set). Out-parameters receive the value set with
// SetOutput. Tests install one into a camera context and then read which
// operation a control reached and with which arguments.
#include "camera/CameraContext.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "media/Capture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace zmtest {

// CallArgument widens to exactly one of these types first. A plain int passed here directly would
// be ambiguous, as it converts equally well to the first three.
std::string FormatCallArgument(int64_t value);
std::string FormatCallArgument(uint64_t value);
std::string FormatCallArgument(double value);
std::string FormatCallArgument(const void* pointer);  // "null" or "ptr"

template <class T>
std::string CallArgument(T value)
{
    // Pointers come first, so a char pointer is logged as "ptr" and not as its text. Small
    // integers are logged as numbers: a uint8_t of 65 gives "65", not "A". bool is not a signed
    // type and gives "0" or "1".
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
    // The fold runs from left to right, and `first` drops the comma before the first argument;
    // with no arguments "Stop" gives "Stop()". The type passed matters for negative numbers: -1 as
    // an int gives "-1", but an operation that takes uint32_t logs "4294967295", so an expected
    // text needs the operation's own type there.
    std::string text = std::string(op) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + CallArgument(args), first = false), ...);
    return text + ")";
}

// A thread-safe call log: driver threads and the test's thread may record
// and read at the same time.
class CCallRecorder {
public:
    // Returns a copy, so a test can walk through it while other threads go on recording.
    std::vector<std::string> Calls() const;
    // How many recorded calls begin with prefix.
    int CountCalls(const std::string& prefix) const;
    // The last call, or "" when there was none.
    std::string LastCall() const;
    // Empties the log alone; the answers and outputs set before stay in force.
    void ClearCalls();
    // The key is the bare name, without brackets or arguments. The value serves all later calls of
    // that name, whatever their arguments, until it is set again.
    void SetAnswer(const std::string& op, double value);
    // Kept apart from the answer of the same name, so that an operation can return 1 and still
    // write 40 to its out-parameter.
    void SetOutput(const std::string& op, double value);

protected:
    // An answer that becomes whatever type the operation returns.
    struct ANSWER {
        // A double holds every 32-bit integer exactly, so one type can carry the answers of the
        // integer and the floating-point operations.
        double value;
        template <class R>
        operator R() const
        {
            // Conversion to an integer drops the fraction: 2.7 becomes 2. The value must fit R,
            // since converting -1.0 to an unsigned type is undefined.
            return R(value);
        }
    };

    template <class... A>
    ANSWER Reply(const char* op, A... args)
    {
        // The name is passed twice, once inside the text for the log and once bare as the key of
        // the answer.
        return {Record(CallText(op, args...), op, nullptr)};
    }
    // As Reply, writing the operation's output value into *out first.
    template <class T, class... A>
    ANSWER ReplyOut(const char* op, T* out, A... args)
    {
        // The out pointer is not among the logged arguments, so a read of register 5 appears as
        // "Name(5)". When no output was set, *out still becomes 0, which overwrites what the
        // caller had there. A null pointer is skipped, and the call is logged all the same.
        double output = 0.0;
        const double answer = Record(CallText(op, args...), op, &output);
        if (out)
            *out = T(output);
        return {answer};
    }

private:
    // Logs the call; returns the answer and, when asked, the output value.
    double Record(std::string call, const char* op, double* output);

    // Guards the log and both tables; mutable, because the const readers lock it too.
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    std::map<std::string, double> m_Answers;
    std::map<std::string, double> m_Outputs;
};

// ---- DirectShow ---------------------------------------------------------------------

class CRecordingCapture : public CCapture, public CCallRecorder {
public:
    // The name buffer is logged as "ptr" or "null" and stays as the caller left it, whatever
    // number of devices the answer gives.
    int32_t EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH]) override;
    // The graph operations keep no state between them: Run answers the same whether or not
    // BuildGraph came before. A test checks their order in the log.
    int32_t BuildGraph() override { return Reply("BuildGraph"); }
    int32_t EnsureGraph() override { return Reply("EnsureGraph"); }
    int32_t StartPreview() override { return Reply("StartPreview"); }
    int32_t Run() override { return Reply("Run"); }
    int32_t Stop() override { return Reply("Stop"); }
    int32_t DestroyGraph() override { return Reply("DestroyGraph"); }
    // No window opens, so a test does not wait for a user here; the log shows whether an owner was
    // passed.
    int32_t ShowDevicePage(QWidget* owner) override { return Reply("ShowDevicePage", owner); }
    int32_t ShowFormatPage(QWidget* owner) override { return Reply("ShowFormatPage", owner); }
    int32_t ReadStreamFormat() override { return Reply("ReadStreamFormat"); }
};

// ---- USB2, USB3 disk and USB3-J5 ----------------------------------------------------

// The operations that the USB2, USB3 disk and USB3-J5 objects all have.
template <class Base>
class TRecordingCamera : public Base, public CCallRecorder {
public:
    // The index is logged but does not choose the answer: index 0 and index 3 both get the value
    // set for "IsDevicePresent", and 0 before one is set.
    int32_t IsDevicePresent(int32_t index) override { return Reply("IsDevicePresent", index); }
    int32_t GetMaxDeviceCount() override { return Reply("GetMaxDeviceCount"); }
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override
    {
        // A region of 640 by 480 at the origin with mode 1 is logged as "SetROI(0, 0, 640, 480,
        // 1)".
        return Reply("SetROI", x, y, width, height, mode);
    }
    int32_t SetMirrorH(int32_t on) override { return Reply("SetMirrorH", on); }
    int32_t SetMirrorV(int32_t on) override { return Reply("SetMirrorV", on); }
    int32_t SetExtTrigger(int32_t mode, int32_t option) override
    {
        return Reply("SetExtTrigger", mode, option);
    }
    int32_t SetPixelClockMode(int32_t mode) override { return Reply("SetPixelClockMode", mode); }
    // Logged as "GetPixelClockMode()"; the mode comes from SetOutput, not from an earlier
    // SetPixelClockMode.
    int32_t GetPixelClockMode(int32_t* mode) override { return ReplyOut("GetPixelClockMode", mode); }
};

// ...and those that the USB2 and USB3 disk objects also have.
template <class Base>
class TRecordingUnitCamera : public TRecordingCamera<Base> {
public:
    // The base class depends on the template parameter, so a plain Reply would not be looked up in
    // it; this-> puts the lookup off until Base is known. The using-declarations below do the same
    // for the other overrides.
    int32_t SetGlobalGain(uint32_t value) override { return this->Reply("SetGlobalGain", value); }
    uint32_t GetGlobalGain() override { return this->Reply("GetGlobalGain"); }

protected:
    using CCallRecorder::Reply;
    using CCallRecorder::ReplyOut;

public:
    int32_t Open(int32_t index) override { return Reply("Open", index); }
    // Does not follow Open: after Open(3) it still answers 0 unless the test set 3.
    int32_t GetDeviceIndex() override { return Reply("GetDeviceIndex"); }
    int32_t SetTransfer16Bit(int32_t on16) override { return Reply("SetTransfer16Bit", on16); }
    int32_t SetTransferTimeout(uint32_t ms) override { return Reply("SetTransferTimeout", ms); }
    int32_t StartCapture() override { return Reply("StartCapture"); }
    int32_t StopCapture() override { return Reply("StopCapture"); }
    // Returns at once, so a loop that counts on this call to pace it runs as fast as its thread
    // can, and each pass adds a line to the log.
    int32_t WaitForFrame() override { return Reply("WaitForFrame"); }
    int32_t Snapshot() override { return Reply("Snapshot"); }
    // No pixel is written to the buffer. A test that needs a picture has to fill the buffer
    // itself.
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply("GetImage", buffer, color, autoWhite, kind);
    }
    int32_t EndSnapshot() override { return Reply("EndSnapshot"); }
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override
    {
        // The pointer goes first here, although the operation takes it last: ReplyOut wants the
        // place to write before the logged arguments. Address 0x3012 is logged as
        // "ReadSensorRegister(12306)", and all addresses read the same output.
        return ReplyOut("ReadSensorRegister", value, address);
    }
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override
    {
        // The value is found in the log alone; a later ReadSensorRegister does not give it back.
        return Reply("WriteSensorRegister", address, value);
    }
    int32_t SetExposureTime(uint32_t value) override { return Reply("SetExposureTime", value); }
    uint32_t GetExposureTime() override { return Reply("GetExposureTime"); }
    int32_t SetColorGain(uint16_t reg, uint32_t value) override { return Reply("SetColorGain", reg, value); }
    // One answer serves all registers, so a test cannot give two of them different gains at the
    // same time.
    uint32_t GetColorGain(uint16_t reg) override { return Reply("GetColorGain", reg); }

};

// The operations of every USB2 model, on either base class.
template <class Base>
class TRecordingUsb2 : public TRecordingUnitCamera<Base> {
protected:
    using CCallRecorder::Reply;
    using CCallRecorder::ReplyOut;

public:
    using TRecordingUnitCamera<Base>::Open;
    using TRecordingUnitCamera<Base>::SetExposureTime;
    using TRecordingUnitCamera<Base>::SetGlobalGain;
    using TRecordingUnitCamera<Base>::SetExtTrigger;
    using TRecordingUnitCamera<Base>::WriteSensorRegister;

    // Both forms of Open log and answer under one name; the argument count tells them apart, as in
    // "Open(0)" and "Open(0, 1)". An overload declared here hides the inherited ones of that name,
    // which is why the using-declarations above bring them back.
    int32_t Open(int32_t index, int32_t format) override { return Reply("Open", index, format); }
    int32_t SetVideoStandard(int32_t flag) override { return Reply("SetVideoStandard", flag); }
    int32_t SetSamplingRate(int32_t flag) override { return Reply("SetSamplingRate", flag); }
    int32_t ResetDevice() override { return Reply("ResetDevice"); }
    int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        return Reply("GetFrame", buffer, color, autoWhite, kind);
    }
    int32_t StartTransfer() override { return Reply("StartTransfer"); }
    int32_t ReadRegister16(uint16_t address, uint8_t* byte) override
    {
        // The output is converted to the pointed-to type, here one byte, so the value set must lie
        // between 0 and 255.
        return ReplyOut("ReadRegister16", byte, address);
    }
    int32_t ReadIoPort(int32_t port, uint8_t* byte) override { return ReplyOut("ReadIoPort", byte, port); }
    int32_t ReadDataBlock(int32_t device, int32_t width, uint16_t address, int32_t length,
                          uint8_t* destination) override
    {
        // Goes through Reply, so the destination is one of the logged arguments and its bytes stay
        // unchanged; SetOutput has no effect on this operation.
        return Reply("ReadDataBlock", device, width, address, length, destination);
    }
    int32_t WriteTimingRegister(int32_t index, uint32_t value) override
    {
        return Reply("WriteTimingRegister", index, value);
    }
    int32_t SetExposureTime(uint32_t value, int32_t extra) override
    {
        // Shares its answer with the one-argument form: "SetExposureTime(100)" and
        // "SetExposureTime(100, 0)" differ in the log alone.
        return Reply("SetExposureTime", value, extra);
    }
    // Minimum, maximum and default are all 0 until set. Code that scales or clamps by them needs
    // all three set to values that agree with each other.
    uint32_t GetExposureTimeMin() override { return Reply("GetExposureTimeMin"); }
    uint32_t GetExposureTimeMax() override { return Reply("GetExposureTimeMax"); }
    uint32_t GetExposureTimeDefault() override { return Reply("GetExposureTimeDefault"); }
    int32_t SetGlobalGain(uint32_t value, int32_t extra) override
    {
        return Reply("SetGlobalGain", value, extra);
    }
    uint32_t GetGlobalGainMin() override { return Reply("GetGlobalGainMin"); }
    uint32_t GetGlobalGainMax() override { return Reply("GetGlobalGainMax"); }
    uint32_t GetGlobalGainDefault() override { return Reply("GetGlobalGainDefault"); }
    uint32_t GetColorGainMin(uint16_t reg) override { return Reply("GetColorGainMin", reg); }
    uint32_t GetColorGainMax(uint16_t reg) override { return Reply("GetColorGainMax", reg); }
    uint32_t GetColorGainDefault(uint16_t reg) override { return Reply("GetColorGainDefault", reg); }
    // Has the same name as the form with a register, so one SetAnswer("GetColorGainMax", ...)
    // serves both; this one is logged with empty brackets.
    uint32_t GetColorGainMax() override { return Reply("GetColorGainMax"); }
    uint32_t GetColorGainDefault() override { return Reply("GetColorGainDefault"); }
    int32_t SetExtTrigger(int32_t mode) override { return Reply("SetExtTrigger", mode); }
    int32_t SetExtTrigger(int32_t mode, int32_t a, int32_t b, int32_t c) override
    {
        // With the inherited form there are three of this name, taking one, two or four arguments.
        // A prefix of "SetExtTrigger(" counts them together.
        return Reply("SetExtTrigger", mode, a, b, c);
    }
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override
    {
        return ReplyOut("ReadFpgaRegister", value, reg);
    }
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override
    {
        return Reply("WriteFpgaRegister", reg, value);
    }
    int32_t WriteSensorRegister(uint16_t address, uint32_t value, int32_t extra) override
    {
        // The third argument is logged as well, so an expected text with two arguments does not
        // match this form.
        return Reply("WriteSensorRegister", address, value, extra);
    }
    int32_t SetSensorModeBit(int32_t flag) override { return Reply("SetSensorModeBit", flag); }
    int32_t SetAutoGain(int32_t on) override { return Reply("SetAutoGain", on); }
};

// A plain USB2 model (kinds 96-130).
using CRecordingUsb2 = TRecordingUsb2<CZCMSdkLib>;

// A USB2 model on the KEZ board (kinds 3-8, 11, 12, 17, 22, 75-95).
class CRecordingUsb2KEZ : public TRecordingUsb2<CZCMSdkLibKEZ> {
public:
    int32_t SetPertierVoltage(int32_t value) override { return Reply("SetPertierVoltage", value); }
    // Returned as one byte: an answer outside 0 to 255 does not fit.
    uint8_t GetPertierVoltage() override { return Reply("GetPertierVoltage"); }
    int32_t IsExposureSecondsSupported() override { return Reply("IsExposureSecondsSupported"); }
    // Logged with six significant digits: 0.5 gives "SetExposureSeconds(0.5)", 1.0 gives
    // "SetExposureSeconds(1)". Times that differ beyond the sixth digit look equal in the log.
    int32_t SetExposureSeconds(double seconds) override { return Reply("SetExposureSeconds", seconds); }
    int32_t GetExposureSeconds(double* seconds) override
    {
        // Two settings act here: SetAnswer gives the returned number, SetOutput the seconds
        // written. The pointer is this operation's sole argument, so the log shows empty brackets.
        return ReplyOut("GetExposureSeconds", seconds);
    }
    int32_t GetExposureSecondsMin(double* seconds) override
    {
        return ReplyOut("GetExposureSecondsMin", seconds);
    }
    int32_t GetExposureSecondsMax(double* seconds) override
    {
        return ReplyOut("GetExposureSecondsMax", seconds);
    }
    int32_t GetExposureSecondsDefault(double* seconds) override
    {
        return ReplyOut("GetExposureSecondsDefault", seconds);
    }
    int32_t GetSensorTemperature(double* celsius) override
    {
        // The output keeps its sign and fraction, as the target is a double: -10.5 arrives as
        // -10.5.
        return ReplyOut("GetSensorTemperature", celsius);
    }
    int32_t GetPertierMonitor() override { return Reply("GetPertierMonitor"); }
    int32_t ApplyPixelClockMode() override { return Reply("ApplyPixelClockMode"); }
};

// ---- USB3 disk interface ------------------------------------------------------------

class CRecordingUsb3Disk : public TRecordingUnitCamera<CRadUvaUSB3Lib> {
public:
    // The answer keeps its fraction but is rounded to float, so compare 29.97 with 29.97f and not
    // with the double.
    float GetFrameRate() override { return Reply("GetFrameRate"); }
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override
    {
        // Logs the buffer as "ptr", then the three numbers, and leaves the frame memory as it was.
        return Reply("GetLatestFrame", buffer, color, autoWhite, kind);
    }
    int32_t WriteRegister16(uint16_t address, uint16_t value) override
    {
        return Reply("WriteRegister16", address, value);
    }
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override
    {
        // Writes a 16-bit value, where the USB2 operation of this name writes a byte; the
        // pointer's type picks the conversion, so here an output may go up to 65535.
        return ReplyOut("ReadRegister16", value, address);
    }
};

// ---- USB3-J5 ---------------------------------------------------------------------------

class CRecordingJ5 : public TRecordingCamera<CRadUvaU3J5Base> {
public:
    // The bytes behind id are not logged, just whether the pointer was null; the log cannot show
    // which device was asked for.
    int32_t CreateDevice(const uint8_t* id) override { return Reply("CreateDevice", id); }
    // The product id is logged in decimal: 0x1234 gives "GetDeviceCount(4660)".
    int32_t GetDeviceCount(uint16_t productId) override { return Reply("GetDeviceCount", productId); }
    int32_t SetProductId(uint16_t productId) override { return Reply("SetProductId", productId); }
    int32_t SelectAndOpen(int32_t index) override { return Reply("SelectAndOpen", index); }
    int32_t GetOpenedInstance() override { return Reply("GetOpenedInstance"); }
    int32_t StartCapture(int32_t mode) override { return Reply("StartCapture", mode); }
    int32_t StopCapture(int32_t mode) override { return Reply("StopCapture", mode); }
    int32_t SetFrameTimeout(uint32_t ms) override { return Reply("SetFrameTimeout", ms); }
    // The time limit is logged and not waited for.
    int32_t WaitForFrame(uint32_t ms) override { return Reply("WaitForFrame", ms); }
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind, int32_t reserved) override
    {
        // Five arguments are logged, one more than for the USB3 disk operation of the same name;
        // an expected text must include the last.
        return Reply("GetLatestFrame", buffer, color, autoWhite, kind, reserved);
    }
    float GetMeasuredFrameRate() override { return Reply("GetMeasuredFrameRate"); }
    int32_t SetBitDepth(int32_t on16) override { return Reply("SetBitDepth", on16); }
    int32_t CheckColorModeA(int32_t mode) override { return Reply("CheckColorModeA", mode); }
    int32_t CheckColorModeB(int32_t mode) override { return Reply("CheckColorModeB", mode); }
    // All addresses read the same byte. Code that gathers a longer value byte by byte gets that
    // byte repeated.
    int32_t ReadEeprom(uint16_t address, uint8_t* byte) override { return ReplyOut("ReadEeprom", byte, address); }
    int32_t GetMaxWidth() override { return Reply("GetMaxWidth"); }
    int32_t GetMaxHeight() override { return Reply("GetMaxHeight"); }
    int32_t SetGlobalGain(int32_t value) override { return Reply("SetGlobalGain", value); }
    int32_t GetGlobalGain() override { return Reply("GetGlobalGain"); }
    int32_t GetGlobalGainMin() override { return Reply("GetGlobalGainMin"); }
    int32_t GetGlobalGainMax() override { return Reply("GetGlobalGainMax"); }
    int32_t GetGlobalGainDefault() override { return Reply("GetGlobalGainDefault"); }
    int32_t SetExposureTimeUs(uint32_t us) override { return Reply("SetExposureTimeUs", us); }
    // Returns a signed number although the setter takes an unsigned one: 3000000000 can be logged
    // by SetExposureTimeUs but does not fit as an answer here.
    int32_t GetExposureTimeUs() override { return Reply("GetExposureTimeUs"); }
    int32_t GetExposureTimeUsMin() override { return Reply("GetExposureTimeUsMin"); }
    int32_t GetExposureTimeUsMax() override { return Reply("GetExposureTimeUsMax"); }
    int32_t GetExposureTimeUsDefault() override { return Reply("GetExposureTimeUsDefault"); }
    int32_t IsExposureSecAvailable() override { return Reply("IsExposureSecAvailable"); }
    int32_t SetExposureSec(double seconds) override { return Reply("SetExposureSec", seconds); }
    int32_t GetExposureSec(double* seconds) override { return ReplyOut("GetExposureSec", seconds); }
    int32_t GetExposureSecMin(double* seconds) override { return ReplyOut("GetExposureSecMin", seconds); }
    int32_t GetExposureSecMax(double* seconds) override { return ReplyOut("GetExposureSecMax", seconds); }
    int32_t GetExposureSecDefault(double* seconds) override { return ReplyOut("GetExposureSecDefault", seconds); }
    int32_t GetDefaultMirrorV() override { return Reply("GetDefaultMirrorV"); }
    int32_t GetDefaultMirrorH() override { return Reply("GetDefaultMirrorH"); }
    int32_t SetColorGainR(int32_t value) override { return Reply("SetColorGainR", value); }
    // Each colour has a getter with its own name and so its own answer, where the USB2 objects
    // have one GetColorGain for all registers.
    int32_t GetColorGainR() override { return Reply("GetColorGainR"); }
    int32_t SetColorGainG1(int32_t value) override { return Reply("SetColorGainG1", value); }
    int32_t GetColorGainG1() override { return Reply("GetColorGainG1"); }
    int32_t SetColorGainG2(int32_t value) override { return Reply("SetColorGainG2", value); }
    int32_t GetColorGainG2() override { return Reply("GetColorGainG2"); }
    int32_t SetColorGainB(int32_t value) override { return Reply("SetColorGainB", value); }
    int32_t GetColorGainB() override { return Reply("GetColorGainB"); }
    int32_t GetColorGainMin() override { return Reply("GetColorGainMin"); }
    int32_t GetColorGainMax() override { return Reply("GetColorGainMax"); }
    int32_t GetColorGainDefault() override { return Reply("GetColorGainDefault"); }
    int32_t WriteSensorRegister(int32_t bus, int32_t address, int32_t value) override
    {
        // Logs the bus before the address and value, three numbers in all.
        return Reply("WriteSensorRegister", bus, address, value);
    }
    int32_t ReadSensorRegister(int32_t bus, int32_t address, int32_t* ok) override
    {
        // The roles differ from the USB2 read of this name: the answer is what the call returns,
        // and the output goes to *ok. A test that sets the answer alone leaves *ok at 0.
        return ReplyOut("ReadSensorRegister", ok, bus, address);
    }
    int32_t WriteFpgaRegister(int32_t reg, int32_t value) override
    {
        return Reply("WriteFpgaRegister", reg, value);
    }
    // Works as the sensor read above: SetAnswer for the returned number, SetOutput for *ok.
    int32_t ReadFpgaRegister(int32_t reg, int32_t* ok) override { return ReplyOut("ReadFpgaRegister", ok, reg); }
    int32_t SetHdrMode(int32_t mode) override { return Reply("SetHdrMode", mode); }
    // Answers 0 until set, so code that asks this first may never reach SetHdrMode. The same holds
    // for the other queries of this kind in the class.
    int32_t IsHdrModeAvailable() override { return Reply("IsHdrModeAvailable"); }
    int32_t SetGlobalReset(int32_t value) override { return Reply("SetGlobalReset", value); }
    int32_t SetSensorTemperature(int32_t value) override { return Reply("SetSensorTemperature", value); }
    int32_t SetDefectPixelCorrection(int32_t value) override
    {
        return Reply("SetDefectPixelCorrection", value);
    }
    int32_t SetDefectPixelThreshold(int32_t value) override
    {
        return Reply("SetDefectPixelThreshold", value);
    }
    int32_t SetPeltier(int32_t value) override { return Reply("SetPeltier", value); }
    int32_t IsPeltierAvailable() override { return Reply("IsPeltierAvailable"); }
    int32_t IsTemperatureAvailable() override { return Reply("IsTemperatureAvailable"); }
    // Does not consult IsTemperatureAvailable: the output is written whatever that one answers, so
    // a test sets the two to agree.
    int32_t GetTemperature(double* celsius) override { return ReplyOut("GetTemperature", celsius); }
    int32_t IsSensorTempOffsetAvailable() override { return Reply("IsSensorTempOffsetAvailable"); }
    int32_t GetSensorTempOffset(double* celsius) override { return ReplyOut("GetSensorTempOffset", celsius); }
    int32_t IsFpgaTemperatureAvailable() override { return Reply("IsFpgaTemperatureAvailable"); }
    int32_t GetFpgaTemperature(double* celsius) override { return ReplyOut("GetFpgaTemperature", celsius); }
    int32_t GetSensorModeCode() override { return Reply("GetSensorModeCode"); }
    // Read-out modes and cooling of the parameter panels.
    int32_t IsShutterModeAvailable() override { return Reply("IsShutterModeAvailable"); }
    int32_t GetShutterMode(int32_t* mode) override { return ReplyOut("GetShutterMode", mode); }
    // Leaves the output of GetShutterMode as it was; a test of a read after a write has to set
    // that output itself.
    int32_t SetShutterMode(int32_t mode) override { return Reply("SetShutterMode", mode); }
    int32_t IsGlobalResetAvailable() override { return Reply("IsGlobalResetAvailable"); }
    int32_t GetHdrMode() override { return Reply("GetHdrMode"); }
    int32_t IsSensorTempControlAvailable() override { return Reply("IsSensorTempControlAvailable"); }
    int32_t GetPeltier() override { return Reply("GetPeltier"); }
};

// ---- installing a stand-in into a camera context ---------------------------------------

// Puts a new Stand into the context's member `slot`, sets the kind and
// returns the stand-in, which the context owns.
template <class Stand, class Slot>
Stand* InstallInto(CCameraContext& context, Slot& slot, int32_t kind)
{
    auto stand = std::make_unique<Stand>();
    // Taken before the move, which empties `stand`; the object stays at the same address under its
    // new owner.
    Stand* raw = stand.get();
    // Destroys whatever the member held before, so a pointer returned by an earlier install into
    // the same member is no longer valid. The context's other members keep what they hold.
    slot = std::move(stand);
    context.m_Kind = kind;
    return raw;
}

// Each puts a new stand-in into the context's member of its family, sets the
// context's kind and returns the stand-in, which the context owns.
CRecordingCapture* InstallCapture(CCameraContext& context, int32_t kind = CAMKIND_DIRECTSHOW);
// The ROIC controller is one final class: the real one, with `boards`
// boards counted (no port behind them unless a test gives one).
CRoic64Sdk* InstallRoic(CCameraContext& context, int32_t boards = 0);
// The caller has to name the kind for this and the next three functions, as they have no default.
CRecordingUsb2* InstallUsb2(CCameraContext& context, int32_t kind);
CRecordingUsb2KEZ* InstallUsb2KEZ(CCameraContext& context, int32_t kind);
CRecordingUsb3Disk* InstallUsb3Disk(CCameraContext& context, int32_t kind);
CRecordingJ5* InstallJ5(CCameraContext& context, int32_t kind);

// The recorder of whatever stand-in the context holds, or null.
CCallRecorder* InstalledRecorder(const CCameraContext& context);

}  // namespace zmtest
