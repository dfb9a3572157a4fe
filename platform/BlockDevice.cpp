/*
 * Moves whole sectors between aligned memory and an open descriptor. OpenBlockNode yields a
 * descriptor, LogicalSectorSize measures it and AdoptBlockDescriptor turns it into a device that
 * owns it. Reads and writes are checked for alignment first, then repeated until complete, with
 * errno sorted into gone or failed.
 */
#include "platform/BlockDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Buffers of this size or more are mapped rather than taken from the heap.
constexpr size_t kMappedBufferBytes = size_t(64) << 10;

size_t RoundUp(size_t bytes, size_t unit)
{
    // Integer division drops the remainder: 513 bytes in units of 512 give 1024 / 512 * 512 =
    // 1024, while 512 stays 512 and 0 stays 0.
    return (bytes + unit - 1) / unit * unit;
}

BLOCKIO ErrorOf(int error)
{
    // These four codes mean that the device or its medium has disappeared; any other error leaves
    // the device counted as present.
    return error == ENODEV || error == ENXIO || error == ENOMEDIUM || error == ESHUTDOWN ? BLOCKIO::Gone
                                                                                           : BLOCKIO::Failed;
}

// Moves all bytes with step (pread or pwrite), resuming after short
// transfers and interrupted calls.
template <typename Step>
BLOCKIO Complete(size_t bytes, Step step)
{
    size_t done = 0;
    while (done < bytes) {
        // The step receives the bytes already moved and adds them to both buffer and offset, so a
        // retry carries on where the last transfer ended.
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return ErrorOf(errno);
        if (moved == 0)
            return BLOCKIO::Failed;  // the end of the device
        done += size_t(moved);
    }
    return BLOCKIO::Done;
}

}  // namespace

void CAlignedBuffer::CFree::operator()(uint8_t* bytes) const
{
    std::free(bytes);
}

CAlignedBuffer::CAlignedBuffer(size_t bytes) : m_Size(RoundUp(bytes, BLOCK_SECTOR_BYTES))
{
    if (m_Size == 0)
        return;
    if (m_Size >= kMappedBufferBytes) {
        m_Mapped = CMappedBuffer(m_Size, BLOCK_BUFFER_ALIGN);
        m_Data = m_Mapped.get();
    } else {
        // aligned_alloc is given a multiple of the alignment: a 512-byte buffer takes 4096 bytes
        // from the heap, but only its 512 are cleared and reported by Size.
        m_Heap.reset(static_cast<uint8_t*>(std::aligned_alloc(BLOCK_BUFFER_ALIGN, RoundUp(m_Size, BLOCK_BUFFER_ALIGN))));
        m_Data = m_Heap.get();
        if (m_Data)
            std::memset(m_Data, 0, m_Size);
    }
    // A failed allocation shows as null data with size 0, so callers can test either one.
    if (!m_Data)
        m_Size = 0;
}

bool IsSectorAligned(uint64_t offset, const void* buffer, size_t bytes)
{
    return bytes != 0 && buffer && offset % BLOCK_SECTOR_BYTES == 0 && bytes % BLOCK_SECTOR_BYTES == 0 &&
           reinterpret_cast<uintptr_t>(buffer) % BLOCK_SECTOR_BYTES == 0;
}

CDescriptorBlockDevice::CDescriptorBlockDevice(int fd) : m_Fd(fd) {}

CDescriptorBlockDevice::~CDescriptorBlockDevice()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

BLOCKIO CDescriptorBlockDevice::Read(uint64_t offset, void* buffer, size_t bytes)
{
    if (!IsSectorAligned(offset, buffer, bytes))
        return BLOCKIO::Failed;
    auto* bytesOut = static_cast<uint8_t*>(buffer);
    return Complete(bytes, [&](size_t done) {
        return pread(m_Fd, bytesOut + done, bytes - done, off_t(offset + done));
    });
}

BLOCKIO CDescriptorBlockDevice::Write(uint64_t offset, const void* buffer, size_t bytes)
{
    if (!IsSectorAligned(offset, buffer, bytes))
        return BLOCKIO::Failed;
    const auto* bytesIn = static_cast<const uint8_t*>(buffer);
    return Complete(bytes, [&](size_t done) {
        return pwrite(m_Fd, bytesIn + done, bytes - done, off_t(offset + done));
    });
}

uint32_t LogicalSectorSize(int fd)
{
    struct stat info = {};
    if (fstat(fd, &info) != 0)
        return 0;
    if (S_ISREG(info.st_mode))
        return BLOCK_SECTOR_BYTES;
    int size = 0;
    if (!S_ISBLK(info.st_mode) || ioctl(fd, BLKSSZGET, &size) != 0 || size <= 0)
        return 0;
    return uint32_t(size);
}

std::unique_ptr<IBlockDevice> AdoptBlockDescriptor(int fd, uint32_t sectorSize)
{
    if (fd < 0)
        return nullptr;
    // The descriptor already belongs to this function, so a refusal has to close it or it would
    // leak.
    if (sectorSize != BLOCK_SECTOR_BYTES) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<CDescriptorBlockDevice>(fd);
}

int OpenBlockNode(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_DIRECT | O_CLOEXEC);
    // EINVAL is how open reports that O_DIRECT is not supported; any other error is final and is
    // left in errno.
    if (fd >= 0 || errno != EINVAL)
        return fd;
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return open(path.c_str(), flags | O_CLOEXEC);
}
