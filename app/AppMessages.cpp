/*
 * Hands a message to a QObject that also implements CMessageTarget, either waiting for the
 * handler's answer or queueing the call on the object's thread. Objects without that interface are
 * refused before anything is scheduled.
 */
#include "app/AppMessages.h"

#include "platform/ThreadCall.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace {

CMessageTarget* TargetOf(QObject* object)
{
    return object ? dynamic_cast<CMessageTarget*>(object) : nullptr;
}

}  // namespace

LRESULT SendMessageW(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CMessageTarget* receiver = TargetOf(target);
    if (!receiver)
        return 0;
    if (target->thread() == QThread::currentThread())
        return receiver->OnAppMessage(message, wParam, lParam);
    LRESULT result = 0;
    // The lambda writes into this frame's result by reference, which holds only as long as this
    // call waits until it has run.
    CallOnObjectThreadAndWait(target, [=, &result] { result = receiver->OnAppMessage(message, wParam, lParam); });
    return result;
}

bool PostMessageW(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!TargetOf(target))
        return false;
    // The call is bound to the target: it is dropped when the target goes first.
    QPointer<QObject> guard(target);
    PostToObjectThread(target, [guard, message, wParam, lParam] {
        if (CMessageTarget* receiver = TargetOf(guard.data()))
            receiver->OnAppMessage(message, wParam, lParam);
    });
    return true;
}
