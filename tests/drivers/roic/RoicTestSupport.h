#pragma once
// Helpers of the ROIC tests: waiting for a condition with a bound, fixed
// waits of the controller that cost no time, and short read limits.
#include "drivers/roic/RoicLink.h"
#include "platform/Sleep.h"
#include "tests/support/Await.h"

#include <chrono>
#include <functional>
#include <thread>

namespace zmtest {

// True as soon as `ready` holds; false after `seconds`.
inline bool WaitUntil(const std::function<bool()>& ready, int seconds = 10)
{
    return bool(Await(ready, "the ROIC link", [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
                      std::chrono::seconds(seconds)));
}

inline void NoWait(uint32_t) {}

// The byte gaps and register pauses take no time while it lives: the
// link's own and the program's.
struct CNoWaits {
    CNoWaits()
    {
        SetSleepFunction(&NoWait);
        RoicSetSleepFunction(&NoWait);
    }
    ~CNoWaits()
    {
        SetSleepFunction(nullptr);
        RoicSetSleepFunction(nullptr);
    }
};

// Read limits far beyond what a board's thread kept waiting on a busy
// machine takes: only the line's faults end a read.
constexpr uint32_t kPatientSilenceMs = 60000;
constexpr uint32_t kPatientFrameMs = 120000;

// The link's silence limit and frame deadline while it lives.
struct CReadLimits {
    CReadLimits(uint32_t silenceMs, uint32_t frameMs) { RoicSetReadLimits(silenceMs, frameMs); }
    ~CReadLimits() { RoicSetReadLimits(0, 0); }
};

}  // namespace zmtest
