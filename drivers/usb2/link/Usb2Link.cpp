#include "drivers/usb2/link/Usb2Link.h"

#include "drivers/usb2/link/Usb2Units.h"

#include <map>
#include <string_view>

namespace {

std::mutex g_LinksLock;
// Looked up by the caller's path as it stands: every exchange asks for its link.
std::map<std::string, std::weak_ptr<CUsb2Link>, std::less<>> g_Links;

std::shared_ptr<CUsb2Link> OpenLink(const char* path)
{
    std::string base;
    int32_t unit = -1;
    USB2UNIT found;
    if (!Usb2ParseDevicePath(path, base, unit) || !Usb2FindUnit(base, unit, found))
        return nullptr;
    std::shared_ptr<CUsbDevice> device = GetUsbBackend().Open(found.device.path);
    uint8_t pipes[USB2_PIPE_COUNT] = {};
    if (!device || !Usb2ResolvePipes(found.device.properties, device->BulkEndpoints(), pipes))
        return nullptr;
    return std::make_shared<CUsb2Link>(std::move(device), pipes);
}

}  // namespace

CUsb2Link::CUsb2Link(std::shared_ptr<CUsbDevice> device, const uint8_t pipes[3]) : m_Device(std::move(device))
{
    for (uint32_t pipe = 0; pipe < USB2_PIPE_COUNT; ++pipe)
        m_Pipes[pipe] = pipes[pipe];
}

// The registry's lock is held only around the map: the backend is asked,
// and a link let go, without it.
std::shared_ptr<CUsb2Link> CUsb2Link::Acquire(const char* path)
{
    if (!path)
        return nullptr;
    std::shared_ptr<CUsb2Link> held = Held(path);
    if (held && !held->IsGone())
        return held;
    held.reset();
    std::shared_ptr<CUsb2Link> opened = OpenLink(path);
    {
        std::lock_guard<std::mutex> guard(g_LinksLock);
        std::weak_ptr<CUsb2Link>& slot = g_Links[path];
        held = slot.lock();
        if (held && !held->IsGone())
            return held;  // another opener came first: one link per unit
        if (opened)
            slot = opened;
        else
            g_Links.erase(path);
    }
    return opened;
}

std::shared_ptr<CUsb2Link> CUsb2Link::Held(const char* path)
{
    std::lock_guard<std::mutex> guard(g_LinksLock);
    const auto found = g_Links.find(std::string_view(path));
    return found == g_Links.end() ? nullptr : found->second.lock();
}

void CUsb2Link::Abort(uint32_t pipe)
{
    if (pipe < USB2_PIPE_COUNT)
        m_Device->AbortEndpoint(m_Pipes[pipe]);
}

void CUsb2Link::Drain(uint32_t pipe, uint8_t* scratch, uint32_t size)
{
    for (int32_t read = 0; read < USB2_DRAIN_READS && pipe < USB2_PIPE_COUNT && !IsGone(); ++read) {
        const USBRESULT result = m_Device->Bulk(m_Pipes[pipe], scratch, size, USB2_DRAIN_WAIT_MS);
        if (result.status == USB_NO_DEVICE)
            m_Gone.store(true);
        const bool more = result.status == USB_COMPLETED || (result.status == USB_TIMED_OUT && result.bytes > 0);
        if (!more)
            return;
    }
}
