/*
 * Sets up the converter box's video decoder through its registers and derives the receive geometry
 * of its two-field frames. An open selects and resets the unit, loads a fresh capability table
 * into m_Caps and then sets the geometry. The settings go through the virtual register functions,
 * so a derived box that overrides those changes how the settings behave too. m_SquarePixel and
 * m_VideoStandard are kept side by side because a register-40 code depends on both, and changing
 * one means writing the code for the pair.
 */
#include "drivers/usb2/ZorCnvSdk.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>

namespace {

constexpr int32_t kInterlacedScan = 3;
constexpr int32_t kMaxPictureValue = 255;

bool IsRegister(int32_t reg)
{
    return reg >= 0 && reg < ZORCNV_REGISTERS;
}

// The standard a register-40 code minus 1 stands for.
int32_t StandardOfCode(int32_t code)
{
    // The cases are the kZorCnvStandardCodes entries less 1: PAL is written as 4 or 3 and arrives
    // here as 3 or 2. Values 6 to 9 match no entry and answer 0, like NTSC's own 0 and 1.
    switch (code) {
    case 2:
    case 3:
        return 1;
    case 4:
    case 5:
        return 2;
    case 10:
    case 11:
        return 3;
    default:
        return 0;
    }
}

}  // namespace

// The empty NoOpen tag picks the constructor that stops short of opening, so a derived box can
// open with its own format.
CZorCnvSdk::CZorCnvSdk(int32_t ringCount, const char* deviceBase, NoOpen)
{
    SetDeviceBaseName(deviceBase);
    ProbeDevices();
    m_SnapshotAlternate = 1;
    m_CaptureAlternate.store(1);
    // Needed before any open, because OpenWithFormat hands the count to SetGeometry.
    m_RingCount = ringCount;
}

CZorCnvSdk::CZorCnvSdk(int32_t ringCount) : CZorCnvSdk(ringCount, "ZA78", NoOpen{})
{
    m_SquarePixel = 1;
    // Format 0 samples square pixels, in step with the flag above. The constructor does not pass
    // on the answer, so a constructed object is no proof that unit 0 opened.
    CZorCnvSdk::Open(0, 0);
}

CZorCnvSdk::~CZorCnvSdk() = default;

// ---- the decoder's registers ----------------------------------------------------------------------

int32_t CZorCnvSdk::ReadDecoder(int32_t reg, uint8_t* value, bool checked)
{
    // A null pointer is allowed. The output is cleared first, so a refused or failed read leaves 0
    // rather than an old value.
    uint8_t ignored = 0;
    uint8_t& out = value ? *value : ignored;
    out = 0;
    // The range test applies even to unchecked reads and comes before the cast, where a negative
    // number would turn into a huge index.
    if (!IsRegister(reg) || (checked && !RegisterMayRead(m_Caps, ZORCNV_REGISTERS, uint32_t(reg))))
        return 0;
    uint32_t read = 0;
    if (!Usb2ReadPath(m_Unit, USB2_PATH_BYTE_READ, uint32_t(reg), &read))
        return 0;
    out = uint8_t(read);
    return 1;
}

int32_t CZorCnvSdk::ReadConverterRegister(int32_t reg, uint8_t* value)
{
    return ReadDecoder(reg, value, true);
}

int32_t CZorCnvSdk::WriteConverterRegister(int32_t reg, uint8_t value)
{
    if (!IsRegister(reg))
        return 0;
    return Usb2WriteChecked(m_Unit, USB2_PATH_BYTE_WRITE, m_Caps, ZORCNV_REGISTERS, uint32_t(reg), value);
}

// ---- unit and format --------------------------------------------------------------------------------

int32_t CZorCnvSdk::OpenWithFormat(int32_t index, const ZORCNV_FORMAT& format, bool resetDecoder)
{
    if (SelectDevice(index) != USB2_OK)
        return USB2_ERR_UNIT;
    ResetDevice();
    // The table must be in place before the write to register 127, which is checked against it:
    // m_Caps starts all zero, and such an entry permits nothing.
    std::copy(kZorCnvCaps.begin(), kZorCnvCaps.end(), m_Caps);
    if (resetDecoder)
        WriteConverterRegister(ZORCNV_REG_RESET, 0);
    m_ScanMode = kInterlacedScan;
    m_MirrorH = 0;
    m_MirrorV = 0;
    m_RoiX = 0;
    m_RoiY = 0;
    m_RoiWidth = format.activeWidth;
    // The window counts both fields, the geometry call below only one: format 2 gives 2 * 240 =
    // 480 lines here and 240 there.
    m_RoiHeight = 2 * format.activeLines;
    m_Interlaced = 1;
    SetGeometry(format.samplesPerLine, format.firstColumn, format.activeWidth, format.linesPerField,
                format.firstLine, format.activeLines, m_RingCount);
    return USB2_OK;
}

int32_t CZorCnvSdk::Open(int32_t index, int32_t format)
{
    const bool known = format >= 0 && format < ZORCNV_FORMAT_COUNT;
    return OpenWithFormat(index, kZorCnvFormats[known ? format : ZORCNV_FALLBACK_FORMAT], true);
}

int32_t CZorCnvSdk::Open(int32_t index)
{
    return Open(index, 0);
}

// ---- the decoder's settings ----------------------------------------------------------------------------

uint8_t CZorCnvSdk::StandardCode(int32_t standard, int32_t squarePixel)
{
    if (standard < 0 || standard >= ZORCNV_STANDARDS)
        return 0;
    // Any nonzero flag counts as square: PAL gives 3 with it and 4 without.
    return kZorCnvStandardCodes[standard][squarePixel ? 1 : 0];
}

int32_t CZorCnvSdk::SetVideoStandard(int32_t standard)
{
    // The standard is remembered only once the write is accepted. One outside 0-3 writes code 0
    // and is remembered as well, so a later SetSamplingRate writes 0 again.
    if (!WriteConverterRegister(ZORCNV_REG_STANDARD, StandardCode(standard, m_SquarePixel)))
        return 0;
    m_VideoStandard = standard;
    return 1;
}

int32_t CZorCnvSdk::GetVideoStandard()
{
    uint8_t status = 0;
    if (!ReadConverterRegister(ZORCNV_REG_STATUS, &status))
        return 0;
    int32_t code = 0;
    // The status register holds the code less 1, register 40 the code itself, so only the latter
    // is reduced. Status 0x83 gives 3, PAL; register 40 at 12 gives 11, SECAM. An answer of 0
    // means NTSC but also a failed read.
    if (status & ZORCNV_DETECTED_BIT) {
        code = status & 0x0F;
    } else {
        uint8_t reg40 = 0;
        if (!ReadConverterRegister(ZORCNV_REG_STANDARD, &reg40) || reg40 == 0 || reg40 > 12)
            return 0;
        code = reg40 - 1;
    }
    return code > 11 ? 0 : StandardOfCode(code);
}

int32_t CZorCnvSdk::SetSamplingRate(int32_t squarePixel)
{
    const int32_t square = squarePixel ? 1 : 0;
    uint8_t control = 0;
    if (!ReadConverterRegister(ZORCNV_REG_CONTROL, &control))
        return 0;
    // Only bit 7 changes: the power-on value 0x40 becomes 0xC0 for square pixels. Register 40 must
    // follow, as each standard has a separate code per sampling.
    control = square ? uint8_t(control | ZORCNV_SQUARE_PIXEL_BIT) : uint8_t(control & ~ZORCNV_SQUARE_PIXEL_BIT);
    if (!WriteConverterRegister(ZORCNV_REG_CONTROL, control))
        return 0;
    if (!WriteConverterRegister(ZORCNV_REG_STANDARD, StandardCode(m_VideoStandard, square)))
        return 0;
    m_SquarePixel = square;
    return 1;
}

int32_t CZorCnvSdk::GetSamplingRate()
{
    uint8_t code = 0;
    if (!ReadConverterRegister(ZORCNV_REG_STANDARD, &code))
        return 0;
    // Square-pixel codes are odd (1, 3, 5, 11) and BT.601 codes even. The status value is one
    // less, which swaps the parity, hence the flip below.
    if (code != 0)
        return code & 1;
    uint8_t status = 0;
    if (!ReadConverterRegister(ZORCNV_REG_STATUS, &status))
        return 0;
    return (status & 1) ^ 1;
}

int32_t CZorCnvSdk::SetChannel(int32_t input)
{
    if (input < 0 || input >= ZORCNV_INPUTS)
        return 0;
    // The answer reports only that the input number was in range, not how the two writes went.
    WriteConverterRegister(ZORCNV_REG_INPUT, kZorCnvInputs[input][0]);
    WriteConverterRegister(ZORCNV_REG_INPUT_GROUP, kZorCnvInputs[input][1]);
    return 1;
}

int32_t CZorCnvSdk::GetChannel()
{
    uint8_t r0 = 0;
    uint8_t r32 = 0;
    ReadConverterRegister(ZORCNV_REG_INPUT, &r0);
    ReadConverterRegister(ZORCNV_REG_INPUT_GROUP, &r32);
    // Reverses kZorCnvInputs: input 5 is stored as 9 and 3, giving 1 + 4; input 1 is stored as 2
    // and 0, giving 1.
    if (r32 & 3)
        return (r0 & 1) + ((r0 & 8) ? 4 : 2);
    return (r0 >> 1) & 1;
}

int32_t CZorCnvSdk::WritePicture(int32_t reg, int32_t value)
{
    // Tested before narrowing, since 256 would wrap to 0.
    if (value < 0 || value > kMaxPictureValue)
        return 0;
    return WriteConverterRegister(reg, uint8_t(value));
}

int32_t CZorCnvSdk::ReadPicture(int32_t reg, uint8_t* value)
{
    return ReadConverterRegister(reg, value);
}

int32_t CZorCnvSdk::SetBrightness(int32_t value) { return WritePicture(ZORCNV_REG_BRIGHTNESS, value); }
int32_t CZorCnvSdk::GetBrightness(uint8_t* value) { return ReadPicture(ZORCNV_REG_BRIGHTNESS, value); }
int32_t CZorCnvSdk::SetContrast(int32_t value) { return WritePicture(ZORCNV_REG_CONTRAST, value); }
int32_t CZorCnvSdk::GetContrast(uint8_t* value) { return ReadPicture(ZORCNV_REG_CONTRAST, value); }
int32_t CZorCnvSdk::SetHue(int32_t value) { return WritePicture(ZORCNV_REG_HUE, value); }
int32_t CZorCnvSdk::GetHue(uint8_t* value) { return ReadPicture(ZORCNV_REG_HUE, value); }
int32_t CZorCnvSdk::SetSaturation(int32_t value) { return WritePicture(ZORCNV_REG_SATURATION, value); }
int32_t CZorCnvSdk::GetSaturation(uint8_t* value) { return ReadPicture(ZORCNV_REG_SATURATION, value); }

// ---- what a converter box does not have ---------------------------------------------------------------

int32_t CZorCnvSdk::SetExposureTime(uint32_t) { return 0; }
uint32_t CZorCnvSdk::GetExposureTime() { return 0; }
uint32_t CZorCnvSdk::GetExposureTimeMin() { return 0; }
uint32_t CZorCnvSdk::GetExposureTimeMax() { return 0; }
uint32_t CZorCnvSdk::GetExposureTimeDefault() { return 0; }
int32_t CZorCnvSdk::SetGlobalGain(uint32_t) { return 0; }
uint32_t CZorCnvSdk::GetGlobalGain() { return 0; }
uint32_t CZorCnvSdk::GetGlobalGainMin() { return 0; }
uint32_t CZorCnvSdk::GetGlobalGainMax() { return 0; }
uint32_t CZorCnvSdk::GetGlobalGainDefault() { return 0; }
int32_t CZorCnvSdk::SetColorGain(uint16_t, uint32_t) { return 0; }
uint32_t CZorCnvSdk::GetColorGainDefault(uint16_t) { return 0; }
// A box has no window: not applied.
int32_t CZorCnvSdk::SetROI(int32_t, int32_t, int32_t, int32_t, int32_t) { return USB2_ERR_GEOMETRY; }
int32_t CZorCnvSdk::SetPixelClockMode(int32_t) { return 0; }
// The pointer is not written, here or in ReadFpgaRegister, so a caller must test the answer before
// using the value.
int32_t CZorCnvSdk::GetPixelClockMode(int32_t*) { return 0; }
int32_t CZorCnvSdk::ReadFpgaRegister(uint16_t, uint32_t*) { return 0; }
int32_t CZorCnvSdk::WriteFpgaRegister(uint16_t, uint32_t) { return 0; }
