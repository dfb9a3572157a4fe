/*
 * Carries the common camera operations to the selected USB unit and supplies the defaults that
 * models override. Each operation packs its arguments into a command block, a register path or an
 * I/O call and passes it through m_Unit. The base name must therefore be set first and
 * SetDeviceIndex called next, since that builds the path m_Unit uses. Transfer size, timing
 * values, mirrors and timeout are also kept in members, so later calls can answer or retry from
 * them.
 */
#include "drivers/usb2/ZCMSdkLib.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "drivers/usb2/link/Usb2Units.h"
#include "imaging/CpuInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kIoPortBase = 8;
constexpr uint8_t kIoCount = 8;
constexpr uint32_t kIoPauseMs = 10;
constexpr uint16_t kColorGainFirst = 43;
constexpr uint16_t kColorGainLast = 46;
constexpr uint32_t kColorGainMax = 127;
constexpr uint32_t kSensorRegisters = 256;
constexpr int32_t kDataBlockBytes = 4;

// The command code goes in byte 0; arguments follow from byte 1, as WriteFrameSize and
// ReadDataBlock fill them.
USB2_COMMAND_BLOCK Block(uint8_t code)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = code;
    return block;
}

}  // namespace

bool CZCMSdkLib::IsColorGainRegister(uint16_t reg)
{
    return reg >= kColorGainFirst && reg <= kColorGainLast;
}

CZCMSdkLib::CZCMSdkLib() : m_CpuFeatures(NativeCpuFeatures()) {}
// A model that adds a step to the capture thread stops capture in its own
// destructor; this one stops and joins whatever still runs.
CZCMSdkLib::~CZCMSdkLib()
{
    // The derived part is already destroyed here, so no model's override can run; the qualified
    // name makes that plain.
    CZCMSdkLib::StopCapture();
}

void CZCMSdkLib::SetDeviceBaseName(const char* name)
{
    // Clearing the whole buffer supplies the terminator, because strncpy adds none when the name
    // fills the space. A null name leaves the base name empty. A path already built keeps the old
    // name until SetDeviceIndex runs again.
    std::memset(m_DeviceBaseName, 0, sizeof(m_DeviceBaseName));
    if (name)
        std::strncpy(m_DeviceBaseName, name, sizeof(m_DeviceBaseName) - 1);
}

int32_t CZCMSdkLib::SendCommand(USB2_COMMAND_BLOCK& block, int32_t* sent)
{
    // The 0 is the pause, where the I/O port calls pass kIoPauseMs.
    return Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2Send(handle, block); }, 0, sent);
}

// ---- unit selection --------------------------------------------------------------------------

int32_t CZCMSdkLib::SetDeviceIndex(int32_t n)
{
    // USB2_MAX_UNIT itself is accepted. A refused index returns before any member changes, so the
    // earlier unit stays selected.
    if (n < 0 || n > USB2_MAX_UNIT)
        return USB2_ERR_UNIT;
    m_DeviceIndex = n;
    // The escaped backslashes give the Windows device form: base name Cam and unit 2 become
    // \\.\Cam-2.
    std::snprintf(m_DevicePath, sizeof(m_DevicePath), "\\\\.\\%s-%d", m_DeviceBaseName, n);
    m_Unit.Select(m_DevicePath);
    return USB2_OK;
}

int32_t CZCMSdkLib::ResetDevice()
{
    USB2_COMMAND_BLOCK block = Block(USB2_CMD_RESET);
    return SendCommand(block);
}

void CZCMSdkLib::ProbeDevices()
{
    // Presence is found by opening each unit and closing it at once, without touching the
    // selection in m_Unit. The answers are a snapshot: IsDevicePresent repeats them until the next
    // probe.
    for (int32_t n = 0; n < USB2_PROBED_UNITS; ++n) {
        HUSB2 handle = nullptr;
        const std::string path = Usb2DevicePath(m_DeviceBaseName, n);
        m_Present[n] = Usb2OpenDevice(&handle, path.c_str());
        Usb2CloseDevice(&handle);
    }
}

int32_t CZCMSdkLib::IsDevicePresent(int32_t index)
{
    return index >= 0 && index < USB2_PROBED_UNITS ? m_Present[index] : 0;
}

int32_t CZCMSdkLib::GetDeviceIndex()
{
    return m_DeviceIndex;
}

int32_t CZCMSdkLib::GetMaxDeviceCount()
{
    return USB2_PROBED_UNITS;
}

// ---- transfer ------------------------------------------------------------------------------------

uint16_t CZCMSdkLib::ConvertPixel16(uint16_t raw)
{
    return Usb2Unpack(m_Unpack, raw);
}

int32_t CZCMSdkLib::SetTransfer16Bit(int32_t on16)
{
    m_Transfer16Bit = on16;
    Usb2WritePath(m_Unit, USB2_PATH_TRANSFER_MODE, 0, on16 ? 1 : 0);
    return 1;
}

int32_t CZCMSdkLib::WriteFrameSize()
{
    USB2_COMMAND_BLOCK block = Block(USB2_CMD_FRAME_SIZE);
    // The size travels low byte first: 0x00012C00 fills bytes 1 to 4 with 00, 2C, 01, 00.
    for (int i = 0; i < 4; ++i)
        block.bytes[1 + i] = uint8_t(m_TransferSize >> (8 * i));
    // Starts as an error, so an exchange that never reports a send status cannot count as a size
    // delivered.
    int32_t sent = USB2_ERR_NO_HANDLE;
    m_FrameSizeSent = SendCommand(block, &sent) != 0 && sent == USB2_OK;
    return m_FrameSizeSent ? 1 : 0;
}

bool CZCMSdkLib::FrameSizeHeld()
{
    // A size already delivered is not sent again; after a failure, every call here tries once
    // more.
    return m_FrameSizeSent || WriteFrameSize() != 0;
}

int32_t CZCMSdkLib::StartTransfer()
{
    USB2_COMMAND_BLOCK block = Block(USB2_CMD_START);
    return SendCommand(block);
}

int32_t CZCMSdkLib::SetTransferTimeout(uint32_t milliseconds)
{
    // Kept before the exchange, so the member holds the requested timeout even when the unit does
    // not take it.
    m_TransferTimeout = milliseconds;
    USB2_TIMEOUT_RECORD record;
    record.milliseconds = milliseconds;
    return Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2SetDeviceTimeout(handle, &record); });
}

// ---- board memory and ports -------------------------------------------------------------------------

int32_t CZCMSdkLib::ReadIo(uint8_t n, uint8_t* byte)
{
    // Numbers 0 to 7 map to ports 8 to 15, so n = 3 reads port 11. Larger numbers answer 0 without
    // reaching the unit.
    return n < kIoCount ? ReadIoPort(int32_t(kIoPortBase + n), byte) : 0;
}

int32_t CZCMSdkLib::WriteIo(uint8_t n, uint8_t value)
{
    return n < kIoCount ? WriteIoPort(int32_t(kIoPortBase + n), value) : 0;
}

int32_t CZCMSdkLib::ReadRegister16(uint16_t address, uint8_t* byte)
{
    return Usb2ReadBoardRegister(m_Unit, address, byte);
}

int32_t CZCMSdkLib::WriteRegister16(uint16_t address, uint8_t value)
{
    return Usb2WriteBoardRegister(m_Unit, address, value);
}

int32_t CZCMSdkLib::ReadIoPort(int32_t port, uint8_t* byte)
{
    return Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2ReadIo(handle, uint8_t(port), byte); }, kIoPauseMs);
}

int32_t CZCMSdkLib::WriteIoPort(int32_t port, uint8_t value)
{
    return Usb2Exchange(m_Unit, [&](HUSB2 handle) { return Usb2WriteIo(handle, uint8_t(port), value); },
                        kIoPauseMs);
}

int32_t CZCMSdkLib::ReadDataBlock(int32_t device, int32_t addressWidth, uint16_t address, int32_t length,
                                  uint8_t* destination)
{
    USB2_COMMAND_BLOCK block = Block(USB2_CMD_BUS_READ);
    block.bytes[1] = uint8_t(device);
    block.bytes[2] = uint8_t(addressWidth);
    block.bytes[3] = uint8_t(length);
    // A two-byte address goes high byte first: 0x1234 puts 0x12 in byte 4 and 0x34 in byte 5. Any
    // other width sends the low byte alone.
    if (addressWidth == 2) {
        block.bytes[4] = uint8_t(address >> 8);
        block.bytes[5] = uint8_t(address);
    } else {
        block.bytes[4] = uint8_t(address);
    }
    CUsb2Session session(m_Unit);
    const int32_t status = Usb2Ask(session.Handle(), block);
    // Cleared before the copy, so a failed read leaves zeros instead of old data. At most four
    // bytes are touched: a length of 8 clears four and copies none.
    if (destination && length > 0)
        std::memset(destination, 0, size_t(std::min(length, kDataBlockBytes)));
    // The reply arrives in the same block that carried the request, overwriting it from byte 0.
    if (status == USB2_OK && destination && length > 0 && length <= kDataBlockBytes)
        std::memcpy(destination, block.bytes, size_t(length));
    return status;
}

int32_t CZCMSdkLib::WriteTimingRegister(int32_t index, uint32_t value)
{
    uint32_t word = 0;
    uint32_t bits = 0;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (index < 0 || !Usb2TimingWord(uint32_t(index), value, &word, &bits))
        return 0;
    if (!Usb2WritePath(m_Unit, USB2_PATH_TIMING, bits, word))
        return 0;
    // Reached after a successful write, so the shadow holds the last value the unit accepted, and
    // a failed write leaves the previous one. It stores the caller's value, not the packed word.
    m_TimingShadow[index] = int32_t(value);
    return 1;
}

int32_t CZCMSdkLib::GetTimingShadow(int32_t index) const
{
    return index >= 0 && index < 1024 ? m_TimingShadow[index] : 0;
}

// ---- colour gains, mirrors, sensor registers -------------------------------------------------------------

uint32_t CZCMSdkLib::GetColorGain(uint16_t reg)
{
    uint32_t value = 0;
    // The register test comes first, so a wrong number costs no bus traffic. The read is virtual
    // and follows the model's own register scheme. An answer of 0 can mean a gain of 0, a wrong
    // register or a failed read.
    if (!IsColorGainRegister(reg) || !ReadSensorRegister(reg, &value))
        return 0;
    return value & 0x7F;
}

uint32_t CZCMSdkLib::GetColorGainMin(uint16_t)
{
    return 0;
}

uint32_t CZCMSdkLib::GetColorGainMax(uint16_t reg)
{
    return IsColorGainRegister(reg) ? kColorGainMax : 0;
}

int32_t CZCMSdkLib::SetMirrorH(int32_t on)
{
    // Keeps the flag and writes nothing to the sensor; a model that mirrors in hardware does so in
    // its override.
    m_MirrorH = on;
    return 0;
}

int32_t CZCMSdkLib::SetMirrorV(int32_t on)
{
    m_MirrorV = on;
    return 0;
}

int32_t CZCMSdkLib::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    // Addresses from 256 up are refused here; a model with wider addresses overrides both register
    // calls.
    return address < kSensorRegisters ? Usb2ReadPath(m_Unit, USB2_PATH_SENSOR8_READ, address, value) : 0;
}

int32_t CZCMSdkLib::WriteSensorRegister(uint16_t address, uint32_t value)
{
    // Values are cut to 16 bits: 0x12345 is written as 0x2345.
    return address < kSensorRegisters ? Usb2WritePath(m_Unit, USB2_PATH_SENSOR8_WRITE, address, value & 0xFFFF) : 0;
}

// The forms below belong to a few models; every other model has none of
// them and answers 0.

int32_t CZCMSdkLib::Open(int32_t index, int32_t format)
{
    (void)format;
    // Unlike the forms after it, this one does work: the call is virtual, so it reaches the
    // model's own Open(index) and drops the format.
    return Open(index);
}

int32_t CZCMSdkLib::SetVideoStandard(int32_t) { return 0; }
int32_t CZCMSdkLib::SetSamplingRate(int32_t) { return 0; }
int32_t CZCMSdkLib::GetVideoStandard() { return 0; }
int32_t CZCMSdkLib::GetSamplingRate() { return 0; }
int32_t CZCMSdkLib::SetChannel(int32_t) { return 0; }
int32_t CZCMSdkLib::GetChannel() { return 0; }
int32_t CZCMSdkLib::SetBrightness(int32_t) { return 0; }
int32_t CZCMSdkLib::GetBrightness(uint8_t*) { return 0; }
int32_t CZCMSdkLib::SetContrast(int32_t) { return 0; }
int32_t CZCMSdkLib::GetContrast(uint8_t*) { return 0; }
int32_t CZCMSdkLib::SetHue(int32_t) { return 0; }
int32_t CZCMSdkLib::GetHue(uint8_t*) { return 0; }
int32_t CZCMSdkLib::SetSaturation(int32_t) { return 0; }
int32_t CZCMSdkLib::GetSaturation(uint8_t*) { return 0; }
// A class declaring its own SetExposureTime hides this overload, which is why CUsb2SchemeModel
// repeats the base name in a using declaration. The same holds for SetGlobalGain, SetExtTrigger
// and WriteSensorRegister.
int32_t CZCMSdkLib::SetExposureTime(uint32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetGlobalGain(uint32_t, int32_t) { return 0; }
uint32_t CZCMSdkLib::GetColorGainMax() { return 0; }
uint32_t CZCMSdkLib::GetColorGainDefault() { return 0; }
int32_t CZCMSdkLib::SetExtTrigger(int32_t) { return 0; }
int32_t CZCMSdkLib::SetExtTrigger(int32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetExtTrigger(int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::WriteSensorRegister(uint16_t, uint32_t, int32_t) { return 0; }
int32_t CZCMSdkLib::SetSensorModeBit(int32_t) { return 0; }
int32_t CZCMSdkLib::SetAutoGain(int32_t) { return 0; }
