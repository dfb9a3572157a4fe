/*
 * Lists the USB bridges that carry the udev tag, builds a device path for each and enters those
 * that open into the table shared between processes. The table keeps no backend path, so opening
 * by index copies the entry, turns its path back into the backend's own path and opens that. The
 * path map and its change count serve all objects of the process under g_PathLock.
 * EnumerateDevices adds nothing until SetInterfaceGuid has set the FX3 class.
 */
#include "drivers/j5/Fx3Api.h"

#include "platform/HexDigit.h"
#include "platform/WideText.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unistd.h>
#include <vector>

const uint8_t FX3_INTERFACE_GUID[16] = {0xC5, 0x84, 0x81, 0x32, 0xE6, 0x93, 0xB7, 0x49,
                                        0x94, 0xB8, 0x2A, 0xDA, 0x13, 0xAA, 0xBB, 0x39};

namespace {

constexpr size_t kMaxPathCharacters = FX3_PATH_LENGTH - 1;
constexpr const char* kFx3Property = "ZM_FX3";

// Where the backend finds each table path seen by an enumeration, and a
// count of the changes to it (from 1).
std::mutex g_PathLock;
std::unordered_map<std::u16string, std::string> g_BackendPaths;
uint64_t g_PathGeneration = 1;

// The first three groups are stored low byte first: C5 84 81 32 prints as 328184c5. The text takes
// 38 characters and the NUL.
std::string GuidText(const uint8_t* g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g[3], g[2],
                  g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

// The serial number names the device in its path when it is plain text.
bool IsPathSerial(const std::string& serial)
{
    if (serial.empty())
        return false;
    for (const char c : serial) {
        // '#' and '\' divide the path, so a serial holding one would shift its fields.
        if (c <= 0x20 || c > 0x7E || c == '#' || c == '\\' || c == '&')
            return false;
    }
    return true;
}


bool ParseHex4(const char16_t* text, uint16_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = uint16_t(value << 4 | digit);
    }
    return true;
}

bool IsTaggedBridge(const USBDEVICEINFO& device)
{
    const auto tag = device.properties.find(kFx3Property);
    return tag != device.properties.end() && tag->second == "1";
}

// The bridges present, in the backend's order, at most 32, with their paths.
std::vector<std::pair<std::u16string, std::string>> ListBridges(const uint8_t* guid)
{
    std::vector<std::pair<std::u16string, std::string>> bridges;
    int32_t looked = 0;
    for (const USBDEVICEINFO& device : GetUsbBackend().ListDevices()) {
        if (!IsTaggedBridge(device))
            continue;
        // Counts tagged bridges, also those skipped below for a long path, so the 33rd ends the
        // loop even when fewer than 32 are listed.
        if (looked++ == FX3_MAX_DEVICES)
            break;
        std::u16string path = Fx3DevicePath(device, guid);
        if (path.size() > kMaxPathCharacters) {
            std::fprintf(stderr, "ZorMeasure: FX3 device %s skipped: its path is too long\n", device.ports.c_str());
            continue;
        }
        bridges.emplace_back(std::move(path), device.path);
    }
    std::lock_guard<std::mutex> guard(g_PathLock);
    for (const auto& [path, backendPath] : bridges) {
        // A new path starts with an empty text, so it counts as a change, as does a known path
        // found at another backend path. A change outdates the backend path that each CFx3Api
        // object remembers.
        std::string& known = g_BackendPaths[path];
        if (known != backendPath) {
            known = backendPath;
            ++g_PathGeneration;
        }
    }
    return bridges;
}

// An entry may come from another process, and then this map may not know its path; the bridges are
// listed afresh. The lock is released first, since ListBridges takes it itself and std::mutex is
// not recursive.
std::string BackendPathOf(const std::u16string& path, const uint8_t* guid)
{
    {
        std::lock_guard<std::mutex> guard(g_PathLock);
        const auto known = g_BackendPaths.find(path);
        if (known != g_BackendPaths.end())
            return known->second;
    }
    for (const auto& [found, backendPath] : ListBridges(guid)) {
        if (found == path)
            return backendPath;
    }
    return {};
}

// Instance numbers the entries with the same ids in table order: with two of them present the next
// gets 2. A path already in the table is not added again, and a full table drops the new one.
void AddTableEntry(FX3DEVICETABLE& table, const std::u16string& path)
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    if (!ParseFx3PathIds(path.c_str(), vendorId, productId))
        return;
    int32_t instance = 0;
    for (const FX3DEVICEENTRY& entry : table.Entries) {
        if (entry.VendorId != vendorId || entry.ProductId != productId)
            continue;
        if (TextView(entry.DevicePath) == path)
            return;
        ++instance;
    }
    if (table.EntryCount >= FX3_MAX_DEVICES)
        return;
    FX3DEVICEENTRY& entry = table.Entries[table.EntryCount];
    if (entry.ProductId != 0)
        std::fprintf(stderr, "ここには入ってこないはず\r\n");
    entry.VendorId = vendorId;
    entry.ProductId = productId;
    entry.Instance = instance;
    // BackendPathOfEntry compares the whole array, so nothing of an older path may remain behind
    // the NUL.
    std::memset(entry.DevicePath, 0, sizeof entry.DevicePath);
    CopyText(entry.DevicePath, path);
    ++table.EntryCount;
}

void BuildDebugLogPath(char16_t (&path)[FX3_DEBUG_PATH_LENGTH])
{
    char executable[PATH_MAX] = {};
    // readlink writes no NUL, so its length ends the text. When the link cannot be read the folder
    // is empty and the log's name is relative.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::string folder = length > 0 ? std::string(executable, size_t(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    CopyText(path, FromUtf8(folder + "DEBUGLOG.txt"));
}

}  // namespace

std::u16string Fx3DevicePath(const USBDEVICEINFO& device, const uint8_t* interfaceGuid)
{
    char ids[32];
    std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", device.vendorId, device.productId);
    // Without a usable serial the port names the device, so the same camera in another port
    // becomes a new table entry.
    const std::string name = IsPathSerial(device.serial) ? device.serial : device.ports;
    return FromUtf8(std::string("\\\\?\\usb#") + ids + "#" + name + "#" + GuidText(interfaceGuid));
}

bool ParseFx3PathIds(const char16_t* path, uint16_t& vendorId, uint16_t& productId)
{
    if (TextLength(path, 25) < 25)
        return false;
    return ParseHex4(path + 12, vendorId) && ParseHex4(path + 21, productId);
}

CFx3Api::CFx3Api()
{
    CFx3DeviceTable::Process().Attach();
    BuildDebugLogPath(m_DebugLogPath);
}

CFx3Api::~CFx3Api()
{
    CFx3DeviceTable::Process().Detach();
}

int32_t CFx3Api::SetInterfaceGuid(const uint8_t* guid)
{
    if (!guid)
        return 0;
    std::memcpy(m_InterfaceGuid, guid, sizeof m_InterfaceGuid);
    return 1;
}

bool CFx3Api::IsDefaultInterface() const
{
    return std::memcmp(m_InterfaceGuid, FX3_INTERFACE_GUID, sizeof m_InterfaceGuid) == 0;
}

int32_t CFx3Api::EnumerateDevices()
{
    std::vector<std::u16string> opened;
    if (IsDefaultInterface()) {
        for (const auto& [path, backendPath] : ListBridges(m_InterfaceGuid)) {
            // Only bridges that open are entered; the handle is dropped at once. This runs before
            // Update, because other processes wait at most 500 ms for the table's lock that Update
            // holds.
            if (GetUsbBackend().Open(backendPath))
                opened.push_back(path);
        }
    }
    int32_t count = 0;
    CFx3DeviceTable::Process().Update([&](FX3DEVICETABLE& table) {
        for (const std::u16string& path : opened)
            AddTableEntry(table, path);
        count = table.EntryCount;
    });
    return count;
}

int32_t CFx3Api::GetEntryCount() const
{
    return CFx3DeviceTable::Process().EntryCount();
}

bool CFx3Api::GetEntry(int32_t index, FX3DEVICEENTRY& entry) const
{
    return CFx3DeviceTable::Process().CopyEntry(index, entry);
}

uint16_t CFx3Api::GetSelectedProductId() const
{
    FX3DEVICEENTRY entry;
    return GetEntry(m_SelectedIndex, entry) ? entry.ProductId : 0;
}

int32_t CFx3Api::OpenTableEntry(FX3HANDLE* handle, int32_t index, int32_t /*overlapped: every transfer is asynchronous*/)
{
    if (!handle)
        return 0;
    // Cleared first, so that a failure below leaves the caller an empty handle.
    handle->reset();
    FX3DEVICEENTRY entry;
    if (!CFx3DeviceTable::Process().CopyUsedEntry(index, entry))
        return 0;
    const std::string backendPath = BackendPathOfEntry(entry);
    if (!backendPath.empty())
        *handle = GetUsbBackend().Open(backendPath);
    return *handle ? 1 : 0;
}

std::string CFx3Api::BackendPathOfEntry(const FX3DEVICEENTRY& entry)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(g_PathLock);
        // Read before the lookup, which may itself raise the count: if a new bridge takes it from
        // 1 to 2, 1 is remembered and the next call looks once more. Read afterwards, a change
        // made in between could be missed.
        generation = g_PathGeneration;
    }
    std::lock_guard<std::mutex> guard(m_OpenedLock);
    if (generation != m_OpenedGeneration ||
        std::memcmp(entry.DevicePath, m_OpenedPath, sizeof m_OpenedPath) != 0) {
        m_OpenedBackendPath = BackendPathOf(std::u16string(TextView(entry.DevicePath)), m_InterfaceGuid);
        std::memcpy(m_OpenedPath, entry.DevicePath, sizeof m_OpenedPath);
        // A path the backend did not know is looked for again next time.
        m_OpenedGeneration = m_OpenedBackendPath.empty() ? 0 : generation;
    }
    return m_OpenedBackendPath;
}

int32_t CFx3Api::IsTableEntryUsable(int32_t index)
{
    FX3HANDLE handle;
    return OpenTableEntry(&handle, index, 0);
}

int32_t CFx3Api::SendControlTransfer(CUsbDevice& device, FX3TRANSFERHEADER& record, uint8_t* data)
{
    // The full 64 bytes go to the backend whatever record.Length says, so data must hold that
    // many. Seconds become milliseconds: 5 gives 5000.
    const USBRESULT result = device.Control(record.RequestType, record.Request, record.Value, record.Index, data,
                                            FX3_CONTROL_DATA_SIZE, record.TimeoutSeconds * 1000);
    record.DriverStatus = uint32_t(result.status);
    record.UsbStatus = uint32_t(result.status);
    return result.status == USB_COMPLETED ? int32_t(result.bytes) : -1;
}

USBRESULT CFx3Api::RunBulkTransfer(CUsbDevice& device, uint8_t endpoint, uint8_t* buffer, size_t length,
                                   uint32_t timeoutMs)
{
    const USBRESULT result = device.Bulk(endpoint, buffer, length, timeoutMs);
    // Only a transfer refused or without its device is kept as the last error; other failures are
    // not, and a later success does not clear it.
    if (result.status == USB_REFUSED || result.status == USB_NO_DEVICE)
        m_LastSubmissionError = result.status;
    return result;
}

int32_t CFx3Api::ResetPipe(CUsbDevice& device, uint8_t endpoint)
{
    return device.ClearHalt(endpoint);
}

int32_t CFx3Api::ResetPort(CUsbDevice& device)
{
    return device.Reset();
}

int32_t CFx3Api::QueryDeviceSpeed(CUsbDevice& device, int32_t* speed)
{
    if (!speed)
        return 0;
    switch (device.Speed()) {
    case USB_SPEED_SUPER:
    case USB_SPEED_SUPER_PLUS:
        *speed = 4;
        break;
    case USB_SPEED_HIGH:
        *speed = 3;
        break;
    case USB_SPEED_FULL:
        *speed = 2;
        break;
    case USB_SPEED_LOW:
        *speed = 1;
        break;
    // An unknown speed is answered as 0 with success; the method fails only for a null pointer.
    default:
        *speed = 0;
        break;
    }
    return 1;
}

int32_t CFx3Api::CloseDeviceHandle(FX3HANDLE& handle)
{
    if (!handle)
        return 0;
    // Gives up this reference only: the device stays open while another copy of the handle lives.
    // A second call finds the handle empty and answers 0.
    handle.reset();
    return 1;
}
