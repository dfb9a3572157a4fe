#include "drivers/usb2/link/Usb2Unit.h"

#include "drivers/usb2/link/Usb2Link.h"

#include <utility>

void CUsb2Unit::Select(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (path != m_Path) {
        m_Held.reset();
        m_Lost = false;
    }
    m_Path = path;
}

std::string CUsb2Unit::Path() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Path;
}

// The kept link answers at once while it is usable: no path copy and no
// lookup in the process's table of links. A link whose device is gone is
// let go at once, so that its dead handle closes and the next open finds
// the device anew.
int32_t CUsb2Unit::Open(USB2HANDLE& handle)
{
    std::shared_ptr<CUsb2Link> dead;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Held && !m_Held->IsGone()) {
            handle.link = m_Held;
            return 1;
        }
        m_Lost = m_Lost || m_Held;
        dead = std::move(m_Held);
    }
    dead.reset();  // outside the lock: the last reference closes the device
    const std::string path = Path();
    std::shared_ptr<CUsb2Link> link = path.empty() ? nullptr : CUsb2Link::Acquire(path.c_str());
    if (!link)
        return 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (path == m_Path)
        m_Held = link;
    handle.link = std::move(link);
    return 1;
}

void CUsb2Unit::Release()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Held.reset();
}

bool CUsb2Unit::TakeLost()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return std::exchange(m_Lost, false);
}
