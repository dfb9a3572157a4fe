/*
 * Writes window, lengths, reset register and read mode between the writes of 1 and 0 to register
 * 0x104, and applies the stored exposure once that bracket is closed.
 */
#include "drivers/j5/sensors/Mt9Window.h"
#include "drivers/j5/sensors/SensorMT9J001.h"

#include <algorithm>

namespace {

// Equals 0x10DC, the value InitSensor writes to 0x301A.
constexpr int32_t kResetDefault = 4316;

}  // namespace

int32_t CSensorMT9J001::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Mt9WindowAccepted(*this, MT9FAMILY::J, x, width, y, height, mode))
        return 0;
    const MT9SIZE out = Mt9OutputSize(MT9FAMILY::J, width, height, mode);
    const uint32_t readMode = Mt9ReadMode(*this, MT9FAMILY::J, m_ReadMode, mode, false);
    // An output 1000 wide would give 1596 and is raised to 1816; one 2000 wide gives 2596.
    const int32_t lineLength = std::max(out.Width + 596, 1816);
    const int32_t frameLength = out.Height + 236;
    constexpr MT9EDGES kEdges{32, 10, 9, 0};
    WriteSensorRegister(0x104, 1);
    WriteMt9Window(*this, kEdges, x, width, y, height, out, lineLength, frameLength);
    WriteSensorRegister(0x3010, 256);
    WriteSensorRegister(0x3014, 1386);
    WriteSensorRegister(0x3018, 0);
    int32_t reset = kResetDefault;
    // The default is set again so that nothing a failed read may have left in the variable is
    // used.
    if (!ReadSensorRegister(0x301A, &reset))
        reset = kResetDefault;
    // Bit 1 is added and the other bits are kept: 4316 becomes 4318.
    WriteSensorRegister(0x301A, uint32_t(reset) | 2);
    WriteSensorRegister(0x3040, readMode);
    m_ReadMode = int32_t(readMode);
    SetMirrorH(m_Geometry.m_MirrorHValue);
    StoreRoi(x, out.Width, y, out.Height, mode);
    WriteSensorRegister(0x104, 0);
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    return 1;
}
