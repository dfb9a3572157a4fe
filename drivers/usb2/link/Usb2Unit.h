#pragma once
// The unit a USB2 camera object has selected: its device path, the link it
// keeps while selected (so each command's open and close is cheap and the
// device stays claimed), and the object's register lock.
#include "drivers/usb2/link/Usb2Transport.h"
#include "platform/Sleep.h"

#include <memory>
#include <mutex>
#include <string>

class CUsb2Unit {
public:
    CUsb2Unit() = default;
    CUsb2Unit(const CUsb2Unit&) = delete;
    CUsb2Unit& operator=(const CUsb2Unit&) = delete;

    // A new device path ("" for none); the link of the old one is let go.
    void Select(const std::string& path);
    std::string Path() const;
    // 1 and the handle made to refer to the unit's link when it opened, else
    // 0 with the handle untouched. The link is kept.
    int32_t Open(USB2HANDLE& handle);
    // Lets the kept link go.
    void Release();
    // True once (then false until it happens again) when a kept link was let
    // go because its device was gone: the unit was unplugged since, and
    // what it was programmed with is lost.
    bool TakeLost();
    std::mutex& RegisterLock() { return m_RegisterLock; }

private:
    mutable std::mutex m_Lock;  // m_Path, m_Held
    std::string m_Path;
    std::shared_ptr<CUsb2Link> m_Held;
    bool m_Lost = false;
    std::mutex m_RegisterLock;
};

// A handle of the unit for one exchange: opened at construction, closed at
// destruction. The handle lives in the session itself: an exchange costs no
// allocation.
class CUsb2Session {
public:
    explicit CUsb2Session(CUsb2Unit& unit) : m_Opened(unit.Open(m_Handle) != 0) {}
    CUsb2Session(const CUsb2Session&) = delete;
    CUsb2Session& operator=(const CUsb2Session&) = delete;
    explicit operator bool() const { return m_Opened; }
    // Null when the unit did not open.
    HUSB2 Handle() { return m_Opened ? &m_Handle : nullptr; }

private:
    USB2HANDLE m_Handle;
    bool m_Opened = false;
};

// Opens the unit, runs step(handle), pauses pauseMs and closes: 1 once the
// unit opened (status gets the step's USB2_ERROR), else 0 with nothing run.
template <class Step>
int32_t Usb2Exchange(CUsb2Unit& unit, Step step, uint32_t pauseMs = 0, int32_t* status = nullptr)
{
    CUsb2Session session(unit);
    if (!session)
        return 0;
    const int32_t result = step(session.Handle());
    if (pauseMs)
        Sleep(pauseMs);
    if (status)
        *status = result;
    return 1;
}
