#pragma once
// The millisecond clock of frame timing, timers and time-outs: a steady
// clock as a 32-bit count that wraps after about 49.7 days, so differences
// are taken unsigned. Tests install a clock of their own.
#include <cstdint>

uint32_t GetTickCount();

// Tests: GetTickCount answers source() until a null source restores the
// steady clock. The source is called from any thread.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);
