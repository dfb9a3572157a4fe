/*
 * Turns window, mirror, gain and exposure settings into sensor register writes, along one of two
 * paths picked by the chip version that OpenDevice reads. On the switching chip, m_VerifyWrites is
 * raised around the window and mirror writes so that WriteSensorRegister takes its verified route,
 * and frames come from ReadRequestedFrame. With another chip, StartCapture sends the kept settings
 * again. m_ReadMode carries the read mode word from SetROI to SetMirrorV, which lays the mirror
 * bit over it.
 */
#include "drivers/disk/RadUvaQH28USB3Sdk.h"

#include "drivers/disk/DiskCameraModels.h"
#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kWidth = 4384;
constexpr int32_t kHeight = 3288;
constexpr int32_t kQH28USB3MaxMode = 20;
constexpr uint16_t kQH28USB3ReadMode = 0x3040;
constexpr int32_t kMirrorBitV = 1 << 15;
// Gains up to 125, bit 12 set; a larger colour gain as 0x107D.
constexpr CMOSGAINFORM kGains = {125, 0x1000, 0x1000, 0x107D};
constexpr uint32_t kRestartPause = 100;
constexpr uint16_t kRestartControl = 0x301A;
constexpr uint16_t kRestartControlUnread = 0x10DC;

// The read-out of a window mode: read mode, output divisor, the ends'
// offsets and the line length's addition.
struct QH28MODE {
    int32_t mode;
    uint16_t readMode;
    int32_t divisor;
    int32_t endOffset;  // added to x + 24 + width and y + height
    int32_t lineAdd;
};

constexpr QH28MODE kModes[] = {
    {1, 0x00C3, 2, 0, 156},
    {2, 0x01C7, 4, 0, 78},
};
// Serves mode 0 and modes 3 to 20; its own mode field is not compared. The end offset of -1 makes
// the ends inclusive: x 0 and width 4384 give columns 24 to 4407.
constexpr QH28MODE kOtherMode = {0, 0x0041, 1, -1, 312};

const QH28MODE& QH28ModeRow(int32_t mode)
{
    const auto row = std::find_if(std::begin(kModes), std::end(kModes), [&](const QH28MODE& r) { return r.mode == mode; });
    return row == std::end(kModes) ? kOtherMode : *row;
}

}  // namespace

CRadUvaQH28USB3Sdk::CRadUvaQH28USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(37));
}

CRadUvaQH28USB3Sdk::~CRadUvaQH28USB3Sdk()
{
    CloseDevice();
}

int32_t CRadUvaQH28USB3Sdk::OpenDevice()
{
    // The version is 0 until this fills it, so before an open the object takes the path of the
    // other chips.
    return OpenReadingChip(m_ChipVersion);
}

int32_t CRadUvaQH28USB3Sdk::ReadImage(uint8_t* buffer, uint32_t bytes)
{
    if (m_ChipVersion == QH28_SWITCHING_CHIP)
        return ReadRequestedFrame(buffer, bytes);
    return CRadUvaUSB3Lib::ReadImage(buffer, bytes);
}

// Only settings that were made are applied again.
int32_t CRadUvaQH28USB3Sdk::StartCapture()
{
    const int32_t result = CRadUvaUSB3Lib::StartCapture();
    if (m_ChipVersion == QH28_SWITCHING_CHIP)
        return result;
    if (m_Gain >= 0)
        SetGlobalGain(uint32_t(m_Gain));
    Sleep(kRestartPause);
    if (m_Exposure >= 0)
        SetExposureTime(uint32_t(m_Exposure));
    Sleep(kRestartPause);
    SetMirrorV(m_MirrorV);
    return result;
}

int32_t CRadUvaQH28USB3Sdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint16_t word = 0;
    // On failure the caller's value is left untouched, which lets SetROI preset a fallback before
    // it reads.
    if (m_ChipVersion != QH28_SWITCHING_CHIP || !ReadRegister16(address, &word))
        return 0;
    *value = word;
    return 1;
}

int32_t CRadUvaQH28USB3Sdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    if (m_ChipVersion == QH28_SWITCHING_CHIP && m_VerifyWrites)
        return VerifiedWrite(address, uint16_t(value));
    return WriteRegister16(address, uint16_t(value));
}

int32_t CRadUvaQH28USB3Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    NoteAskedWindow(width, height, mode);
    // The unsigned comparison also refuses negative modes. The far edge counts too: x 4000 with
    // width 400 ends at 4400, beyond 4384.
    if (x < 0 || y < 0 || width < 4 || height < 3 || x + width > kWidth || y + height > kHeight
        || uint32_t(mode) > uint32_t(kQH28USB3MaxMode))
        return USB3DISK_REFUSED;
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        m_RoiX = x;
        m_RoiY = y;
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
        const QH28MODE& row = QH28ModeRow(mode);
        // The added 1 rounds an odd size up when halving: 1001 gives 501. In mode 2 the division
        // by 4 still rounds down, so 1001 gives 250.
        const int32_t outWidth = row.divisor == 1 ? width : (width + 1) / row.divisor;
        const int32_t outHeight = row.divisor == 1 ? height : (height + 1) / row.divisor;
        // The output width counts as at least 1224 here. Full width in mode 0 gives 4384 + 312 =
        // 4696, written doubled as 9392; in mode 2 the output is 1096, so 1224 + 78 = 1302 is
        // written as 2604.
        const int32_t line = std::max(outWidth, 1224) + row.lineAdd;
        const struct {
            uint16_t address;
            int32_t value;
        } writes[] = {
            {0x0104, 1},
            {kQH28USB3ReadMode, row.readMode},
            {0x0340, outHeight + 143},
            {0x0342, 2 * line},
            {0x0344, x + 24},
            {0x0346, y},
            {0x0348, x + 24 + width + row.endOffset},
            {0x034A, y + height + row.endOffset},
            {0x034C, outWidth},
            {0x034E, outHeight},
            {0x0400, 0},
            {0x0404, 16},
            {0x3018, 0},
            {0x3010, 148},
            {0x3014, 1020},
        };
        // Stays raised through the table and the two writes after it. The table begins with 1 in
        // 0x0104 and the last write puts 0 there, so the other window writes must stay between
        // them.
        m_VerifyWrites = 1;
        for (const auto& w : writes)
            WriteSensorRegister(w.address, uint32_t(uint16_t(w.value)));
        // Used when the read yields nothing, as with chips other than the switching one; setting
        // bit 1 then writes 0x10DE.
        uint32_t control = kRestartControlUnread;
        ReadSensorRegister(kRestartControl, &control);
        WriteSensorRegister(kRestartControl, (control | 2) & 0xFFFF);
        WriteSensorRegister(0x0104, 0);
        m_VerifyWrites = 0;
        // The table's read modes have bit 15 clear, so storing the row's word is what drops the
        // mirror.
        m_ReadMode = row.readMode;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaQH28USB3Sdk::SetMirrorH(int32_t)
{
    return USB3DISK_DONE;
}

int32_t CRadUvaQH28USB3Sdk::SetMirrorV(int32_t on)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        // Only bit 15 changes: 0x0041 becomes 0x8041 when on and returns to 0x0041 when off, so
        // the window's read mode survives.
        const int32_t readMode = on ? (m_ReadMode | kMirrorBitV) : (m_ReadMode & ~kMirrorBitV);
        m_VerifyWrites = 1;
        WriteSensorRegister(kQH28USB3ReadMode, uint32_t(readMode));
        m_VerifyWrites = 0;
        m_ReadMode = readMode;
        m_MirrorV = on;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaQH28USB3Sdk::GetMirrorV()
{
    // Taken from the kept word without a register read. It also refreshes m_MirrorV, the value
    // StartCapture applies again.
    m_MirrorV = (m_ReadMode & kMirrorBitV) ? 1 : 0;
    return m_MirrorV;
}

int32_t CRadUvaQH28USB3Sdk::SetExposureTime(uint32_t lines)
{
    return KeepExposure(m_Exposure, lines);
}

uint32_t CRadUvaQH28USB3Sdk::GetExposureTime()
{
    return KeptValue(m_Exposure);
}

int32_t CRadUvaQH28USB3Sdk::SetGlobalGain(uint32_t gain)
{
    return KeepGlobalGain(m_Gain, gain, kGains);
}

uint32_t CRadUvaQH28USB3Sdk::GetGlobalGain()
{
    return KeptValue(m_Gain);
}

int32_t CRadUvaQH28USB3Sdk::SetColorGain(uint16_t address, uint32_t gain)
{
    return KeepColorGain(m_ColorGain, address, gain, kGains);
}

uint32_t CRadUvaQH28USB3Sdk::GetColorGain(uint16_t address)
{
    return KeptColorGain(m_ColorGain, address, kGains);
}
