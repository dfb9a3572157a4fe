/*
 * Drives one sensor through numbered 16-bit registers, with the FPGA beside it taking the trigger
 * switch and the pixel clock. InitSensor picks a start-up list by chip version, OpenSettings puts
 * mirrors and trigger in a known state, and ProgramWindow turns a requested region into sensor
 * fields and a transfer geometry. Register 13 is shared: its low nibble holds the binning and bits
 * 4 and 5 the mirrors, so writers read it first and change only their own bits. ProgramWindow
 * answers 0 for success, while the setters pass on 1 for success.
 */
#include "drivers/kez/RadUvaYH48KEZSdk.h"

#include "drivers/usb2/YH48Sensor.h"
#include "platform/Sleep.h"

#include <span>

namespace {

constexpr int32_t kYH48KEZKind = 75;
constexpr int32_t kYH48FullWidth = 752;
constexpr int32_t kYH48FullHeight = 480;
constexpr uint16_t kYH48ExposureRegister = 11;
constexpr uint16_t kYH48KEZGainRegister = 53;
constexpr uint32_t kGainOffset = 16;
constexpr uint16_t kModeRegister = 13;
constexpr uint16_t kYH48FpgaClock = 15;
constexpr int32_t kVerifyTries = 100;
constexpr uint32_t kVerifyPauseMs = 10;
constexpr uint32_t kMirrorHOff = 0x20;
constexpr uint32_t kMirrorVOff = 0x10;

// The start-up lists by chip version (register 0).
const KEZSTEP kList1300[] = {
    {5, 0x64}, {32, 0x11}, {44, 0x6}, {169, 0x2}, {71, 0x8081}, {72, 0x14}, {16, 0x1F}, {112, 0x4},
    {10, 0x177}, {28, 0x3}, {49, 0x10}, {50, 0xD}, {51, 0x4}, {52, 0x4}, {54, 0x3F}, {7, 0x344}, {175, 0},
};
const KEZSTEP kList1310[] = {
    {5, 0x55}, {32, 0x11}, {44, 0x6}, {169, 0x2}, {71, 0x8081}, {72, 0x14}, {16, 0x1F}, {112, 0x4},
    {10, 0x177}, {28, 0x3}, {49, 0x10}, {50, 0xD}, {51, 0x4}, {52, 0x4}, {54, 0x3F}, {175, 0},
};
const KEZSTEP kList1311[] = {
    {7, 0x388}, {21, 0x7F32}, {15, 0x11}, {32, 0x1D1}, {112, 0x4}, {115, 0x2F7}, {194, 0x40},
    {28, 0x2}, {49, 0x1F}, {50, 0x1A}, {51, 0x12}, {175, 0x0}, {43, 0x3}, {16, 0x2A},
};
// Order matters here: register 32 takes 0x1D5 and later 0x1D1, and register 43 takes 3 and later
// 0, so the rows cannot be sorted or merged by register.
const KEZSTEP kList1313[] = {
    {7, 0x388}, {15, 0x11}, {19, 0x2D32}, {49, 0x1F}, {50, 0x1A}, {51, 0x12}, {175, 0x0}, {43, 0x3},
    {16, 0x40}, {16, 0x40}, {32, 0x1D5}, {43, 0x0}, {72, 0x0}, {112, 0x4}, {115, 0x2F7}, {171, 0x0},
    {191, 0x14}, {21, 0x7F32}, {32, 0x1D1}, {28, 0x2}, {194, 0x840}, {116, 0x10},
};
const KEZSTEP kList1324[] = {
    {7, 0x388}, {27, 0x2}, {28, 0x2}, {49, 0x1F}, {50, 0x1A}, {51, 0x12}, {175, 0x0}, {114, 0x10}, {15, 0},
};

struct VERSIONLIST {
    uint32_t version;
    std::span<const KEZSTEP> steps;
};
const VERSIONLIST kLists[] = {
    {0x1300, kList1300}, {0x1310, kList1310}, {0x1311, kList1311}, {0x1313, kList1313}, {0x1324, kList1324},
};

}  // namespace

CRadUvaYH48KEZSdk::CRadUvaYH48KEZSdk() : CRadUvaKEZCmosSdk(kYH48KEZKind)
{
    // Called from this constructor's body, where virtual calls already reach this class's
    // overrides; from a base constructor they would not.
    Open(0);
}

void CRadUvaYH48KEZSdk::InitSensor()
{
    WriteSensorRegister(12, 1);
    Sleep(100);
    const uint32_t version = SensorValue(0);
    // A version that matches no list runs no steps, leaving just the write to register 12.
    for (const VERSIONLIST& list : kLists) {
        if (list.version == version)
            RunSteps(list.steps.data(), list.steps.size());
    }
}

void CRadUvaYH48KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetMirrorH(0);
    // This also puts 0x388 in register 7, whatever a start-up list wrote there.
    SetExtTrigger(0);
}

// Modes 1 and 2 bin by 2 and 4 in the low nibble of register 13; the sizes
// are rounded up to 2 (and the origin with them to 2f when binned).
int32_t CRadUvaYH48KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const int32_t f = mode == 1 ? 2 : mode == 2 ? 4 : 1;
    if (f > 1) {
        x = KezRoundUp(x, 2 * f);
        y = KezRoundUp(y, 2 * f);
    }
    width = KezRoundUp(width, 2 * f);
    height = KezRoundUp(height, 2 * f);
    const int32_t outWidth = width / f;
    // Tested before the first register write, so a region refused here leaves the sensor and
    // m_ReadoutMode as they were.
    if (!GeometryPossible(outWidth, height / f))
        return 1;
    m_ReadoutMode = mode;
    // The mask keeps the mirror bits while replacing the binning nibble.
    const uint32_t r13 = (SensorValue(kModeRegister) & 0xFFF0) | (f == 2 ? 0x5 : f == 4 ? 0xA : 0);
    // The origin is counted from the far corner: a 640 wide window at x = 0 gives 752 - 0 - 640 =
    // 112, written below as 113 to register 1.
    const int32_t xField = kYH48FullWidth - x - width;
    const int32_t yField = kYH48FullHeight - y - height;
    KeepWindow(xField, yField, width, height);
    // Narrow output gets a larger value to make up for the shorter line: width 376 gives 663 - 376
    // = 287, cut to the multiple of 4 below it, 284. From 570 up it stays at 64.
    const uint16_t r5 = outWidth >= 570 ? 64 : uint16_t((663 - outWidth) & 0xFFFC);
    const KEZSTEP modeSteps[] = {{kModeRegister, uint16_t(r13)}, {114, uint16_t(f == 1 ? 16 : 0)}, {5, r5}, {6, 45}};
    RunSteps(modeSteps);
    if (!ApplyGeometry(outWidth, height / f, 4))
        return 1;
    const KEZSTEP window[] = {{1, uint16_t(xField + 1)}, {2, uint16_t(yField + 4)}, {3, uint16_t(height)},
                              {4, uint16_t(width)}};
    RunSteps(window);
    // Comes after ApplyGeometry has succeeded, because it sends m_TransferSize as it stands at
    // that moment.
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaYH48KEZSdk::SetExposureTime(uint32_t value)
{
    // For example 40000 (0x9C40) has bit 15 set and is written as 32767.
    const uint32_t written = value == 0 ? 1 : (value & 0x8000) ? 0x7FFF : value & 0x7FFF;
    return WriteSensorRegister(kYH48ExposureRegister, written);
}

uint32_t CRadUvaYH48KEZSdk::GetExposureTime()
{
    return Yh48GetExposureTime(*this);
}

int32_t CRadUvaYH48KEZSdk::SetGlobalGain(uint32_t value)
{
    return WriteSensorRegister(kYH48KEZGainRegister, (value & 0xFF) + kGainOffset);
}

uint32_t CRadUvaYH48KEZSdk::GetGlobalGain()
{
    const uint32_t value = SensorValue(kYH48KEZGainRegister);
    // Gain 48 is stored as 64 and read back as 48. A register value below 16 is returned as it is,
    // since the unsigned subtraction would wrap.
    return value < kGainOffset ? value : value - kGainOffset;
}

int32_t CRadUvaYH48KEZSdk::SetPixelClockMode(int32_t mode)
{
    return WriteFpgaRegister(kYH48FpgaClock, mode == 2 ? 3 : uint32_t(mode));
}

int32_t CRadUvaYH48KEZSdk::GetPixelClockMode(int32_t* mode)
{
    uint32_t value = 0;
    const int32_t done = ReadFpgaRegister(kYH48FpgaClock, &value);
    if (mode)
        *mode = value == 3 ? 2 : int32_t(value);
    return done;
}

int32_t CRadUvaYH48KEZSdk::WriteSensorRegisterVerified(uint16_t reg, uint32_t value)
{
    for (int32_t attempt = 0; attempt < kVerifyTries; ++attempt) {
        uint32_t read = 0;
        // The write's own result is ignored; only a matching read-back counts. A register that
        // never matches costs at least 100 x 10 ms, about a second.
        WriteSensorRegister(reg, value);
        if (ReadSensorRegister(reg, &read) && read == value)
            return 1;
        Sleep(kVerifyPauseMs);
    }
    return 0;
}

int32_t CRadUvaYH48KEZSdk::SetExtTrigger(int32_t on)
{
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0))
        return 0;
    // These three are read before register 7 is changed, so the values written back derive from
    // the state before the switch. Register 175 gets its old value again; 0xFDFB clears the same
    // two bits that 0x204 sets.
    const uint32_t r32 = SensorValue(32);
    const uint32_t r175 = SensorValue(175);
    const uint32_t r71 = SensorValue(71);
    if (!WriteSensorRegisterVerified(7, on ? 0x398 : 0x388))
        return 0;
    WriteSensorRegisterVerified(32, on ? r32 | 0x204 : r32 & 0xFDFB);
    WriteSensorRegisterVerified(71, on ? r71 | 1 : r71 & 0xFFFE);
    WriteSensorRegisterVerified(175, r175);
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaYH48KEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

int32_t CRadUvaYH48KEZSdk::WriteMirrors(int32_t mirrorH, int32_t mirrorV)
{
    // The bits are inverted: both mirrors off sets 0x30, horizontal alone on leaves 0x10. Both
    // flags are needed because one write covers both, so each setter passes the other's kept flag.
    const uint32_t value =
        (SensorValue(kModeRegister) & ~(kMirrorHOff | kMirrorVOff)) | (mirrorH ? 0 : kMirrorHOff) | (mirrorV ? 0 : kMirrorVOff);
    return WriteSensorRegister(kModeRegister, value);
}

int32_t CRadUvaYH48KEZSdk::SetMirrorH(int32_t on)
{
    const int32_t written = WriteMirrors(on, m_MirrorV);
    if (written)
        m_MirrorH = on;
    return written;
}

int32_t CRadUvaYH48KEZSdk::SetMirrorV(int32_t on)
{
    const int32_t written = WriteMirrors(m_MirrorH, on);
    if (written)
        m_MirrorV = on;
    return written;
}

int32_t CRadUvaYH48KEZSdk::SetAutoGain(int32_t on)
{
    // Kept before the bit is written, unlike the mirror flags, which change only after a
    // successful write.
    m_AutoGain = on;
    return Yh48SetAutoBit(*this, kYh48AutoGainBit, on);
}
