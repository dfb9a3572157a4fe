// The USB2 register paths against a simulated camera driven by the input:
// bytes 0-15 fill sensor registers 0-7 and board memory from 0x1800, then
// each 4-byte record is an operation, two arguments and a fault (pipe, kind,
// after how many transfers) set before it: register reads and writes, I/O,
// data blocks, timing registers, serial writes, reply reads of any length,
// frame reads of any size, unplug and replug, the start-up programmes
// over chip versions, revisions and read-modify-write replies, and the reads
// of the other register schemes (the four-byte status block, byte reads at
// 16-bit addresses, the camera's mode byte). Every answer must be as the
// paths promise: a read that answers 1 has the camera's value, one that
// answers 0 leaves 0 (never the echoed command), refusals send nothing, no
// output past its length, and every operation ends within its time-outs.
#include "drivers/usb2/link/Usb2Link.h"
#include "drivers/usb2/link/Usb2Programmes.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/Usb2BareCamera.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kGuardByte = 0xE7;
constexpr uint32_t kTimeoutMs = 200;
// Four transfers and their cancels at the longest time-out (a replugged
// unit starts with the default), plus the pauses.
constexpr uint32_t kLongestOperationMs = 4 * (USB2_DEFAULT_TIMEOUT_MS + USB_CANCEL_WAIT_MS) + 40;

using zmtest::CSimUsb2Device;
using zmtest::CUsb2BareCamera;

REGISTER_CAPS g_AllReadable[REGISTER_CAPS_PAGED_ENTRIES];
// The table the start-up programmes fill, a camera's own: empty at each input.
REGISTER_CAPS g_ProgrammeCaps[REGISTER_CAPS_ENTRIES];

bool Untouched(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != kGuardByte)
            return false;
    }
    return true;
}

uint32_t SensorValue(CSimUsb2Device& device, uint32_t reg)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    return device.m_Sensor[reg];
}

void SetFault(CSimUsb2Device& device, uint8_t selector)
{
    const uint32_t pipe = selector & 3;
    if (pipe < 3)
        device.SetFault(pipe, (selector >> 2) % 7, 1, selector >> 5);
}

void CheckSensorRead(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t reg)
{
    const bool gone = device.IsUnplugged();
    uint32_t value = 0xEEEEEEEE;
    const int32_t done = camera.ReadSensorRegister(reg, &value);
    if (done)
        FuzzCheck(!gone && value == SensorValue(device, reg));
    else
        FuzzCheck(value == 0 || value == 0xEEEEEEEE);
}

void CheckRefusalSendsNothing(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t a)
{
    const size_t before = device.Transcript().size();
    uint8_t byte = 0x5A;
    FuzzCheck(camera.ReadRegister16(uint16_t(0x1000 + a), &byte) == 0);
    FuzzCheck(camera.ReadIo(uint8_t(8 + a % 200), &byte) == 0);
    FuzzCheck(camera.WriteTimingRegister(192 + a % 64, 1) == 0);
    FuzzCheck(byte == 0x5A && device.Transcript().size() == before);
}

void CheckDataBlock(CUsb2BareCamera& camera, uint8_t a, uint8_t b)
{
    uint8_t out[16];
    std::memset(out, kGuardByte, sizeof(out));
    const int32_t length = a % 9;
    const int32_t status = camera.ReadDataBlock(0x51, 1 + a % 2, uint16_t(0x1800 + b), length, out);
    FuzzCheck(status == USB2_OK || status == USB2_ERR_TRANSFER || status == USB2_ERR_NO_HANDLE);
    const size_t zeroed = size_t(std::min(length, 4));
    for (size_t i = 0; length > 4 || status != USB2_OK ? i < zeroed : false; ++i)
        FuzzCheck(out[i] == 0);
    FuzzCheck(Untouched(out + zeroed, sizeof(out) - zeroed));
}

void CheckRegisterBytes(CUsb2BareCamera& camera, uint8_t b)
{
    std::vector<uint8_t> out(64 + 64, kGuardByte);
    CUsb2Session session(camera.m_Unit);
    Usb2ReadRegister(session.Handle(), 3, out.data(), b);
    FuzzCheck(Untouched(out.data() + 64, 64));
    std::vector<uint8_t> source(300, 0x11);
    Usb2WriteSerial(session.Handle(), int8_t(b), source.data());
}

// A frame size the camera took is the camera's; one it did not take starts
// nothing (as a capture start refuses). A read that did not come whole has
// the rest of its frame dropped, as the capture does.
void CheckFrameRead(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    camera.m_TransferSize = 64u * (a % 8 + 1);
    if (!camera.WriteFrameSize())
        return;
    {
        std::lock_guard<std::mutex> guard(device.Lock());
        FuzzCheck(device.m_FrameSize == camera.m_TransferSize);
    }
    camera.StartTransfer();
    const uint32_t asked = uint32_t(int32_t(camera.m_TransferSize) + int8_t(b) % 64);
    std::vector<uint8_t> frame(asked + 64, kGuardByte);
    CUsb2Session session(camera.m_Unit);
    const int32_t status = Usb2ReadPipe(session.Handle(), 2, asked, frame.data());
    FuzzCheck(Untouched(frame.data() + asked, 64));
    if (status == USB2_OK && asked == device.FrameBytes())
        FuzzCheck(CSimUsb2Device::IsWholeFrame(frame.data(), asked, 2048, nullptr));
    if (status != USB2_OK && session)
        Usb2LinkOf(session.Handle())->Drain(USB2_PIPE_IMAGE, frame.data(), asked);
    FuzzCheck(Untouched(frame.data() + asked, 64));
}

// A programme (a % 6) on a sensor with chip version kChips[b % 4] and
// register 253 = b: the revision-7 block reaches the sensor only for chip
// 0x1801 with revision 7 read back, the table allows what it wrote, and the
// programme ends within its pauses and one faulted exchange.
void CheckProgramme(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    constexpr uint16_t kChips[4] = {0x1611, 0x1621, 0x1800, 0x1801};
    {
        std::lock_guard<std::mutex> guard(device.Lock());
        device.m_Sensor[0] = kChips[b % 4];
        device.m_Sensor[253] = b;
        device.m_Sensor[127] = 0;
    }
    REGISTER_CAPS* caps = g_ProgrammeCaps;
    USB2PROGRAMMEACCESS access;
    access.write = [&](uint16_t reg, uint32_t value) {
        return Usb2WriteChecked(camera.m_Unit, USB2_PATH_SENSOR8_WRITE, caps, REGISTER_CAPS_ENTRIES, reg, value);
    };
    access.writeRaw = [&](uint16_t reg, uint32_t value) { return camera.WriteSensorRegister(reg, value); };
    access.read = [&](uint16_t reg, uint32_t* value) { return camera.ReadSensorRegister(reg, value); };
    access.caps = caps;
    const std::span<const USB2STEP> steps = Usb2ProgrammeSteps(USB2PROGRAMME(a % 6));
    uint32_t vars[USB2_PROGRAMME_VARS] = {};
    FuzzCheck(RunUsb2Programme(steps, access, vars) == 1);
    const bool block = vars[USB2_VAR_CHIP] == 0x1801 && vars[USB2_VAR_REVISION] == 7;
    FuzzCheck(SensorValue(device, 127) != 0xFF00 || block);
    FuzzCheck(vars[USB2_VAR_REVISION] <= 0x3F);
    if (SensorValue(device, 127) == 0xFF00)
        FuzzCheck(caps[127].writable == 1);
}

// The other schemes' reads: a status block (a % 3 == 0) that answers 1 has
// register 0's value in its first two bytes; a byte read at a 16-bit
// address answers a byte; the mode byte read after a write answers what
// the camera holds.
void CheckSchemeRead(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    const bool gone = device.IsUnplugged();
    uint32_t value = 0xEEEEEEEE;
    switch (a % 3) {
    case 0:
        if (Usb2ReadPath(camera.m_Unit, USB2_PATH_STATUS_READ, 0, &value))
            FuzzCheck(!gone && (value >> 16) == (SensorValue(device, 0) & 0xFFFF));
        else
            FuzzCheck(value == 0 || value == 0xEEEEEEEE);
        break;
    case 1:
        if (Usb2ReadPath(camera.m_Unit, USB2_PATH_SENSOR16_BYTE_READ, b & 1 ? 0x3818 : 0x3703, &value))
            FuzzCheck(!gone && value <= 0xFF);
        else
            FuzzCheck(value == 0 || value == 0xEEEEEEEE);
        break;
    default: {
        Usb2WritePath(camera.m_Unit, USB2_PATH_TRIGGER_MODE, 0, b);
        USB2_COMMAND_BLOCK block;
        int32_t status = USB2_ERR_NO_HANDLE;
        Usb2Exchange(
            camera.m_Unit,
            [&](HUSB2 handle) {
                block.bytes[0] = USB2_CMD_GET_MODE;
                return Usb2Ask(handle, block);
            },
            0, &status);
        if (status == USB2_OK) {
            std::lock_guard<std::mutex> guard(device.Lock());
            FuzzCheck(block.bytes[0] == device.m_Mode);
        }
        break;
    }
    }
}

// The pauses of every programme together.
uint32_t ProgrammePauses()
{
    uint32_t ms = 0;
    for (int32_t p = 0; p < 6; ++p) {
        for (const USB2STEP& step : Usb2ProgrammeSteps(USB2PROGRAMME(p)))
            ms += step.ms;
    }
    return ms;
}

void Run(CUsb2BareCamera& camera, CSimUsb2Device& device, uint8_t op, uint8_t a, uint8_t b)
{
    uint32_t value = 0;
    uint8_t byte = 0;
    switch (op % 14) {
    case 0:
        CheckSensorRead(camera, device, a);
        break;
    case 1:
        camera.WriteSensorRegister(a, uint32_t(b) << 8 | a);
        break;
    case 2:
        camera.ReadRegister16(uint16_t(0x1800 + b), &byte);
        break;
    case 3:
        camera.WriteRegister16(uint16_t(0x1800 + b), a);
        break;
    case 4:
        camera.ReadIo(a % 8, &byte);
        camera.WriteIo(b % 8, a);
        break;
    case 5:
        CheckDataBlock(camera, a, b);
        break;
    case 6:
        camera.WriteTimingRegister(a * 4 + b % 4, uint32_t(b) * 0x10101);
        break;
    case 7:
        CheckRegisterBytes(camera, b);
        break;
    case 8:
        if (a & 1)
            device.Unplug();
        else
            device.Replug();
        break;
    case 9:
        CheckFrameRead(camera, device, a, b);
        break;
    case 10:
        Usb2ReadPaged(camera.m_Unit, g_AllReadable, uint32_t(a) << 2 | b % 4, &value);
        Usb2WritePaged(camera.m_Unit, uint32_t(b) << 1, a);
        break;
    case 12:
        CheckProgramme(camera, device, a, b);
        break;
    case 13:
        CheckSchemeRead(camera, device, a, b);
        break;
    default:
        CheckRefusalSendsNothing(camera, device, a);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFakeClock clock;
    zmtest::CSimUsb2Device::SetYieldOnSubmit(false);  // one thread: nobody to let run first
    for (REGISTER_CAPS& caps : g_AllReadable)
        caps.readable = 1;
    std::fill(std::begin(g_ProgrammeCaps), std::end(g_ProgrammeCaps), REGISTER_CAPS{});
    zmtest::CSimUsbBackend usb(clock);
    auto device = usb.AddPeripheral(std::make_shared<CSimUsb2Device>(zmtest::SIMUSB2MODEL{"ZF99"}, 0));
    for (size_t i = 0; i < 16 && i < size; ++i) {
        if (i < 8)
            device->m_Sensor[uint32_t(i)] = uint32_t(data[i]) * 0x0101;
        else
            device->m_Board[0x1800 + i - 8] = data[i];
    }
    CUsb2BareCamera camera("ZF99");
    camera.SetDeviceIndex(0);
    camera.SetTransferTimeout(kTimeoutMs);
    for (size_t at = 16; at + 4 <= size; at += 4) {
        SetFault(*device, data[at + 3]);
        const uint32_t start = clock.Now();
        Run(camera, *device, data[at], data[at + 1], data[at + 2]);
        FuzzCheck(clock.Now() - start <= kLongestOperationMs + ProgrammePauses());
    }
    return 0;
}
