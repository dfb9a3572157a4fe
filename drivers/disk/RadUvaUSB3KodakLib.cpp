/*
 * Sizes one half-frame transfer from the current window, so that two of them carry a whole binned
 * frame.
 */
#include "drivers/disk/RadUvaUSB3KodakLib.h"

CRadUvaUSB3KodakLib::~CRadUvaUSB3KodakLib() = default;

uint32_t CRadUvaUSB3KodakLib::GetBinnedSize()
{
    const int32_t divisor = BinningDivisor(m_RoiMode);
    const uint64_t half = uint64_t(m_RoiWidth / divisor) * uint64_t(m_RoiHeight / divisor) / 2;
    return uint32_t((half + USB3DISK_SECTOR - 1) / USB3DISK_SECTOR * USB3DISK_SECTOR);
}
