// The converter boxes against simulated boxes whose every register reply
// comes from the input: bytes 0-15 fill the decoder registers 0, 9-13, 32,
// 40 and 136 (and the same on the fixed box), then each 4-byte record is an
// operation (bit 7: on the fixed box), two arguments and a fault (pipe 0 or
// 1, its kind, after how many transfers) set before it. Operations read
// and write the decoder (standard, sampling, channel, picture, raw
// registers of any number) or set a register to an arbitrary byte. Every
// answer must stay within its range: standards 0-3, sampling 0-1, channels
// 0-5, answers 0 or 1; a read that answers 0 leaves 0, one that answers 1
// has the box's byte; refused registers and inputs send nothing.
#include "drivers/usb2/ZorCnvBoreSdk.h"
#include "drivers/usb2/ZorCnvSdk.h"
#include "platform/UsbDevice.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/SimConverterBox.h"

#include <memory>

namespace {

using zmtest::CSimConverterBox;
using zmtest::CSimUsb2Device;

constexpr uint32_t kTimeoutMs = 200;
constexpr uint32_t kLongestOperationMs = 8 * (kTimeoutMs + USB_CANCEL_WAIT_MS) + 40;
constexpr uint32_t kHeaderRegisters[8] = {0, 9, 10, 11, 12, 13, 32, 40};
constexpr size_t kHeaderBytes = 16;

struct BOX {
    std::shared_ptr<CSimUsb2Device> device;
    std::unique_ptr<CZorCnvSdk> object;
    bool fixed = false;
};

bool IsAnswer(int32_t result)
{
    return result == 0 || result == 1;
}

void SetFault(CSimUsb2Device& device, uint8_t selector)
{
    device.SetFault(0, zmtest::SIMUSB2_NONE);
    device.SetFault(1, zmtest::SIMUSB2_NONE);
    if (selector & 0x80)
        return;
    // Short, time-out, stall or refused, on the command or the reply pipe.
    device.SetFault(selector & 1, 1 + (selector >> 1) % 4, 1, (selector >> 3) % 4);
}

// A register that the box may not read or write sends nothing.
bool MayReach(const BOX& box, int32_t reg, bool write)
{
    if (reg < 0 || reg >= ZORCNV_REGISTERS)
        return false;
    if (box.fixed)
        return !write;
    const REGISTER_CAPS_CONVERTER& caps = kZorCnvCaps[size_t(reg)];
    return write ? caps.writable != 0 : caps.readable != 0;
}

void CheckRegisterRead(BOX& box, int32_t reg)
{
    const size_t before = box.device->Transcript().size();
    uint8_t value = 0xEE;
    const int32_t result = box.object->ReadConverterRegister(reg, &value);
    FuzzCheck(IsAnswer(result));
    if (!MayReach(box, reg, false)) {
        FuzzCheck(result == 0 && value == 0 && box.device->Transcript().size() == before);
        return;
    }
    if (result)
        FuzzCheck(value == CSimConverterBox::Register(*box.device, uint32_t(reg)));
    else
        FuzzCheck(value == 0);
}

void CheckRegisterWrite(BOX& box, int32_t reg, uint8_t value)
{
    const size_t before = box.device->Transcript().size();
    const int32_t result = box.object->WriteConverterRegister(reg, value);
    FuzzCheck(IsAnswer(result));
    if (!MayReach(box, reg, true))
        FuzzCheck(box.device->Transcript().size() == before && (result == 0 || box.fixed));
    if (box.fixed)
        FuzzCheck(box.device->Transcript().size() == before);
}

void CheckPicture(BOX& box, uint8_t which, int32_t value)
{
    using Getter = int32_t (CZorCnvSdk::*)(uint8_t*);
    using Setter = int32_t (CZorCnvSdk::*)(int32_t);
    constexpr Getter kGet[4] = {&CZorCnvSdk::GetBrightness, &CZorCnvSdk::GetContrast, &CZorCnvSdk::GetHue,
                                &CZorCnvSdk::GetSaturation};
    constexpr Setter kSet[4] = {&CZorCnvSdk::SetBrightness, &CZorCnvSdk::SetContrast, &CZorCnvSdk::SetHue,
                                &CZorCnvSdk::SetSaturation};
    uint8_t byte = 0xEE;
    const int32_t got = (box.object.get()->*kGet[which % 4])(&byte);
    FuzzCheck(IsAnswer(got) && (got || byte == 0));
    const size_t before = box.device->Transcript().size();
    const int32_t set = (box.object.get()->*kSet[which % 4])(value);
    FuzzCheck(IsAnswer(set));
    if (box.fixed || value < 0 || value > 255)
        FuzzCheck(box.device->Transcript().size() == before);
    if (box.fixed)
        FuzzCheck(set == 1);
}

void CheckSetters(BOX& box, uint8_t op, int8_t a)
{
    CZorCnvSdk& o = *box.object;
    const size_t before = box.device->Transcript().size();
    switch (op) {
    case 0:
        FuzzCheck(IsAnswer(o.SetVideoStandard(a)));
        break;
    case 1:
        FuzzCheck(IsAnswer(o.SetSamplingRate(a)));
        break;
    default: {
        const int32_t result = o.SetChannel(a);
        FuzzCheck(IsAnswer(result));
        if (a < 0 || a > 5)
            FuzzCheck(result == 0 && box.device->Transcript().size() == before);
        break;
    }
    }
    FuzzCheck(o.m_SquarePixel == 0 || o.m_SquarePixel == 1);
}

void Run(BOX& box, uint8_t op, uint8_t a, uint8_t b)
{
    CZorCnvSdk& o = *box.object;
    switch (op % 10) {
    case 0: {
        const int32_t standard = o.GetVideoStandard();
        FuzzCheck(standard >= 0 && standard <= 3);
        break;
    }
    case 1: {
        const int32_t sampling = o.GetSamplingRate();
        FuzzCheck(sampling == 0 || sampling == 1);
        break;
    }
    case 2: {
        const int32_t channel = o.GetChannel();
        FuzzCheck(channel >= 0 && channel <= 5);
        break;
    }
    case 3:
        CheckPicture(box, a, int16_t(uint16_t(b) << 8 | a) >> 6);
        break;
    case 4:
        CheckRegisterRead(box, int16_t(uint16_t(b) << 8 | a) >> 6);
        break;
    case 5:
        CheckRegisterWrite(box, int16_t(uint16_t(b) << 8 | a) >> 6, b);
        break;
    case 6:
    case 7:
    case 8:
        CheckSetters(box, uint8_t(op % 10 - 6), int8_t(a) >> (b & 3));
        break;
    default:
        CSimConverterBox::SetRegister(*box.device, a, b);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFakeClock clock;
    zmtest::CSimUsb2Device::SetYieldOnSubmit(false);  // one thread: nobody to let run first
    zmtest::CSimUsbBackend usb(clock);
    BOX boxes[2];
    for (int i = 0; i < 2; ++i) {
        boxes[i].fixed = i == 1;
        boxes[i].device = CSimConverterBox::Attach(usb, boxes[i].fixed);
        for (size_t r = 0; r < 8 && r + 8 * i < size && r + 8 * i < kHeaderBytes; ++r)
            CSimConverterBox::SetRegister(*boxes[i].device, kHeaderRegisters[r], data[r + 8 * i]);
        CSimConverterBox::SetRegister(*boxes[i].device, ZORCNV_REG_STATUS, size > 5 ? data[5] : 0);
    }
    boxes[0].object = std::make_unique<CZorCnvSdk>(2);
    boxes[1].object = std::make_unique<CZorCnvBoreSdk>(2);
    for (BOX& box : boxes)
        box.object->SetTransferTimeout(kTimeoutMs);
    for (size_t at = kHeaderBytes; at + 4 <= size; at += 4) {
        BOX& box = boxes[data[at] >> 7];
        SetFault(*box.device, data[at + 3]);
        const uint32_t start = clock.Now();
        Run(box, data[at] & 0x7F, data[at + 1], data[at + 2]);
        FuzzCheck(clock.Now() - start <= kLongestOperationMs);
    }
    return 0;
}
