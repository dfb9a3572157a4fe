/*
 * Runs a sensor whose start-up includes a sequencer programme read from a data file. InitSensor
 * resets the FPGA, wakes the sensor, loads the sequencer and sends the remaining steps, then marks
 * the unit as done so that a repeated call does nothing; BeforeSelect drops the mark when another
 * unit is chosen. The window, trigger and mirror methods start from the registers' present values,
 * so bits they do not own are preserved.
 */
#include "drivers/kez/RadUvaYH26KEZSdk.h"

#include "drivers/kez/KezProgramme.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kYH26KEZKind = 84;
constexpr uint16_t kYH26FpgaReset = 6;
constexpr uint16_t kControl = 0x301A;
constexpr uint16_t kRearm = 0x30D4;
constexpr uint16_t kYH26KEZReadMode = 0x3040;
constexpr uint16_t kYH26Binning = 0x3032;
constexpr uint16_t kBlackLevel = 0x301E;
constexpr uint16_t kSequencerStart = 0x3088;
constexpr uint16_t kSequencerData = 0x3086;
constexpr int32_t kBlackLevelDefault = 300;

// The words the code is given: the first four and the last.
const std::vector<KEZGIVENWORD> kYH26GivenWords = {
    {0, 0x3227}, {1, 0x0101}, {2, 0x0F25}, {3, 0x0808}, {134, 0x2C00},
};
// Word pairs the sequencer holds in this order, the second four later than
// the first four.
constexpr uint16_t kPairs[8][2] = {
    {0x6060, 0x0A14}, {0x6060, 0x0B14}, {0x6060, 0x0C14}, {0x6060, 0x0D14},
    {0x0060, 0x0A14}, {0x0060, 0x0B14}, {0x0060, 0x0C14}, {0x0060, 0x0D14},
};

// Looks for each pair as two neighbouring words, resuming after the previous match, so other words
// may lie between pairs but the order must hold. Comparing i + 1 with the size keeps the second
// word in range and makes an empty list fail.
bool HoldsPairsInOrder(const std::vector<uint16_t>& words)
{
    size_t from = 0;
    for (const auto& pair : kPairs) {
        size_t i = from;
        while (i + 1 < words.size() && !(words[i] == pair[0] && words[i + 1] == pair[1]))
            ++i;
        if (i + 1 >= words.size())
            return false;
        from = i + 2;
    }
    return true;
}

}  // namespace

CRadUvaYH26KEZSdk::CRadUvaYH26KEZSdk() : CRadUvaRK64KEZSdk(kYH26KEZKind)
{
    Open(0);
}

void CRadUvaYH26KEZSdk::BeforeSelect(int32_t index)
{
    if (index != m_DeviceIndex)
        m_ProgrammeDone = 0;
}

bool CRadUvaYH26KEZSdk::LoadSequencer()
{
    std::vector<uint16_t> words;
    // The file's contents are checked in full before the first write, so a rejected programme
    // leaves the sequencer registers untouched.
    if (!LoadKezProgramme(m_Model.model, kSequencerProgramme, kSequencerWords, kYH26GivenWords, &KezWordByStep, words))
        return false;
    if (!HoldsPairsInOrder(words)) {
        std::fprintf(stderr, "camera data %s-%s.txt: the sequencer's word pairs are missing; the programme is not sent\n",
                     m_Model.model, kSequencerProgramme);
        return false;
    }
    WriteSensorRegister(kSequencerStart, 0x8000);
    // All words go to one data register, so their order in the list is the only thing that places
    // them.
    for (const uint16_t word : words)
        WriteSensorRegister(kSequencerData, word);
    return true;
}

// The programme, once per unit; the sequencer's words only with its file.
void CRadUvaYH26KEZSdk::InitSensor()
{
    if (m_ProgrammeDone)
        return;
    const auto valueOr = [this](uint16_t reg, uint32_t fallback) {
        uint32_t value = 0;
        return ReadSensorRegister(reg, &value) ? value : fallback;
    };
    // These are read before the FPGA reset, and the later steps build on them; a failed read falls
    // back to the given value.
    const uint32_t a = valueOr(kControl, 0xD8);
    const uint32_t b = valueOr(kRearm, 0xE007);
    const uint32_t c = valueOr(0x3064, 0x1802);
    WriteFpgaRegister(kYH26FpgaReset, 1);
    Sleep(200);
    WriteFpgaRegister(kYH26FpgaReset, 0);
    Sleep(10);
    const KEZSTEP wake[] = {{kControl, uint16_t(a | 1)}, {0, 200, KEZ_PAUSE}};
    RunSteps(wake);
    const bool sequencer = LoadSequencer();
    // Bit 15 is cleared here so that the steps below can write the register low and then high:
    // 0xE007 goes out as 0x6007, then as 0xE007.
    const uint16_t b0 = uint16_t(b & 0x7FFF);
    const KEZSTEP rest[] = {
        {kControl, uint16_t(a & ~4u)}, {0, 200, KEZ_PAUSE}, {kRearm, b0}, {kControl, uint16_t(a | 4)},
        {0, 200, KEZ_PAUSE}, {kControl, uint16_t(a & ~4u)}, {0, 200, KEZ_PAUSE}, {kRearm, uint16_t(b0 | 0x8000)},
        {0, 200, KEZ_PAUSE}, {kControl, uint16_t(a | 4)}, {0, 200, KEZ_PAUSE},
        {0x302C, 2}, {0x302A, 8}, {0x302E, 2}, {0x3030, 44}, {0x30B0, 0x80}, {0, 100, KEZ_PAUSE},
        {0x3064, uint16_t(c & 0xFE7F)}, {0x3002, 0}, {0x3004, 0}, {0x3006, 959}, {0x3008, 1279}, {0x300A, 997},
        {0x300C, 1388}, {0x30B0, 0x480}, {0x3012, 100}, {0x30A2, 1}, {0x30A6, 1}, {kYH26KEZReadMode, 0},
        {kYH26Binning, 32}, {0x3028, 16}, {kControl, 0x10DC}, {kBlackLevel, 80},
    };
    RunSteps(rest);
    // Without the sequencer's words the mark stays 0, so the next call runs the whole programme
    // again and retries the file.
    m_ProgrammeDone = sequencer ? 1 : 0;
}

void CRadUvaYH26KEZSdk::OpenSettings()
{
    SetMirrorV(0);
    SetExtTrigger(0);
}

int32_t CRadUvaYH26KEZSdk::ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Odd sizes round up when binned: 5 columns give 3.
    const int32_t outWidth = mode == 1 ? (width + 1) / 2 : width;
    const int32_t outHeight = mode == 1 ? (height + 1) / 2 : height;
    // Impossible sizes are refused before the kept window or a register changes.
    if (!GeometryPossible(outWidth, outHeight))
        return 1;
    m_ReadoutMode = mode & 0x1F;
    KeepWindow(x, y, width, height);
    const uint32_t r = SensorValue(kYH26Binning);
    // Only the two low bits select binning: 0x20 becomes 0x22 in mode 1 and returns to 0x20 in
    // mode 0. Other modes keep the register as it is.
    const uint32_t binning = mode == 0 ? r & ~3u : mode == 1 ? (r & ~3u) + 2 : r;
    WriteSensorRegister(kYH26Binning, binning);
    ChangeSensor(0x30B0, 0xFFFF, 0x80);
    // End addresses are inclusive and cover a size rounded up to a multiple of 4: y 0 with height
    // 958 ends at 959. The last value is 1388 up to a width of 1280 and grows with the width
    // beyond that.
    const KEZSTEP window[] = {
        {0x3002, uint16_t(y)},
        {0x3004, uint16_t(x)},
        {0x3006, uint16_t(y + ((height + 3) & ~3) - 1)},
        {0x3008, uint16_t(x + ((width + 3) & ~3) - 1)},
        {0x300A, uint16_t(height + 30)},
        {0x300C, uint16_t(std::max(1388, width + 108))},
    };
    RunSteps(window);
    if (!ApplyGeometry(outWidth, outHeight, 4))
        return 1;
    AnnounceFrameSize(kAnnouncePauseMs, true);
    return 0;
}

int32_t CRadUvaYH26KEZSdk::SetExtTrigger(int32_t on)
{
    if (!WriteFpgaRegister(kFpgaTrigger, on ? 1 : 0))
        return 0;
    uint32_t v = 0;
    if (!ReadSensorRegister(kControl, &v))
        return 0;
    // On clears bit 2 and sets bits 8 and 11, off does the reverse: 0x10DC becomes 0x19D8 and then
    // 0x10DC again. The flag follows only when all three register accesses succeeded.
    if (!WriteSensorRegister(kControl, on ? (v & 0xFFFB) | 0x900 : (v & 0xF6FF) | 4))
        return 0;
    m_TriggerMode = on;
    return 1;
}

int32_t CRadUvaYH26KEZSdk::SetExtTrigger(int32_t on, int32_t)
{
    return SetExtTrigger(on);
}

int32_t CRadUvaYH26KEZSdk::SetMirrorH(int32_t on)
{
    PutReadModeBit(0x4000, on);
    uint32_t rearm = 0;
    if (ReadSensorRegister(kRearm, &rearm)) {
        // A bit 15 that is already set is cleared first, so the write after it always takes the
        // bit from 0 to 1.
        if (rearm & 0x8000)
            WriteSensorRegister(kRearm, rearm & 0x7FFF);
        WriteSensorRegister(kRearm, rearm | 0x8000);
    }
    m_MirrorH = on;
    return 0;
}

int32_t CRadUvaYH26KEZSdk::GetBlackLevel()
{
    return int32_t(SensorValue(kBlackLevel));
}

int32_t CRadUvaYH26KEZSdk::SetBlackLevel(int32_t level)
{
    return WriteSensorRegister(kBlackLevel, uint32_t(level));
}

int32_t CRadUvaYH26KEZSdk::GetBlackLevelDefault()
{
    return kBlackLevelDefault;
}
