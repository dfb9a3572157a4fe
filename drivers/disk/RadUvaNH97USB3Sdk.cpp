/*
 * Applies each setting inside UnderPause and sends its register writes through WriteBoth to the
 * two disks. The mirror word, gain and exposure are kept only within that pause, and the getters
 * answer from them without asking the sensor.
 */
#include "drivers/disk/RadUvaNH97USB3Sdk.h"

#include "drivers/disk/DiskCameraModels.h"

namespace {

constexpr int32_t kNH97USB3Kind = 33;

// The window registers and the values every SetROI writes.
constexpr std::pair<uint16_t, uint16_t> kWindowWrites[] = {
    {1, 58}, {2, 4}, {3, 0}, {4, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0},
};

}  // namespace

CRadUvaNH97USB3Sdk::CRadUvaNH97USB3Sdk()
{
    ConstructModel(*DiskCameraModelOf(kNH97USB3Kind));
}

CRadUvaNH97USB3Sdk::~CRadUvaNH97USB3Sdk()
{
    CloseDevice();
}

int32_t CRadUvaNH97USB3Sdk::SetROI(int32_t, int32_t, int32_t width, int32_t height, int32_t mode)
{
    NoteAskedWindow(width, height, mode);
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        const DISKCAMERAMODEL& model = *DiskCameraModelOf(kNH97USB3Kind);
        m_RoiX = 0;
        m_RoiY = 0;
        m_RoiWidth = model.width;
        m_RoiHeight = model.height;
        m_RoiMode = 0;
        for (const auto& [address, value] : kWindowWrites)
            WriteBoth(address, value);
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaNH97USB3Sdk::SetMirror(int32_t bit, int32_t on, int32_t& state)
{
    return UnderPause(USB3DISK_NOT_STARTED, [&] {
        // The register holds both mirrors, so the other bit is carried over: with 1 kept,
        // switching bit 2 on writes 3, and switching bit 1 off then writes 2.
        const int32_t mirrors = on ? m_Mirrors | bit : m_Mirrors & (0xFF & ~bit);
        WriteBoth(NH97_MIRRORS, uint16_t(mirrors));
        state = on;
        m_Mirrors = mirrors;
        return USB3DISK_DONE;
    });
}

int32_t CRadUvaNH97USB3Sdk::SetGlobalGain(uint32_t gain)
{
    return UnderPause(0, [&] {
        // The cut to 16 bits keeps the value from going negative, so -1 still means never set.
        m_Gain = int32_t(uint16_t(gain));
        return WriteBoth(NH97_GAIN, uint16_t(m_Gain));
    });
}

int32_t CRadUvaNH97USB3Sdk::SetExposureTime(uint32_t value)
{
    return UnderPause(0, [&] {
        m_Exposure = int32_t(value);
        // Low byte first: 0x012345 puts 0x45 in 42, 0x23 in 43 and 0x01 in 44.
        for (uint16_t byte = 0; byte < 3; ++byte)
            WriteBoth(uint16_t(NH97_EXPOSURE + byte), uint16_t((value >> (8 * byte)) & 0xFF));
        return 1;
    });
}
