/*
 * Sets the read-out window and leaves out writes for many registers that already hold their value,
 * at the cost of a read for each. Window, output size and lengths go out between the writes of 1
 * and 0 to register 0x104. The auxiliary device then gets its size, and a controller command is
 * sent between two 400 ms waits. Mirror and exposure are applied again from the stored geometry.
 */
#include "drivers/j5/sensors/Mt9Window.h"
#include "drivers/j5/sensors/SensorMT9F002.h"

#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kNarrowestOutput = 1024;
// This table and kLineLength must change together: the recorded length is three times the register
// in mode 0 (1640 * 3 = 4920) and twice the register in modes 1 and 2.
constexpr int32_t kLineRegister[3] = {1640, 1312, 1036};
constexpr int32_t kLineLength[3] = {4920, 2624, 2072};
constexpr int32_t kFactor[3] = {1, 2, 4};
constexpr uint32_t kMT9F002RegionSettleMs = 400;

}  // namespace

int32_t CSensorMT9F002::WriteSensorRegisterIfChanged(uint32_t reg, uint32_t value, bool verify)
{
    if (!m_Controller)
        return 0;
    int32_t held = 0;
    // A failed read-back falls through to the write, so doubt costs one extra write and not a
    // stale register.
    if (verify && ReadSensorRegister(reg, &held) && uint32_t(held) == value)
        return 1;
    return WriteSensorRegister(reg, value);
}

int32_t CSensorMT9F002::WriteAuxRegisterIfChanged(uint8_t reg, uint8_t value, bool verify)
{
    if (!m_Controller)
        return 0;
    uint8_t held = 0;
    if (verify && m_Controller->ReadAuxDevice(reg, &held) && held == value)
        return 1;
    return m_Controller->WriteAuxDevice(reg, value) ? 1 : 0;
}

int32_t CSensorMT9F002::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // Must come before the tables are used, since mode indexes arrays of three entries.
    if (!Mt9WindowAccepted(*this, MT9FAMILY::F, x, width, y, height, mode))
        return 0;
    const MT9SIZE out = Mt9OutputSize(MT9FAMILY::F, width, height, mode);
    const uint32_t readMode = Mt9ReadMode(*this, MT9FAMILY::F, m_ReadMode, mode, false);
    // An output narrower than 1024 is widened to 1024: with x = 100 in mode 1 the window runs from
    // 124 to 100 + 2048 + 23 = 2171, which is 2048 columns.
    const int64_t right = out.Width < kNarrowestOutput ? int64_t(x) + kFactor[mode] * kNarrowestOutput + 23
                                                        : int64_t(x) + width + 23;
    const int32_t frameLength = out.Height + 146;
    WriteSensorRegister(0x104, 1);
    WriteSensorRegister(0x3040, readMode);
    m_ReadMode = int32_t(readMode);
    const auto ifChanged = [this](uint32_t reg, int64_t value) {
        return WriteSensorRegisterIfChanged(reg, uint32_t(value), true);
    };
    ifChanged(0x344, int64_t(x) + 24);
    ifChanged(0x348, right);
    ifChanged(0x346, y);
    ifChanged(0x34A, int64_t(y) + height - 1);
    ifChanged(0x34C, std::max(out.Width, kNarrowestOutput));
    ifChanged(0x34E, out.Height);
    // The geometry takes the new length only when the register was written or already held it.
    if (ifChanged(0x342, kLineRegister[mode]))
        m_Geometry.m_LineLength = kLineLength[mode];
    if (ifChanged(0x340, frameLength))
        m_Geometry.m_FrameLength = frameLength;
    WriteSensorRegister(0x104, 0);
    // A width of 4608 gives 4596, sent as the bytes 17 and 244. The floor of 0 keeps outputs under
    // 12 columns from going negative.
    const int32_t columns = std::max(out.Width - 12, 0);
    WriteAuxRegisterIfChanged(11, uint8_t(columns >> 8), true);
    WriteAuxRegisterIfChanged(12, uint8_t(columns), true);
    WriteAuxRegisterIfChanged(13, uint8_t(out.Height >> 8), true);
    WriteAuxRegisterIfChanged(14, uint8_t(out.Height), true);
    SetMirrorH(m_Geometry.m_MirrorHValue);
    StoreRoi(x + 24, out.Width, y, out.Height, mode);
    WriteSensorRegister(0x301A, 68);
    Sleep(kMT9F002RegionSettleMs);
    SendControllerCommand();
    Sleep(kMT9F002RegionSettleMs);
    if (m_Controller)
        m_Controller->WriteAuxDevice(0x10, 128);
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    return 1;
}
