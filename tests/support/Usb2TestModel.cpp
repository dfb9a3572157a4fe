/*
 * Drives the USB2 base as a plain camera model: the window, the sub-sampling and the trigger
 * become sensor register writes. The constructor names the device, probes and opens unit 0, and
 * Open puts the unit into its starting state through SetROI and SetExtTrigger. The maker at the
 * end hands this model out for its class name and leaves other names to the program's maker.
 */
#include "tests/support/Usb2TestModel.h"

#include <cstring>

namespace zmtest {

namespace {

constexpr int32_t kMinWidth = 4;
constexpr int32_t kMinHeight = 3;
constexpr int32_t kModes = 4;
constexpr int32_t kRingSlots = 10;
constexpr int32_t kBlankLines = 20;
constexpr int32_t kRowStart = 12;
constexpr int32_t kColumnStart = 20;
constexpr uint16_t kReadMode1 = 30;
constexpr uint16_t kReadMode2 = 32;
constexpr uint32_t kTriggerBit = 0x100;

// Registers 30 and 32 for a sub-sampling mode, from what they held.
void ReadoutBits(int32_t mode, uint32_t& r30, uint32_t& r32)
{
    // From 0, mode 2 gives 0x0C and mode 3 gives 0x30 in register 30; modes 0 and 1 clear bits 2
    // to 5. The masks keep bit 8, the trigger.
    r30 = mode == 2 ? r30 | 0x0C : mode == 3 ? (r30 & 0xFFF0) | 0x30 : r30 & 0xFFC3;
    r32 = mode == 1 ? r32 | 0x18 : r32 & 0xFFE7;
}

}  // namespace

int32_t CUsb2TestModel::LineLength(int32_t width, int32_t mode)
{
    const int32_t w = width >> mode;
    // Width 1280 in mode 0 gives 1524; in mode 3 it is 160 and gives the floor, 553, which is also
    // what 309 + 244 makes.
    return w > 308 ? w + 244 : 553;
}

CUsb2TestModel::CUsb2TestModel()
{
    SetDeviceBaseName(kDeviceBase);
    m_Unpack = USB2_UNPACK::Ten;
    m_SnapshotAlternate = 1;
    m_CaptureAlternate.store(1);
    ProbeDevices();
    Open(0);
}

int32_t CUsb2TestModel::Open(int32_t index)
{
    const int32_t selected = SelectDevice(index);
    if (selected != USB2_OK)
        return selected;
    // The index check guards the array; the flag keeps a reopened unit from being reset again by
    // this object.
    if (index < USB2_PROBED_UNITS && !m_Initialised[index]) {
        ResetDevice();
        m_Initialised[index] = true;
    }
    SetROI(0, 0, kFullWidth, kFullHeight, 0);
    CZCMSdkLib::SetMirrorV(0);
    SetExtTrigger(0);
    return USB2_OK;
}

int32_t CUsb2TestModel::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Checked before anything is stored or written: x 4 with width 1280 ends at 1284 and is
    // refused.
    if (x < 0 || y < 0 || width < kMinWidth || height < kMinHeight || x + width > kFullWidth ||
        y + height > kFullHeight || mode < 0 || mode >= kModes)
        return 1;
    m_ReadoutMode = mode;
    uint32_t r30 = 0;
    uint32_t r32 = 0;
    ReadSensorRegister(kReadMode1, &r30);
    ReadSensorRegister(kReadMode2, &r32);
    ReadoutBits(mode, r30, r32);
    m_RoiX = x;
    m_RoiY = y;
    m_RoiWidth = width;
    m_RoiHeight = height;
    // A height of 1024 in mode 2 gives 256 lines, 276 with the blank ones.
    const int32_t lines = height >> mode;
    SetGeometry(LineLength(width, mode), kOffsetX, width >> mode, lines + kBlankLines, 0, lines, kRingSlots);
    WriteSensorRegister(1, uint32_t(y + kRowStart));
    WriteSensorRegister(2, uint32_t(x + kColumnStart));
    // Registers 3 and 4 take the full size less one, not the sub-sampled size: 1279 for a width of
    // 1280.
    WriteSensorRegister(3, uint32_t(height - 1));
    WriteSensorRegister(4, uint32_t(width - 1));
    WriteSensorRegister(kReadMode1, r30);
    WriteSensorRegister(kReadMode2, r32);
    m_BayerPhase = GetBayerPhase();
    return 0;
}

int32_t CUsb2TestModel::SetExtTrigger(int32_t on)
{
    uint32_t r30 = 0;
    ReadSensorRegister(kReadMode1, &r30);
    r30 = on ? r30 | kTriggerBit : r30 & ~kTriggerBit;
    if (!WriteSensorRegister(kReadMode1, r30))
        return 0;
    m_TriggerMode = on;
    return 1;
}

std::unique_ptr<CZCMSdkLib> MakeUsb2TestModel(const char* className)
{
    if (!className || std::strcmp(className, CUsb2TestModel::kClassName) != 0)
        return nullptr;
    return std::make_unique<CUsb2TestModel>();
}

std::unique_ptr<CZCMSdkLib> CUsb2TestMaker::MakeUsb2(const char* className, int32_t argument)
{
    if (std::unique_ptr<CZCMSdkLib> model = MakeUsb2TestModel(className))
        return model;
    return CSdkObjectMaker::MakeUsb2(className, argument);
}

}  // namespace zmtest
