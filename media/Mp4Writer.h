#pragma once
// Writes a recording as an H.264 MP4 file.
#include <mutex>

class CMp4Writer {
public:
    CMp4Writer() = default;
    ~CMp4Writer();
    CMp4Writer(const CMp4Writer&) = delete;
    CMp4Writer& operator=(const CMp4Writer&) = delete;

    bool IsOpen() const;
    // Finishes an open recording; nothing when idle.
    void Finalize();

private:
    mutable std::mutex m_Lock;
    bool m_Open = false;
};
