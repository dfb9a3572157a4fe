/*
 * Paints a colour mosaic into the raw frames of a simulated USB2 camera. The returned painter
 * reads the window and mirror registers anew for each frame, so register writes show in the next
 * one painted. It keeps a pointer to the device and its own copy of the mosaic settings.
 */
#include "tests/support/SimBayerMosaic.h"

namespace zmtest {

namespace {

uint32_t RegisterOf(const CSimUsb2Device& device, uint32_t reg)
{
    const auto found = device.m_Sensor.find(reg);
    return found == device.m_Sensor.end() ? 0 : found->second;
}

// Writes one level as an 8-bit sample or a 16-bit word at sample index.
void PutSample(std::vector<uint8_t>& frame, size_t sample, uint32_t level, int32_t bits, bool wide)
{
    // The bits must be 8 or more, or the shift is negative. With 12 bits, level 0xABC becomes
    // 0xAB, then 0x0C in a wide frame.
    const int32_t low = bits - 8;
    const size_t at = wide ? 2 * sample : sample;
    if (at + (wide ? 1 : 0) >= frame.size())
        return;
    frame[at] = uint8_t(level >> low);
    if (wide)
        frame[at + 1] = uint8_t(level & ((1u << low) - 1));
}

}  // namespace

uint32_t SimBayerLevel(const SIMBAYERMOSAIC& mosaic, uint32_t row, uint32_t column)
{
    const uint32_t line = uint32_t(mosaic.phase & 1) ^ (row & 1);
    const uint32_t col = uint32_t((mosaic.phase >> 1) & 1) ^ (column & 1);
    // Phase 0 gives green at row 0, column 0 and red at column 1; phase 1 gives blue at column 0.
    if (line == col)
        return mosaic.green;
    return line == 0 ? mosaic.red : mosaic.blue;
}

CSimUsb2Device::FramePainter SimBayerMosaicPainter(const CSimUsb2Device& device, const SIMBAYERMOSAIC& mosaic)
{
    const CSimUsb2Device* camera = &device;
    return [camera, mosaic](uint32_t, std::vector<uint8_t>& frame, bool wide) {
        const uint32_t rowStart = RegisterOf(*camera, 1);
        const uint32_t columnStart = RegisterOf(*camera, 2);
        const uint32_t rows = RegisterOf(*camera, 3) + 1;
        const uint32_t columns = RegisterOf(*camera, 4) + 1;
        const uint32_t mirror = RegisterOf(*camera, mosaic.mirrorRegister);
        const bool flipRows = (mirror & mosaic.rowMirrorBit) != 0;
        const bool flipColumns = (mirror & mosaic.columnMirrorBit) != 0;
        for (uint32_t k = 0; k < rows; ++k) {
            const uint32_t row = rowStart + (flipRows ? rows - 1 - k : k);
            const size_t line = size_t(k) * mosaic.lineSamples + mosaic.firstSample;
            for (uint32_t j = 0; j < columns; ++j) {
                const uint32_t column = columnStart + (flipColumns ? columns - 1 - j : j);
                PutSample(frame, line + j, SimBayerLevel(mosaic, row, column), mosaic.bits, wide);
            }
        }
    };
}

}  // namespace zmtest
