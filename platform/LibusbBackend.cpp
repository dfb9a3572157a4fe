/*
 * Lists USB devices through udev and drives them through libusb calls taken from a table. Open
 * matches a port path against libusb's device list and shares one device object per path until
 * that device is gone. A submission claims interface 0, makes sure the event thread runs and hands
 * the transfer to libusb; the thread later runs Completed, which stores the result and wakes the
 * waiters. URBs hold their device by shared pointer, so the handle is closed only after the last
 * transfer is freed. Where both locks are needed, the device's is taken before the URB's.
 */
#include "platform/LibusbBackend.h"

#include "platform/LibusbCalls.h"
#include "platform/UdevList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <libudev.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

USBRESULT ResultOf(int error, uint32_t bytes)
{
    switch (error) {
    case LIBUSB_SUCCESS:
        return {USB_COMPLETED, bytes};
    case LIBUSB_ERROR_TIMEOUT:
        return {USB_TIMED_OUT, bytes};
    case LIBUSB_ERROR_PIPE:
        return {USB_STALL, bytes};
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return {USB_NO_DEVICE, bytes};
    default:
        return {USB_REFUSED, bytes};
    }
}

USBRESULT ResultOfTransfer(const libusb_transfer& transfer)
{
    const uint32_t bytes = uint32_t(std::max(transfer.actual_length, 0));
    switch (transfer.status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return {USB_COMPLETED, bytes};
    case LIBUSB_TRANSFER_TIMED_OUT:
        return {USB_TIMED_OUT, bytes};
    case LIBUSB_TRANSFER_CANCELLED:
        return {USB_CANCELLED, bytes};
    case LIBUSB_TRANSFER_STALL:
        return {USB_STALL, bytes};
    case LIBUSB_TRANSFER_NO_DEVICE:
        return {USB_NO_DEVICE, bytes};
    default:
        return {USB_REFUSED, bytes};
    }
}

// The libusb context and the one thread that handles its events, made at
// the first use.
class CLibusbContext {
public:
    explicit CLibusbContext(const LIBUSBCALLS& calls) : m_Calls(calls) {}
    ~CLibusbContext()
    {
        // The flag must fall before the join or the thread would not end, and the join must come
        // before exit, since the thread still uses the context.
        m_Run = false;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Context)
            m_Calls.exit(m_Context);
    }
    CLibusbContext(const CLibusbContext&) = delete;
    CLibusbContext& operator=(const CLibusbContext&) = delete;
    const LIBUSBCALLS& Calls() const { return m_Calls; }
    libusb_context* Get()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Context && !m_Failed)
            m_Failed = m_Calls.init(&m_Context) != 0;
        return m_Failed ? nullptr : m_Context;
    }
    void StartEvents()
    {
        // Get takes m_Lock itself and so has to be called before the guard below; the mutex is not
        // recursive.
        libusb_context* context = Get();
        std::lock_guard<std::mutex> guard(m_Lock);
        if (context && !m_Thread.joinable())
            m_Thread = std::thread([this, context] { Run(context); });
    }

private:
    void Run(libusb_context* context)
    {
        while (m_Run.load()) {
            // The thread looks at m_Run again after about 100 ms even without events, which bounds
            // how long the destructor waits for it.
            timeval wait = {0, 100000};
            m_Calls.handleEvents(context, &wait, nullptr);
        }
    }

    const LIBUSBCALLS& m_Calls;
    libusb_context* m_Context = nullptr;
    bool m_Failed = false;
    std::atomic<bool> m_Run{true};
    std::mutex m_Lock;
    std::thread m_Thread;
};

class CLibusbDevice;

// One libusb transfer. Its memory is freed only after its completion ran,
// or at once when it was never submitted.
class CLibusbUrb : public CUsbUrb {
public:
    CLibusbUrb(std::shared_ptr<CLibusbDevice> device, libusb_transfer* transfer)
        : m_Device(std::move(device)), m_Transfer(transfer)
    {
    }
    ~CLibusbUrb() override;
    bool Wait(uint32_t ms) override
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // False means the time ran out; the transfer stays in flight and can be waited for again.
        return m_Ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Done; });
    }
    void Cancel() override;
    USBRESULT Result() const override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Result;
    }
    uint8_t Endpoint() const { return m_Transfer->endpoint; }
    // The submission was refused: nothing will complete it.
    void Refused()
    {
        // Without m_Done the destructor would wait for a completion that never comes.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Done = true;
    }

    static void LIBUSB_CALL Completed(libusb_transfer* transfer);

private:
    std::shared_ptr<CLibusbDevice> m_Device;  // outlives every transfer on it
    libusb_transfer* m_Transfer;
    mutable std::mutex m_Lock;
    std::condition_variable m_Ended;
    bool m_Done = false;
    USBRESULT m_Result;
};

// One open device. The first answer "no device" (a transfer, a control
// request, a submission, the claim of its interface, a clear-halt, a reset)
// marks it gone for good: the backend then opens the device anew, even
// when it came back at the same port.
class CLibusbDevice : public CUsbDevice, public std::enable_shared_from_this<CLibusbDevice> {
public:
    CLibusbDevice(CLibusbContext& context, libusb_device_handle* handle)
        : m_Context(context), m_Calls(context.Calls()), m_Handle(handle)
    {
    }
    ~CLibusbDevice() override
    {
        if (m_Claimed)
            m_Calls.releaseInterface(m_Handle, 0);
        m_Calls.close(m_Handle);
    }
    const LIBUSBCALLS& Calls() const { return m_Calls; }

    USBRESULT Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length, uint32_t timeoutMs) override
    {
        const int done = m_Calls.controlTransfer(m_Handle, requestType, request, value, index, data, length, timeoutMs);
        return Note(done >= 0 ? USBRESULT{USB_COMPLETED, uint32_t(done)} : ResultOf(done, 0));
    }
    int32_t AbortEndpoint(uint8_t endpoint) override
    {
        // The lock keeps the URBs in the set alive during the loop: a destructor has to pass
        // Forget, which needs the same lock, before it frees the transfer. Cancel only asks; the
        // ending arrives later through Completed.
        std::lock_guard<std::mutex> guard(m_Lock);
        for (CLibusbUrb* urb : m_Pending) {
            if (urb->Endpoint() == endpoint)
                urb->Cancel();
        }
        return 1;
    }
    int32_t ClearHalt(uint8_t endpoint) override { return NoteError(m_Calls.clearHalt(m_Handle, endpoint)) == 0 ? 1 : 0; }
    // A device that comes back as another device leaves this handle dead.
    int32_t Reset() override
    {
        const int error = m_Calls.resetDevice(m_Handle);
        // NoteError knows only the no-device code, so this one, with which libusb says that the
        // device must be opened anew, is marked here.
        if (error == LIBUSB_ERROR_NOT_FOUND)
            m_Gone.store(true);
        return NoteError(error) == 0 ? 1 : 0;
    }
    bool IsGone() const override { return m_Gone.load(); }
    // Keeps "gone" from a result; the result as it came.
    USBRESULT Note(USBRESULT result)
    {
        // The flag is atomic, so Completed can call this under the URB's lock without taking the
        // device's.
        if (result.status == USB_NO_DEVICE)
            m_Gone.store(true);
        return result;
    }
    int NoteError(int error)
    {
        if (error == LIBUSB_ERROR_NO_DEVICE)
            m_Gone.store(true);
        return error;
    }
    int32_t Speed() override
    {
        switch (m_Calls.getDeviceSpeed(m_Calls.getDevice(m_Handle))) {
        case LIBUSB_SPEED_LOW:
            return USB_SPEED_LOW;
        case LIBUSB_SPEED_FULL:
            return USB_SPEED_FULL;
        case LIBUSB_SPEED_HIGH:
            return USB_SPEED_HIGH;
        case LIBUSB_SPEED_SUPER:
            return USB_SPEED_SUPER;
        case LIBUSB_SPEED_SUPER_PLUS:
            return USB_SPEED_SUPER_PLUS;
        default:
            return USB_SPEED_UNKNOWN;
        }
    }
    std::vector<uint8_t> BulkEndpoints() override
    {
        std::vector<uint8_t> endpoints;
        libusb_config_descriptor* config = nullptr;
        if (m_Calls.getActiveConfigDescriptor(m_Calls.getDevice(m_Handle), &config) != 0)
            return endpoints;
        // Looks only at the first setting of interface 0, the interface that Claim takes. The
        // addresses are copied out before the descriptor is freed.
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
            for (uint8_t i = 0; i < setting.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
                if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK)
                    endpoints.push_back(endpoint.bEndpointAddress);
            }
        }
        m_Calls.freeConfigDescriptor(config);
        return endpoints;
    }
    void Forget(CLibusbUrb* urb)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Pending.erase(urb);
    }

protected:
    // A refused submission frees its transfer with its URB: the URB's hold
    // on the device goes with it. A claim that found the device gone
    // answers so.
    std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t endpoint, uint8_t* data, size_t length, USBRESULT& ended) override
    {
        ended = {USB_REFUSED, 0};
        if (!Claim()) {
            ended.status = IsGone() ? USB_NO_DEVICE : USB_REFUSED;
            return nullptr;
        }
        libusb_transfer* transfer = m_Calls.allocTransfer(0);
        if (!transfer)
            return nullptr;
        auto urb = std::make_unique<CLibusbUrb>(shared_from_this(), transfer);
        // The last 0 sets no time limit, so the transfer ends by data, error or cancelling. The
        // URB pointer is what Completed gets back as user_data.
        libusb_fill_bulk_transfer(transfer, m_Handle, endpoint, data, int(length), CLibusbUrb::Completed, urb.get(), 0);
        // Held over both submission and insertion, so that AbortEndpoint cannot run in between and
        // miss a transfer already in flight.
        std::unique_lock<std::mutex> guard(m_Lock);
        const int error = m_Calls.submitTransfer(transfer);
        if (error == 0) {
            m_Pending.insert(urb.get());
            return urb;
        }
        // The URB's destructor takes this lock in Forget, so holding it across the reset would
        // deadlock.
        guard.unlock();
        urb->Refused();
        urb.reset();
        // Other errors are folded into one that ResultOf reports as refused;
        // LIBUSB_ERROR_NOT_FOUND would otherwise read as no device and mark the device gone.
        ended = Note(ResultOf(error == LIBUSB_ERROR_NO_DEVICE ? error : LIBUSB_ERROR_OTHER, 0));
        return nullptr;
    }

private:
    bool Claim()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Claimed) {
            // Lets libusb take a kernel driver off the interface at the claim and put it back at
            // the release. A failed claim is tried again at the next submission.
            m_Calls.setAutoDetachKernelDriver(m_Handle, 1);
            m_Claimed = NoteError(m_Calls.claimInterface(m_Handle, 0)) == 0;
            // Completions run only while something handles events, so the thread is started before
            // the first transfer is submitted.
            m_Context.StartEvents();
        }
        return m_Claimed;
    }

    CLibusbContext& m_Context;
    const LIBUSBCALLS& m_Calls;
    libusb_device_handle* m_Handle;
    std::atomic<bool> m_Gone{false};
    std::mutex m_Lock;
    bool m_Claimed = false;
    // Not owned: submitted URBs, each of which removes itself through Forget in its destructor.
    std::set<CLibusbUrb*> m_Pending;
};

void CLibusbUrb::Cancel()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Done)
        m_Device->Calls().cancelTransfer(m_Transfer);
}

void LIBUSB_CALL CLibusbUrb::Completed(libusb_transfer* transfer)
{
    auto* urb = static_cast<CLibusbUrb*>(transfer->user_data);
    std::lock_guard<std::mutex> guard(urb->m_Lock);
    urb->m_Result = urb->m_Device->Note(ResultOfTransfer(*transfer));
    urb->m_Done = true;
    // Notified with the lock still held: a waiting destructor cannot go on to free the transfer
    // until this function lets go.
    urb->m_Ended.notify_all();
}

CLibusbUrb::~CLibusbUrb()
{
    // Cancelling first keeps the wait short; libusb does not allow a transfer in flight to be
    // freed. The completion comes from the event thread, so this must not run there while the
    // transfer is pending.
    Cancel();
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Ended.wait(lock, [this] { return m_Done; });  // libusb ends every cancelled transfer
    }
    m_Device->Forget(this);
    m_Device->Calls().freeTransfer(m_Transfer);
}

// "2-1.4": the bus, then the port chain.
std::string PortsOf(const LIBUSBCALLS& calls, libusb_device* device)
{
    uint8_t ports[8];
    // A negative count, an error, skips the loop and leaves the bus number alone.
    const int count = calls.getPortNumbers(device, ports, 8);
    std::string text = std::to_string(calls.getBusNumber(device));
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? '-' : '.';
        text += std::to_string(ports[i]);
    }
    return text;
}

class CLibusbBackend : public CUsbBackend {
public:
    explicit CLibusbBackend(const LIBUSBCALLS& calls) : m_Context(calls) {}
    std::vector<USBDEVICEINFO> ListDevices() override;
    std::shared_ptr<CUsbDevice> Open(const std::string& path) override;

private:
    // Open devices keep a reference to this context, so they have to be let go before the backend
    // is destroyed.
    CLibusbContext m_Context;
    std::mutex m_Lock;
    // Weak, so that a device closes when its last user lets go and the map only helps to find one
    // still open.
    std::map<std::string, std::weak_ptr<CLibusbDevice>> m_Open;
};

std::vector<USBDEVICEINFO> CLibusbBackend::ListDevices()
{
    std::vector<USBDEVICEINFO> devices;
    ForEachUdevDevice("usb", [&](udev_device* device) {
        const char* type = udev_device_get_devtype(device);
        // udev also lists the interfaces of each device; only whole devices are wanted.
        if (!type || std::string(type) != "usb_device")
            return;
        USBDEVICEINFO info;
        info.vendorId = uint16_t(std::max(UdevHexAttribute(device, "idVendor"), 0));
        info.productId = uint16_t(std::max(UdevHexAttribute(device, "idProduct"), 0));
        info.bus = std::atoi(UdevProperty(device, "busnum").c_str());
        info.ports = udev_device_get_sysname(device);
        info.serial = UdevProperty(device, "serial");
        info.product = UdevProperty(device, "product");
        for (udev_list_entry* entry = udev_device_get_properties_list_entry(device); entry;
             entry = udev_list_entry_get_next(entry)) {
            const std::string name = udev_list_entry_get_name(entry);
            if (IsSiteProperty(name))
                info.properties[name] = udev_list_entry_get_value(entry) ? udev_list_entry_get_value(entry) : "";
        }
        // The kernel's name, such as "2-1.4", has the form that PortsOf builds, so Open finds the
        // device by it.
        info.path = info.ports;
        devices.push_back(std::move(info));
    });
    return devices;
}

std::shared_ptr<CUsbDevice> CLibusbBackend::Open(const std::string& path)
{
    // Held to the end, so that two callers asking for one path at once get the same device instead
    // of opening it twice.
    std::lock_guard<std::mutex> guard(m_Lock);
    std::shared_ptr<CLibusbDevice> open = m_Open[path].lock();
    if (open && !open->IsGone())
        return open;
    libusb_context* context = m_Context.Get();
    if (!context)
        return nullptr;
    const LIBUSBCALLS& calls = m_Context.Calls();
    std::shared_ptr<CLibusbDevice> opened;
    libusb_device** list = nullptr;
    const ssize_t count = calls.getDeviceList(context, &list);
    for (ssize_t i = 0; i < count && !opened; ++i) {
        libusb_device_handle* handle = nullptr;
        if (PortsOf(calls, list[i]) == path && calls.open(list[i], &handle) == 0)
            opened = std::make_shared<CLibusbDevice>(m_Context, handle);
    }
    // The 1 drops the list's references to its devices; an open handle keeps its own.
    if (count >= 0)
        calls.freeDeviceList(list, 1);
    // After a failure this stores an empty pointer, so the next call tries again.
    m_Open[path] = opened;
    return opened;
}

}  // namespace

bool IsSiteProperty(const std::string& name)
{
    return name.rfind("ZM_", 0) == 0;
}

CUsbBackend& GetLibusbBackend()
{
    static CLibusbBackend backend(SystemLibusbCalls());
    return backend;
}

std::unique_ptr<CUsbBackend> MakeLibusbBackend(const LIBUSBCALLS& calls)
{
    // The table is kept by reference and must outlive the backend.
    return std::make_unique<CLibusbBackend>(calls);
}
