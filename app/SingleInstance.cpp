#include "app/SingleInstance.h"

#include "platform/WideText.h"

#include <QApplication>
#include <QWidget>

CSingleInstance::~CSingleInstance()
{
    Release();
}

int CSingleInstance::Acquire(const char16_t* name)
{
    CopyText(m_Name, name ? std::u16string_view(name) : std::u16string_view());
    const std::u16string guard(TextView(m_Name));
    if (m_Lock.TryLock(guard))
        return 1;
    // The running instance may still be starting and have no window yet; then
    // nobody answers and nothing is raised.
    SendRaiseRequest(guard);
    return 0;
}

int CSingleInstance::StampWindow(QWidget* window)
{
    if (!window || !m_Lock.IsHeld())
        return 0;
    m_Window = window;
    m_Server = std::make_unique<CInstanceServer>([this] { RaiseWindow(); });
    if (!m_Server->Listen(std::u16string(TextView(m_Name)))) {
        m_Server.reset();
        m_Window = nullptr;
        return 0;
    }
    // The channel lives as long as the window.
    QObject::connect(window, &QObject::destroyed, m_Server.get(), [this] {
        m_Server->deleteLater();
        m_Server.release();
    });
    return 1;
}

void CSingleInstance::RaiseWindow()
{
    ++m_RaiseCount;
    QWidget* window = m_Window;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    // An open modal dialog of the program comes to the front with it.
    if (QWidget* popup = QApplication::activeModalWidget(); popup && popup != window) {
        popup->raise();
        popup->activateWindow();
    }
}

void CSingleInstance::Release()
{
    m_Window = nullptr;
    m_Server.reset();
    m_Lock.Unlock();
    m_Name[0] = 0;
}
