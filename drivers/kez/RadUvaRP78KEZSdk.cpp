/*
 * Drives a sensor that crops or bins its own frame, using the numbers of one model row. Opening
 * selects the unit, resets it, runs the start-up writes and then sets the full window, the mirrors
 * and the trigger. SetROI picks the frame sent and the part of it delivered, and ExtractImage
 * later cuts that part out. It also leaves behind the line length and height word from which
 * SetExposureTime works, so a window has to be programmed before an exposure. Changes to window
 * and trigger are made while the sensor's hold register is set and take effect through
 * ReleaseHold.
 */
#include "drivers/kez/RadUvaRP78KEZSdk.h"

#include "drivers/kez/KezProgramme.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/CameraDataFile.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The values of 0x214 and 0x215 make 144 + 15 * 256 = 3984, the line length the row starts with,
// so the two must be changed together.
constexpr KEZNAMEDWRITE kNamedRP78[] = {{0x210, 40}, {0x214, 144}, {0x215, 15}, {0x120D, 168}};

// clang-format off
constexpr KEZWINDOWEDMODEL kRowRP78 = {
    91, "RP78-KEZ", "RUvoRP78KEZ", 2448, 2048, 3984, 2048,
    2456, 2052, 464, 320,
    1028, 1232, 0x94, 0x08, 2196, 2,
    199, kNamedRP78, std::size(kNamedRP78), true, 10,
};
// clang-format on

constexpr int32_t kRP78RingCount = 4;
constexpr uint32_t kRP78InterfaceSettleMs = 500;
constexpr uint32_t kRP78StandbyLeaveMs = 2;
constexpr uint16_t kRP78FirstListAddress = 0x201;
constexpr uint16_t kRP78LastListAddress = 0x129E;

// Board control registers.
constexpr uint8_t kRP78ControlInterface = 32;
constexpr uint8_t kRP78ControlUpdate = 96;

// Sensor registers.
constexpr uint16_t kRP78Standby = 0x200;
constexpr uint16_t kRP78Hold = 0x208;
constexpr uint16_t kRP78FrameLength = 0x210;  // three bytes, low first
constexpr uint16_t kTrigger = 0x20B;
constexpr uint16_t kRP78Binning = 0x20D;
constexpr uint16_t kRP78Mirrors = 0x20E;
constexpr uint16_t kRP78LineLength = 0x214;  // two bytes, low first
constexpr uint16_t kRP78Shutter = 0x28D;     // three bytes, low first
constexpr uint16_t kRP78GainLow = 0x404;
constexpr uint16_t kCropping = 0x500;
constexpr uint16_t kWindowH = 0x510;  // start H, start V, width, height: two bytes each
constexpr uint16_t kWindowV = 0x512;
constexpr uint16_t kWindowWidth = 0x514;
constexpr uint16_t kWindowHeight = 0x516;

// These masks limit a split value to the width of its registers: 20 bits here, 13 for line and
// horizontal values, 12 for vertical ones.
constexpr uint8_t kThreeBytes[] = {0xFF, 0xFF, 0x0F};
constexpr uint8_t kLineBytes[] = {0xFF, 0x1F};
constexpr uint8_t kHorizontalBytes[] = {0xFF, 0x1F};
constexpr uint8_t kVerticalBytes[] = {0xFF, 0x0F};

// FPGA registers.
constexpr uint16_t kFpgaDuration = 20;  // 20 to 23, low byte first
constexpr uint32_t kRP78TriggerOn = 17;

// The exposure's duration.
constexpr uint64_t kDurationDivisor = 74250;
// This is 138 * 74250, so from here on the scaled quotient is at least 690 and taking off 685
// cannot wrap the unsigned value.
constexpr uint64_t kDurationLongFrom = 10246500;
constexpr uint64_t kDurationLongLess = 685;
constexpr uint64_t kDurationFloor = 1792;

// After the start-up list: the sensor's default shutter, timing and standby.
struct SENSORBYTE {
    uint16_t address;
    uint8_t value;
};
constexpr SENSORBYTE kAfterList[] = {
    {0x289, 22}, {0x28A, 0}, {0x28B, 22}, {0x28C, 0}, {0x28D, 10}, {0x28E, 0},
    {0x28F, 0},  {0x412, 8}, {0x454, 80}, {0x455, 0}, {kRP78Standby, 0},
};
constexpr SENSORBYTE kClosing[] = {{0x20A, 0}, {0x2AA, 0}, {0x2AE, 0}};

int32_t RoundUpTo4(int32_t value)
{
    // Adding 3 before clearing the two low bits rounds up and leaves multiples alone: 4 stays 4, 5
    // becomes 8.
    return (value + 3) & ~3;
}

int32_t RoundUp2(int32_t value)
{
    return (value + 1) & ~1;
}

}  // namespace

CRadUvaRP78KEZSdk::CRadUvaRP78KEZSdk() : CRadUvaRP78KEZSdk(kRowRP78) {}

// Only a reference to the row is kept, so the row must outlive the camera. Open runs inside this
// constructor, so virtual calls made from it reach this class's versions and not those of a
// derived model.
CRadUvaRP78KEZSdk::CRadUvaRP78KEZSdk(const KEZWINDOWEDMODEL& row) : m_Row(row), m_LineLength(row.lineLength)
{
    m_Depth = KEZDEPTH::RK64;
    PrepareUnits(row.deviceBaseName);
    Open(0);
}

CRadUvaRP78KEZSdk::~CRadUvaRP78KEZSdk() = default;

const KEZWINDOWEDMODEL& CRadUvaRP78KEZSdk::ModelRow()
{
    return kRowRP78;
}

// ---- registers -------------------------------------------------------------------------------

int32_t CRadUvaRP78KEZSdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    return Usb2ReadPath(m_Unit, USB2_PATH_SENSOR16_BYTE_WAIT_READ, address, value);
}

int32_t CRadUvaRP78KEZSdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_SENSOR16_BYTE_WRITE, address, value & 0xFF);
}

int32_t CRadUvaRP78KEZSdk::WriteControlRegister(uint8_t reg, uint8_t value)
{
    return Usb2WritePath(m_Unit, USB2_PATH_CONTROL_WRITE, reg, value);
}

void CRadUvaRP78KEZSdk::WriteMultiByte(uint16_t first, uint32_t value, const uint8_t masks[], size_t count)
{
    // Sends the low byte first to rising addresses, each byte cut by its own mask: 4368 (0x1110)
    // goes out as 0x10, then 0x11.
    for (size_t i = 0; i < count; ++i)
        WriteSensorRegister(uint16_t(first + i), (value >> (8 * i)) & masks[i]);
}

void CRadUvaRP78KEZSdk::ReleaseHold()
{
    // The hold is lifted between control register 96 going to 0 and back to 1, so these three
    // writes must stay in this order.
    WriteControlRegister(kRP78ControlUpdate, 0);
    WriteSensorRegister(kRP78Hold, 0);
    WriteControlRegister(kRP78ControlUpdate, 1);
}

// ---- open and start-up ---------------------------------------------------------------------------

int32_t CRadUvaRP78KEZSdk::Open(int32_t index)
{
    const int32_t selected = SelectOpenableDevice(index);
    // A unit that cannot be selected is left before any reset or register write, and the caller
    // gets the selection code.
    if (selected != USB2_OK)
        return selected;
    ResetDevice();
    RunStartup();
    // The full window goes first among the settings because it fills in the height word and line
    // length that exposure needs.
    SetROI(0, 0, m_Row.fullWidth, m_Row.fullHeight, 0);
    SetMirrorH(0);
    SetMirrorV(0);
    SetExtTrigger(0);
    return USB2_OK;
}

void CRadUvaRP78KEZSdk::RunStartup()
{
    WriteControlRegister(kRP78ControlInterface, 1);
    if (m_Row.controlAtStartup)
        WriteControlRegister(kRP78ControlUpdate, 1);
    Sleep(kRP78InterfaceSettleMs);
    std::vector<KEZNAMEDWRITE> writes;
    // A missing or rejected list skips only these writes; the fixed ones below are still sent.
    if (LoadStartupList(writes)) {
        for (const KEZNAMEDWRITE& write : writes)
            WriteSensorRegister(write.address, write.value);
    }
    if (m_Row.pauseAfterList)
        Sleep(m_Row.pauseAfterList);
    for (const SENSORBYTE& write : kAfterList)
        WriteSensorRegister(write.address, write.value);
    // The table just sent ends by clearing the standby register, after the shutter and timing
    // defaults are in place; the sensor gets this pause before the closing writes.
    Sleep(kRP78StandbyLeaveMs);
    for (const SENSORBYTE& write : kClosing)
        WriteSensorRegister(write.address, write.value);
}

bool CRadUvaRP78KEZSdk::LoadStartupList(std::vector<KEZNAMEDWRITE>& writes) const
{
    const KEZSENSORLIST list = {m_Row.model, kStartupProgramme, m_Row.startupWrites, kRP78FirstListAddress,
                                kRP78LastListAddress, nullptr, 0, m_Row.named, m_Row.namedCount};
    return LoadKezSensorList(list, writes);
}

// ---- window ------------------------------------------------------------------------------------

int32_t CRadUvaRP78KEZSdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // The sums are taken in 64 bits so that a huge x or y cannot overflow and slip past the limit.
    if (x < 0 || y < 0 || width < 4 || height < 3 || int64_t(x) + width > m_Row.fullWidth
        || int64_t(y) + height > m_Row.fullHeight || mode < 0 || mode > 1)
        return 1;
    const int32_t b = mode == 1 ? 1 : 0;
    const int32_t outWidth = width >> b;
    const int32_t outHeight = height >> b;
    // The size sent is rounded up from the size delivered: a width of 1001 in mode 0 sends 1004
    // columns and delivers 1001.
    const int32_t f = RoundUpTo4(outWidth);
    const int32_t g = RoundUpTo4(outHeight);
    const int32_t x4 = RoundUpTo4(x);
    const int32_t y4 = RoundUpTo4(y);
    // The frame sent is f x g; the window asked for is what is delivered.
    if (SetGeometry(f, 0, outWidth, g, 0, outHeight, kRP78RingCount) != USB2_OK)
        return 1;
    KeepWindow(x, y, width, height);
    m_ReadoutMode = mode;
    if (mode == 1) {
        if (!ProgramBinned(x4, y4, outWidth, outHeight, g))
            return 1;
    } else {
        ProgramFullResolution(x, y, width, height, f, g);
    }
    // The new frame size is announced only when it differs from the one last recorded.
    if (m_TransferSize != FrameSizeCopy())
        AnnounceFrameSize(kAnnouncePauseMs, false);
    SetAlternateFlags();
    return 0;
}

// Programs a cropped window with its start counted back from the row's base numbers. The full
// RP78-KEZ window gives starts 2456 - 0 - 2448 = 8 and 2052 - 0 - 2048 = 4. Rounding can carry
// start plus size at most 4 past the full size, so after SetROI's checks the starts never fall
// below 4 and 0.
void CRadUvaRP78KEZSdk::ProgramFullResolution(int32_t x, int32_t y, int32_t width, int32_t height, int32_t f,
                                              int32_t g)
{
    m_RowStart = RoundUp2(y);
    m_ColumnStart = RoundUp2(x);
    m_WidthWord = RoundUp2(width) - 1;
    m_HeightWord = RoundUp2(height) - 1;
    const int32_t x4 = RoundUpTo4(x);
    const int32_t y4 = RoundUpTo4(y);
    WriteSensorRegister(kRP78Hold, 1);
    WriteSensorRegister(kRP78Binning, 0);
    WriteMultiByte(kWindowH, uint32_t(m_Row.windowBaseH - x4 - f), kHorizontalBytes, 2);
    WriteMultiByte(kWindowV, uint32_t(m_Row.windowBaseV - y4 - g), kVerticalBytes, 2);
    WriteMultiByte(kWindowWidth, uint32_t(f), kHorizontalBytes, 2);
    WriteMultiByte(kWindowHeight, uint32_t(g), kVerticalBytes, 2);
    WriteSensorRegister(kCropping, 3);
    // The line length follows the rounded width: 2448 gives (2448 + 464) * 3 / 2 = 4368. Exposure
    // durations are computed from it.
    m_LineLength = (f + m_Row.lineAdd) * 3 / 2;
    WriteMultiByte(kRP78LineLength, uint32_t(m_LineLength), kLineBytes, 2);
    ReleaseHold();
}

// The sensor sends its whole binned frame; the raw frame keeps its size
// and offsets, and the window asked for is the active part.
bool CRadUvaRP78KEZSdk::ProgramBinned(int32_t x4, int32_t y4, int32_t outWidth, int32_t outHeight, int32_t g)
{
    m_HeightWord = m_Row.binnedHeightWord;
    m_WidthWord = m_Row.binnedWidthWord;
    WriteSensorRegister(kRP78Hold, 1);
    WriteSensorRegister(kRP78Binning, 0x11);
    WriteSensorRegister(kCropping, 0);
    // The two bytes and binnedLineLength state the same number, 0x0894 = 2196 for the RP78-KEZ; if
    // they differ, durations no longer match the sensor's lines.
    WriteSensorRegister(kRP78LineLength, m_Row.binnedLineLow);
    WriteSensorRegister(kRP78LineLength + 1, m_Row.binnedLineHigh);
    m_LineLength = m_Row.binnedLineLength;
    ReleaseHold();
    // For x 100, y 100 and 800 x 600, the first delivered line is 100 / 2 + 2 = 52 and the first
    // column 54. The raw frame then has 300 + 52 = 352 lines of 1232, from which 400 x 300 are
    // cut.
    const int32_t top = y4 / 2 + m_Row.binnedOffsetY;
    return SetGeometry(m_Row.binnedWidthWord, x4 / 2 + 4, outWidth, g + top, top, outHeight, kRP78RingCount) ==
           USB2_OK;
}

// Copies the active part row by row, skipping the raw columns and lines around it. The destination
// must hold active width times active lines, at one or two bytes a sample.
int32_t CRadUvaRP78KEZSdk::ExtractImage(void* destination, const void* source)
{
    const size_t sample = m_Transfer16Bit ? 2 : 1;
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    const size_t rowBytes = size_t(m_ActiveWidth) * sample;
    // With equal sizes there is nothing to cut, so the frame goes over in a single copy.
    if (m_ActiveWidth == m_RawWidth && m_ActiveLines == m_RawLines) {
        std::memcpy(out, in, rowBytes * size_t(m_ActiveLines));
        return 0;
    }
    const size_t stride = size_t(m_RawWidth) * sample;
    const uint8_t* row = in + size_t(m_OffsetY) * stride + size_t(m_OffsetX) * sample;
    for (int32_t i = 0; i < m_ActiveLines; ++i, row += stride, out += rowBytes)
        std::memcpy(out, row, rowBytes);
    return 0;
}

// ---- exposure and gain --------------------------------------------------------------------------

uint32_t CRadUvaRP78KEZSdk::ExposureDuration(uint32_t lines, int32_t lineLength)
{
    // Widened to 64 bits before multiplying, since 1500 lines of 4368 already give 65520000000.
    // That divides to 882424, times 5 is 4412120, and less 685 the result is 4411435.
    const uint64_t p = uint64_t(lines) * uint64_t(uint32_t(lineLength)) * 10000u;
    uint64_t d = 5 * (p / kDurationDivisor);
    if (p >= kDurationLongFrom)
        d -= kDurationLongLess;
    // Short exposures end on the floor: one line of 2196 gives 5 * 295 - 685 = 790, which is
    // raised to 1792.
    return uint32_t(std::clamp<uint64_t>(d, kDurationFloor, 0xFFFFFFFFu));
}

int32_t CRadUvaRP78KEZSdk::SetExposureTime(uint32_t lines)
{
    // Just the low 16 bits count, so 65536 becomes 0; the kept value is the cut one.
    const uint32_t e = lines & 0xFFFF;
    m_KeptExposure = e;
    const uint32_t d = ExposureDuration(e, m_LineLength);
    for (uint16_t i = 0; i < 4; ++i)
        WriteFpgaRegister(uint16_t(kFpgaDuration + i), (d >> (8 * i)) & 0xFF);
    // The shortest frame that still reads out the window. For the full RP78-KEZ window it is 2047
    // + 320 = 2367, so 1500 lines put the shutter at 867 in a frame of 2367.
    const uint32_t c = uint32_t(m_HeightWord + m_Row.frameAdd);
    if (e < c) {
        WriteMultiByte(kRP78Shutter, c - e, kThreeBytes, 3);
        WriteMultiByte(kRP78FrameLength, c, kThreeBytes, 3);
    } else {
        // From c lines on the shutter stays at 10 and the frame itself grows to the exposure. The
        // top byte may be masked to 0 because e fits 16 bits.
        constexpr uint8_t kWhole[] = {0xFF, 0xFF, 0x00};
        WriteMultiByte(kRP78Shutter, 10, kThreeBytes, 3);
        WriteMultiByte(kRP78FrameLength, e, kWhole, 3);
    }
    return 1;
}

int32_t CRadUvaRP78KEZSdk::SetGlobalGain(uint32_t value)
{
    return WriteSensorGain9(kRP78GainLow, value);
}

uint32_t CRadUvaRP78KEZSdk::GetGlobalGain()
{
    return ReadSensorGain9(kRP78GainLow);
}

// ---- trigger, mirrors, clock ---------------------------------------------------------------------

int32_t CRadUvaRP78KEZSdk::SetExtTrigger(int32_t on)
{
    WriteSensorRegister(kRP78Hold, 1);
    const int32_t r = WriteSensorRegister(kTrigger, on ? 1 : 0);
    // The hold is lifted even when the trigger write failed, so the sensor is not left holding
    // later writes. The FPGA and the flag change only after the sensor took the mode.
    ReleaseHold();
    if (!r)
        return 0;
    WriteFpgaRegister(kFpgaTrigger, on ? kRP78TriggerOn : 0);
    m_TriggerMode = on;
    return r;
}

int32_t CRadUvaRP78KEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

int32_t CRadUvaRP78KEZSdk::WriteMirrors(int32_t mirrorH, int32_t mirrorV)
{
    // Both directions share one register, so each setter passes the other's kept flag along. A set
    // bit means not mirrored: both off writes 3, horizontal alone writes 1.
    const uint32_t value = (mirrorH ? 0u : 2u) | (mirrorV ? 0u : 1u);
    return WriteSensorRegister(kRP78Mirrors, value) ? 0 : -1;
}

int32_t CRadUvaRP78KEZSdk::SetMirrorH(int32_t on)
{
    if (WriteMirrors(on, m_MirrorV) != 0)
        return -1;
    m_MirrorH = on;
    return 0;
}

int32_t CRadUvaRP78KEZSdk::SetMirrorV(int32_t on)
{
    if (WriteMirrors(m_MirrorH, on) != 0)
        return -1;
    m_MirrorV = on;
    return 0;
}

int32_t CRadUvaRP78KEZSdk::SetPixelClockMode(int32_t)
{
    return 1;
}

int32_t CRadUvaRP78KEZSdk::GetPixelClockMode(int32_t*)
{
    return 1;
}
