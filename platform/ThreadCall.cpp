#include "platform/ThreadCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define ZM_TSAN_ACQUIRE(p) __tsan_acquire(p)
#define ZM_TSAN_RELEASE(p) __tsan_release(p)
#else
#define ZM_TSAN_ACQUIRE(p) ((void)(p))
#define ZM_TSAN_RELEASE(p) ((void)(p))
#endif

// Under AddressSanitizer the call events come from the sanitizer's own
// allocator: a block kept here and handed out again to the next call would
// hide a use of a delivered event, which the sanitizer's quarantine of freed
// blocks reports however many calls follow.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZM_EVENT_PLAIN_HEAP
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZM_EVENT_PLAIN_HEAP
#endif

namespace {

const QEvent::Type kCallEvent = QEvent::Type(QEvent::registerEventType());

#if !defined(ZM_EVENT_PLAIN_HEAP)
// The memory of call events, recycled: a thread that posts a call for
// every frame (a repaint request) allocates nothing once a few events have
// been delivered. Holds at most kKeptBlocks free blocks of one size (every
// call event's).
class CEventBlocks {
public:
    void* Take(size_t size)
    {
        {
            std::lock_guard lock(m_Lock);
            if (m_Free > 0)
                return m_Blocks[--m_Free];
        }
        return ::operator new(size);
    }
    void Give(void* block)
    {
        {
            std::lock_guard lock(m_Lock);
            if (m_Free < kKeptBlocks) {
                m_Blocks[m_Free++] = block;
                return;
            }
        }
        ::operator delete(block);
    }

    // Never destroyed: Qt deletes events still queued when the application
    // object goes, which may be after static destructors began.
    static CEventBlocks& Instance()
    {
        static CEventBlocks* blocks = new CEventBlocks;
        return *blocks;
    }

private:
    static constexpr int32_t kKeptBlocks = 64;
    std::mutex m_Lock;
    void* m_Blocks[kKeptBlocks] = {};
    int32_t m_Free = 0;
};
#endif

// One queued call. Everything in it is written before it is posted; the
// receiving thread acquires it before it runs or frees it.
class CCallEvent final : public QEvent {
public:
    CCallEvent(QObject* context, std::function<void()> work)
        : QEvent(kCallEvent), m_Context(context), m_Work(std::move(work))
    {
    }
    // Also reached when Qt drops the event unrun, on whichever thread that is.
    ~CCallEvent() override { ZM_TSAN_ACQUIRE(this); }

#if !defined(ZM_EVENT_PLAIN_HEAP)
    static void* operator new(size_t size) { return CEventBlocks::Instance().Take(size); }
    static void operator delete(void* block) { CEventBlocks::Instance().Give(block); }
#endif

    void Run()
    {
        ZM_TSAN_ACQUIRE(this);
        if (m_Context && m_Work)
            m_Work();
    }

private:
    QPointer<QObject> m_Context;
    std::function<void()> m_Work;
};

// Receives the calls of the thread it lives on.
class CCallReceiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        ZM_TSAN_ACQUIRE(e);  // a call event's type was written on the posting thread
        if (e->type() != kCallEvent)
            return QObject::event(e);
        static_cast<CCallEvent*>(e)->Run();
        return true;
    }
};

// The receiver of the user-interface thread; our windows all live there.
QObject* UiReceiver()
{
    static QObject* receiver = [] {
        auto* r = new CCallReceiver;
        r->moveToThread(qApp->thread());
        return r;
    }();
    return receiver;
}

struct CALLSTATE {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool ran = false;
};

// Marks a waited-for call done when the queued work is destroyed, whether it
// ran or was dropped.
class CDoneSignal {
public:
    explicit CDoneSignal(std::shared_ptr<CALLSTATE> state) : m_State(std::move(state)) {}
    ~CDoneSignal()
    {
        std::lock_guard guard(m_State->lock);
        m_State->done = true;
        m_State->changed.notify_all();
    }
    CDoneSignal(const CDoneSignal&) = delete;
    CDoneSignal& operator=(const CDoneSignal&) = delete;

    void MarkRan()
    {
        std::lock_guard guard(m_State->lock);
        m_State->ran = true;
    }

private:
    std::shared_ptr<CALLSTATE> m_State;
};

}  // namespace

void PostToObjectThread(QObject* context, std::function<void()> work)
{
    if (!context || !qApp)
        return;
    if (context->thread() != qApp->thread()) {
        // Not one of our windows: Qt's own queued call.
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context, [guard, work = std::move(work)] {
                if (guard)
                    work();
            },
            Qt::QueuedConnection);
        return;
    }
    auto* event = new CCallEvent(context, std::move(work));
    ZM_TSAN_RELEASE(event);
    QCoreApplication::postEvent(UiReceiver(), event);
}

bool CallOnObjectThreadAndWait(QObject* context, std::function<void()> work)
{
    if (!context)
        return false;
    if (context->thread() == QThread::currentThread()) {
        work();
        return true;
    }
    auto state = std::make_shared<CALLSTATE>();
    {
        auto signal = std::make_shared<CDoneSignal>(state);
        PostToObjectThread(context, [work = std::move(work), signal] {
            work();
            signal->MarkRan();
        });
    }
    std::unique_lock guard(state->lock);
    state->changed.wait(guard, [&] { return state->done; });
    return state->ran;
}

void PrepareUiThreadCalls()
{
    if (qApp)
        UiReceiver();
}
