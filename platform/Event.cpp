#include "platform/Event.h"

#include <chrono>

CEvent::CEvent(bool manualReset, bool initialState)
    : m_ManualReset(manualReset), m_State(initialState)
{
}

void CEvent::Set()
{
    // Notified under the lock, so that a waiter woken by this call may
    // destroy the event as soon as its wait returns.
    std::lock_guard lock(m_Mutex);
    m_State = true;
    if (m_ManualReset)
        m_Cond.notify_all();
    else
        m_Cond.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_Mutex);
    m_State = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_Mutex);
    return m_State;
}

uint32_t CEvent::Wait(uint32_t milliseconds)
{
    std::unique_lock lock(m_Mutex);
    const auto ready = [this] { return m_State; };
    if (milliseconds == INFINITE)
        m_Cond.wait(lock, ready);
    else if (!m_Cond.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return WAIT_TIMEOUT;
    if (!m_ManualReset)
        m_State = false;
    return WAIT_OBJECT_0;
}
