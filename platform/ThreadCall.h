#pragma once
// Calls that cross to the thread of a QObject (the user-interface thread for
// windows). Every queued call from a worker thread goes through these two,
// never through QMetaObject::invokeMethod with a functor: the hand-over is a
// Qt event of our own whose order ThreadSanitizer is told about (Qt's event
// queue is not built with it), so the tests see our real races and only
// those.
#include <functional>

class QObject;

// Queues work to run on context's thread and returns at once. The work is
// dropped (destroyed without running) when context goes first. From
// context's own thread the work is queued too, never run at once.
void PostToObjectThread(QObject* context, std::function<void()> work);

// Runs work on context's thread and returns after it has run (true) or was
// dropped (false). On context's own thread the work runs at once. Never call
// it from a thread that context's thread may be waiting for.
bool CallOnObjectThreadAndWait(QObject* context, std::function<void()> work);

// Makes the receiver of the calls to the user-interface thread, on that
// thread: the program does so at its start, before any other thread posts,
// so that every object a call passes on its way there was made there.
void PrepareUiThreadCalls();
