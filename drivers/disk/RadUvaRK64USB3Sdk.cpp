/*
 * Drives the sensor from values kept in the object, since sensor registers can be read only with
 * the chip for which Switching() holds. OpenDevice must come first, because the chip version
 * decides how frames are read, whether registers can be read and whether writes are verified.
 * SetROI computes the read mode and keeps it in m_ReadMode, which the mirror setters then edit and
 * the mirror getters decode. Gains and exposure are likewise answered from kept fields.
 */
#include "drivers/disk/RadUvaRK64USB3Sdk.h"

#include "drivers/disk/DiskCameraModels.h"

#include <algorithm>

namespace {

constexpr int32_t kRK64Width = 3856;
constexpr int32_t kRK64Height = 2764;
constexpr int32_t kRK64USB3MaxMode = 20;
constexpr uint16_t kRK64USB3ReadMode = 0x3040;
// Stands in when the read mode cannot be read, as with another chip; mode 1 then gives 0x02C3.
constexpr uint16_t kReadModeUnread = 0x0200;
constexpr uint16_t kRK64RestartControl = 0x301A;
constexpr uint16_t kRK64RestartControlUnread = 0x10DC;
constexpr uint16_t kRK64MirrorBitH = 1 << 14;
constexpr uint16_t kRK64MirrorBitV = 1 << 15;
// Gains up to 127; the global gain with bits 8 and 12, a colour gain with
// bit 12, a larger colour gain as 0x107F.
constexpr CMOSGAINFORM kRK64Gains = {127, 0x1100, 0x1000, 0x107F};
constexpr uint32_t kReplyPause = 1;

// The read-out of a window mode: read-mode bits kept and set, and the
// output size from the window (divided, plus a rounding term, then down to
// a multiple of the step).
struct RK64MODE {
    int32_t mode;
    uint16_t keep, set;
    int32_t divisor, add, step;
};

constexpr RK64MODE kRK64Modes[] = {
    {1, 0xF2C3, 0x00C3, 2, 1, 2},
    {2, 0xF3C7, 0x01C7, 4, 3, 4},
};
constexpr RK64MODE kRK64OtherMode = {0, 0xF241, 0x0041, 1, 0, 1};

// Mode 0 and modes 3 to 20 have no row of their own and share the undivided read-out.
const RK64MODE& RK64ModeRow(int32_t mode)
{
    const auto row = std::find_if(std::begin(kRK64Modes), std::end(kRK64Modes), [&](const RK64MODE& r) { return r.mode == mode; });
    return row == std::end(kRK64Modes) ? kRK64OtherMode : *row;
}

int32_t OutputSize(const RK64MODE& row, int32_t size)
{
    // As add is step - 1, the division result is rounded up to a multiple of step: in mode 2 a
    // height of 2764 gives 691, then 694, then 692.
    return (size / row.divisor + row.add) / row.step * row.step;
}

}  // namespace

CRadUvaRK64USB3Sdk::CRadUvaRK64USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(36));
}

CRadUvaRK64USB3Sdk::~CRadUvaRK64USB3Sdk()
{
    CloseDevice();
}

int32_t CRadUvaRK64USB3Sdk::OpenDevice()
{
    // m_ChipVersion starts at 0, so Switching() is false until the chip has been read here.
    return OpenReadingChip(m_ChipVersion);
}

int32_t CRadUvaRK64USB3Sdk::ReadImage(uint8_t* buffer, uint32_t bytes)
{
    // The qualified name calls the base version directly, without virtual dispatch.
    return Switching() ? ReadRequestedFrame(buffer, bytes) : CRadUvaUSB3Lib::ReadImage(buffer, bytes);
}

int32_t CRadUvaRK64USB3Sdk::ReadRegister16(uint16_t address, uint16_t* value)
{
    return ReadRegisterWord(address, value, kReplyPause);
}

int32_t CRadUvaRK64USB3Sdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint16_t word = 0;
    // On failure *value keeps what the caller put there; SetROI relies on this by presetting its
    // fallback values.
    if (!Switching() || !ReadRegister16(address, &word))
        return 0;
    *value = word;
    return 1;
}

int32_t CRadUvaRK64USB3Sdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    // Both conditions are needed: m_VerifyWrites is raised just around window and mirror writes,
    // and another chip gets plain writes even then.
    if (Switching() && m_VerifyWrites)
        return VerifiedWrite(address, uint16_t(value));
    return WriteRegister16(address, uint16_t(value));
}

// The window is checked before the pause: a refused window leaves capture
// running.
int32_t CRadUvaRK64USB3Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    NoteAskedWindow(width, height, mode);
    if (x < 0 || y < 0 || width < 4 || height < 3 || x + width > kRK64Width || y + height > kRK64Height
        || uint32_t(mode) > uint32_t(kRK64USB3MaxMode))
        return USB3DISK_REFUSED;
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        uint32_t readMode = kReadModeUnread;
        ReadSensorRegister(kRK64USB3ReadMode, &readMode);
        const RK64MODE& row = RK64ModeRow(mode);
        const uint16_t newMode = uint16_t((readMode & row.keep) | row.set);
        const int32_t outWidth = OutputSize(row, width);
        const int32_t outHeight = OutputSize(row, height);
        m_RoiX = x;
        m_RoiY = y;
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
        // Covers the whole sequence down to the reset below. A return added in between would leave
        // later sensor writes verified as well.
        m_VerifyWrites = 1;
        // A full window at 0, 0 spans columns 32 to 3887 and rows 10 to 2773, ends included. The
        // value for 0x0342 has a floor of 1336, which applies below an output width of 1082: full
        // width gives 4110, but in mode 2 its 964 columns give 1336.
        const struct {
            uint16_t address;
            int32_t value;
        } writes[] = {
            {0x0104, 1},
            {kRK64USB3ReadMode, newMode},
            {0x0344, x + 32},
            {0x0348, x + 32 + width - 1},
            {0x0346, y + 10},
            {0x034A, y + 10 + height - 1},
            {0x0400, 0},
            {0x0404, 16},
            {0x034C, outWidth},
            {0x034E, outHeight},
            {0x0342, std::max(outWidth + 254, 1336)},
            {0x0340, outHeight + 485},
            {0x3010, 256},
            {0x3014, 1386},
            {0x3018, 0},
        };
        for (const auto& w : writes)
            WriteSensorRegister(w.address, uint16_t(w.value));
        // With another chip the fallback stays, and 0x10DC with bit 1 set goes out as 0x10DE.
        uint32_t control = kRK64RestartControlUnread;
        ReadSensorRegister(kRK64RestartControl, &control);
        WriteSensorRegister(kRK64RestartControl, (control | 2) & 0xFFFF);
        WriteSensorRegister(0x0104, 0);
        m_VerifyWrites = 0;
        // SetMirror builds on this copy instead of reading the sensor, so code that writes 0x3040
        // must update it too, or the next mirror change would bring back the old binning bits.
        m_ReadMode = newMode;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaRK64USB3Sdk::SetMirror(uint16_t bit, int32_t on, int32_t& state)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        // From the initial 0x0041, switching bit 14 on gives 0x4041, and switching it off returns
        // to 0x0041.
        const uint16_t readMode = on ? uint16_t(m_ReadMode | bit) : uint16_t(m_ReadMode & ~bit);
        m_VerifyWrites = 1;
        WriteSensorRegister(kRK64USB3ReadMode, readMode);
        m_VerifyWrites = 0;
        m_ReadMode = readMode;
        state = on;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaRK64USB3Sdk::SetMirrorH(int32_t on)
{
    return SetMirror(kRK64MirrorBitH, on, m_MirrorH);
}

int32_t CRadUvaRK64USB3Sdk::SetMirrorV(int32_t on)
{
    return SetMirror(kRK64MirrorBitV, on, m_MirrorV);
}

int32_t CRadUvaRK64USB3Sdk::GetMirror(uint16_t bit, int32_t& state)
{
    // Decoded from the kept read mode, so this needs neither a pause nor a camera that answers; it
    // also brings the cached state to 1 or 0.
    state = (m_ReadMode & bit) ? 1 : 0;
    return state;
}

int32_t CRadUvaRK64USB3Sdk::GetMirrorH()
{
    return GetMirror(kRK64MirrorBitH, m_MirrorH);
}

int32_t CRadUvaRK64USB3Sdk::GetMirrorV()
{
    return GetMirror(kRK64MirrorBitV, m_MirrorV);
}

int32_t CRadUvaRK64USB3Sdk::SetExposureTime(uint32_t lines)
{
    return KeepExposure(m_Exposure, lines);
}

uint32_t CRadUvaRK64USB3Sdk::GetExposureTime()
{
    // The field starts at -1, meaning not set yet, which is answered as 0.
    return KeptValue(m_Exposure);
}

int32_t CRadUvaRK64USB3Sdk::SetGlobalGain(uint32_t gain)
{
    // The same gain is coded differently for global and colour use: 10 becomes 0x110A here and
    // 0x100A for a colour channel.
    return KeepGlobalGain(m_Gain, gain, kRK64Gains);
}

uint32_t CRadUvaRK64USB3Sdk::GetGlobalGain()
{
    return KeptValue(m_Gain);
}

int32_t CRadUvaRK64USB3Sdk::SetColorGain(uint16_t address, uint32_t gain)
{
    return KeepColorGain(m_ColorGain, address, gain, kRK64Gains);
}

uint32_t CRadUvaRK64USB3Sdk::GetColorGain(uint16_t address)
{
    return KeptColorGain(m_ColorGain, address, kRK64Gains);
}
