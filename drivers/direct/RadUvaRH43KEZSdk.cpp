/*
 * Hands this model's constants to the shared code of CRadUvaRH24KEZSdk and replaces the two mirror
 * switches. Both switches change a single bit of sensor register 2, starting from SensorValue so
 * that the other bits stay.
 */
#include "drivers/direct/RadUvaRH43KEZSdk.h"

#include <iterator>

namespace {

constexpr uint16_t kTelling[][2] = {{0, 514},  {2, 256},   {4, 0},      {5, 720},    {6, 132},   {7, 1288},
                                    {14, 802}, {15, 1598}, {35, 12850}, {36, 12850}, {46, 2944}};
constexpr uint16_t kFirst[][2] = {{0x8000, 13}, {0x8001, 832}, {0x8002, 18436}, {0x8004, 17}};
// The 8-bit floor with the trigger off is 124 at b + 124, as every other
// floor whose threshold it is.
constexpr KEZRHMODEL kRow = {"RH43-KEZ", {"RUvoRH43KEZ", "RUvoY73UVKEZ"}, 1280, 720, 1, 0, 64, 962, 124, 135,
                             kTelling, std::size(kTelling), kFirst, std::size(kFirst), false, false, true};
constexpr uint16_t kMirrorRegister = 2;

}  // namespace

const KEZRHMODEL& CRadUvaRH43KEZSdk::ModelRow()
{
    return kRow;
}

CRadUvaRH43KEZSdk::CRadUvaRH43KEZSdk(int32_t variant) : CRadUvaRH24KEZSdk(variant, kRow) {}

int32_t CRadUvaRH43KEZSdk::SetMirrorH(int32_t on)
{
    // The bit is inverted, set meaning not mirrored: from 3, on writes 1 and off writes 3.
    const uint32_t r = SensorValue(kMirrorRegister);
    WriteOpened(kMirrorRegister, on ? r & ~2u : r | 2u);
    // The flag is kept whatever the write did, and the answer is 0 in either case.
    m_MirrorH = on ? 1 : 0;
    return 0;
}

int32_t CRadUvaRH43KEZSdk::SetMirrorV(int32_t on)
{
    const uint32_t r = SensorValue(kMirrorRegister);
    WriteOpened(kMirrorRegister, on ? r & ~1u : r | 1u);
    m_MirrorV = on ? 1 : 0;
    return 0;
}
