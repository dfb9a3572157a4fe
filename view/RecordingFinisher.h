#pragma once
// Finishes the files of an image window's recordings off the window's
// thread: an MP4 file's end (the encoder's last frames and the index) and an
// AVI file's indexes may take seconds for a large file, during which the
// window keeps answering. One finish runs at a time, each after the one
// before, so files are finished in the order their recordings stopped.
// After each finish the heap's freed pages (the encoder's, the muxer's) go
// back to the system.
//
// Run is called on the window's thread; the work runs on a thread of the
// finisher's own, which the next Run, Wait or the destructor joins. Run and
// Wait are called by one thread at a time (the window's, or the thread it
// waits for).
#include <atomic>
#include <functional>
#include <thread>

class CRecordingFinisher {
public:
    CRecordingFinisher() = default;
    // Waits for the finish that runs: a window that goes leaves no file
    // half finished.
    ~CRecordingFinisher();
    CRecordingFinisher(const CRecordingFinisher&) = delete;
    CRecordingFinisher& operator=(const CRecordingFinisher&) = delete;

    // Starts work on the finisher's thread, once the finish before has ended.
    void Run(std::function<void()> work);
    // True while a finish runs.
    bool Busy() const { return m_Busy.load(std::memory_order_acquire); }
    // Returns once no finish runs.
    void Wait();

private:
    std::thread m_Thread;
    std::atomic<bool> m_Busy{false};
};
