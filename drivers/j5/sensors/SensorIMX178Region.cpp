/*
 * Rounds the requested window, refuses it if it does not fit the array, then writes the read-out
 * registers, stores the rounded window and sends it to the sensor.
 */
#include "drivers/j5/sensors/SensorIMX178.h"

#include "drivers/j5/sensors/SensorRegionMath.h"

namespace {

constexpr int32_t kSensorIMX178RegionFullWidth = 3072;
constexpr int32_t kSensorIMX178RegionFullHeight = 2048;

// The read-out registers every window takes.
constexpr std::pair<uint32_t, uint32_t> kSensorIMX178RegionReadout[] = {{0x22C, 80}, {0x22D, 8}, {0x22E, 0}, {0x22F, 249}, {0x230, 1}};

}  // namespace

int32_t CSensorIMX178::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t)
{
    const SENSORWINDOW w = RoundedWindow(x, width, y, height);
    if (!FitsArray(w))
        return 0;
    int32_t mode = 0;
    // When the register cannot be read it is left alone, as its other bits would be lost. Bits 4-7
    // become 0 for the full array and 1 otherwise: 0x05 turns into 0x15.
    if (ReadSensorRegister(0x20F, &mode)) {
        const bool full = w.width == kSensorIMX178RegionFullWidth && w.height == kSensorIMX178RegionFullHeight;
        WriteSensorRegister(0x20F, (uint32_t(mode) & ~0xF0u) | (full ? 0 : 0x10));
    }
    for (auto [reg, value] : kSensorIMX178RegionReadout)
        WriteSensorRegister(reg, value);
    StoreRoi(int32_t(w.x), int32_t(w.width), int32_t(w.y), int32_t(w.height), m_Geometry.m_RoiMode);
    // Splits a value into low byte and masked high byte: width 3072 is 0xC00 and goes out as 0x00,
    // 0x0C.
    const auto writeWord = [this](uint32_t low, int64_t value, uint32_t highMask) {
        WriteSensorRegister(low, uint32_t(value) & 0xFF);
        WriteSensorRegister(low + 1, (uint32_t(value) >> 8) & highMask);
    };
    writeWord(0x39C, w.x, 0x07);
    writeWord(0x3A0, w.y, 0x0F);
    writeWord(0x39E, w.width, 0x0F);
    writeWord(0x3A2, w.height, 0x1F);
    return 1;
}
