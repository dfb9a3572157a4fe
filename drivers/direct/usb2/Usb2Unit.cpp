/*
 * Keeps the chosen device path and the link taken from the opened device under one lock, which
 * Open lets go while the device is being opened.
 */
#include "drivers/direct/usb2/Usb2Unit.h"

void CUsb2Unit::Select(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (path != m_Path)
        m_Held.reset();
    m_Path = path;
}

std::string CUsb2Unit::Path() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Path;
}

int32_t CUsb2Unit::Open(HUSB2* handle)
{
    const std::string path = Path();
    if (path.empty() || !Usb2OpenDevice(handle, path.c_str()))
        return 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    // Select may have changed the path meanwhile; the link is then not kept, yet the open still
    // counts.
    if (path == m_Path)
        m_Held = Usb2LinkOf(*handle);
    return 1;
}

void CUsb2Unit::Release()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Held.reset();
}
