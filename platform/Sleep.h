#pragma once
// Waits of the camera code (a pause between two register writes, the gap
// between two bytes on a serial line). Tests install a sleep of their own so
// that fixed waits cost no time and can be counted.
#include <cstdint>

void Sleep(uint32_t milliseconds);

// Tests: Sleep calls function(milliseconds) until a null function restores
// the real wait. The function is called from any thread. Answers the
// function installed before.
using SleepFunction = void (*)(uint32_t milliseconds);
SleepFunction SetSleepFunction(SleepFunction function);
