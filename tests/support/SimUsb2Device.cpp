/*
 * Simulates a USB camera in memory behind the program's own device and transfer interfaces.
 * Handles and transfers only forward to one shared device, whose state is guarded by one lock.
 * Commands are decoded as they are submitted and change registers, memories or the count of owed
 * frames; replies and frames then go out through the reads. The device has no thread of its own: a
 * read that cannot end at submission stays pending, and the thread that waits for it does the
 * serving. Time comes from a fake clock, which a wait moves forward, or from the steady clock, on
 * which it sleeps.
 */
#include "tests/support/SimUsb2Device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace zmtest {

namespace {

// Shared by all simulated devices, and atomic because submitting threads read it without a
// device's lock.
std::atomic<bool> g_YieldOnSubmit{true};

constexpr uint8_t kBoardDevice = 0x51;
constexpr uint8_t kPageRegister = 0xF0;
constexpr size_t kBlock = 64;

// Little-endian, put together byte by byte so that the pointer needs no alignment: 01 02 00 00
// gives 0x0201.
uint32_t Le32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Big-endian: 12 34 gives 0x1234.
uint32_t Be16(const uint8_t* b)
{
    return uint32_t(b[0]) << 8 | b[1];
}

}  // namespace

// One transfer. Submit builds it as a local and copies it to the heap only if it stays pending. It
// borrows the caller's buffer, which must stay valid until the transfer has ended.
struct CSimUsb2Device::URB {
    int32_t handle = 0;
    uint32_t pipe = 0;
    uint8_t* data = nullptr;
    size_t length = 0;
    // Index of its record in m_Transcript; SIZE_MAX for none, which End's range check then skips.
    size_t transcript = 0;
    bool ended = false;
    // Not served with data: it stays pending until a cancel, an abort or an unplug.
    bool stuck = false;
    // Moves half the bytes; for a frame read the rest of the frame is dropped.
    bool halve = false;
    // A frame read that gets half the bytes, while the frame goes on with the next read.
    bool cut = false;
    // Held back at submission; Wait then takes the device away halfway through its time.
    bool unplugMid = false;
    // Set together with stuck: Wait then ignores its time limit.
    bool hang = false;
    USBRESULT result{USB_COMPLETED, 0};
};

// ---- the seam -----------------------------------------------------------------------------

class CSimUsb2Urb : public CUsbUrb {
public:
    CSimUsb2Urb(std::shared_ptr<CSimUsb2Device> device, std::shared_ptr<CSimUsb2Device::URB> urb)
        : m_Device(std::move(device)), m_Urb(std::move(urb))
    {
    }
    // The device's pending list shares the URB, so without this cancel a later frame could be
    // copied into a buffer whose owner is gone. It does nothing to a transfer that has ended.
    ~CSimUsb2Urb() override { m_Device->Cancel(m_Urb); }
    bool Wait(uint32_t ms) override { return m_Device->Wait(m_Urb, ms); }
    void Cancel() override { m_Device->Cancel(m_Urb); }
    USBRESULT Result() const override { return m_Device->Result(m_Urb); }

private:
    std::shared_ptr<CSimUsb2Device> m_Device;
    std::shared_ptr<CSimUsb2Device::URB> m_Urb;
};

class CSimUsb2Handle : public CUsbDevice {
public:
    CSimUsb2Handle(std::shared_ptr<CSimUsb2Device> device, int32_t id, int32_t plug)
        : m_Device(std::move(device)), m_Id(id), m_Plug(plug)
    {
    }
    // Only lowers the count of live handles; pending transfers hold the device themselves and are
    // not ended here.
    ~CSimUsb2Handle() override { m_Device->Closed(); }
    USBRESULT Control(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t, uint32_t) override
    {
        return {USB_STALL, 0};
    }
    int32_t AbortEndpoint(uint8_t endpoint) override
    {
        m_Device->Abort(endpoint);
        return 1;
    }
    // There is no halt to clear: a simulated stall ends the transfer it hits and leaves no state
    // on the endpoint.
    int32_t ClearHalt(uint8_t) override { return m_Device->IsUnplugged() ? 0 : 1; }
    int32_t Reset() override { return 0; }
    int32_t Speed() override { return m_Device->IsUnplugged() ? USB_SPEED_UNKNOWN : USB_SPEED_HIGH; }
    std::vector<uint8_t> BulkEndpoints() override
    {
        std::lock_guard<std::mutex> guard(m_Device->Lock());
        return m_Device->m_Endpoints;
    }

protected:
    std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t endpoint, uint8_t* data, size_t length, USBRESULT& ended) override
    {
        // Null means that the transfer is already over and its result is in `ended`; otherwise the
        // wrapper takes over the pending one.
        std::shared_ptr<CSimUsb2Device::URB> pending = m_Device->Submit(m_Id, m_Plug, endpoint, data, length, ended);
        std::unique_ptr<CUsbUrb> urb =
            pending ? std::make_unique<CSimUsb2Urb>(m_Device, std::move(pending)) : nullptr;
        // Submit has released the device's lock by now, so the threads that run meanwhile can use
        // the device.
        if (g_YieldOnSubmit.load(std::memory_order_relaxed))
            std::this_thread::yield();  // a transfer takes the bus a while: others run meanwhile
        return urb;
    }

private:
    std::shared_ptr<CSimUsb2Device> m_Device;
    int32_t m_Id;
    int32_t m_Plug;  // the device's plug-in this handle was opened on
};

void CSimUsb2Device::SetYieldOnSubmit(bool on)
{
    g_YieldOnSubmit.store(on);
}

// ---- identity -------------------------------------------------------------------------------

CSimUsb2Device::CSimUsb2Device(SIMUSB2MODEL model, int32_t unit) : m_Board(65536, 0), m_Model(std::move(model))
{
    // Reads the member, since the parameter has been moved from.
    m_Properties["ZM_DEVICE_BASE"] = m_Model.deviceBase;
    m_Properties["ZM_UNIT"] = std::to_string(unit);
}

// Text that runs past the end of the memory is cut off, whereas the board writes in Decode wrap
// around.
void CSimUsb2Device::PutBoardText(uint32_t address, const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (size_t i = 0; i < text.size() && address + i < m_Board.size(); ++i)
        m_Board[address + i] = uint8_t(text[i]);
}

USBDEVICEINFO CSimUsb2Device::Info() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    USBDEVICEINFO info;
    info.vendorId = m_VendorId;
    info.productId = m_ProductId;
    info.product = "Zorvik USB2 camera";
    info.properties = m_Properties;
    return info;
}

// Gives null while the device is unplugged or set not to open. The handle keeps the current plug
// number, so it goes stale at the next unplug. shared_from_this needs the device to be owned by a
// shared_ptr.
std::shared_ptr<CUsbDevice> CSimUsb2Device::Open()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Unplugged || !m_Openable)
        return nullptr;
    ++m_Live;
    return std::make_shared<CSimUsb2Handle>(shared_from_this(), ++m_Opens, m_Plug);
}

void CSimUsb2Device::Closed()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    --m_Live;
}

// The clock is borrowed and must outlive its use here. The next frame becomes due at the new
// clock's present time, as a due time from the old clock would mean nothing.
void CSimUsb2Device::SetClock(CFakeClock* clock)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ClockSource = clock;
    m_NextFrameAt = Now();
}

int32_t CSimUsb2Device::LiveHandles() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Live;
}

int32_t CSimUsb2Device::Opens() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Opens;
}

// Milliseconds in 32 bits, which wrap after about 49.7 days, so times are compared by the sign of
// their difference. Without a clock the time stands at 0. The caller holds m_Lock.
uint32_t CSimUsb2Device::Now() const
{
    if (m_RealTime)
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    return m_ClockSource ? m_ClockSource->Now() : 0;
}

// Moves the fake clock forward only. Across the wrap it still works: from 0xFFFFFFF0 to 0x10 the
// difference is +32, so the clock is set.
void CSimUsb2Device::AdvanceTo(uint32_t time)
{
    if (!m_RealTime && m_ClockSource && int32_t(time - m_ClockSource->Now()) > 0)
        m_ClockSource->Set(time);
}

// ---- faults and plugging ----------------------------------------------------------------------

void CSimUsb2Device::SetFault(uint32_t pipe, int32_t fault, int32_t times, int32_t after)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Faults.Set(pipe, fault, times, after);
}

// The caller holds m_Lock. Taking may use up the fault, so Start asks once per transfer.
int32_t CSimUsb2Device::TakeFault(uint32_t pipe)
{
    return m_Faults.Take(pipe);
}

void CSimUsb2Device::Unplug()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    GoAway();
}

// The caller holds m_Lock. The plug number rises once per unplug, however often this is called,
// and Start refuses handles with an older number even after Replug.
void CSimUsb2Device::GoAway()
{
    if (!m_Unplugged)
        ++m_Plug;
    m_Unplugged = true;
    EndAll(USB_NO_DEVICE);
}

// Drops what was under way, faults included, so faults for the new plug-in must be set after this
// call. Registers and memories keep their values, and handles from before stay dead.
void CSimUsb2Device::Replug()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Unplugged = false;
    m_Faults.Clear();
    m_HasReply = false;
    m_Owed = 0;
    m_Sending = false;
}

bool CSimUsb2Device::IsUnplugged() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Unplugged;
}

std::vector<SIMUSB2TRANSFER> CSimUsb2Device::Transcript() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Transcript;
}

// While off, new transfers leave no record but still count in m_Transfers; a pending transfer
// recorded earlier still gets its result filled in.
void CSimUsb2Device::SetTranscribing(bool on)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Transcribing = on;
}

uint64_t CSimUsb2Device::Transfers() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Transfers;
}

void CSimUsb2Device::ClearTranscript()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Transcript.clear();
    // Their old indexes would soon point at records of later transfers, and End would write its
    // result into those.
    for (const auto& urb : m_Pending)
        urb->transcript = SIZE_MAX;
}

// ---- frames ----------------------------------------------------------------------------------

void CSimUsb2Device::SetFrameRate(int32_t fps)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // With 0 a frame is ready as soon as it is owed.
    m_Fps = std::max(fps, 0);
    m_NextFrameAt = Now();
}

void CSimUsb2Device::SetLineBytes(uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The frame number takes four bytes, so a line has at least four and the column is pulled back
    // to fit: with 8-byte lines it is at most 4.
    m_LineBytes = std::max<uint32_t>(bytes, 4);
    m_NumberColumn = std::min(m_NumberColumn, m_LineBytes - 4);
    // PaintPattern rebuilds the template only when its size differs, so a changed layout has to
    // empty it.
    m_Template.clear();
}

void CSimUsb2Device::SetNumberColumn(uint32_t byte)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_NumberColumn = std::min(byte, m_LineBytes - 4);
    m_Template.clear();
}

void CSimUsb2Device::SetRealTime(bool on)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_RealTime = on;
    m_NextFrameAt = Now();
}

uint8_t CSimUsb2Device::FrameByte(uint32_t frame, size_t offset, uint32_t lineBytes, uint32_t numberColumn)
{
    const size_t line = offset / lineBytes;
    const size_t column = offset % lineBytes;
    if (column >= numberColumn && column < numberColumn + 4)
        return uint8_t(frame >> (8 * (column - numberColumn)));
    return uint8_t(line * 7 + column * 3 + 1);
}

// Takes the number from the first line and checks every byte against it. As the lines repeat the
// number, data joined from two frames fails. `frame` may be null and is written only on success;
// lineBytes must not be 0.
bool CSimUsb2Device::IsWholeFrame(const uint8_t* data, size_t size, uint32_t lineBytes, uint32_t* frame,
                                  uint32_t numberColumn)
{
    if (size < size_t(numberColumn) + 4)
        return false;
    const uint32_t number = Le32(data + numberColumn);
    for (size_t offset = 0; offset < size; ++offset) {
        if (data[offset] != FrameByte(number, offset, lineBytes, numberColumn))
            return false;
    }
    if (frame)
        *frame = number;
    return true;
}

uint32_t CSimUsb2Device::FramesSent() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Sent;
}

uint32_t CSimUsb2Device::FrameBytes() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_FrameSize * (SendsWide() ? 2 : 1);
}

void CSimUsb2Device::SetFramePainter(FramePainter painter)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Painter = std::move(painter);
}

// Gives the same bytes as FrameByte for the current number, but computes the pattern once and then
// rewrites only the numbers, which keeps long runs of frames cheap.
void CSimUsb2Device::PaintPattern(size_t bytes)
{
    if (m_Template.size() != bytes) {
        m_Template.resize(bytes);
        for (size_t offset = 0; offset < bytes; ++offset)
            m_Template[offset] = FrameByte(0, offset, m_LineBytes, m_NumberColumn);
    }
    m_Frame = m_Template;
    for (size_t line = m_NumberColumn; line < bytes; line += m_LineBytes) {
        // The second bound matters when the last line is cut off within its number.
        for (size_t i = 0; i < 4 && line + i < bytes; ++i)
            m_Frame[line + i] = uint8_t(m_FrameNumber >> (8 * i));
    }
}

bool CSimUsb2Device::SendsWide() const
{
    return m_Wide || m_Model.alwaysWide;
}

// The caller has checked that a frame is owed and that its size is not 0; the count goes down
// here, when sending starts, not when it ends.
void CSimUsb2Device::StartFrame()
{
    const size_t bytes = size_t(m_FrameSize) * (SendsWide() ? 2 : 1);
    if (m_Painter) {
        m_Frame.assign(bytes, 0);
        // Runs with m_Lock held, so a painter that calls a locking method of this device would
        // deadlock.
        m_Painter(m_FrameNumber, m_Frame, SendsWide());
    } else {
        PaintPattern(bytes);
    }
    m_FrameOffset = 0;
    m_Sending = true;
    --m_Owed;
}

// A frame read takes the bytes of the frame being sent; it ends short at
// the frame's end. False when no frame is ready by the deadline.
bool CSimUsb2Device::ServeFrame(URB& urb, uint32_t deadline)
{
    if (!m_Sending) {
        // An owed frame stays owed while no size has been set.
        if (m_Owed == 0 || m_FrameSize == 0)
            return false;
        const uint32_t readyAt = m_Fps > 0 && int32_t(m_NextFrameAt - Now()) > 0 ? m_NextFrameAt : Now();
        // In real time a frame that is not due yet has to be waited for. With the fake clock it is
        // enough that it falls due by the deadline, since the clock can be moved there.
        if (int32_t(readyAt - (m_RealTime ? Now() : deadline)) > 0)
            return false;
        AdvanceTo(readyAt);
        // At 30 frames a second the step is 1000 / 30 = 33 ms. It counts from the later of the two
        // times, so a late request does not bring a burst: due at 100 but started at 500, the next
        // is due at 533.
        if (m_Fps > 0)
            m_NextFrameAt = std::max(readyAt, m_NextFrameAt) + 1000 / uint32_t(m_Fps);
        StartFrame();
    }
    size_t bytes = std::min(urb.length, m_Frame.size() - m_FrameOffset);
    if (urb.halve || urb.cut)
        bytes /= 2;
    std::memcpy(urb.data, m_Frame.data() + m_FrameOffset, bytes);
    m_FrameOffset += bytes;
    // A halved read ends the frame early, and it still counts as sent. A cut read does not: of a
    // 1000-byte frame it takes 500, and the next read goes on at byte 500.
    if (m_FrameOffset >= m_Frame.size() || urb.halve) {
        m_Sending = false;
        ++m_FrameNumber;
        ++m_Sent;
    }
    End(urb, {USB_COMPLETED, uint32_t(bytes)});
    return true;
}

// ---- commands ----------------------------------------------------------------------------------

void CSimUsb2Device::Answer(std::initializer_list<uint8_t> bytes)
{
    AnswerBytes(bytes.begin(), bytes.size());
}

// Replaces an unread reply. The rest of the block is zero, and a longer read gets those zeros too,
// as the count is not kept.
void CSimUsb2Device::AnswerBytes(const uint8_t* bytes, size_t count)
{
    m_Reply.fill(0);
    std::copy_n(bytes, std::min(count, m_Reply.size()), m_Reply.begin());
    m_HasReply = true;
}

void CSimUsb2Device::DecodeSerial(const uint8_t* b)
{
    // The second byte is the length in bits of a little-endian word: 10 bits of address, then the
    // value. So 16, 26 and 32 leave 6, 16 and 22 bits of value. The word 0x0C05 writes 3 to
    // address 5.
    if (m_Model.timing && (b[1] == 16 || b[1] == 26 || b[1] == 32)) {
        const uint32_t word = Le32(b + 2);
        const uint32_t bits = b[1] == 32 ? 22 : b[1] - 10;
        m_Timing[word & 0x3FF] = (word >> 10) & ((1u << bits) - 1);
        return;
    }
    // The longer form: a 16-bit address and a 24-bit value, both low byte first.
    if (m_Model.timing && b[1] == 0x30 && b[2] == 0xFE) {
        m_Timing[b[3] | uint32_t(b[4]) << 8] = b[5] | uint32_t(b[6]) << 8 | uint32_t(b[7]) << 16;
        return;
    }
    switch (m_Model.serial) {
    case SIMUSB2_REG8:
        // On paged sensors this register picks the page for later accesses and is not stored.
        // After page 2 is chosen, register 0x10 is kept at 2 * 256 + 0x10 = 0x210.
        if (m_Model.paged && b[1] == kPageRegister)
            m_Page = Be16(b + 2) & 0xFF;
        else
            m_Sensor[m_Page * 256 + b[1]] = Be16(b + 2);
        break;
    case SIMUSB2_REG8_LE:
        m_Sensor[b[1]] = b[2] | uint32_t(b[3]) << 8;
        break;
    case SIMUSB2_REG8_BYTE:
        m_Sensor[b[1]] = b[2];
        break;
    case SIMUSB2_ADDR16:
        m_Sensor[Be16(b + 1)] = Be16(b + 3);
        break;
    // A big-endian 16-bit address with a single byte of value.
    default:
        m_Sensor[Be16(b + 1)] = b[3];
        break;
    }
}

void CSimUsb2Device::AnswerRegister(const uint8_t* b)
{
    const bool wideAddress = m_Model.serial == SIMUSB2_ADDR16 || m_Model.serial == SIMUSB2_ADDR16_BYTE;
    // Must form the same key as DecodeSerial, or a read would miss what was written.
    const uint32_t reg = wideAddress ? Be16(b + 1) : m_Page * 256 + b[1];
    const uint32_t value = m_Sensor[reg];
    switch (m_Model.serial) {
    case SIMUSB2_REG8_LE:
        // A read of register 0 returns registers 0 and 1 in one reply of four bytes.
        if (m_Model.statusBlock && reg == 0) {
            const uint32_t next = m_Sensor[1];
            Answer({uint8_t(value), uint8_t(value >> 8), uint8_t(next), uint8_t(next >> 8)});
            break;
        }
        Answer({uint8_t(value), uint8_t(value >> 8)});
        break;
    case SIMUSB2_REG8_BYTE:
    case SIMUSB2_ADDR16_BYTE:
        Answer({uint8_t(value)});
        break;
    default:
        Answer({uint8_t(value >> 8), uint8_t(value)});
        break;
    }
}

// Runs with m_Lock held on a full block that Receive has padded, so the fixed offsets below are
// readable whatever the command's real length.
void CSimUsb2Device::Decode(const uint8_t* b)
{
    // A new command makes an unread reply void, so a later read cannot take it for its own answer.
    m_HasReply = false;
    switch (b[0]) {
    case 1:
    case 2:
        ++m_Owed;
        m_Ended.notify_all();  // a real-time read waiting for its frame
        break;
    case 4:
        DecodeSerial(b);
        break;
    case 6:
        // Owed frames and the rest of a frame being sent are lost; registers and the running frame
        // number stay.
        ++m_Resets;
        m_Owed = 0;
        m_Sending = false;
        break;
    case 9:
        // Counted before the doubling for wide samples, which StartFrame and FrameBytes add.
        m_FrameSize = Le32(b + 1);
        break;
    case 10:
        m_Wide = b[1] != 0;
        break;
    case 12:
        AnswerRegister(b);
        break;
    case 14:
        m_Control[b[1]] = b[2];
        break;
    case 15:
        Answer({m_Control[b[1]]});
        break;
    case 32:
        m_Io[b[1]] = b[2];
        break;
    case 33:
        Answer({m_Io[b[1]]});
        break;
    case 35:
        m_Clock = b[1];
        break;
    case 36:
        Answer({m_Clock});
        break;
    case 37:
        m_Fpga[b[1]] = m_Model.fpga16 ? b[2] | uint32_t(b[3]) << 8 : b[2];
        break;
    case 38: {
        const uint32_t value = m_Fpga[b[1]];
        if (m_Model.fpga16)
            Answer({uint8_t(value), uint8_t(value >> 8)});
        else
            Answer({uint8_t(value)});
        break;
    }
    case 40:
        m_Mode = b[1];
        break;
    case 41:
        Answer({m_Mode});
        break;
    case 49:
        m_Words.push_back(uint32_t(b[1]) << 24 | uint32_t(b[2]) << 16 | Be16(b + 3));
        break;
    case 50:
        m_Words.push_back(Be16(b + 1));
        break;
    case 0x40: {
        const uint8_t device = b[1];
        // The data follows a three-byte header, so at most 61 bytes fit and the copies below end
        // at the block's last byte, index 63.
        const size_t count = std::min<size_t>(b[2], kBlock - 3);
        // The board's memory takes a two-byte address, which is part of the count: a count of 5
        // writes 3 bytes.
        if (device == kBoardDevice && count >= 2) {
            const uint32_t address = Be16(b + 3);
            for (size_t i = 0; i + 2 < count; ++i)
                m_Board[(address + i) & 0xFFFF] = b[5 + i];
        } else if (count >= 1) {
            // Other devices have a one-byte address that wraps within their 256 bytes. Device
            // 0x20, address 0x10 is kept under 0x2010.
            for (size_t i = 0; i + 1 < count; ++i)
                m_BusDevices[uint32_t(device) * 256 + ((b[3] + i) & 0xFF)] = b[4 + i];
        }
        break;
    }
    case 0x41: {
        const uint8_t device = b[1];
        // b[2] gives the length of the address: two bytes, high byte first, or else one.
        const uint32_t address = b[2] == 2 ? Be16(b + 4) : b[4];
        uint8_t bytes[kBlock] = {};
        const size_t count = std::min<size_t>(b[3], kBlock);
        for (size_t i = 0; i < count; ++i) {
            bytes[i] = device == kBoardDevice ? m_Board[(address + i) & 0xFFFF]
                                              : m_BusDevices[uint32_t(device) * 256 + ((address + i) & 0xFF)];
        }
        AnswerBytes(bytes, count);
        break;
    }
    default:
        break;
    }
}

void CSimUsb2Device::Receive(const uint8_t* block, size_t length)
{
    // An empty transfer is no command and leaves a waiting reply in place.
    if (length == 0)
        return;
    // Short commands are filled up with zeros and long ones are cut to one block.
    uint8_t b[kBlock] = {};
    std::memcpy(b, block, std::min(length, kBlock));
    // The behaviour runs under m_Lock and sees the command first. If it takes it, nothing is
    // decoded and any reply set meanwhile is dropped; otherwise After can still change the outcome
    // of Decode.
    if (m_Behaviour && m_Behaviour->Take(*this, b)) {
        m_HasReply = false;
        return;
    }
    Decode(b);
    if (m_Behaviour)
        m_Behaviour->After(*this, b);
}

void CSimUsb2Device::SetBehaviour(std::shared_ptr<CSimUsb2Behaviour> behaviour)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Behaviour = std::move(behaviour);
}

std::shared_ptr<CSimUsb2Behaviour> CSimUsb2Device::Behaviour() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Behaviour;
}

// The reply stays in place, so further reads get it again from its start until another command
// clears it.
void CSimUsb2Device::ServeReply(URB& urb)
{
    const size_t bytes = std::min(urb.length, m_Reply.size()) / (urb.halve ? 2 : 1);
    std::copy_n(m_Reply.begin(), bytes, urb.data);
    End(urb, {USB_COMPLETED, uint32_t(bytes)});
}

// ---- transfers -------------------------------------------------------------------------------------

int32_t CSimUsb2Device::PipeOf(uint8_t endpoint) const
{
    // The order of the endpoints gives the pipes: 0 takes commands, 1 gives replies, 2 gives
    // frames. Other endpoints have no pipe.
    for (size_t pipe = 0; pipe < 3 && pipe < m_Endpoints.size(); ++pipe) {
        if (m_Endpoints[pipe] == endpoint)
            return int32_t(pipe);
    }
    return -1;
}

std::shared_ptr<CSimUsb2Device::URB> CSimUsb2Device::Submit(int32_t handle, int32_t plug, uint8_t endpoint,
                                                            uint8_t* data, size_t length, USBRESULT& ended)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const int32_t pipe = PipeOf(endpoint);
    URB urb;
    urb.handle = handle;
    // An unknown endpoint is recorded as pipe 0, but Start gets the real -1 and stalls it.
    urb.pipe = uint32_t(std::max(pipe, 0));
    urb.data = data;
    urb.length = length;
    // Taken before the record is appended, so the present size is the index it will get.
    urb.transcript = m_Transcribing ? m_Transcript.size() : SIZE_MAX;
    ++m_Transfers;
    if (m_Transcribing) {
        SIMUSB2TRANSFER record;
        record.handle = handle;
        record.pipe = urb.pipe;
        record.length = length;
        record.time = Now();
        if (pipe == 0 && length > 0) {
            record.code = data[0];
            record.data.assign(data, data + std::min(length, kBlock));
        }
        m_Transcript.push_back(std::move(record));
    }
    // Comes after the record is stored, because End may run in here and fill in its result.
    Start(urb, pipe, plug);
    if (urb.ended) {
        ended = urb.result;
        return nullptr;
    }
    auto pending = std::make_shared<URB>(urb);
    m_Pending.push_back(pending);
    return pending;
}

void CSimUsb2Device::Start(URB& urb, int32_t pipe, int32_t plug)
{
    // A handle from before an unplug fails here even when the device is back.
    if (m_Unplugged || plug != m_Plug) {
        End(urb, {USB_NO_DEVICE, 0});
        return;
    }
    if (pipe < 0) {
        End(urb, {USB_STALL, 0});
        return;
    }
    switch (TakeFault(urb.pipe)) {
    case SIMUSB2_REFUSED:
        End(urb, {USB_REFUSED, 0});
        return;
    case SIMUSB2_STALL:
        End(urb, {USB_STALL, 0});
        return;
    case SIMUSB2_UNPLUG:
        // This transfer is not in m_Pending yet, so GoAway does not end it and it has to be ended
        // separately.
        GoAway();
        End(urb, {USB_NO_DEVICE, 0});
        return;
    case SIMUSB2_TIMEOUT:
        urb.stuck = true;
        break;
    case SIMUSB2_HANG:
        urb.stuck = true;
        urb.hang = true;
        break;
    case SIMUSB2_UNPLUG_MID:
        urb.unplugMid = true;
        break;
    case SIMUSB2_SHORT:
        urb.halve = true;
        break;
    case SIMUSB2_CUT:
        // Only a frame can go on in a later read; on the other pipes a cut acts like a short
        // transfer.
        urb.cut = pipe == 2;
        urb.halve = pipe != 2;
        break;
    default:
        break;
    }
    // Commands end at once. A halved one reports half its length and is not carried out.
    if (pipe == 0 && !urb.stuck && !urb.unplugMid) {
        const size_t moved = urb.halve ? urb.length / 2 : urb.length;
        if (!urb.halve)
            Receive(urb.data, urb.length);
        End(urb, {USB_COMPLETED, uint32_t(moved)});
        return;
    }
    // Without a reply the read stays pending. Frame reads do so too, as serving one may move the
    // clock, which is left to Wait.
    if (pipe == 1 && m_HasReply && !urb.stuck && !urb.unplugMid)
        ServeReply(urb);
}

// Called with m_Lock held; true once the transfer has ended, in whatever way.
bool CSimUsb2Device::TryServe(const std::shared_ptr<URB>& urb, uint32_t deadline)
{
    if (urb->ended)
        return true;
    if (!urb->stuck && urb->pipe == 2) {
        // Earlier frame reads take their bytes first.
        for (const auto& pending : m_Pending) {
            // Stuck reads are passed over, or they would block the reads behind them.
            if (pending->ended || pending->pipe != 2 || pending->stuck)
                continue;
            if (!ServeFrame(*pending, deadline) || pending == urb)
                break;
        }
        // Erased only after the loop, since erasing within it would upset the iteration.
        m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(), [](const auto& u) { return u->ended; }),
                        m_Pending.end());
        return urb->ended;
    }
    if (!urb->stuck && urb->pipe == 1 && m_HasReply) {
        ServeReply(*urb);
        return true;
    }
    return false;
}

// How long a real-time wait may sleep: until the deadline or the next owed frame, whichever is
// sooner. At 1000 with the deadline at 1500 and a frame due at 1033 it gives 33; for times gone
// by, 0.
uint32_t CSimUsb2Device::WaitMs(uint32_t deadline) const
{
    const uint32_t now = Now();
    uint32_t until = deadline;
    if (m_Fps > 0 && m_Owed > 0 && !m_Sending && int32_t(m_NextFrameAt - until) < 0)
        until = m_NextFrameAt;
    return int32_t(until - now) > 0 ? until - now : 0;
}

bool CSimUsb2Device::Wait(const std::shared_ptr<URB>& urb, uint32_t ms)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // Sleeping releases the lock, so another thread can cancel, abort or unplug; nothing else ends
    // this wait.
    if (urb->hang)
        m_Ended.wait(guard, [&] { return urb->ended; });
    if (urb->ended)
        return true;
    const uint32_t deadline = Now() + ms;
    if (urb->unplugMid) {
        // The cable comes out while the bytes move: half of them arrived.
        AdvanceTo(Now() + ms / 2);
        GoAway();
        End(*urb, {USB_NO_DEVICE, uint32_t(urb->length / 2)});
        return true;
    }
    while (!TryServe(urb, deadline)) {
        // With the fake clock a wait does not sleep: what cannot be served by the deadline counts
        // as timed out at once, and the clock shows the time spent. The transfer stays pending and
        // can be waited for again.
        if (!m_RealTime) {
            AdvanceTo(deadline);
            return false;
        }
        // The steady clock: wait for the frame's time, a command that owes
        // one, a cancel or the deadline.
        if (int32_t(deadline - Now()) <= 0)
            return false;
        // At least 1 ms, so that the loop does not spin. A wake-up proves nothing by itself;
        // TryServe looks again.
        m_Ended.wait_for(guard, std::chrono::milliseconds(std::max<uint32_t>(WaitMs(deadline), 1)));
    }
    return true;
}

void CSimUsb2Device::Cancel(const std::shared_ptr<URB>& urb)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (urb->ended)
        return;
    End(*urb, {USB_CANCELLED, 0});
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), urb), m_Pending.end());
}

// Ends the pending transfers of all handles on this endpoint, not just the caller's. An endpoint
// without a pipe gives -1 and matches none.
void CSimUsb2Device::Abort(uint8_t endpoint)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const int32_t pipe = PipeOf(endpoint);
    for (const auto& urb : m_Pending) {
        if (int32_t(urb->pipe) == pipe)
            End(*urb, {USB_CANCELLED, 0});
    }
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(), [](const auto& u) { return u->ended; }),
                    m_Pending.end());
}

USBRESULT CSimUsb2Device::Result(const std::shared_ptr<URB>& urb) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return urb->result;
}

// The caller holds m_Lock. The first result stands: a later cancel or unplug cannot change a
// transfer that has ended.
void CSimUsb2Device::End(URB& urb, USBRESULT result)
{
    if (urb.ended)
        return;
    urb.ended = true;
    urb.result = result;
    m_Ended.notify_all();
    if (urb.transcript < m_Transcript.size()) {
        m_Transcript[urb.transcript].status = result.status;
        m_Transcript[urb.transcript].bytes = result.bytes;
    }
}

void CSimUsb2Device::EndAll(int32_t status)
{
    // End leaves the list alone, so it can be walked here and emptied afterwards.
    for (const auto& urb : m_Pending)
        End(*urb, {status, 0});
    m_Pending.clear();
}

}  // namespace zmtest
