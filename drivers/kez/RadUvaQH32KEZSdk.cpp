/*
 * Fits the NP47 base to this sensor through its window rule and its hooks. The mirror flags are
 * copies of sensor register 32, read back after each change, and AfterWindow writes them again
 * once a window is set. That matters because the vertical mirror also depends on the parity of the
 * window height.
 */
#include "drivers/kez/RadUvaQH32KEZSdk.h"

#include "platform/Sleep.h"

namespace {

constexpr int32_t kQH32KEZKind = 80;
constexpr uint16_t kQH32MirrorRegister = 32;
constexpr uint16_t kRowStartRegister = 1;
constexpr uint16_t kQH32TriggerRegister = 30;
constexpr uint32_t kMirrorH = 0x4000;
constexpr uint32_t kMirrorV = 0x8000;
constexpr uint32_t kMirrorSettleMs = 300;
constexpr uint32_t kStartPauseMs = 2;

constexpr KEZWINDOW34 kQH32Rule = {
    {{1, 0xFFC9, 0x01, 2}, {2, 0xFFCB, 0x03, 4}, {17, 0xFFD9, 0x11, 2}, {18, 0xFFFB, 0x33, 4}, {-1, 0, 0, 1}},
    {16, 19, 23},
    {54, 57, 61},
    {1, 4, 8},
    false,
};

}  // namespace

CRadUvaQH32KEZSdk::CRadUvaQH32KEZSdk() : CRadUvaNP47KEZSdk(kQH32KEZKind, kQH32Rule)
{
    Open(0);
}

void CRadUvaQH32KEZSdk::OpenSettings()
{
    // Mirror and trigger are put in a known state before the first transfer starts, with a short
    // pause in between.
    SetMirrorV(0);
    SetExtTrigger(0, 0);
    Sleep(kStartPauseMs);
    StartTransfer();
}

void CRadUvaQH32KEZSdk::AfterWindow()
{
    SetMirrorV(m_MirrorV);
    SetMirrorH(m_MirrorH);
}

int32_t CRadUvaQH32KEZSdk::SetExtTrigger(int32_t on, int32_t option)
{
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0))
        return 0;
    // 0xFCEF is the complement of 0x310: the second argument keeps bits and the third sets them.
    // m_TriggerMode follows only after both the FPGA and the sensor took the change.
    const bool written = !on            ? ChangeSensor(kQH32TriggerRegister, 0xFCEF, 0)
                         : option == 1 ? ChangeSensor(kQH32TriggerRegister, 0xFFFF, 0x310)
                                       : ChangeSensor(kQH32TriggerRegister, 0xFCEF, 0x300);
    if (!written)
        return 0;
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaQH32KEZSdk::SetExtTrigger(int32_t on)
{
    return SetExtTrigger(on, 0);
}

bool CRadUvaQH32KEZSdk::PutBit(uint16_t reg, uint32_t bit, bool set)
{
    // The register is written even when the bit already stands as wanted; the answer only compares
    // old and new value, which spares the callers the 300 ms settle time when nothing changed.
    const uint32_t old = SensorValue(reg);
    const uint32_t value = set ? old | bit : old & ~bit;
    WriteSensorRegister(reg, value);
    return value != old;
}

int32_t CRadUvaQH32KEZSdk::SetMirrorH(int32_t on)
{
    if (PutBit(kQH32MirrorRegister, kMirrorH, on == 1))
        Sleep(kMirrorSettleMs);
    ReadMirrorHState();
    return 0;
}

int32_t CRadUvaQH32KEZSdk::SetMirrorV(int32_t on)
{
    bool changed = PutBit(kQH32MirrorRegister, kMirrorV, on == 1);
    // On an even height the low bit of the row start follows the mirror, while an odd height
    // leaves it alone. PutBit stands before the || so that it runs even when changed is already
    // true.
    if (m_RoiHeight % 2 == 0)
        changed = PutBit(kRowStartRegister, 1, on == 1) || changed;
    if (changed)
        Sleep(kMirrorSettleMs);
    ReadMirrorVState();
    return 0;
}

void CRadUvaQH32KEZSdk::ReadMirrorHState()
{
    m_MirrorH = (SensorValue(kQH32MirrorRegister) & kMirrorH) ? 1 : 0;
}

void CRadUvaQH32KEZSdk::ReadMirrorVState()
{
    m_MirrorV = (SensorValue(kQH32MirrorRegister) & kMirrorV) ? 1 : 0;
}
