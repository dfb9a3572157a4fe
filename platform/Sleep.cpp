/*
 * Waits through an installed function when there is one, else through the standard thread sleep.
 */
#include "platform/Sleep.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<SleepFunction> g_SleepFunction{nullptr};
}  // namespace

void Sleep(uint32_t milliseconds)
{
    // Loaded once, so that a concurrent exchange cannot put null between test and call.
    if (SleepFunction function = g_SleepFunction.load()) {
        function(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction SetSleepFunction(SleepFunction function)
{
    return g_SleepFunction.exchange(function);
}
