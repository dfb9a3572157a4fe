/*
 * Keeps the gains and exposure in the sensor itself: their getters read registers back under a
 * pause through ReadPaused, and their setters write through WritePaused. Switching() decides the
 * register access route, the way frames are read and the set of colour registers. SetROI and
 * SetMirrorV first read the registers they share with other bits, then write them with
 * m_VerifyWrites raised, which matters only on the switching chip.
 */
#include "drivers/disk/RadUvaQH32USB3Sdk.h"

#include "drivers/disk/DiskCameraModels.h"

#include <algorithm>

namespace {

constexpr int32_t kQH32Width = 2592;
constexpr int32_t kQH32Height = 1944;
// The mode indexes kAddressModeBits after this check alone, so the limit must stay within that
// table's four entries.
constexpr int32_t kQH32USB3MaxMode = 3;
constexpr uint16_t kRowMode = 34;
constexpr uint16_t kColumnMode = 35;
constexpr uint32_t kAddressModeKeep = 0xFFC8;
constexpr uint32_t kAddressModeBits[] = {0, 1, 3, 7};
constexpr uint16_t kQH32USB3ReadMode = 32;
constexpr uint32_t kQH32MirrorBitV = 1u << 15;
constexpr uint16_t kExposure = 9;
constexpr uint16_t kGlobalGain = 53;
constexpr uint32_t kGainLimit = 63;
constexpr uint32_t kColorLimit = 127;
// Covers both limits, 63 and 127, so a value written within them comes back whole.
constexpr uint32_t kGainMask = 0x7F;

// Green 1, blue, red, green 2: the registers the camera access layer names
// them by (those of chip 0x1801), and those of the other chip.
constexpr uint16_t kColorNamed[] = {43, 44, 45, 46};
constexpr uint16_t kColorOtherChip[] = {38, 40, 42, 44};

}  // namespace

CRadUvaQH32USB3Sdk::CRadUvaQH32USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(34));
}

CRadUvaQH32USB3Sdk::~CRadUvaQH32USB3Sdk()
{
    CloseDevice();
}

int32_t CRadUvaQH32USB3Sdk::OpenDevice()
{
    return OpenReadingChip(m_ChipVersion);
}

int32_t CRadUvaQH32USB3Sdk::ReadImage(uint8_t* buffer, uint32_t bytes)
{
    return Switching() ? ReadRequestedFrame(buffer, bytes) : CRadUvaUSB3Lib::ReadImage(buffer, bytes);
}

int32_t CRadUvaQH32USB3Sdk::ReadSensorRegister(uint16_t address, uint32_t* value)
{
    uint16_t word = 0;
    // The qualified call runs the base's own version even where this class overrides it; the plain
    // call goes through virtual dispatch.
    const int32_t read = Switching() ? ReadRegister16(address, &word) : CRadUvaUSB3Lib::ReadRegister16(address, &word);
    if (read)
        *value = word;
    return read;
}

int32_t CRadUvaQH32USB3Sdk::WriteSensorRegister(uint16_t address, uint32_t value)
{
    // Without a switching chip the verify flag has no effect.
    if (!Switching())
        return CRadUvaUSB3Lib::WriteRegister16(address, uint16_t(value));
    return m_VerifyWrites ? VerifiedWrite(address, uint16_t(value)) : WriteRegister16(address, uint16_t(value));
}

int32_t CRadUvaQH32USB3Sdk::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    NoteAskedWindow(width, height, mode);
    if (x < 0 || y < 0 || width < 4 || height < 3 || x + width > kQH32Width || y + height > kQH32Height
        || uint32_t(mode) > uint32_t(kQH32USB3MaxMode))
        return USB3DISK_REFUSED;
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        // A failed read leaves 0 here, so only the new mode bits are written.
        uint32_t rowMode = 0;
        uint32_t columnMode = 0;
        ReadSensorRegister(kRowMode, &rowMode);
        ReadSensorRegister(kColumnMode, &columnMode);
        // The mask clears bits 0 to 2, 4 and 5 and keeps the rest: 0x0059 read with mode 3 becomes
        // 0x0048, then 0x004F.
        rowMode = (rowMode & kAddressModeKeep) | kAddressModeBits[mode];
        columnMode = (columnMode & kAddressModeKeep) | kAddressModeBits[mode];
        m_RoiX = x;
        m_RoiY = y;
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
        // Starts are shifted by fixed offsets and sizes are written less one: the full window at
        // 0, 0 gives 54, 16, 1943 and 2591.
        m_RowStart = y + 54;
        m_ColumnStart = x + 16;
        m_RowSize = height - 1;
        m_ColumnSize = width - 1;
        const uint32_t writes[][2] = {
            {1, uint32_t(m_RowStart)}, {2, uint32_t(m_ColumnStart)}, {3, uint32_t(m_RowSize)},
            {4, uint32_t(m_ColumnSize)}, {5, 42}, {6, 48}, {kRowMode, rowMode}, {kColumnMode, columnMode},
        };
        m_VerifyWrites = 1;
        for (const auto& w : writes)
            WriteSensorRegister(uint16_t(w[0]), w[1]);
        m_VerifyWrites = 0;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaQH32USB3Sdk::SetMirrorV(int32_t on)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        uint32_t readMode = 0;
        // The write needs the register's other bits, so it is left out when they could not be
        // read.
        if (ReadSensorRegister(kQH32USB3ReadMode, &readMode)) {
            m_VerifyWrites = 1;
            WriteSensorRegister(kQH32USB3ReadMode, on ? (readMode | kQH32MirrorBitV) : (readMode & ~kQH32MirrorBitV));
            m_VerifyWrites = 0;
        }
        m_MirrorV = on;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaQH32USB3Sdk::GetMirrorV()
{
    // When capture does not pause or the read fails, the last kept state is returned unchanged.
    UnderPause(0, [&] {
        uint32_t readMode = 0;
        if (ReadSensorRegister(kQH32USB3ReadMode, &readMode))
            m_MirrorV = (readMode & kQH32MirrorBitV) ? 1 : 0;
        return 1;
    });
    return m_MirrorV;
}

// Gives 0 for a failed pause or read as well, so a caller cannot tell that from a register holding
// 0.
uint32_t CRadUvaQH32USB3Sdk::ReadPaused(uint16_t address, uint32_t mask)
{
    uint32_t value = 0;
    const int32_t read = UnderPause(0, [&] { return ReadSensorRegister(address, &value); });
    return read ? value & mask : 0;
}

int32_t CRadUvaQH32USB3Sdk::WritePaused(uint16_t address, uint32_t value)
{
    return UnderPause(0, [&] { return WriteSensorRegister(address, value); });
}

int32_t CRadUvaQH32USB3Sdk::SetExposureTime(uint32_t lines)
{
    return WritePaused(kExposure, ExposureLines(lines));
}

uint32_t CRadUvaQH32USB3Sdk::GetExposureTime()
{
    return ReadPaused(kExposure, 0xFFFF);
}

int32_t CRadUvaQH32USB3Sdk::SetGlobalGain(uint32_t gain)
{
    // The cut to 16 bits comes before the limit: 100 becomes 63, while 0x10005 becomes 5.
    return WritePaused(kGlobalGain, std::min<uint32_t>(uint16_t(gain), kGainLimit));
}

uint32_t CRadUvaQH32USB3Sdk::GetGlobalGain()
{
    return ReadPaused(kGlobalGain, kGainMask);
}

// The two tables run in the same colour order, matched by index. Address 44 is therefore blue on
// either chip: register 44 when switching, otherwise 40, although 44 is also the other chip's
// second green. Callers take 0 as no such colour and touch no register.
uint16_t CRadUvaQH32USB3Sdk::ColorRegister(uint16_t address) const
{
    for (size_t i = 0; i < std::size(kColorNamed); ++i) {
        if (kColorNamed[i] == address)
            return Switching() ? kColorNamed[i] : kColorOtherChip[i];
    }
    return 0;
}

int32_t CRadUvaQH32USB3Sdk::SetColorGain(uint16_t address, uint32_t gain)
{
    const uint16_t reg = ColorRegister(address);
    return reg ? WritePaused(reg, std::min<uint32_t>(uint16_t(gain), kColorLimit)) : 0;
}

uint32_t CRadUvaQH32USB3Sdk::GetColorGain(uint16_t address)
{
    const uint16_t reg = ColorRegister(address);
    return reg ? ReadPaused(reg, kGainMask) : 0;
}
