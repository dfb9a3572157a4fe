#pragma once
// A millisecond clock the test moves by hand. While an object lives,
// GetTickCount answers its time; the steady clock comes back when it goes.
#include "platform/TickCount.h"

#include <atomic>
#include <cstdint>

class CFakeClock {
public:
    explicit CFakeClock(uint32_t start = 1000);
    ~CFakeClock();
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    void Set(uint32_t ms) { s_Now.store(ms); }
    void Advance(uint32_t ms) { s_Now.fetch_add(ms); }
    uint32_t Now() const { return s_Now.load(); }

private:
    static uint32_t Read() { return s_Now.load(); }
    static std::atomic<uint32_t> s_Now;
};
