#pragma once
#include <atomic>
#include <cstdint>

// Holds one reader of a ring slot while it lives.
class CSlotReader {
public:
    CSlotReader(std::atomic<int32_t>* readers, int32_t slot) : m_Count(readers[slot]) { m_Count.fetch_add(1); }
    ~CSlotReader() { m_Count.fetch_sub(1); }
    CSlotReader(const CSlotReader&) = delete;
    CSlotReader& operator=(const CSlotReader&) = delete;

private:
    std::atomic<int32_t>& m_Count;
};
