#include "platform/MappedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace {

size_t PageBytes()
{
    static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

}  // namespace

CMappedBuffer::CMappedBuffer(size_t bytes, size_t alignment, size_t count) noexcept
{
    const size_t page = PageBytes();
    if (bytes == 0 || bytes > SIZE_MAX - 3 * page || count == 0 || alignment == 0 || alignment > page ||
        (alignment & (alignment - 1)) != 0)
        return;
    const size_t inner = (bytes + page - 1) / page * page;
    const size_t stride = inner + page;
    if (count > (SIZE_MAX - page) / stride)
        return;
    const size_t total = count * stride + page;
    void* mapping = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    uint8_t* first = static_cast<uint8_t*>(mapping) + page;
    for (size_t i = 0; i < count; ++i) {
        if (mprotect(first + i * stride, inner, PROT_READ | PROT_WRITE) != 0) {
            munmap(mapping, total);
            return;
        }
    }
    m_Mapping = mapping;
    m_MappingBytes = total;
    m_Data = first + (inner - bytes) / alignment * alignment;
    m_Bytes = bytes;
    m_Stride = stride;
    m_Count = count;
}

CMappedBuffer::~CMappedBuffer()
{
    reset();
}

CMappedBuffer::CMappedBuffer(CMappedBuffer&& other) noexcept
{
    *this = std::move(other);
}

CMappedBuffer& CMappedBuffer::operator=(CMappedBuffer&& other) noexcept
{
    if (this != &other) {
        reset();
        m_Mapping = std::exchange(other.m_Mapping, nullptr);
        m_MappingBytes = std::exchange(other.m_MappingBytes, 0);
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Bytes = std::exchange(other.m_Bytes, 0);
        m_Stride = std::exchange(other.m_Stride, 0);
        m_Count = std::exchange(other.m_Count, 0);
    }
    return *this;
}

void CMappedBuffer::reset() noexcept
{
    if (m_Mapping)
        munmap(m_Mapping, m_MappingBytes);
    m_Mapping = nullptr;
    m_MappingBytes = 0;
    m_Data = nullptr;
    m_Bytes = 0;
    m_Stride = 0;
    m_Count = 0;
}
