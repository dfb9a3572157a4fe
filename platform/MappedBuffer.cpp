#include "platform/MappedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <utility>

// Under AddressSanitizer a block given back stays out of use for a while, as
// the sanitizer keeps freed heap blocks: its memory goes back to the system
// at once, but its addresses are kept and may not be touched until blocks of
// kQuarantineBytes more, or kQuarantineCount more blocks, were given back
// after it (each kept block is a mapping of the process, of which the system
// allows some tens of thousands). A use after the block was
// given back then faults and is reported, instead of landing in a block made
// since at the same address.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZM_MAPPED_QUARANTINE
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZM_MAPPED_QUARANTINE
#endif

namespace {

size_t PageBytes()
{
    static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

#if defined(ZM_MAPPED_QUARANTINE)
constexpr size_t kQuarantineBytes = size_t(4) << 30;
constexpr size_t kQuarantineCount = 1024;

// The mappings given back whose addresses are still kept, oldest first.
class CMappingQuarantine {
public:
    static CMappingQuarantine& Process()
    {
        static CMappingQuarantine* quarantine = new CMappingQuarantine;  // in use until the very end
        return *quarantine;
    }

    void Keep(void* mapping, size_t bytes)
    {
        // A mapping of its own over the same addresses drops the pages and
        // leaves addresses that may not be touched.
        if (mmap(mapping, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) ==
            MAP_FAILED) {
            munmap(mapping, bytes);
            return;
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Kept.emplace_back(mapping, bytes);
        m_Bytes += bytes;
        while (m_Bytes > kQuarantineBytes || m_Kept.size() > kQuarantineCount) {
            munmap(m_Kept.front().first, m_Kept.front().second);
            m_Bytes -= m_Kept.front().second;
            m_Kept.pop_front();
        }
    }

private:
    std::mutex m_Lock;
    std::deque<std::pair<void*, size_t>> m_Kept;
    size_t m_Bytes = 0;
};
#endif

void GiveBack(void* mapping, size_t bytes)
{
#if defined(ZM_MAPPED_QUARANTINE)
    CMappingQuarantine::Process().Keep(mapping, bytes);
#else
    munmap(mapping, bytes);
#endif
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
        GiveBack(m_Mapping, m_MappingBytes);
    m_Mapping = nullptr;
    m_MappingBytes = 0;
    m_Data = nullptr;
    m_Bytes = 0;
    m_Stride = 0;
    m_Count = 0;
}
