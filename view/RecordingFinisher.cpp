/*
 * Runs each piece of work on a thread of its own, joined before the next begins, with a flag that
 * is set meanwhile.
 */
#include "view/RecordingFinisher.h"

#include "platform/HeapArenas.h"

#include <pthread.h>
#include <utility>

CRecordingFinisher::~CRecordingFinisher()
{
    Wait();
}

void CRecordingFinisher::Run(std::function<void()> work)
{
    // Assigning to a thread that is still joinable would call std::terminate.
    Wait();
    // Set before the thread starts, so Busy has no gap while the thread comes up.
    m_Busy.store(true, std::memory_order_release);
    m_Thread = std::thread([this, work = std::move(work)] {
        pthread_setname_np(pthread_self(), "zm-rec-finish");
        work();
        ReturnFreeHeap();
        m_Busy.store(false, std::memory_order_release);
    });
}

void CRecordingFinisher::Wait()
{
    if (m_Thread.joinable())
        m_Thread.join();
}
