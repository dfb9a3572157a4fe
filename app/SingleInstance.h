#pragma once
// Keeps the program to one instance per user. The first instance holds the
// guard for its whole life and stamps its main window; a later start asks it
// to restore and raise that window and then gives up.
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"

#include <QPointer>
#include <atomic>
#include <memory>

class QWidget;

class CSingleInstance {
public:
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // 1 when this process now owns the guard; 0 when another instance holds
    // it (that instance has been asked to raise its window).
    int Acquire(const char16_t* name);
    // Marks the window as the one a later start raises. 1 when marked; 0 for
    // a null window or when the channel could not be opened.
    int StampWindow(QWidget* window);
    void Release();

    // Raise requests served so far.
    int RaiseCount() const { return m_RaiseCount; }

private:
    void RaiseWindow();

    CInstanceLock m_Lock;
    char16_t m_Name[260] = {};
    QPointer<QWidget> m_Window;
    std::unique_ptr<CInstanceServer> m_Server;
    std::atomic<int> m_RaiseCount{0};
};
