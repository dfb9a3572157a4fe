/*
 * Decides whether a window suits the subsampling mode, computes the delivered size, and programs
 * the window and timing registers of the MT9 sensors. The mode indexes the grain and read-mode
 * tables, so a window has to pass Mt9WindowAccepted before the other functions are used with its
 * mode. The read-mode value is only computed and returned.
 */
#include "drivers/j5/sensors/Mt9Window.h"

#include "drivers/j5/sensors/SensorRegionMath.h"

namespace {

constexpr int32_t kModes = 3;
constexpr int32_t kNarrowest = 320;
constexpr int32_t kLowest = 8;
constexpr int32_t kStartGrain[kModes] = {2, 4, 8};
constexpr int32_t kWidthGrain[kModes] = {16, 32, 64};
constexpr int32_t kHeightGrainF[kModes] = {2, 4, 8};
constexpr int32_t kHeightGrainJ[kModes] = {2, 8, 16};

struct READMODEBITS {
    uint32_t Clear, Set;
};
// In each pair Clear and Set are disjoint and together make 0xDFF, so a mode fixes the low 12 bits
// except bit 9, which passes through.
constexpr READMODEBITS kReadModeF[kModes] = {{0xDBE, 0x41}, {0xD3C, 0xC3}, {0xC38, 0x1C7}};
constexpr READMODEBITS kReadModeJ[kModes] = {{0xDBE, 0x41}, {0x93C, 0x4C3}, {0x838, 0x5C7}};
constexpr uint32_t kMt9WindowReadModeRegister = 0x3040;
constexpr uint32_t kBit9 = 0x200;

int32_t Shrunk(MT9FAMILY family, int32_t value, int32_t mode)
{
    if (mode == 0)
        return value;
    const int32_t factor = mode == 1 ? 2 : 4;
    // Rounds up, in 64 bits so the sum cannot overflow: 1001 by 4 gives 251.
    if (family == MT9FAMILY::F)
        return int32_t((int64_t(value) + factor - 1) / factor);
    // Divides first, then rounds the quotient up to a multiple of the factor: 330 by 4 gives 82,
    // then 84.
    return (value / factor + factor - 1) & ~(factor - 1);
}

}  // namespace

bool Mt9WindowAccepted(const CSensorBase& s, MT9FAMILY family, int32_t x, int32_t width, int32_t y, int32_t height,
                       int32_t mode)
{
    // The mode is checked first because it indexes the tables below.
    if (mode < 0 || mode >= kModes || x < 0 || y < 0 || width < kNarrowest || height < kLowest ||
        !s.FitsArray(x, width, y, height))
        return false;
    const int32_t heightGrain = family == MT9FAMILY::F ? kHeightGrainF[mode] : kHeightGrainJ[mode];
    return IsMultipleOf(x, kStartGrain[mode]) && IsMultipleOf(y, kStartGrain[mode]) &&
           IsMultipleOf(width, kWidthGrain[mode]) && IsMultipleOf(height, heightGrain);
}

MT9SIZE Mt9OutputSize(MT9FAMILY family, int32_t width, int32_t height, int32_t mode)
{
    return {Shrunk(family, width, mode), Shrunk(family, height, mode)};
}

void WriteMt9Window(CSensorBase& s, const MT9EDGES& edges, int32_t x, int32_t width, int32_t y, int32_t height,
                    MT9SIZE out, int32_t lineLength, int32_t frameLength)
{
    s.WriteSensorRegister(0x344, uint32_t(x + edges.Left));
    // The end column is inclusive: x 16, width 320 and Left 8 give 24 to 343.
    s.WriteSensorRegister(0x348, uint32_t(x + width + edges.Left - 1));
    s.WriteSensorRegister(0x346, uint32_t(y + edges.Top));
    s.WriteSensorRegister(0x34A, uint32_t(y + height + edges.Bottom));
    s.WriteSensorRegister(0x400, edges.Scaling);
    s.WriteSensorRegister(0x404, 16);
    s.WriteSensorRegister(0x34C, uint32_t(out.Width));
    s.WriteSensorRegister(0x34E, uint32_t(out.Height));
    // The geometry follows only a successful write, so it keeps matching the sensor.
    if (s.WriteSensorRegister(0x342, uint32_t(lineLength)))
        s.m_Geometry.m_LineLength = lineLength;
    if (s.WriteSensorRegister(0x340, uint32_t(frameLength)))
        s.m_Geometry.m_FrameLength = frameLength;
}

uint32_t Mt9ReadMode(CSensorBase& s, MT9FAMILY family, int32_t kept, int32_t mode, bool setBit9)
{
    int32_t read = kept;
    uint32_t v = s.ReadSensorRegister(kMt9WindowReadModeRegister, &read) ? uint32_t(read) : uint32_t(kept);
    if (setBit9)
        v |= kBit9;
    const READMODEBITS& bits = (family == MT9FAMILY::F ? kReadModeF : kReadModeJ)[mode];
    return (v & ~bits.Clear) | bits.Set;
}
