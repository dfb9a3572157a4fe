#pragma once
// Writes a recording as an AVI file of uncompressed frames.
#include <cstdio>

class CAviWriter {
public:
    CAviWriter() = default;
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    bool IsOpen() const { return m_File != nullptr; }
    void Close();

private:
    std::FILE* m_File = nullptr;
};
