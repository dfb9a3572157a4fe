/*
 * Turns window, mirror, clock, exposure and gain requests into sensor register writes made while
 * capture is paused. SetROI picks a table row by mode, lets Timing derive the output size and line
 * length, and sends the results as one list. Register 0x3040 is shared: SetROI and the mirror
 * setters each read it first and change their own bits, so one does not undo the other. Exposure
 * and gains are read back from the sensor, while the mirror states are also cached for when it
 * cannot be read.
 */
#include "drivers/disk/RadUvaQP32USB3Sdk.h"

#include "drivers/disk/DiskCameraModels.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kQP32Width = 3488;
constexpr int32_t kQP32Height = 2616;
constexpr int32_t kQP32USB3MaxMode = 20;
constexpr uint16_t kQP32USB3ReadMode = 0x3040;
constexpr uint16_t kMirrorBitH = 1 << 14;
constexpr uint16_t kQP32MirrorBitV = 1 << 15;
constexpr uint16_t kMirrorState = 0x0100;
constexpr uint16_t kPixelClock = 0x0304;
// Every gain, global and colour, up to 127 with bit 12, else 0x107F.
constexpr CMOSGAINFORM kQP32Gains = {127, 0x1000, 0x1000, 0x107F};
constexpr uint16_t kQP32GainMask = 0x7F;

// The read-out of a window mode: the read-mode bits kept and set, the
// output divisor, the base of the line-length rule (0: width plus
// blanking), and the fine correction and integration times.
struct QP32MODE {
    int32_t mode;
    uint16_t keep, set;
    int32_t divisor;
    int32_t lineBase;
    uint16_t fine;
    uint16_t integration;
    bool integrationFromLine;  // 2 x line length - 1766 when the line is widened
};

constexpr QP32MODE kQP32Modes[] = {
    {0, 0xF241, 0x0041, 1, 0, 256, 1386, false},
    {1, 0xF2C3, 0x00C3, 2, 890, 256, 1386, false},
    {2, 0xF3C7, 0x01C7, 4, 890, 256, 1386, false},
    {17, 0xF6C3, 0x04C3, 2, 1580, 568, 2842, true},
    {18, 0xFFC7, 0x0DC7, 4, 1288, 568, 2842, true},
};
// Any other mode: the read mode unchanged, the full read-out of the window.
constexpr QP32MODE kQP32OtherMode = {-1, 0xFFFF, 0, 1, 0, 256, 1386, false};

// Modes 3 to 16, 19 and 20 pass the check in SetROI but have no row, so they end at
// kQP32OtherMode.
const QP32MODE& QP32ModeRow(int32_t mode)
{
    const auto row = std::find_if(std::begin(kQP32Modes), std::end(kQP32Modes), [&](const QP32MODE& r) { return r.mode == mode; });
    return row == std::end(kQP32Modes) ? kQP32OtherMode : *row;
}

struct QP32TIMING {
    uint16_t readMode;
    int32_t outWidth, outHeight;
    // Half of what register 0x0342 gets, as SetROI doubles it.
    int32_t line;
    uint16_t integration;
};

QP32TIMING Timing(const QP32MODE& row, uint16_t readMode, int32_t width, int32_t height)
{
    QP32TIMING t;
    // The keep masks all start with F and no set value touches bits 14 and 15, so the mirrors
    // survive a window change: 0xC041 in mode 1 becomes 0xC0C3.
    t.readMode = uint16_t((readMode & row.keep) | row.set);
    t.outWidth = width / row.divisor;
    t.outHeight = height / row.divisor;
    // Keeps width plus blanking at 1720 or more: a width of 1000 gets 720, and from 1660 on the
    // blanking is 60.
    const int32_t blanking = width < 1660 ? 1720 - width : 60;
    t.integration = row.integration;
    if (row.lineBase == 0) {
        t.line = width + blanking;
    } else if (2 * (row.lineBase - (blanking + t.outWidth)) + t.outWidth > 0) {
        // The condition above amounts to taking the larger of 2 x lineBase - blanking and blanking
        // + outWidth. At full width, mode 1 compares 1720 with 1804 and keeps 1804, while mode 17
        // compares 3100 with 1804 and takes 3100, which gives an integration of 4434.
        t.line = 2 * row.lineBase - blanking;
        if (row.integrationFromLine)
            t.integration = uint16_t(2 * t.line - 1766);
    } else {
        t.line = blanking + t.outWidth;
    }
    return t;
}

}  // namespace

CRadUvaQP32USB3Sdk::CRadUvaQP32USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(35));
}

CRadUvaQP32USB3Sdk::~CRadUvaQP32USB3Sdk()
{
    // Closed here because virtual calls made during the base destructor would no longer reach this
    // class's overrides.
    CloseDevice();
}

int32_t CRadUvaQP32USB3Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Comes before the check, so the size and mode of a refused request are passed on too.
    NoteAskedWindow(width, height, mode);
    // The unsigned comparison also refuses negative modes, which turn into very large numbers.
    if (x < 0 || y < 0 || width < 4 || height < 3 || x + width > kQP32Width || y + height > kQP32Height
        || uint32_t(mode) > uint32_t(kQP32USB3MaxMode))
        return USB3DISK_REFUSED;
    // The first argument is the answer when capture could not be paused; the body does not run
    // then, so the old window fields stay.
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        m_RoiX = x;
        m_RoiY = y;
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
        uint16_t readMode = 0;
        ReadRegister16(kQP32USB3ReadMode, &readMode);
        const QP32TIMING t = Timing(QP32ModeRow(mode), readMode, width, height);
        // The end registers hold the last column and row, not one past them: a full-width window
        // at x = 0 runs from 8 to 3495.
        const struct {
            uint16_t address;
            int32_t value;
        } writes[] = {
            {0x0104, 1},
            {kQP32USB3ReadMode, t.readMode},
            {0x0344, x + 8},
            {0x0348, x + 8 + width - 1},
            {0x0346, y + 8},
            {0x034A, y + 8 + height - 1},
            {0x0400, 0},
            {0x0404, 16},
            {0x034C, t.outWidth},
            {0x034E, t.outHeight},
            {0x0342, 2 * t.line},
            {0x0340, t.outHeight + 145},
            {0x3010, QP32ModeRow(mode).fine},
            {0x3014, t.integration},
            {0x3018, 0},
        };
        // The list goes out from top to bottom. It begins by setting 0x0104 to 1, and the 0 comes
        // after the two bit changes below, so a further window register belongs between those two
        // writes.
        for (const auto& w : writes)
            WriteRegister16(w.address, uint16_t(w.value));
        SetRegisterBits(0x3044, 1 << 2);
        SetRegisterBits(0x301A, 1 << 1);
        WriteRegister16(0x0104, 0);
        return USB3DISK_DONE;
    });
}

// Changes one bit of the read mode and leaves the binning bits from SetROI alone: with bit 14,
// 0x00C3 becomes 0x40C3.
int32_t CRadUvaQP32USB3Sdk::SetMirror(uint16_t bit, int32_t on, int32_t& state)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        uint16_t readMode = 0;
        if (ReadRegister16(kQP32USB3ReadMode, &readMode))
            WriteRegister16(kQP32USB3ReadMode, on ? uint16_t(readMode | bit) : uint16_t(readMode & ~bit));
        state = on;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaQP32USB3Sdk::SetMirrorH(int32_t on)
{
    return SetMirror(kMirrorBitH, on, m_MirrorH);
}

int32_t CRadUvaQP32USB3Sdk::SetMirrorV(int32_t on)
{
    return SetMirror(kQP32MirrorBitV, on, m_MirrorV);
}

// Reads 0x0100, where the mirror bits sit at other positions than in the 0x3040 that SetMirror
// writes. The guard's result is dropped because a failed pause or read simply leaves the cached
// state as the answer.
int32_t CRadUvaQP32USB3Sdk::GetMirror(uint16_t bit, int32_t& state)
{
    UnderPause(0, [&] {
        uint16_t value = 0;
        if (ReadRegister16(kMirrorState, &value))
            state = (value & bit) ? 1 : 0;
        return 1;
    });
    return state;
}

int32_t CRadUvaQP32USB3Sdk::GetMirrorH()
{
    return GetMirror(1, m_MirrorH);
}

int32_t CRadUvaQP32USB3Sdk::GetMirrorV()
{
    return GetMirror(2, m_MirrorV);
}

int32_t CRadUvaQP32USB3Sdk::SetPixelClockMode(int32_t mode)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] { return WriteRegister16(kPixelClock, mode ? 4 : 2); });
}

// On failure *mode is not touched, so look at the result before using it.
int32_t CRadUvaQP32USB3Sdk::GetPixelClockMode(int32_t* mode)
{
    return UnderPause(0, [&] {
        uint16_t value = 0;
        if (!ReadRegister16(kPixelClock, &value))
            return 0;
        *mode = value == 2 ? 0 : 1;
        return 1;
    });
}

// Takes no pause guard of its own, unlike the getters below, and leaves *value alone when the read
// fails.
int32_t CRadUvaQP32USB3Sdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint16_t word = 0;
    if (!ReadRegister16(address, &word))
        return 0;
    *value = word;
    return 1;
}

uint32_t CRadUvaQP32USB3Sdk::ReadPaused(uint16_t address, uint16_t mask)
{
    uint16_t value = 0;
    const int32_t read = UnderPause(0, [&] { return ReadRegister16(address, &value); });
    return read ? uint32_t(value & mask) : 0;
}

int32_t CRadUvaQP32USB3Sdk::WritePaused(uint16_t address, uint16_t value)
{
    return UnderPause(0, [&] { return WriteRegister16(address, value); });
}

int32_t CRadUvaQP32USB3Sdk::SetExposureTime(uint32_t lines)
{
    return WritePaused(kCmosExposureRegister, ExposureLines(lines));
}

uint32_t CRadUvaQP32USB3Sdk::GetExposureTime()
{
    return ReadPaused(kCmosExposureRegister, 0xFFFF);
}

// The global and the colour gains alike: the gain with bit 12, 0x107F from 128 on.
int32_t CRadUvaQP32USB3Sdk::WriteGain(uint16_t address, uint32_t gain)
{
    return WritePaused(address, ColorGainWord(gain, kQP32Gains));
}

int32_t CRadUvaQP32USB3Sdk::SetGlobalGain(uint32_t gain)
{
    return WriteGain(kCmosGlobalGainRegister, gain);
}

uint32_t CRadUvaQP32USB3Sdk::GetGlobalGain()
{
    // The mask removes bit 12, so 0x100A reads as 10. A gain set to 200 was written as 0x107F and
    // reads back as 127.
    return ReadPaused(kCmosGlobalGainRegister, kQP32GainMask);
}

int32_t CRadUvaQP32USB3Sdk::SetColorGain(uint16_t address, uint32_t gain)
{
    // An address that is no colour channel is turned away before capture is paused.
    if (ColorChannel(address) < 0)
        return 0;
    return WriteGain(address, gain);
}

uint32_t CRadUvaQP32USB3Sdk::GetColorGain(uint16_t address)
{
    return ColorChannel(address) < 0 ? 0 : ReadPaused(address, kQP32GainMask);
}
