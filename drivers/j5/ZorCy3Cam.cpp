/*
 * Drives a USB camera over two paths: small vendor control requests, which also carry the register
 * and EEPROM buses, and bulk transfers, which carry status packets and image data. Control
 * requests open the selected table entry themselves unless given a handle, while the image calls
 * work on the held device, which HoldDevice opens on demand. AllocateTransferBuffer has to run
 * first, because the bulk calls refuse to work without that buffer. ReadStatusPacket comes before
 * ReadImage, which takes its payload size from the stored packet. Separate mutexes guard the held
 * handle, the register bus, the EEPROM and the cached serial number.
 */
#include "drivers/j5/ZorCy3Cam.h"

#include "platform/AnsiText.h"
#include "platform/Sleep.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string>

namespace {

// USB request types: the top bit is the direction (set for device to host), 0x40 marks a vendor
// request, and the low bits name the recipient, 0 for the device and 2 for an endpoint.
constexpr uint8_t kTypeOut = 0x40;
constexpr uint8_t kTypeIn = 0xC0;
constexpr uint8_t kTypeOutInterface = 0x42;
constexpr uint32_t kControlTimeoutSeconds = 3;
constexpr uint16_t kControlBufferLength = 102;  // the record and the data area
constexpr uint32_t kRecordSize = sizeof(FX3TRANSFERHEADER);

// Bus addresses in 8-bit form: each read address is the write address with the lowest bit set, as
// 0x40 and 0x41.
constexpr uint8_t kFpgaAddress = 0x40;
constexpr uint8_t kFpgaReadAddress = 0x41;
constexpr uint8_t kAuxAddress = 0x5A;
constexpr uint8_t kAuxReadAddress = 0x5B;
constexpr uint8_t kEepromAddress = 0xA2;
constexpr uint8_t kEepromReadAddress = 0xA3;
constexpr uint16_t kSerialAddress = 0x1040;
constexpr int32_t kSerialCharacters = 31;
constexpr uint32_t kEepromWriteMs = 14;
constexpr uint32_t kEepromReadMs = 10;

constexpr uint32_t kBulkMs = 5000;
constexpr uint32_t kBulk3000Ms = 3000;
constexpr uint32_t kStatusReadMs = 400;
constexpr int32_t kStatusAttempts = 15;
constexpr uint8_t kStatusPulseRegister = 0x6C;
constexpr uint32_t kStatusPulseMs = 10;
constexpr uint16_t kProductStatusGivesUp = 0x32D0;
constexpr uint16_t kProductHeaderPerChunk = 0x3310;

constexpr uint32_t kImageChunk = 0x80000;
constexpr size_t kQueuedChunks = 4;
constexpr uint32_t kRequestBlock = 16384;
constexpr uint32_t kRequestChunk = 0x400000;
constexpr uint32_t kLargeChunk = 0x1000000;

uint32_t ReadLittleU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

CZorCy3Cam::CZorCy3Cam(const uint8_t* interfaceGuid)
{
    m_SelectedIndex = 0;
    // A null GUID falls back to the FX3 one.
    SetInterfaceGuid(interfaceGuid ? interfaceGuid : FX3_INTERFACE_GUID);
}

CZorCy3Cam::~CZorCy3Cam()
{
    ReleaseDevice();
}

// ---- vendor requests ---------------------------------------------------------------

int32_t CZorCy3Cam::VendorRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                                  const FX3HANDLE* handle)
{
    // Without a handle the request opens the selected table entry itself, so it works even when
    // OpenDevice was not called. The result is -1 when no device can be had, otherwise whatever
    // the control transfer returns; callers compare that with the byte count they need.
    FX3HANDLE own;
    if (handle)
        own = *handle;
    else if (!OpenTableEntry(&own, m_SelectedIndex, 0))
        return -1;
    if (!own)
        return -1;
    FX3TRANSFERHEADER record = {};
    record.RequestType = requestType;
    record.Request = request;
    record.Value = value;
    record.Index = index;
    record.Length = kControlBufferLength;
    record.TimeoutSeconds = kControlTimeoutSeconds;
    // The data area follows the record directly, so its offset is the record's own size.
    record.DataOffset = kRecordSize;
    record.DataLength = FX3_CONTROL_DATA_SIZE;
    return SendControlTransfer(*own, record, data);
}

int32_t CZorCy3Cam::I2cWrite(uint8_t address, const uint8_t* data, int32_t count, uint32_t)
{
    // A request carries one fixed data area, so a longer message is refused here rather than cut.
    if (count < 0 || count > FX3_CONTROL_DATA_SIZE || (count > 0 && !data))
        return 0;
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    std::memcpy(area, data, size_t(count));
    return VendorRequest(kTypeOut, 0x30, uint16_t(count), address, area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::I2cRead(uint8_t address, uint8_t* data, int32_t count, uint32_t)
{
    if (count < 0 || count > FX3_CONTROL_DATA_SIZE || !data)
        return 0;
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    // The low address bit is forced on for reading, which leaves an address such as 0x41
    // unchanged. An answer shorter than asked counts as a failure, and the caller's buffer is then
    // left as it was.
    if (VendorRequest(kTypeIn, 0x31, uint16_t(count), uint16_t(address | 1), area) < count)
        return 0;
    std::memcpy(data, area, size_t(count));
    return 1;
}

int32_t CZorCy3Cam::WriteVendor3C(uint8_t value)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {value};
    return VendorRequest(kTypeOut, 0x3C, 0, 0, area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::ReadVendor3D(uint8_t* value)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    if (!value || VendorRequest(kTypeIn, 0x3D, 0, 0, area) <= 0)
        return 0;
    *value = area[0];
    return 1;
}

int32_t CZorCy3Cam::WriteVendor3E(uint16_t address, uint16_t value)
{
    // Address and value both go high byte first: address 0x1234 with value 0x00FF is sent as 12 34
    // 00 FF.
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {uint8_t(address >> 8), uint8_t(address), uint8_t(value >> 8),
                                           uint8_t(value)};
    return VendorRequest(kTypeOut, 0x3E, 0, 0, area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::ReadVendor3F(uint16_t address, uint32_t* value)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    // Here the address travels in the request's value field, and the answer comes low byte first:
    // 34 12 gives 0x1234.
    if (!value || VendorRequest(kTypeIn, 0x3F, address, 0, area) <= 0)
        return 0;
    *value = uint32_t(area[0] | area[1] << 8);
    return 1;
}

// A whole 64-byte block or nothing.
int32_t CZorCy3Cam::ReadBlock(uint8_t request, uint8_t* block)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    if (!block || VendorRequest(kTypeIn, request, 0, 0, area) != FX3_CONTROL_DATA_SIZE)
        return 0;
    std::memcpy(block, area, sizeof area);
    return 1;
}

int32_t CZorCy3Cam::ReadDeviceInfo(uint8_t* block)
{
    return ReadBlock(0xB0, block);
}

int32_t CZorCy3Cam::ReadDeviceInfo2(uint8_t* block)
{
    return ReadBlock(0xB1, block);
}

int32_t CZorCy3Cam::SendVendorCommandC0()
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    return VendorRequest(kTypeOut, 0xC0, 0, 0, area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::PollStatus(const FX3HANDLE* handle)
{
    // Unlike the other requests, this one never opens a table entry: it needs the given handle or
    // the held device, and returns 0 when there is neither.
    const FX3HANDLE device = handle && *handle ? *handle : HeldDevice();
    if (!device)
        return 0;
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    return VendorRequest(kTypeOutInterface, 0xC2, 0, 0, area, &device) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::ReadDeviceStatus(uint8_t* status)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    // Only the first byte is used, yet the whole data area must arrive for the answer to count.
    if (!status || VendorRequest(kTypeIn, 0xC3, 0, 0, area) != FX3_CONTROL_DATA_SIZE)
        return 0;
    *status = area[0];
    return 1;
}

int32_t CZorCy3Cam::SendVendorCommandCC()
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    return VendorRequest(kTypeOutInterface, 0xCC, 0, 0, area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::WriteVendorD0(uint16_t address, uint32_t value)
{
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                           uint8_t(value >> 24)};
    // The 16-bit address is split over two request fields, the top bit in value and the lower 15
    // in index: 0x9234 goes out as value 1 and index 0x1234.
    return VendorRequest(kTypeOut, 0xD0, uint16_t(address >> 15), uint16_t(address & 0x7FFF), area) >= 0 ? 1 : 0;
}

int32_t CZorCy3Cam::ReadVendorD1(uint16_t address, uint16_t* value)
{
    if (!value)
        return 0;
    *value = 0;
    uint8_t area[FX3_CONTROL_DATA_SIZE] = {};
    // The output was zeroed above, so after a failed or short read the caller finds 0, not an old
    // value.
    if (VendorRequest(kTypeIn, 0xD1, 0, address, area) < FX3_CONTROL_DATA_SIZE)
        return 0;
    *value = uint16_t(area[0] | area[1] << 8);
    return 1;
}

// ---- register buses -------------------------------------------------------------

int32_t CZorCy3Cam::WriteFpgaRegister(uint8_t reg, uint8_t value)
{
    // The value travels as two bytes, high byte first, with the high one fixed at 0.
    const uint8_t bytes[3] = {reg, 0x00, value};
    std::lock_guard<std::mutex> guard(m_BusLock);
    return I2cWrite(kFpgaAddress, bytes, 3, 0);
}

int32_t CZorCy3Cam::ReadFpgaRegister(uint8_t reg, uint8_t* value)
{
    if (!value)
        return 0;
    uint8_t reply[2] = {};
    // One lock spans both steps: the write selects the register and the read fetches from it. If
    // another thread used the bus in between, the reply could belong to its register.
    std::lock_guard<std::mutex> guard(m_BusLock);
    if (!I2cWrite(kFpgaAddress, &reg, 1, 0) || !I2cRead(kFpgaReadAddress, reply, 2, 0))
        return 0;
    *value = reply[1];
    return 1;
}

int32_t CZorCy3Cam::ReadFpgaRegister16(uint16_t* value)
{
    uint8_t low = 0;
    uint8_t high = 0;
    // Each ReadFpgaRegister call takes m_BusLock itself, so this method must not hold it: the
    // mutex is not recursive. Low byte 0x34 and high byte 0x12 give 0x1234.
    if (!value || !ReadFpgaRegister(0x10, &low) || !ReadFpgaRegister(0x11, &high))
        return 0;
    *value = uint16_t(high << 8 | low);
    return 1;
}

int32_t CZorCy3Cam::WriteAuxDevice(uint8_t reg, uint8_t value)
{
    const uint8_t bytes[2] = {reg, value};
    return I2cWrite(kAuxAddress, bytes, 2, 0);
}

int32_t CZorCy3Cam::ReadAuxDevice(uint8_t reg, uint8_t* value)
{
    return I2cWrite(kAuxAddress, &reg, 1, 0) && I2cRead(kAuxReadAddress, value, 1, 0) ? 1 : 0;
}

int32_t CZorCy3Cam::WriteEeprom(uint16_t address, uint8_t value)
{
    const uint8_t bytes[3] = {uint8_t(address >> 8), uint8_t(address), value};
    std::lock_guard<std::mutex> guard(m_EepromLock);
    const int32_t written = I2cWrite(kEepromAddress, bytes, 3, 0);
    // The pause runs with the lock held, and after a failed write too, so the next EEPROM access
    // cannot start before it is over.
    Sleep(kEepromWriteMs);
    return written;
}

int32_t CZorCy3Cam::ReadEeprom(uint16_t address, uint8_t* value)
{
    const uint8_t bytes[2] = {uint8_t(address >> 8), uint8_t(address)};
    // Setting the address, the pause and the read form one unit under the lock; another access in
    // between would move the address that the read relies on.
    std::lock_guard<std::mutex> guard(m_EepromLock);
    if (!I2cWrite(kEepromAddress, bytes, 2, 0))
        return 0;
    Sleep(kEepromReadMs);
    return I2cRead(kEepromReadAddress, value, 1, 0);
}

void CZorCy3Cam::ClearSerialCache()
{
    std::lock_guard<std::mutex> guard(m_SerialLock);
    m_SerialNumber[0] = 0;
}

// The first successful call reads the number from the EEPROM, later ones answer from the cache
// until the device is closed. The buffer must hold as many bytes as m_SerialNumber, because the
// whole array is copied, not just the text.
int32_t CZorCy3Cam::GetSerialNumber(char16_t* buffer)
{
    if (!buffer)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_SerialLock);
        if (m_SerialNumber[0]) {
            std::memcpy(buffer, m_SerialNumber, sizeof m_SerialNumber);
            return 1;
        }
    }
    std::string text;
    for (int32_t i = 0; i < kSerialCharacters; ++i) {
        uint8_t byte = 0;
        // The text ends at the first byte outside printable ASCII or at the first failed read.
        // Characters gathered before a failure are kept and cached as the number.
        if (!ReadEeprom(uint16_t(kSerialAddress + i), &byte) || byte < 0x20 || byte > 0x7E)
            break;
        text += char(byte);
        // With the pause inside ReadEeprom, each accepted character costs at least 20 ms, so a
        // full 31 characters take 620 ms or more. The cache lock is not held during that time.
        Sleep(kEepromReadMs);
    }
    if (text.empty())
        return 0;
    std::lock_guard<std::mutex> guard(m_SerialLock);
    std::memset(m_SerialNumber, 0, sizeof m_SerialNumber);
    CopyText(m_SerialNumber, DecodeAnsiText(text));
    std::memcpy(buffer, m_SerialNumber, sizeof m_SerialNumber);
    return 1;
}

// ---- device ---------------------------------------------------------------------------

FX3HANDLE CZorCy3Cam::HeldDevice() const
{
    std::lock_guard<std::mutex> guard(m_DeviceLock);
    return m_Device;
}

bool CZorCy3Cam::IsDeviceOpen() const
{
    return HeldDevice() != nullptr;
}

int32_t CZorCy3Cam::OpenDevice()
{
    if (IsDeviceOpen())
        return 1;
    // The table entry is opened outside the lock. If another thread stored a device meanwhile,
    // that one stays and this one is dropped; either way a device is held afterwards.
    FX3HANDLE opened;
    if (!OpenTableEntry(&opened, m_SelectedIndex, 1))
        return 0;
    std::lock_guard<std::mutex> guard(m_DeviceLock);
    if (!m_Device)
        m_Device = std::move(opened);
    return 1;
}

int32_t CZorCy3Cam::CloseDevice()
{
    {
        std::lock_guard<std::mutex> guard(m_DeviceLock);
        CloseDeviceHandle(m_Device);
    }
    // The number belongs to the device just closed; left in the cache, it would be reported for
    // the next one.
    ClearSerialCache();
    return 0;
}

int32_t CZorCy3Cam::ReleaseDevice()
{
    CloseDevice();
    // From here on the bulk calls return 0 until AllocateTransferBuffer has run again.
    m_TransferBuffer.reset();
    ClearSerialCache();
    return 1;
}

int32_t CZorCy3Cam::SelectDevice(int32_t index)
{
    char16_t scratch[FX3_SERIAL_LENGTH] = {};
    GetSerialNumber(scratch);
    // Closing comes before the index check, so an unusable index returns 0 with the old selection
    // kept but its device closed.
    CloseDevice();
    if (!IsTableEntryUsable(index))
        return 0;
    m_SelectedIndex = index;
    // This fills the cache from the new device: the index had to change first, because the EEPROM
    // requests open the selected entry, and CloseDevice has emptied the cache.
    GetSerialNumber(scratch);
    return 1;
}

int32_t CZorCy3Cam::AllocateTransferBuffer()
{
    // An existing buffer is kept, so repeated calls allocate once, but each successful call resets
    // the device. The outcome of that reset does not affect the result.
    if (!m_TransferBuffer) {
        m_TransferBuffer = CMappedBuffer(FX3_TRANSFER_BUFFER_SIZE);
        if (!m_TransferBuffer)
            return 0;
    }
    ResetDevice();
    return 1;
}

int32_t CZorCy3Cam::ResetDevice()
{
    FX3HANDLE handle;
    return OpenTableEntry(&handle, m_SelectedIndex, 0) ? ResetPort(*handle) : 0;
}

int32_t CZorCy3Cam::ResetEndpoint(uint8_t endpoint)
{
    FX3HANDLE handle;
    return OpenTableEntry(&handle, m_SelectedIndex, 0) ? ResetPipe(*handle, endpoint) : 0;
}

int32_t CZorCy3Cam::GetDeviceSpeed(int32_t* speed)
{
    FX3HANDLE handle;
    if (!OpenTableEntry(&handle, m_SelectedIndex, 0))
        return 0;
    QueryDeviceSpeed(*handle, speed);
    return 1;
}

int32_t CZorCy3Cam::AbortPipe()
{
    // The device lock is held only while the handle is fetched, and transfers do not hold it, so
    // this can act while another thread waits in a bulk read.
    const FX3HANDLE device = HeldDevice();
    return device ? device->AbortEndpoint(FX3_EP_DATA_IN) : 0;
}

// ---- bulk transfers ----------------------------------------------------------------------

int32_t CZorCy3Cam::RunBulk(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                            uint32_t* count, uint32_t timeoutMs, bool poll)
{
    // The data moves directly to or from the caller's buffer; m_TransferBuffer is only required to
    // exist. A length of 0 is allowed with a null buffer.
    if (length > FX3_MAX_BULK_LENGTH || !handle || !m_TransferBuffer || (length > 0 && !buffer))
        return 0;
    if (poll)
        PollStatus(&handle);
    const USBRESULT result = RunBulkTransfer(*handle, endpoint, buffer, length, timeoutMs);
    // The count is stored on failure too. Since a short transfer is reported as success below, a
    // caller that needs an exact length has to compare it.
    if (count)
        *count = result.bytes;
    if (result.status == USB_COMPLETED || result.status == USB_SHORT)
        return 1;
    // A timeout has already spent its waiting time; other failures may return at once, so the
    // pause keeps a retrying caller from spinning.
    if (result.status != USB_TIMED_OUT)
        Sleep(1);
    return 0;
}

int32_t CZorCy3Cam::BulkTransfer(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                 uint32_t* count)
{
    return RunBulk(handle, buffer, length, endpoint, count, kBulkMs, true);
}

int32_t CZorCy3Cam::BulkTransferTimeout(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                        uint32_t* count, uint32_t timeoutMs)
{
    return RunBulk(handle, buffer, length, endpoint, count, timeoutMs, false);
}

int32_t CZorCy3Cam::BulkTransfer3000(const FX3HANDLE& handle, uint8_t* buffer, uint32_t length, uint8_t endpoint,
                                     uint32_t* count)
{
    return RunBulk(handle, buffer, length, endpoint, count, kBulk3000Ms, false);
}

int32_t CZorCy3Cam::TransferSync(const FX3HANDLE& handle, uint8_t* destination, uint32_t length, uint8_t endpoint,
                                 uint32_t* count)
{
    if (length > FX3_MAX_BULK_LENGTH || !m_TransferBuffer || !handle || (length > 0 && !destination))
        return 0;
    // The data passes through the shared transfer buffer, behind space for one record, and reaches
    // the destination only on success. No lock covers that buffer, so two calls must not overlap.
    uint8_t* data = m_TransferBuffer.get() + kRecordSize;
    std::memset(m_TransferBuffer.get(), 0, length + kRecordSize);
    const USBRESULT result = RunBulkTransfer(*handle, endpoint, data, length, kBulk3000Ms);
    if (result.status != USB_COMPLETED && result.status != USB_SHORT)
        return 0;
    std::memcpy(destination, data, std::min(result.bytes, length));
    if (count)
        *count = result.bytes;
    return 1;
}

FX3HANDLE CZorCy3Cam::HoldDevice(bool& opened)
{
    // Reports in opened whether this call opened the device, so that EndCall closes only what was
    // opened here and leaves a device that the caller already held. The result is null when
    // opening failed.
    opened = !IsDeviceOpen();
    if (opened && !OpenDevice())
        opened = false;
    return HeldDevice();
}

void CZorCy3Cam::EndCall(bool opened)
{
    if (opened)
        CloseDevice();
}

int32_t CZorCy3Cam::ReadStatusPacket(FX3FRAMEREQUEST* request)
{
    if (!request)
        return 0;
    bool opened = false;
    const FX3HANDLE device = HoldDevice(opened);
    if (device && PollStatus(&device)) {
        // Without an early exit, 15 reads of up to 400 ms each wait about 6 seconds in all, plus
        // 10 ms after each pulse.
        for (int32_t attempt = 0; attempt < kStatusAttempts; ++attempt) {
            uint8_t packet[FX3_STATUS_PACKET_SIZE];
            uint32_t count = 0;
            // The packet is read into a local array and copied only when whole, so a short read
            // never touches the request.
            if (BulkTransferTimeout(device, packet, sizeof packet, FX3_EP_DATA_IN, &count, kStatusReadMs) &&
                count == sizeof packet) {
                std::memcpy(request->StatusPacket, packet, sizeof packet);
                request->PacketWord = ReadLittleU32(packet + 32);
                return 1;
            }
            // This product gets no retries: one failed read sends the C0 command and ends the
            // loop.
            if (GetSelectedProductId() == kProductStatusGivesUp) {
                SendVendorCommandC0();
                break;
            }
            // Between attempts the register is pulsed to 1 and back to 0, then the status is
            // polled again, since BulkTransferTimeout does not poll by itself.
            WriteFpgaRegister(kStatusPulseRegister, 1);
            WriteFpgaRegister(kStatusPulseRegister, 0);
            Sleep(kStatusPulseMs);
            if (!PollStatus(&device))
                break;
        }
    }
    EndCall(opened);
    return 0;
}

// The payload in chunks, several queued at once; each chunk must come whole.
bool CZorCy3Cam::ReadChunksQueued(const FX3HANDLE& handle, uint8_t* buffer, uint32_t payload, uint32_t timeoutMs)
{
    std::deque<std::unique_ptr<CUsbBulkTransfer>> queue;
    uint32_t submitted = 0;
    uint32_t received = 0;
    bool whole = true;
    while (whole && received < payload) {
        // Keeps up to four chunks of 512 KiB under way, so the device has a next buffer while the
        // oldest is awaited. A payload of 0x130000 is split into 0x80000, 0x80000 and 0x30000.
        while (queue.size() < kQueuedChunks && submitted < payload) {
            const uint32_t piece = std::min(kImageChunk, payload - submitted);
            queue.push_back(handle->SubmitBulk(FX3_EP_DATA_IN, buffer + submitted, piece));
            submitted += piece;
        }
        CUsbBulkTransfer& chunk = *queue.front();
        const uint32_t expected = std::min(kImageChunk, payload - received);
        // The timeout applies to each chunk, not to the whole image.
        if (!chunk.Wait(timeoutMs)) {
            CancelAndWait(chunk);
            whole = false;
            break;
        }
        // Chunks finish in the order they were queued, so the front one belongs at offset
        // received. A short chunk would leave a gap before the next, and therefore ends the read.
        whole = chunk.Result().status == USB_COMPLETED && chunk.Result().bytes == expected;
        received += chunk.Result().bytes;
        queue.pop_front();
    }
    // The pending transfers still point into the caller's buffer, so none may outlive this call.
    // Cancelling them all first keeps the waits that follow short.
    for (auto& pending : queue)
        pending->Cancel();
    queue.clear();  // each waits for its end
    return whole;
}

int32_t CZorCy3Cam::ReadImage(FX3FRAMEREQUEST* request, uint32_t timeoutMs)
{
    if (!request)
        return 0;
    // The size is the little-endian number in bytes 16 to 19 of the packet that ReadStatusPacket
    // stored. Zero means there is nothing to fetch and succeeds without touching the device.
    const uint32_t payload = ReadLittleU32(request->StatusPacket + 16);
    if (payload == 0)
        return 1;
    if (payload > request->BufferCapacity || !request->ReceiveBuffer || !m_TransferBuffer)
        return 0;
    bool opened = false;
    const FX3HANDLE device = HoldDevice(opened);
    const bool whole = device && ReadChunksQueued(device, request->ReceiveBuffer, payload, timeoutMs);
    EndCall(opened);
    return whole ? 1 : 0;
}

int32_t CZorCy3Cam::ReadAuxPipe(FX3FRAMEREQUEST* request)
{
    // The caller sets AuxLength beforehand, and exactly that many bytes must arrive.
    if (!request || request->AuxLength > request->BufferCapacity || !request->ReceiveBuffer)
        return 0;
    bool opened = false;
    const FX3HANDLE device = HoldDevice(opened);
    uint32_t count = 0;
    if (device && BulkTransfer(device, request->ReceiveBuffer, request->AuxLength, FX3_EP_AUX_IN, &count) &&
        count == request->AuxLength)
        return 1;
    EndCall(opened);
    return 0;
}

bool CZorCy3Cam::SendRequestHeader(const FX3HANDLE& handle, const char* tag, uint64_t address, uint32_t length)
{
    FX3REQUESTHEADER header = {};
    // Just the four tag letters are copied, without the terminating zero.
    std::memcpy(header.Tag, tag, 4);
    header.Format = 2;
    // A 64-bit address is sent as two halves: 0x123456789 becomes low 0x23456789 and high 1.
    header.AddressLow = uint32_t(address);
    header.AddressHigh = uint32_t(address >> 32);
    header.Length = length;
    uint32_t count = 0;
    return BulkTransfer3000(handle, reinterpret_cast<uint8_t*>(&header), sizeof header, FX3_EP_REQUEST_OUT, &count) &&
           count == sizeof header;
}

int32_t CZorCy3Cam::ReadImageRequest(FX3FRAMEREQUEST* request, uint64_t* count, uint32_t timeoutMs)
{
    if (!request || !count)
        return 0;
    // The count is both input and output: its low 32 bits are rounded up to blocks of 16384, and
    // success returns the rounded size. 20000 becomes 32768, while 16384 stays. The buffer must
    // therefore hold the rounded size.
    const uint64_t rounded = (uint64_t(uint32_t(*count)) + kRequestBlock - 1) / kRequestBlock * kRequestBlock;
    if (rounded > request->BufferCapacity || (rounded > 0 && !request->ReceiveBuffer))
        return 0;
    if (rounded == 0) {
        *count = 0;
        return 1;
    }
    bool opened = false;
    const FX3HANDLE device = HoldDevice(opened);
    // This product wants a header before each piece, others one header for the total. For 5 MiB
    // that means headers of 4 MiB and 1 MiB, or a single one of 5 MiB.
    const bool headerPerChunk = GetSelectedProductId() == kProductHeaderPerChunk;
    bool whole = device && (headerPerChunk || SendRequestHeader(device, "ZU3R", 0, uint32_t(rounded)));
    uint32_t offset = 0;
    while (whole && offset < rounded) {
        const uint32_t piece = std::min<uint32_t>(kRequestChunk, uint32_t(rounded) - offset);
        uint32_t got = 0;
        whole = (!headerPerChunk || SendRequestHeader(device, "ZU3R", 0, piece)) &&
                BulkTransferTimeout(device, request->ReceiveBuffer + offset, piece, FX3_EP_DATA_IN, &got, timeoutMs) &&
                got == piece;
        offset += got;
    }
    EndCall(opened);
    if (!whole)
        return 0;
    *count = offset;
    return 1;
}

int32_t CZorCy3Cam::MoveTagged(const char* tag, uint64_t address, uint8_t* buffer, uint32_t bufferSize,
                               uint32_t length)
{
    // The tag's last letter selects the direction, so "ZU3W" sends and "ZU3R" receives.
    const bool write = tag[3] == 'W';
    // Always goes to the next 4096 boundary above the length, so an exact multiple gains a whole
    // page: 5000 and 4096 both give 8192, and 0 gives 4096. The buffer must cover that size, and a
    // write also sends the bytes beyond length.
    const uint64_t rounded = (uint64_t(length) & ~uint64_t(0xFFF)) + 4096;
    if (!buffer || rounded > bufferSize)
        return 0;
    bool opened = false;
    const FX3HANDLE device = HoldDevice(opened);
    bool whole = device != nullptr;
    uint64_t offset = 0;
    while (whole && offset < rounded) {
        const uint32_t piece = uint32_t(std::min<uint64_t>(kLargeChunk, rounded - offset));
        uint32_t got = 0;
        // Each piece of up to 16 MiB has its own header with the address moved on by the offset.
        // For a write the data follows on the same endpoint, so the header must go first.
        whole = SendRequestHeader(device, tag, address + offset, piece);
        if (whole) {
            whole = write ? BulkTransfer3000(device, buffer + offset, piece, FX3_EP_REQUEST_OUT, &got)
                          : BulkTransferTimeout(device, buffer + offset, piece, FX3_EP_DATA_IN, &got, kBulk3000Ms);
            if (!whole)
                Sleep(1);
            whole = whole && got == piece;
        }
        offset += got;
    }
    EndCall(opened);
    return whole ? 1 : 0;
}

// Unlike ReadImageRequest, which sends address 0, this reads from a given 64-bit address.
int32_t CZorCy3Cam::ReadImageRequestLarge(uint64_t address, uint8_t* buffer, uint32_t bufferSize, uint32_t length)
{
    return MoveTagged("ZU3R", address, buffer, bufferSize, length);
}

int32_t CZorCy3Cam::WriteDataRequest(uint64_t address, const uint8_t* buffer, uint32_t bufferSize, uint32_t length)
{
    // The transfer only reads the buffer.
    return MoveTagged("ZU3W", address, const_cast<uint8_t*>(buffer), bufferSize, length);
}
