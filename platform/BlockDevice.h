#pragma once
// Raw sector access to a disk: whole 512-byte sectors at byte offsets that
// are multiples of 512, into buffers aligned for direct I/O. A disk that is
// unplugged answers "gone" from then on; other errors are "failed".
#include "platform/MappedBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr size_t BLOCK_SECTOR_BYTES = 512;
constexpr size_t BLOCK_BUFFER_ALIGN = 4096;

enum class BLOCKIO : int32_t {
    Done = 0,
    Failed = 1,  // refused (misaligned, read-only, beyond the end) or an I/O error
    Gone = 2,    // the device is no longer there
};

class IBlockDevice {
public:
    virtual ~IBlockDevice() = default;
    virtual BLOCKIO Read(uint64_t offset, void* buffer, size_t bytes) = 0;
    virtual BLOCKIO Write(uint64_t offset, const void* buffer, size_t bytes) = 0;
};

// Zero-filled bytes at a BLOCK_BUFFER_ALIGN boundary; the size is rounded up
// to whole sectors. Large buffers (frame slots) are mapped from the system,
// so that making a ring of them clears nothing.
class CAlignedBuffer {
public:
    explicit CAlignedBuffer(size_t bytes = 0);
    CAlignedBuffer(CAlignedBuffer&&) = delete;
    CAlignedBuffer& operator=(CAlignedBuffer&&) = delete;
    uint8_t* Data() { return m_Data; }
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    struct CFree {
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t, CFree> m_Heap;
    CMappedBuffer m_Mapped;
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

// True when offset, byte count and buffer address all fall on sector bounds
// and the count is not 0.
bool IsSectorAligned(uint64_t offset, const void* buffer, size_t bytes);

// A device over an open descriptor, which it owns and closes. Reads and
// writes loop until every byte moved; misaligned calls are refused.
class CDescriptorBlockDevice : public IBlockDevice {
public:
    explicit CDescriptorBlockDevice(int fd);
    ~CDescriptorBlockDevice() override;
    CDescriptorBlockDevice(const CDescriptorBlockDevice&) = delete;
    CDescriptorBlockDevice& operator=(const CDescriptorBlockDevice&) = delete;

    BLOCKIO Read(uint64_t offset, void* buffer, size_t bytes) override;
    BLOCKIO Write(uint64_t offset, const void* buffer, size_t bytes) override;

private:
    int m_Fd;
};

// The logical sector size of a block device node, 512 for a regular file,
// 0 for anything else.
uint32_t LogicalSectorSize(int fd);

// Takes ownership of fd: a device when the sector size is 512, else the
// descriptor is closed and the answer is null (4K-sector disks are refused).
std::unique_ptr<IBlockDevice> AdoptBlockDescriptor(int fd, uint32_t sectorSize);

// Opens a node (or a disk-image file) for direct I/O with the given open
// flags (O_RDONLY, O_RDWR, O_EXCL). A regular file on a file system that
// refuses direct I/O is opened buffered instead; a block device never is.
// -1 on failure.
int OpenBlockNode(const std::string& path, int flags);
