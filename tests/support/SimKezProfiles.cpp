/*
 * Turns a camera kind into a profile, and a profile into a simulated device with a behaviour on
 * the USB bus. The behaviour's Take claims a block by returning true, which is how muted reads,
 * refused writes and counted sensor blocks are handled. After then derives frame depth, frame size
 * and the latched temperature, and for the size it needs the block's write to be in the FPGA
 * registers already.
 */
#include "tests/support/SimKezProfiles.h"

#include <algorithm>

namespace zmtest {

namespace {

struct KEZPROFILEROW {
    int32_t kind;
    const char* deviceBase;
    int32_t serial;
    bool counted;
};

constexpr KEZPROFILEROW kProfileRows[] = {
    {3, "RUvoY26ZELT", SIMUSB2_REG8, false},    {4, "RUvoY42ZELT", SIMUSB2_REG8, false},
    {5, "RUvoPK74ZELT", SIMUSB2_REG8, false},   {6, "RUvoY42REDE", SIMUSB2_REG8, false},
    {17, "RUvoPK74ZELTTEC", SIMUSB2_REG8, false}, {22, "RUvoQ75SWIRKEZ", SIMUSB2_ADDR16_BYTE, false},
    {75, "RUvo48YHKEZ", SIMUSB2_REG8, false},   {76, "RUvo78HNKEZ", SIMUSB2_REG8, false},
    {77, "RUvoKP59KEZ", SIMUSB2_REG8, true},    {78, "RUvoQK24KEZ", SIMUSB2_REG8, false},
    {79, "RUvoNP47KEZ", SIMUSB2_REG8, false},   {80, "RUvo32QHKEZ", SIMUSB2_REG8, false},
    {81, "RUvo32QPKEZ", SIMUSB2_ADDR16, false}, {82, "RUvo64RKKEZ", SIMUSB2_ADDR16, false},
    {83, "RUvo28QHKEZ", SIMUSB2_ADDR16, false}, {84, "RUvoYH26KEZ", SIMUSB2_ADDR16, false},
    {91, "RUvoRP78KEZ", SIMUSB2_ADDR16_BYTE, false}, {92, "ZCamyn47KEZ", SIMUSB2_ADDR16_BYTE, false},
};

constexpr uint8_t kSimKezProfilesSerialWrite = 4;
constexpr uint8_t kCountedBlock = 3;
constexpr uint8_t kTransferMode = 10;
constexpr uint8_t kSimKezProfilesFpgaWrite = 37;
constexpr uint32_t kFpgaDepth = 14;
constexpr uint8_t kSensorRead = 12;
constexpr uint8_t kSimKezProfilesBusRead = 0x41;
constexpr uint32_t kTemperatureLatch = 0x788;
constexpr uint32_t kTemperatureLow = 0x690;
constexpr int32_t kLatchingKind = 22;

// Registers 0-3 hold the size low byte first: 0x00, 0x20, 0x00, 0x00 give 0x2000, or 8192.
uint32_t FrameSizeOf(CSimUsb2Device& device)
{
    uint32_t size = 0;
    for (uint32_t i = 0; i < 4; ++i)
        size |= (device.m_Fpga[i] & 0xFF) << (8 * i);
    return size;
}

}  // namespace

SIMKEZPROFILE SimKezProfile(int32_t kind, uint32_t chipVersion)
{
    SIMKEZPROFILE profile;
    for (const KEZPROFILEROW& row : kProfileRows) {
        if (row.kind != kind)
            continue;
        profile.kind = kind;
        profile.model.deviceBase = row.deviceBase;
        profile.model.serial = row.serial;
        profile.counted = row.counted;
    }
    profile.sensor[0] = chipVersion;
    profile.temperatureLatch = kind == kLatchingKind;
    return profile;
}

int32_t CSimKezBehaviour::WritesSeen(uint32_t reg) const
{
    const auto found = m_Writes.find(reg);
    // A register never written gives 0, and the lookup adds no entry for it.
    return found == m_Writes.end() ? 0 : found->second;
}

bool CSimKezBehaviour::Take(CSimUsb2Device& device, const uint8_t* b)
{
    const auto muted = m_Muted.find(b[0]);
    if (muted != m_Muted.end()) {
        // The address sits in b[1] unless the command is a wide sensor read or a bus read. A bus
        // read ending in 01 0A has address 0x010A; its device byte is not compared, so a mute
        // covers that address on every bus device.
        uint32_t address = b[1];
        if (b[0] == kSensorRead && m_WideAddress)
            address = uint32_t(b[1]) << 8 | b[2];
        else if (b[0] == kSimKezProfilesBusRead)
            address = uint32_t(b[4]) << 8 | b[5];
        if (std::find(muted->second.begin(), muted->second.end(), address) != muted->second.end())
            return true;
    }
    if (b[0] != kSimKezProfilesSerialWrite)
        return false;
    if (m_Counted && b[1] != kCountedBlock)
        return true;  // not a block this sensor knows
    const bool counted = m_Counted;
    if (counted && !(b[2] & 0x80))
        return true;  // a read request: the sensor answers nothing
    // The register number by layout: counted 0x85 gives 5, wide 07 88 gives 0x788, and otherwise
    // b[1] is the number itself.
    const uint32_t reg = counted ? b[2] & 0x7Fu : (m_WideAddress ? uint32_t(b[1]) << 8 | b[2] : b[1]);
    // Counted ahead of the refusal check, so WritesSeen includes writes that did not hold.
    ++m_Writes[reg];
    auto refusal = m_Refusals.find(reg);
    if (refusal != m_Refusals.end() && refusal->second != 0) {
        // A refusal of 2 drops two writes and lets the third through; -1 is never counted down, so
        // it refuses for good.
        if (refusal->second > 0)
            --refusal->second;
        return true;
    }
    if (counted) {
        device.m_Sensor[reg] = uint32_t(b[3]) << 8 | b[4];
        return true;
    }
    return false;
}

void CSimKezBehaviour::After(CSimUsb2Device& device, const uint8_t* b)
{
    if (m_TemperatureLatch && b[0] == kSimKezProfilesSerialWrite && (uint32_t(b[1]) << 8 | b[2]) == kTemperatureLatch &&
        (b[3] & 1)) {
        // A word of 0x1234 puts 0x34 in 0x690 and 0x12 in 0x691. A word set later shows only after
        // the next latching write.
        device.m_Sensor[kTemperatureLow] = m_TemperatureWord & 0xFFu;
        device.m_Sensor[kTemperatureLow + 1] = m_TemperatureWord >> 8;
    }
    if (b[0] == kTransferMode)
        device.m_Wide = (device.m_Fpga[kFpgaDepth] & 1) != 0;
    if (b[0] != kSimKezProfilesFpgaWrite)
        return;
    // Each write to registers 0-3 recomputes the size at once, so it passes through partial values
    // until all four bytes are in.
    if (b[1] == kFpgaDepth)
        device.m_Wide = (b[2] & 1) != 0;
    else if (b[1] < 4)
        device.m_FrameSize = FrameSizeOf(device);
}

std::shared_ptr<CSimKezBehaviour> SimKezBehaviourOf(const SIMKEZPROFILE& profile)
{
    // The profile's own behaviour is handed out as the same object each time, so cameras added
    // from one such profile, or from copies of it, share write counts, refusals and mutes. Without
    // one, each call makes a new object.
    if (profile.behaviour)
        return profile.behaviour;
    const bool wideAddress = profile.model.serial == SIMUSB2_ADDR16 || profile.model.serial == SIMUSB2_ADDR16_BYTE;
    auto behaviour = std::make_shared<CSimKezBehaviour>(profile.counted, wideAddress);
    behaviour->LatchTemperature(profile.temperatureLatch);
    return behaviour;
}

SIMKEZCAMERA AddSimKezCamera(CSimUsbBackend& usb, const SIMKEZPROFILE& profile, int32_t unit)
{
    SIMKEZCAMERA camera;
    camera.device = std::make_shared<CSimUsb2Device>(profile.model, unit);
    camera.behaviour = SimKezBehaviourOf(profile);
    camera.device->m_Sensor.insert(profile.sensor.begin(), profile.sensor.end());
    camera.device->m_Fpga.insert(profile.fpga.begin(), profile.fpga.end());
    camera.device->SetBehaviour(camera.behaviour);
    // Added last, so the device already has its registers and behaviour when it joins the bus.
    usb.AddPeripheral(camera.device);
    return camera;
}

}  // namespace zmtest
