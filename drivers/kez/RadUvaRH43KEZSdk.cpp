/*
 * Supplies one sensor model as a row of numbers and register lists, which the constructor hands to
 * the base class that runs the camera. Only the mirrors are programmed here, through one shared
 * register whose other bits must survive each change.
 */
#include "drivers/kez/RadUvaRH43KEZSdk.h"

#include <iterator>

namespace {

constexpr uint16_t kRH43KEZTelling[][2] = {{0, 514},  {2, 256},   {4, 0},      {5, 720},    {6, 132},   {7, 1288},
                                    {14, 802}, {15, 1598}, {35, 12850}, {36, 12850}, {46, 2944}};
constexpr uint16_t kRH43KEZFirst[][2] = {{0x8000, 13}, {0x8001, 832}, {0x8002, 18436}, {0x8004, 17}};
// The 8-bit floor with the trigger off is 124 at b + 124, as every other
// floor whose threshold it is.
constexpr KEZRHMODEL kRH43KEZRow = {"RH43-KEZ", {"RUvoRH43KEZ", "RUvoY73UVKEZ"}, 1280, 720, 1, 0, 64, 962, 124, 135,
                             kRH43KEZTelling, std::size(kRH43KEZTelling), kRH43KEZFirst, std::size(kRH43KEZFirst), false, false, true};
constexpr uint16_t kRH43MirrorRegister = 2;

}  // namespace

const KEZRHMODEL& CRadUvaRH43KEZSdk::ModelRow()
{
    return kRH43KEZRow;
}

CRadUvaRH43KEZSdk::CRadUvaRH43KEZSdk(int32_t variant) : CRadUvaRH24KEZSdk(variant, kRH43KEZRow) {}

int32_t CRadUvaRH43KEZSdk::SetMirrorH(int32_t on)
{
    const uint32_t r = SensorValue(kRH43MirrorRegister);
    // The bit works inverted: with register 2 at 3, turning the mirror on writes 1 and turning it
    // off writes 3 again.
    WriteOpened(kRH43MirrorRegister, on ? r & ~2u : r | 2u);
    m_MirrorH = on ? 1 : 0;
    return 0;
}

int32_t CRadUvaRH43KEZSdk::SetMirrorV(int32_t on)
{
    const uint32_t r = SensorValue(kRH43MirrorRegister);
    WriteOpened(kRH43MirrorRegister, on ? r & ~1u : r | 1u);
    m_MirrorV = on ? 1 : 0;
    return 0;
}
