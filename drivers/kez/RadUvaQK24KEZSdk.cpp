/*
 * Splits the camera's settings between FPGA registers and a short sensor list. ProgramWindow
 * checks the size, sets up the geometry for one line more than the image, writes the window to the
 * FPGA and then to the sensor, and announces the frame. SetExposureTime depends on that work,
 * since it reads the window height back from the FPGA to compute the blanking. ExtractImage relies
 * on the extra line being counted in m_ActiveLines.
 */
#include "drivers/kez/RadUvaQK24KEZSdk.h"

#include <cstring>

namespace {

constexpr int32_t kQK24KEZKind = 78;
constexpr uint32_t kQK24ExposureMax = 8512;
constexpr uint32_t kBlankingPast = 8;  // lines past the window height
constexpr uint16_t kQK24FpgaExposure = 129;  // 129-130
constexpr uint16_t kFpgaBlanking = 131;  // 131-132
constexpr uint16_t kQK24FpgaGain = 133;
constexpr uint16_t kFpgaWindowLatch = 32;
constexpr uint16_t kFpgaRowStart = 135;     // 135-136
constexpr uint16_t kFpgaHeight = 137;       // 137-138
constexpr uint16_t kFpgaColumnStart = 139;  // 139-140
constexpr uint16_t kFpgaWidth = 141;        // 141-142

// Entries without a tag go to the sensor: register 13 is raised, held over the pause of 20 and
// dropped again, after the FPGA blanking has been cleared.
const KEZSTEP kQK24Startup[] = {
    {128, 1, KEZ_FPGA}, {131, 0, KEZ_FPGA}, {132, 0, KEZ_FPGA}, {13, 1}, {0, 20, KEZ_PAUSE}, {13, 0},
};

}  // namespace

CRadUvaQK24KEZSdk::CRadUvaQK24KEZSdk() : CRadUvaHN78KEZSdk(kQK24KEZKind)
{
    Open(0);
}

void CRadUvaQK24KEZSdk::InitSensor()
{
    RunSteps(kQK24Startup);
    SensorValue(0);  // not used
}

// Modes 1, 2 and 3 bin by 2, 4 and 8 in registers 30 and 32; the sensor
// and the FPGA take the undivided window.
int32_t CRadUvaQK24KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // The output size is divided and one line added: 1280 x 1024 in mode 2 gives 320 x 256, so the
    // geometry is asked for 320 x 257. The check comes first, so a refused size changes neither
    // the kept mode nor a register.
    const int32_t divisor = mode == 1 ? 2 : mode == 2 ? 4 : mode == 3 ? 8 : 1;
    const int32_t outWidth = width / divisor;
    const int32_t outHeight = height / divisor;
    if (!GeometryPossible(outWidth, outHeight + 1))
        return 1;
    m_ReadoutMode = mode;
    const uint32_t o30 = SensorValue(30);
    const uint32_t o32 = SensorValue(32);
    // The masks clear the bits of all binning modes, 2-5 in register 30 and 3-4 in register 32,
    // before the wanted ones are set; otherwise a change from mode 3 to mode 2 would leave both
    // settings on.
    uint32_t r30 = o30 & 0xFFC3;
    uint32_t r32 = o32 & 0xFFE7;
    if (mode == 1)
        r32 = o32 | 0x18;
    else if (mode == 2)
        r30 |= 0x0C;
    else if (mode == 3)
        r30 |= 0x30;
    KeepWindow(x, y, width, height);
    if (!ApplyGeometry(outWidth, outHeight + 1, 4))
        return 1;
    const uint32_t rowStart = uint32_t(y + 1);
    // Register 32 stays 0 while the four values go out one byte at a time and returns to 1 when
    // the window is complete.
    WriteFpgaRegister(kFpgaWindowLatch, 0);
    WriteFpgaPair(kFpgaRowStart, rowStart);
    WriteFpgaPair(kFpgaColumnStart, uint32_t(x));
    WriteFpgaPair(kFpgaHeight, uint32_t(height));
    WriteFpgaPair(kFpgaWidth, uint32_t(width));
    WriteFpgaRegister(kFpgaWindowLatch, 1);
    const KEZSTEP window[] = {{1, uint16_t(rowStart)}, {2, uint16_t(x)}, {3, uint16_t(height)}, {4, uint16_t(width)},
                              {5, 19}, {6, 25}, {30, uint16_t(r30)}, {32, uint16_t(r32)}};
    RunSteps(window);
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaQK24KEZSdk::ExtractImage(void* destination, const void* source)
{
    const size_t sample = m_Transfer16Bit ? 2 : 1;
    const int64_t lines = m_ActiveLines > 0 ? m_ActiveLines - 1 : 0;
    std::memcpy(destination, source, size_t(lines) * size_t(m_ActiveWidth) * sample);
    return USB2_OK;
}

int32_t CRadUvaQK24KEZSdk::SetExposureTime(uint32_t value)
{
    const uint32_t lines = value == 0 ? 1 : value > kQK24ExposureMax ? kQK24ExposureMax : value;
    uint32_t height = 0;
    if (!ReadFpgaPair(kFpgaHeight, &height))
        return 0;
    // With a height of 1024 the window covers 1032 lines: an exposure of 2000 needs a blanking of
    // 968, one of 500 needs none.
    const uint32_t covered = height + kBlankingPast;
    const uint32_t blanking = lines > covered ? lines - covered : 0;
    if (!WriteFpgaPair(kFpgaBlanking, blanking))
        return 0;
    // Low byte first, then high: 2000 is 0x7D0 and goes out as 208 and 7.
    WriteFpgaRegister(kQK24FpgaExposure, lines & 0xFF);
    return WriteFpgaRegister(kQK24FpgaExposure + 1, (lines >> 8) & 0xFF);
}

uint32_t CRadUvaQK24KEZSdk::GetExposureTime()
{
    uint32_t lines = 0;
    return ReadFpgaPair(kQK24FpgaExposure, &lines) ? lines : 0;
}

int32_t CRadUvaQK24KEZSdk::SetGlobalGain(uint32_t value)
{
    return WriteFpgaRegister(kQK24FpgaGain, value & 0x7F);
}

uint32_t CRadUvaQK24KEZSdk::GetGlobalGain()
{
    uint32_t value = 0;
    ReadFpgaRegister(kQK24FpgaGain, &value);
    return value & 0x0F;
}
