#pragma once
// A block of memory taken straight from the system for buffers of many
// megabytes (frame rings, transfer staging): it reads as zeros and costs no
// memory until a page of it is first written, so a large buffer that a
// transfer only partly fills stays cheap. A page that may not be touched
// lies on either side, and the block starts on its alignment (64 bytes
// unless asked otherwise) as close to the page behind it as that allows, so
// that an overrun faults at once instead of spoiling other data.
//
// A ring of frames takes its blocks in one piece: `count` blocks of the same
// size, each between pages that may not be touched, made and given back
// with one call to the system each.
#include <cstddef>
#include <cstdint>

class CMappedBuffer {
public:
    CMappedBuffer() = default;
    // `count` blocks of `bytes` (none for 0) each starting on a multiple of
    // `alignment` (a power of two up to a page); empty when the system has
    // no room.
    explicit CMappedBuffer(size_t bytes, size_t alignment = 64, size_t count = 1) noexcept;
    ~CMappedBuffer();
    CMappedBuffer(CMappedBuffer&& other) noexcept;
    CMappedBuffer& operator=(CMappedBuffer&& other) noexcept;
    CMappedBuffer(const CMappedBuffer&) = delete;
    CMappedBuffer& operator=(const CMappedBuffer&) = delete;

    uint8_t* get() const { return m_Data; }
    // Block `index` (0 up to count() - 1).
    uint8_t* get(size_t index) const { return m_Data + index * m_Stride; }
    size_t size() const { return m_Bytes; }  // of each block
    size_t count() const { return m_Count; }
    explicit operator bool() const { return m_Data != nullptr; }
    // Gives the block back to the system (under AddressSanitizer its
    // addresses stay out of use for a while, so that a use of it faults).
    void reset() noexcept;

private:
    void* m_Mapping = nullptr;
    size_t m_MappingBytes = 0;
    uint8_t* m_Data = nullptr;
    size_t m_Bytes = 0;
    size_t m_Stride = 0;  // from one block to the next
    size_t m_Count = 0;
};
