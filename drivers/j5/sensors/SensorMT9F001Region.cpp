/*
 * Turns an accepted window into output size, line and frame lengths and read mode, writes them to
 * the sensor, and then applies the stored mirror and exposure settings again.
 */
#include "drivers/j5/sensors/Mt9Window.h"
#include "drivers/j5/sensors/SensorMT9F001.h"

#include <algorithm>

int32_t CSensorMT9F001::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    if (!Mt9WindowAccepted(*this, MT9FAMILY::F, x, width, y, height, mode))
        return 0;
    const MT9SIZE out = Mt9OutputSize(MT9FAMILY::F, width, height, mode);
    const uint32_t readMode = Mt9ReadMode(*this, MT9FAMILY::F, m_ReadMode, mode, true);
    // Short lines are raised to a floor: a full read-out 2000 wide would give 2312 and gets 2760,
    // and in the other modes an output 1000 wide gets 1848 instead of 1312.
    const int32_t lineLength = mode == 0 ? std::max(width + 312, 2760) : std::max(out.Width + 312, 1848);
    const int32_t frameLength = out.Height + 146;
    constexpr MT9EDGES kEdges{24, 0, -1, 2};
    WriteSensorRegister(0x104, 1);
    WriteMt9Window(*this, kEdges, x, width, y, height, out, lineLength, frameLength);
    WriteSensorRegister(0x3010, 256);
    WriteSensorRegister(0x3014, 1386);
    WriteSensorRegister(0x301A, 4318);
    WriteSensorRegister(0x104, 0);
    WriteSensorRegister(0x3040, readMode);
    // The shadow follows the register, so the next call derives its read mode from the one now
    // set.
    m_ReadMode = int32_t(readMode);
    SetMirrorH(m_Geometry.m_MirrorHValue);
    StoreRoi(x + 24, out.Width, y, out.Height, mode);
    // Comes last because the line and frame lengths have just changed.
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    return 1;
}
