/*
 * Plays libusb in memory: static functions reach the living fake through one global pointer, and
 * its devices and handles travel as libusb's opaque pointers. An accepted transfer is either
 * queued at once as completed, or held until a cancel or an unplug queues its ending. HandleEvents
 * empties that queue and runs the callbacks on the thread that calls it, so no transfer finishes
 * unless some thread keeps calling it. One mutex guards the devices, handles, transfer lists and
 * counters.
 */
#include "tests/support/FakeLibusb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace zmtest {

namespace {

// Set by the constructor and cleared by the destructor. Functions that go through Current()
// dereference it unchecked, so a thread handling events must have stopped before the fake goes,
// and two fakes must not live at once.
std::atomic<CFakeLibusb*> g_FakeLibusb{nullptr};
// Lends its address as a non-null context; its content is not used.
char g_FakeContext;

// The bulk endpoints every fake device has, on interface 0.
libusb_endpoint_descriptor g_FakeEndpoints[3] = {
    {7, LIBUSB_DT_ENDPOINT, 0x01, LIBUSB_TRANSFER_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
    {7, LIBUSB_DT_ENDPOINT, 0x81, LIBUSB_TRANSFER_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
    {7, LIBUSB_DT_ENDPOINT, 0x82, LIBUSB_TRANSFER_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
};
// The 3 is the number of endpoints and must match the array above; 0xFF is the vendor-specific
// interface class.
libusb_interface_descriptor g_FakeSetting = {9, LIBUSB_DT_INTERFACE, 0, 0, 3, 0xFF, 0, 0, 0, g_FakeEndpoints,
                                             nullptr, 0};
libusb_interface g_FakeInterface = {&g_FakeSetting, 1};
libusb_config_descriptor g_FakeConfig = {9, LIBUSB_DT_CONFIG, 0, 1, 1, 0, 0x80, 50, &g_FakeInterface, nullptr, 0};

template <class T>
T* FakeOf(void* pointer)
{
    return reinterpret_cast<T*>(pointer);
}

}  // namespace

// Its address is what callers hold as a libusb_device, so an unplugged device stays in m_Devices
// with present cleared instead of being removed.
struct CFakeLibusb::DEVICE {
    uint8_t port = 0;
    std::string path;
    bool present = true;
    int32_t generation = 0;  // plugs so far
};

// Remembers the device's generation at the time of opening; Alive compares the two.
struct CFakeLibusb::HANDLE {
    DEVICE* device = nullptr;
    int32_t generation = 0;
    bool closed = false;
};

// The table's functions: each reaches the fake that lives now.
struct FakeLibusbCalls {
    using DEVICE = CFakeLibusb::DEVICE;
    using HANDLE = CFakeLibusb::HANDLE;

    static int Init(libusb_context** context)
    {
        *context = reinterpret_cast<libusb_context*>(&g_FakeContext);
        return 0;
    }
    static void Exit(libusb_context*) {}
    // Waits up to the given time for endings, then delivers all that are queued. A wait that runs
    // out delivers nothing and still answers 0.
    static int HandleEvents(libusb_context*, timeval* wait, int*)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::deque<CFakeLibusb::ENDING> endings;
        {
            std::unique_lock<std::mutex> lock(fake.m_Lock);
            // Seconds and microseconds are joined: 1 s and 500000 us wait 1500000 us.
            fake.m_Endings.wait_for(lock, std::chrono::microseconds(wait->tv_sec * 1000000 + wait->tv_usec),
                                    [&] { return !fake.m_Ending.empty(); });
            // Takes the endings out under the lock and calls back after releasing it: a callback
            // that submits again takes m_Lock itself and would deadlock otherwise.
            endings.swap(fake.m_Ending);
        }
        for (const CFakeLibusb::ENDING& ending : endings) {
            ending.transfer->status = ending.status;
            ending.transfer->actual_length = ending.length;
            // The transfer is not touched after this call, since its callback may free or resubmit
            // it.
            ending.transfer->callback(ending.transfer);
        }
        return 0;
    }
    static ssize_t GetDeviceList(libusb_context*, libusb_device*** list)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        std::vector<libusb_device*> present;
        for (const auto& device : fake.m_Devices) {
            if (device->present)
                present.push_back(reinterpret_cast<libusb_device*>(device.get()));
        }
        *list = new libusb_device*[present.size() + 1];
        // The array has one slot more than there are devices, for the closing null that libusb's
        // lists carry; the count returned leaves it out.
        std::copy(present.begin(), present.end(), *list);
        (*list)[present.size()] = nullptr;
        return ssize_t(present.size());
    }
    static void FreeDeviceList(libusb_device** list, int) { delete[] list; }
    static uint8_t GetBusNumber(libusb_device*) { return 1; }
    static int GetPortNumbers(libusb_device* device, uint8_t* ports, int count)
    {
        if (count < 1)
            return LIBUSB_ERROR_OVERFLOW;
        // One port number stands for a device directly on the root hub, which agrees with the path
        // "1-<port>".
        ports[0] = FakeOf<DEVICE>(device)->port;
        return 1;
    }
    static int Open(libusb_device* device, libusb_device_handle** handle)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        DEVICE* found = FakeOf<DEVICE>(device);
        if (!found->present)
            return LIBUSB_ERROR_NO_DEVICE;
        // Example: a handle opened at generation 0 dies when an unplug makes it 1. The replug
        // leaves it at 1, so the old handle stays dead and a new one, opened with 1, is alive.
        fake.m_Handles.push_back(std::make_unique<HANDLE>(HANDLE{found, found->generation, false}));
        ++fake.m_Opens;
        *handle = reinterpret_cast<libusb_device_handle*>(fake.m_Handles.back().get());
        return 0;
    }
    static void Close(libusb_device_handle* handle)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        // The handle object is kept, so its pointer stays valid for later checks and OpenHandles
        // can tell closed from open.
        FakeOf<HANDLE>(handle)->closed = true;
    }
    static libusb_device* GetDevice(libusb_device_handle* handle)
    {
        return reinterpret_cast<libusb_device*>(FakeOf<HANDLE>(handle)->device);
    }
    static int GetDeviceSpeed(libusb_device*) { return LIBUSB_SPEED_HIGH; }
    static int GetActiveConfigDescriptor(libusb_device*, libusb_config_descriptor** config)
    {
        *config = &g_FakeConfig;
        return 0;
    }
    static void FreeConfigDescriptor(libusb_config_descriptor*) {}
    static int SetAutoDetach(libusb_device_handle*, int) { return 0; }
    // Answers 0 while the handle's device is there, else "no device".
    static int Alive(libusb_device_handle* handle, int answer = 0)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        return fake.Alive(*FakeOf<HANDLE>(handle)) ? answer : LIBUSB_ERROR_NO_DEVICE;
    }
    static int ClaimInterface(libusb_device_handle* handle, int) { return Alive(handle); }
    static int ReleaseInterface(libusb_device_handle*, int) { return 0; }
    static int ControlTransfer(libusb_device_handle* handle, uint8_t, uint8_t, uint16_t, uint16_t, unsigned char*,
                               uint16_t length, unsigned int)
    {
        // Reports the whole length as transferred, but leaves the data buffer as it was.
        return Alive(handle, length);
    }
    static int ClearHalt(libusb_device_handle* handle, unsigned char) { return Alive(handle); }
    static int ResetDevice(libusb_device_handle* handle)
    {
        // libusb answers a reset with "not found" when the device is gone and has to be opened
        // anew, so the usual "no device" is translated.
        return Alive(handle) == 0 ? 0 : LIBUSB_ERROR_NOT_FOUND;
    }
    static libusb_transfer* AllocTransfer(int)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        ++fake.m_LiveTransfers;
        // Zeroed memory with no room for isochronous packets; the number asked for is ignored.
        return static_cast<libusb_transfer*>(std::calloc(1, sizeof(libusb_transfer)));
    }
    static void FreeTransfer(libusb_transfer* transfer)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        --fake.m_LiveTransfers;
        std::free(transfer);
    }
    static int SubmitTransfer(libusb_transfer* transfer)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        // Taken and cleared in one step, so one submission is refused and the next goes through.
        // It comes before the check of the handle, so a submission on a dead handle uses it up
        // too.
        if (const int refusal = std::exchange(fake.m_Refusal, 0))
            return refusal;
        if (!fake.Alive(*FakeOf<HANDLE>(transfer->dev_handle)))
            return LIBUSB_ERROR_NO_DEVICE;
        if (fake.m_Hold)
            fake.m_Held.push_back(transfer);
        else
            fake.End(transfer, LIBUSB_TRANSFER_COMPLETED, transfer->length);
        return 0;
    }
    static int CancelTransfer(libusb_transfer* transfer)
    {
        CFakeLibusb& fake = CFakeLibusb::Current();
        std::lock_guard<std::mutex> guard(fake.m_Lock);
        // A transfer whose ending is already queued is no longer held, so cancelling it answers
        // "not found" and its first ending stands.
        const auto held = std::find(fake.m_Held.begin(), fake.m_Held.end(), transfer);
        if (held == fake.m_Held.end())
            return LIBUSB_ERROR_NOT_FOUND;
        fake.m_Held.erase(held);
        // The cancelled transfer still gets its callback, with length 0, through HandleEvents.
        fake.End(transfer, LIBUSB_TRANSFER_CANCELLED, 0);
        return 0;
    }
};

CFakeLibusb::CFakeLibusb()
{
    g_FakeLibusb.store(this);
}

CFakeLibusb::~CFakeLibusb()
{
    g_FakeLibusb.store(nullptr);
}

CFakeLibusb& CFakeLibusb::Current()
{
    return *g_FakeLibusb.load();
}

const LIBUSBCALLS& CFakeLibusb::Calls() const
{
    using F = FakeLibusbCalls;
    // Entries are matched to the table's members by position, so their order must follow
    // LIBUSBCALLS.
    static const LIBUSBCALLS calls = {
        F::Init,
        F::Exit,
        F::HandleEvents,
        F::GetDeviceList,
        F::FreeDeviceList,
        F::GetBusNumber,
        F::GetPortNumbers,
        F::Open,
        F::Close,
        F::GetDevice,
        F::GetDeviceSpeed,
        F::GetActiveConfigDescriptor,
        F::FreeConfigDescriptor,
        F::SetAutoDetach,
        F::ClaimInterface,
        F::ReleaseInterface,
        F::ControlTransfer,
        F::ClearHalt,
        F::ResetDevice,
        F::AllocTransfer,
        F::FreeTransfer,
        F::SubmitTransfer,
        F::CancelTransfer,
    };
    return calls;
}

std::string CFakeLibusb::AddDevice(uint8_t port)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto device = std::make_unique<DEVICE>();
    device->port = port;
    // Port 4 gives "1-4", the 1 being the bus number GetBusNumber answers. Use each port once:
    // Find returns the first device with a path.
    device->path = "1-" + std::to_string(port);
    m_Devices.push_back(std::move(device));
    return m_Devices.back()->path;
}

CFakeLibusb::DEVICE* CFakeLibusb::Find(const std::string& path)
{
    for (const auto& device : m_Devices) {
        if (device->path == path)
            return device.get();
    }
    return nullptr;
}

bool CFakeLibusb::Alive(const HANDLE& handle) const
{
    return !handle.closed && handle.device->present && handle.generation == handle.device->generation;
}

// Needs m_Lock held by the caller. The transfer must already be out of m_Held, or be dropped from
// it under the same lock, so that it cannot end twice.
void CFakeLibusb::End(libusb_transfer* transfer, libusb_transfer_status status, int length)
{
    m_Ending.push_back({transfer, status, length});
    m_Endings.notify_all();
}

void CFakeLibusb::Unplug(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    DEVICE* device = Find(path);
    // An unknown path or a second unplug changes nothing, so generation rises once per real
    // unplug.
    if (!device || !device->present)
        return;
    device->present = false;
    ++device->generation;
    // Moves the transfers of this device to the back, keeping their order, so that they end in the
    // order they were submitted while other devices' transfers stay held.
    auto gone = std::stable_partition(m_Held.begin(), m_Held.end(), [&](libusb_transfer* transfer) {
        return FakeOf<HANDLE>(transfer->dev_handle)->device != device;
    });
    for (auto it = gone; it != m_Held.end(); ++it)
        End(*it, LIBUSB_TRANSFER_NO_DEVICE, 0);
    m_Held.erase(gone, m_Held.end());
}

void CFakeLibusb::Replug(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Leaves generation alone: handles from before the unplug must not come back to life.
    if (DEVICE* device = Find(path))
        device->present = true;
}

void CFakeLibusb::RefuseNextSubmission(int error)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Refusal = error;
}

void CFakeLibusb::HoldTransfers(bool hold)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Affects later submissions; switching it off does not end the transfers already held.
    m_Hold = hold;
}

int32_t CFakeLibusb::Opens() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Opens;
}

int32_t CFakeLibusb::OpenHandles() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Handles of an unplugged device count until they are closed, which shows up a missing close.
    return int32_t(std::count_if(m_Handles.begin(), m_Handles.end(), [](const auto& h) { return !h->closed; }));
}

int32_t CFakeLibusb::LiveTransfers() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_LiveTransfers;
}

}  // namespace zmtest
