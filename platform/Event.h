#pragma once
// An event object with manual- and auto-reset behaviour and timed waits.
#include <condition_variable>
#include <cstdint>
#include <mutex>

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;

class CEvent {
public:
    explicit CEvent(bool manualReset, bool initialState = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // WAIT_OBJECT_0 when signalled within the time, else WAIT_TIMEOUT.
    // An auto-reset event is reset by the wait that it releases.
    uint32_t Wait(uint32_t milliseconds = INFINITE);

private:
    const bool m_ManualReset;
    bool m_State;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
};
