// CZurazuzApp: the navigator's source window, its copy of the picture and
// the visible rectangle, always under m_NavigatorLock.
#include "app/ZurazuzApp.h"

int32_t CZurazuzApp::SetNavigatorSource(QWidget* source, int32_t width, int32_t height, int32_t bits,
                                        const RECT& view, int32_t force)
{
    std::lock_guard<std::mutex> lock(m_NavigatorLock);
    if (m_NavigatorSource == source && !force)
        return 1;
    auto image = std::make_unique<CDibImage>();
    // An empty picture (no frame yet) leaves the copy empty; the window
    // copies only into a copy of its picture's byte size.
    image->CreateMemory(width, height, bits);
    m_NavigatorImage = std::move(image);
    m_NavigatorSource = source;
    m_NavigatorView = view;
    m_NavigatorChanged = 1;
    m_NavigatorValid = 1;
    ++m_NavigatorRevision;
    return 1;
}

bool CZurazuzApp::IsNavigatorSource(const QWidget* window)
{
    std::lock_guard<std::mutex> lock(m_NavigatorLock);
    return window && m_NavigatorSource == window;
}

void CZurazuzApp::UpdateNavigatorView(const QWidget* source, const RECT& view)
{
    std::lock_guard<std::mutex> lock(m_NavigatorLock);
    if (!source || m_NavigatorSource != source)
        return;
    m_NavigatorView = view;
    m_NavigatorChanged = 1;
}

int32_t CZurazuzApp::ClearNavigatorSource(const QWidget* source)
{
    std::lock_guard<std::mutex> lock(m_NavigatorLock);
    if (!source || m_NavigatorSource != source)
        return 0;
    m_NavigatorSource = nullptr;
    m_NavigatorChanged = -1;
    m_NavigatorValid = 0;
    m_NavigatorView = {};
    m_NavigatorImage.reset();
    ++m_NavigatorRevision;
    return 1;
}
