/*
 * Drives a sensor that can be written but gives no values back: each register write goes out as a
 * four-byte block, and reads are answered from a copy kept in memory. The constructor opens unit
 * 0, then writes gain and exposure. Window programming ties the rest together: it sizes the frame,
 * writes the window registers, rewrites the kept exposure and waits long only after a change.
 * Clock and trigger go to FPGA registers instead, past that copy.
 */
#include "drivers/kez/RadUvaKP59KEZSdk.h"

#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "platform/Sleep.h"

namespace {

constexpr int32_t kKP59KEZKind = 77;
constexpr int32_t kSensorLines = 1024;
constexpr uint8_t kCountedWrite = 3;
constexpr uint8_t kWriteFlag = 0x80;
constexpr uint32_t kWritePauseMs = 5;
constexpr uint32_t kKP59SettleMs = 800;
constexpr uint16_t kKP59ExposureRegister = 14;
constexpr uint16_t kKP59KEZGainRegister = 17;
constexpr uint16_t kMirrorRegister = 7;
constexpr uint16_t kKP59FpgaClock = 15;
constexpr uint32_t kTriggerOn = 37;
constexpr int32_t kKP59RingSlots = 10;
constexpr uint32_t kInitialExposure = 64;

}  // namespace

CRadUvaKP59KEZSdk::CRadUvaKP59KEZSdk() : CRadUvaKEZCmosSdk(kKP59KEZKind)
{
    ClearAlternateFlags();
    Open(0);
    SetGlobalGain(0);
    SetExposureTime(kInitialExposure);
    m_LineDirection = 1;
    m_GeometryChanged = 0;
}

// Register 14 with value 0x1234, for example, goes out as 3, 0x8E, 0x12, 0x34. The copy changes
// only after a successful send, so a failed write leaves the old value readable. Registers from
// 1024 up are sent but not kept.
int32_t CRadUvaKP59KEZSdk::WriteSensorRegister(uint16_t reg, uint32_t value)
{
    const uint8_t bytes[] = {kCountedWrite, uint8_t(reg | kWriteFlag), uint8_t(value >> 8), uint8_t(value)};
    if (!Usb2SendBytes(m_Unit, USB2_CMD_SERIAL_WRITE, bytes, sizeof bytes))
        return 0;
    if (reg < kShadowEntries)
        m_Shadow[reg] = value & 0xFFFF;
    Sleep(kWritePauseMs);
    return 1;
}

int32_t CRadUvaKP59KEZSdk::ReadSensorRegister(uint16_t reg, uint32_t* value)
{
    const uint8_t bytes[] = {kCountedWrite, uint8_t(reg & 0x7F)};
    const int32_t sent = Usb2SendBytes(m_Unit, USB2_CMD_SERIAL_WRITE, bytes, sizeof bytes);
    if (value)
        *value = sent ? Shadow(reg) : 0;
    return sent;
}

void CRadUvaKP59KEZSdk::InitSensor()
{
    uint32_t version = 0;  // the board version, not used further
    if (ReadFpgaRegister(29, &version)) {
        ReadFpgaRegister(30, &version);
        ReadFpgaRegister(31, &version);
    }
}

void CRadUvaKP59KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetExtTrigger(0);
}

int32_t CRadUvaKP59KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    const int32_t d = mode == 1 ? 2 : 1;
    if (!GeometryPossible(width / d, height / d))
        return 1;
    // The sensor start is counted from the last line: y = 100 and height = 200 give 1024 - 100 -
    // 200 = 724, and register 18 then gets 730. The comparison below must come before the new mode
    // and window are stored, or a change would go unseen.
    const int32_t fromBottom = kSensorLines - y - height;
    if (x != m_RoiX || fromBottom != m_RoiY || width != m_RoiWidth || height != m_RoiHeight || mode != m_ReadoutMode)
        m_GeometryChanged = 1;
    m_ReadoutMode = mode;
    WriteSensorRegister(10, 512 + (mode ? 1 : 0));
    KeepWindow(x, fromBottom, width, height);
    // A change flag set above survives a failure here, so the next call that succeeds still waits
    // the 800 ms.
    if (!ApplyGeometry(width / d, height / d, kKP59RingSlots))
        return 1;
    AnnounceFrameSize(0, false);
    const KEZSTEP window[] = {{18, uint16_t(fromBottom + 6)}, {19, uint16_t(height)}, {20, uint16_t(x + 6)},
                              {21, uint16_t(width)}};
    RunSteps(window);
    SetExposureTime(m_KeptExposure);
    if (m_GeometryChanged)
        Sleep(kKP59SettleMs);
    m_GeometryChanged = 0;
    return 0;
}

int32_t CRadUvaKP59KEZSdk::SetExposureTime(uint32_t value)
{
    if (!WriteSensorRegister(kKP59ExposureRegister, value & 0xFFFF))
        return 0;
    m_KeptExposure = uint16_t(value);
    return 1;
}

int32_t CRadUvaKP59KEZSdk::SetGlobalGain(uint32_t value)
{
    if (!WriteSensorRegister(kKP59KEZGainRegister, value & 0xFFFF))
        return 0;
    m_KeptGain = uint16_t(value);
    return 1;
}

int32_t CRadUvaKP59KEZSdk::SetPixelClockMode(int32_t)
{
    return WriteFpgaRegister(kKP59FpgaClock, 0);
}

int32_t CRadUvaKP59KEZSdk::GetPixelClockMode(int32_t* mode)
{
    uint32_t value = 0;
    const int32_t done = ReadFpgaRegister(kKP59FpgaClock, &value);
    m_PendingClock = value == 3 ? 2 : int32_t(value);
    if (mode)
        *mode = m_PendingClock;
    return done;
}

int32_t CRadUvaKP59KEZSdk::SetExtTrigger(int32_t on)
{
    return WriteFpgaRegister(kFpgaTrigger, on ? kTriggerOn : 0);
}

int32_t CRadUvaKP59KEZSdk::WriteMirrors()
{
    // The mirror bits are inverted: with both flags 0 and the line direction set, the value is
    // 0xEC1.
    const uint32_t value =
        0xA01 | (m_MirrorH ? 0 : 0x80) | (m_MirrorV ? 0 : 0x40) | (m_LineDirection ? 0x400 : 0);
    return WriteSensorRegister(kMirrorRegister, value);
}

int32_t CRadUvaKP59KEZSdk::SetMirrorH(int32_t on)
{
    m_MirrorH = on ? 1 : 0;
    return WriteMirrors();
}

int32_t CRadUvaKP59KEZSdk::SetMirrorV(int32_t on)
{
    m_MirrorV = on ? 1 : 0;
    return WriteMirrors();
}
