/*
 * Turns a plain simulated USB2 device into a video converter box by loading a decoder's power-on
 * values into its registers and installing a frame painter. The painter works out the line timing
 * from those registers for each frame, so a changed register shapes the next picture painted.
 * Paint stamps frame number, field and line into the lines, and ReadStamp takes them back out. The
 * box keeps no state of its own: the registers live in the device, under the device's lock.
 */
#include "tests/support/SimConverterBox.h"

#include <algorithm>

namespace zmtest {

namespace {

constexpr uint32_t kControl = 13;
constexpr uint32_t kStandard = 40;
constexpr uint32_t kStatus = 136;
constexpr uint8_t kSquarePixelBit = 0x80;
constexpr uint8_t kDetectedBit = 0x80;
constexpr uint8_t kNeutralChroma = 128;

// Registers first to last, both included, share one value.
struct POWERONVALUE {
    uint32_t first, last;
    uint8_t value;
};

// What the decoder holds after power-on; every other register 0.
constexpr POWERONVALUE kPowerOn[] = {
    {1, 1, 0x15},   {3, 3, 0x19},     {9, 9, 0x80},     {10, 10, 0x80},   {12, 12, 0x80},
    {13, 13, 0x40}, {21, 21, 1},      {22, 22, 0x80},   {26, 26, 0x0C},   {27, 27, 0x14},
    {194, 194, 4},  {198, 198, 0x40}, {200, 200, 0x80}, {203, 203, 0x59}, {204, 204, 3},
    {205, 205, 1},  {208, 251, 0xFF}, {252, 252, 0x7F},
};

// 525-line and 625-line pictures, BT.601 and square-pixel sampling.
constexpr SIMCNVTIMING kTiming525[2] = {{858, 84, 263}, {780, 88, 263}};
constexpr SIMCNVTIMING kTiming625[2] = {{864, 79, 313}, {944, 100, 313}};

// Takes no lock itself, unlike Register, which wraps it; a register missing from the map reads as
// 0.
uint8_t Value(const CSimUsb2Device& device, uint32_t reg)
{
    const auto found = device.m_Sensor.find(reg);
    return found == device.m_Sensor.end() ? 0 : uint8_t(found->second);
}

// Register-40 codes 3, 4 (PAL) and 11, 12 (SECAM) have 625 lines.
bool Has625Lines(int32_t code)
{
    return code == 3 || code == 4 || code == 11 || code == 12;
}

// sample counts pixels, not bytes: in a wide frame sample 5 has its luma at byte 10 and its chroma
// at byte 11. Bytes past the end are skipped, so a frame may stop in mid-line.
void PutBoxSample(std::vector<uint8_t>& frame, size_t sample, bool wide, uint8_t luma, uint8_t chroma)
{
    const size_t at = wide ? 2 * sample : sample;
    if (at < frame.size())
        frame[at] = luma;
    if (wide && at + 1 < frame.size())
        frame[at + 1] = chroma;
}

}  // namespace

SIMUSB2MODEL CSimConverterBox::Model(bool fixed)
{
    SIMUSB2MODEL model{fixed ? "RU63" : "ZA78"};
    model.serial = SIMUSB2_REG8_BYTE;
    return model;
}

std::shared_ptr<CSimUsb2Device> CSimConverterBox::Attach(CSimUsbBackend& usb, bool fixed, int32_t unit)
{
    auto device = usb.AddPeripheral(std::make_shared<CSimUsb2Device>(Model(fixed), unit));
    Equip(*device);
    return device;
}

void CSimConverterBox::Equip(CSimUsb2Device& device)
{
    PowerOn(device);
    // The painter keeps a bare pointer, so it must not be called after the device is gone.
    CSimUsb2Device* box = &device;
    device.SetFramePainter([box](uint32_t number, std::vector<uint8_t>& frame, bool wide) {
        Paint(Timing(*box), number, frame, wide);
    });
}

void CSimConverterBox::PowerOn(CSimUsb2Device& device)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    // Cleared first, so registers set earlier and missing from the table go back to 0.
    device.m_Sensor.clear();
    for (const POWERONVALUE& row : kPowerOn) {
        for (uint32_t reg = row.first; reg <= row.last; ++reg)
            device.m_Sensor[reg] = row.value;
    }
}

void CSimConverterBox::SetStatus(CSimUsb2Device& device, uint8_t status)
{
    SetRegister(device, kStatus, status);
}

uint8_t CSimConverterBox::Register(CSimUsb2Device& device, uint32_t reg)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    return Value(device, reg);
}

void CSimConverterBox::SetRegister(CSimUsb2Device& device, uint32_t reg, uint8_t value)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    device.m_Sensor[reg] = value;
}

SIMCNVTIMING CSimConverterBox::TimingOf(CSimUsb2Device& device)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    return Timing(device);
}

SIMCNVTIMING CSimConverterBox::Timing(const CSimUsb2Device& device)
{
    int32_t code = Value(device, kStandard);
    const uint8_t status = Value(device, kStatus);
    // Register 40 wins when it is set; otherwise the detected standard counts, one lower in the
    // status than in the register: status 0x82 gives code 3, a 625-line picture. With neither,
    // code 0 gives the 525-line timing.
    if (code == 0 && (status & kDetectedBit))
        code = (status & 0x0F) + 1;
    const int32_t square = (Value(device, kControl) & kSquarePixelBit) ? 1 : 0;
    return Has625Lines(code) ? kTiming625[square] : kTiming525[square];
}

void CSimConverterBox::Paint(const SIMCNVTIMING& timing, uint32_t number, std::vector<uint8_t>& frame, bool wide)
{
    // One line of the colour is built once and copied to every line, then
    // each line gets its stamp: a frame is painted at every transfer.
    const size_t step = wide ? 2 : 1;
    const size_t lineSamples = size_t(timing.samplesPerLine);
    std::vector<uint8_t> colour(lineSamples * step);
    for (size_t column = 0; column < lineSamples; ++column)
        PutBoxSample(colour, column, wide, SIMCNV_COLOUR_LUMA, SIMCNV_COLOUR_CHROMA);
    const size_t samples = wide ? frame.size() / 2 : frame.size();
    for (size_t line = 0; line * lineSamples < samples; ++line) {
        const size_t start = line * lineSamples;
        const size_t bytes = std::min(colour.size(), frame.size() - start * step);
        std::copy_n(colour.begin(), bytes, frame.begin() + ptrdiff_t(start * step));
        const int32_t field = line < size_t(timing.linesPerField) ? 1 : 2;
        const size_t inField = line % size_t(timing.linesPerField);
        const uint8_t stamp[SIMCNV_STAMP_SAMPLES] = {uint8_t(number), uint8_t(field), uint8_t(inField),
                                                     uint8_t(inField >> 8), 0, 0};
        for (int32_t active = 0; active < SIMCNV_STAMP_SAMPLES; ++active) {
            const int64_t column = int64_t(timing.firstColumn) + active;
            if (column >= 0 && column < int64_t(lineSamples))
                PutBoxSample(frame, start + size_t(column), wide, stamp[active], kNeutralChroma);
        }
    }
}

SIMCNVSTAMP CSimConverterBox::ReadStamp(const uint8_t* luma, int32_t step)
{
    SIMCNVSTAMP stamp;
    stamp.frame = luma[0];
    stamp.field = luma[step];
    stamp.line = luma[2 * step] | luma[3 * step] << 8;
    return stamp;
}

}  // namespace zmtest
