#include "drivers/j5/sensors/SensorIMX183.h"

namespace {

constexpr int32_t kSensorIMX183RegionFullWidth = 5520;
constexpr int32_t kSensorIMX183RegionFullHeight = 3680;
constexpr int32_t kHalfWidth = 2760;
constexpr int32_t kHalfHeight = 1840;

}  // namespace

// Only the full array in mode 0 (drive mode 0) and the half-size read-out
// in any mode (drive mode 1) exist on this head; the full array in another
// mode is refused before anything is sent.
int32_t CSensorIMX183::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    const bool fullSize = width == kSensorIMX183RegionFullWidth && height == kSensorIMX183RegionFullHeight;
    const bool halfSize = width == kHalfWidth && height == kHalfHeight;
    if (!(fullSize && mode == 0) && !halfSize)
        return 0;
    SetDriveMode(halfSize ? 1 : 0);
    m_Geometry.m_RoiX = x;
    m_Geometry.m_RoiY = y;
    m_Geometry.m_RoiWidth = width;
    m_Geometry.m_RoiHeight = height;
    return 1;
}
