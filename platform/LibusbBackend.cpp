#include "platform/LibusbBackend.h"

#include "platform/UdevList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <libudev.h>
#include <libusb.h>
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

// The libusb context and the one thread that handles its events.
class CLibusbContext {
public:
    CLibusbContext()
    {
        if (libusb_init(&m_Context) != 0)
            m_Context = nullptr;
    }
    ~CLibusbContext()
    {
        m_Run = false;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Context)
            libusb_exit(m_Context);
    }
    libusb_context* Get() const { return m_Context; }
    void StartEvents()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Context && !m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
    }

private:
    void Run()
    {
        while (m_Run.load()) {
            timeval wait = {0, 100000};
            libusb_handle_events_timeout_completed(m_Context, &wait, nullptr);
        }
    }

    libusb_context* m_Context = nullptr;
    std::atomic<bool> m_Run{true};
    std::mutex m_Lock;
    std::thread m_Thread;
};

CLibusbContext& Context()
{
    static CLibusbContext context;
    return context;
}

class CLibusbDevice;

// One libusb transfer. Its memory is freed only after its completion ran.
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
        return m_Ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Done; });
    }
    void Cancel() override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Done)
            libusb_cancel_transfer(m_Transfer);
    }
    USBRESULT Result() const override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Result;
    }
    uint8_t Endpoint() const { return m_Transfer->endpoint; }

    static void LIBUSB_CALL Completed(libusb_transfer* transfer)
    {
        auto* urb = static_cast<CLibusbUrb*>(transfer->user_data);
        std::lock_guard<std::mutex> guard(urb->m_Lock);
        urb->m_Result = ResultOfTransfer(*transfer);
        urb->m_Done = true;
        urb->m_Ended.notify_all();
    }

private:
    std::shared_ptr<CLibusbDevice> m_Device;  // outlives every transfer on it
    libusb_transfer* m_Transfer;
    mutable std::mutex m_Lock;
    std::condition_variable m_Ended;
    bool m_Done = false;
    USBRESULT m_Result;
};

class CLibusbDevice : public CUsbDevice, public std::enable_shared_from_this<CLibusbDevice> {
public:
    explicit CLibusbDevice(libusb_device_handle* handle) : m_Handle(handle) {}
    ~CLibusbDevice() override
    {
        if (m_Claimed)
            libusb_release_interface(m_Handle, 0);
        libusb_close(m_Handle);
    }

    USBRESULT Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length, uint32_t timeoutMs) override
    {
        const int done = libusb_control_transfer(m_Handle, requestType, request, value, index, data, length, timeoutMs);
        return done >= 0 ? USBRESULT{USB_COMPLETED, uint32_t(done)} : ResultOf(done, 0);
    }
    int32_t AbortEndpoint(uint8_t endpoint) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (CLibusbUrb* urb : m_Pending) {
            if (urb->Endpoint() == endpoint)
                urb->Cancel();
        }
        return 1;
    }
    int32_t ClearHalt(uint8_t endpoint) override { return libusb_clear_halt(m_Handle, endpoint) == 0 ? 1 : 0; }
    // A device that comes back as another device leaves this handle dead.
    int32_t Reset() override
    {
        const int error = libusb_reset_device(m_Handle);
        if (error == LIBUSB_ERROR_NOT_FOUND || error == LIBUSB_ERROR_NO_DEVICE)
            m_Gone = true;
        return error == 0 ? 1 : 0;
    }
    bool IsGone() const { return m_Gone.load(); }
    int32_t Speed() override
    {
        switch (libusb_get_device_speed(libusb_get_device(m_Handle))) {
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
        if (libusb_get_active_config_descriptor(libusb_get_device(m_Handle), &config) != 0)
            return endpoints;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
            for (uint8_t i = 0; i < setting.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
                if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK)
                    endpoints.push_back(endpoint.bEndpointAddress);
            }
        }
        libusb_free_config_descriptor(config);
        return endpoints;
    }
    void Forget(CLibusbUrb* urb)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Pending.erase(urb);
    }

protected:
    std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t endpoint, uint8_t* data, size_t length) override
    {
        if (!Claim())
            return MakeEndedUrb({USB_REFUSED, 0});
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer)
            return MakeEndedUrb({USB_REFUSED, 0});
        auto urb = std::make_unique<CLibusbUrb>(shared_from_this(), transfer);
        libusb_fill_bulk_transfer(transfer, m_Handle, endpoint, data, int(length), CLibusbUrb::Completed, urb.get(), 0);
        std::lock_guard<std::mutex> guard(m_Lock);
        const int error = libusb_submit_transfer(transfer);
        if (error != 0) {
            libusb_free_transfer(transfer);
            urb.release();  // never submitted: nothing to wait for
            return MakeEndedUrb(ResultOf(error == LIBUSB_ERROR_NO_DEVICE ? error : LIBUSB_ERROR_OTHER, 0));
        }
        m_Pending.insert(urb.get());
        return urb;
    }

private:
    bool Claim()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Claimed) {
            libusb_set_auto_detach_kernel_driver(m_Handle, 1);
            m_Claimed = libusb_claim_interface(m_Handle, 0) == 0;
            Context().StartEvents();
        }
        return m_Claimed;
    }

    libusb_device_handle* m_Handle;
    std::atomic<bool> m_Gone{false};
    std::mutex m_Lock;
    bool m_Claimed = false;
    std::set<CLibusbUrb*> m_Pending;
};

CLibusbUrb::~CLibusbUrb()
{
    Cancel();
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Ended.wait(lock, [this] { return m_Done; });  // libusb ends every cancelled transfer
    }
    m_Device->Forget(this);
    libusb_free_transfer(m_Transfer);
}

// "2-1.4": the bus, then the port chain.
std::string PortsOf(libusb_device* device)
{
    uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, 8);
    std::string text = std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return text;
}

class CLibusbBackend : public CUsbBackend {
public:
    std::vector<USBDEVICEINFO> ListDevices() override;
    std::shared_ptr<CUsbDevice> Open(const std::string& path) override;

private:
    std::mutex m_Lock;
    std::map<std::string, std::weak_ptr<CLibusbDevice>> m_Open;
};

std::vector<USBDEVICEINFO> CLibusbBackend::ListDevices()
{
    std::vector<USBDEVICEINFO> devices;
    ForEachUdevDevice("usb", [&](udev_device* device) {
        const char* type = udev_device_get_devtype(device);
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
        info.path = info.ports;
        devices.push_back(std::move(info));
    });
    return devices;
}

std::shared_ptr<CUsbDevice> CLibusbBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::shared_ptr<CLibusbDevice> open = m_Open[path].lock();
    if (open && !open->IsGone())
        return open;
    libusb_context* context = Context().Get();
    if (!context)
        return nullptr;
    std::shared_ptr<CLibusbDevice> opened;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count && !opened; ++i) {
        libusb_device_handle* handle = nullptr;
        if (PortsOf(list[i]) == path && libusb_open(list[i], &handle) == 0)
            opened = std::make_shared<CLibusbDevice>(handle);
    }
    if (count >= 0)
        libusb_free_device_list(list, 1);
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
    static CLibusbBackend backend;
    return backend;
}
