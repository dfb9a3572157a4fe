#pragma once
// The right to real-time scheduling levels, which the capture threads of the
// USB cameras ask for. A simulated device answers a transfer at once, where
// a real one keeps the thread waiting for the bus: a capture thread at a
// real-time level then never waits, and on a busy machine takes its core
// from the test's own threads and every other test process. The test
// programs run without that right, as a user's account does; a test of the
// priority itself takes it back for its own length.
namespace zmtest {

// Takes the right out of, or back into, the calling thread's effective
// capabilities (CAP_SYS_NICE) and the process's soft real-time priority
// limit (as high as its hard limit lets, or none); threads made afterwards
// inherit it. Giving the right back gives only what the process had; a
// step the system refuses is left out (the priority test shows the result).
void SetRealTimeRight(bool held);

// The scheduling of a thread (pthread_getschedparam), and whether the
// system granted what was asked for it.
struct THREADSCHEDULING {
    bool granted = false;
    int policy = -1;
    int priority = -1;
};

// What the program's capture level (SetCaptureThreadPriority) gives a new
// thread with the right as the process holds it now.
THREADSCHEDULING CaptureLevelOfANewThread();

// Holds the right for the length of a test, then gives it up again.
class CRealTimeRight {
public:
    CRealTimeRight();
    ~CRealTimeRight();
    CRealTimeRight(const CRealTimeRight&) = delete;
    CRealTimeRight& operator=(const CRealTimeRight&) = delete;
};

}  // namespace zmtest
