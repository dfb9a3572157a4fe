#pragma once
// Paces the ROIC link's fixed waits by a simulated board: kept apart from
// the board itself, since the board serves the benchmarks as well and its
// pacing reports a board that took nothing as a test failure.
#include "drivers/roic/RoicLink.h"
#include "tests/support/SimRoicBoard.h"

#include <cstdint>

namespace zmtest {

// While it lives, every fixed wait of the ROIC link (the gap between two
// bytes it writes) lasts until the board has taken what was written, as a
// real line carries each byte before the next one goes: a board set to go
// away after a number of bytes received is gone before the program writes
// the next one, however late its thread runs.
class CPacedLine {
public:
    explicit CPacedLine(CSimRoicBoard& board);
    ~CPacedLine();
    CPacedLine(const CPacedLine&) = delete;
    CPacedLine& operator=(const CPacedLine&) = delete;

private:
    static void Pace(uint32_t milliseconds);
    RoicSleepFunction m_Previous;
};

}  // namespace zmtest
