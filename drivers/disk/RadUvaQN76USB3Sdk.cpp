/*
 * Sizes and unpacks frames whose rows carry fill bytes after the pixels. The window mode divides
 * both row length and row count, and the size and the copy use the same divisor, so they must
 * change together.
 */
#include "drivers/disk/RadUvaQN76USB3Sdk.h"

#include <cstring>

namespace {

constexpr uint32_t kRowBytes = 672;

uint32_t Divisor(int32_t mode)
{
    return mode == 1 ? 2 : mode == 2 ? 4 : mode == 3 ? 8 : 1;
}

}  // namespace

CRadUvaQN76USB3Sdk::CRadUvaQN76USB3Sdk() : CRadUvaUSB3CCDLib(38) {}

uint32_t CRadUvaQN76USB3Sdk::GetFrameBufferSize()
{
    const uint32_t divisor = Divisor(m_RoiMode);
    const uint64_t bytes = uint64_t(kRowBytes / divisor) * uint64_t(m_RoiHeight / int32_t(divisor));
    // A full frame is 672 x 494 = 331,968 bytes, which rounds up to 332,288.
    return uint32_t((bytes + USB3DISK_SECTOR - 1) / USB3DISK_SECTOR * USB3DISK_SECTOR);
}

void CRadUvaQN76USB3Sdk::CopyOut(void* destination, const uint8_t* slot)
{
    const uint32_t divisor = Divisor(m_RoiMode);
    const size_t width = size_t(m_RoiWidth / int32_t(divisor));
    // In mode 3 a full row has 82 pixels and takes 84 bytes; the 2 padding bytes are left
    // unwritten.
    const size_t stride = (width + 3) / 4 * 4;
    const int32_t rows = m_RoiHeight / int32_t(divisor);
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < rows; ++i)
        std::memcpy(out + size_t(i) * stride, slot + size_t(i) * (kRowBytes / divisor), width);
}
