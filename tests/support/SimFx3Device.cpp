/*
 * Plays a USB camera bridge behind the CUsbDevice interface. Control requests go through Dispatch
 * to simulated I2C devices and vendor registers; bulk transfers become URBs, which Serve matches
 * with the messages queued in m_DataIn. Frames come from m_Frames, started on demand, and the
 * storage of a sent frame is used again for the next. Public device calls take m_Lock, which is
 * not recursive, and the private helpers expect it held; making a frame may let it go for a while.
 * Time-outs move the test clock instead of passing in real time.
 */
#include "tests/support/SimFx3Device.h"

#include <set>

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <utility>

namespace zmtest {

namespace {

constexpr uint8_t kFpgaBus = 0x40;
constexpr uint8_t kAuxBus = 0x5A;
constexpr uint8_t kEepromBus = 0xA2;
constexpr size_t kEepromBytes = 65536;
constexpr size_t kStatusBytes = 64;
constexpr size_t kRequestHeaderBytes = 32;
// Marks a transfer with no frame due. Wait tests for it before comparing times, because the signed
// comparison there would take this value for a time just before 0.
constexpr uint32_t kNever = UINT32_MAX;
constexpr uint32_t kFrameWaitMs = 2000;

void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// The value kept under a key, 0 when none.
template <typename Map>
typename Map::mapped_type ValueOr0(const Map& map, const typename Map::key_type& key)
{
    // Uses find, not operator[], which would add an entry and cannot be called on the const maps
    // the getters pass.
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
}

uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A register file with a pointer: a write of (register[, value]) sets the
// pointer (and the register), a read answers from the pointer on.
class CSimRegisterFile : public CSimI2cDevice {
public:
    // The array stays the caller's and must outlive this object. The pointer is 8 bits wide and
    // wraps, so the array needs 256 bytes.
    explicit CSimRegisterFile(uint8_t* registers) : m_Registers(registers) {}
    bool Write(const uint8_t* data, size_t count) override
    {
        if (count == 0)
            return false;
        m_Pointer = data[0];
        // Register numbers wrap at 8 bits: the write {0xFF, a, b} puts a in 0xFF and b in 0x00.
        // The pointer itself stays at 0xFF, so a read that follows begins with a.
        for (size_t i = 1; i < count; ++i)
            m_Registers[uint8_t(m_Pointer + i - 1)] = data[i];
        return true;
    }
    bool Read(uint8_t* data, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            data[i] = m_Registers[uint8_t(m_Pointer + i)];
        return true;
    }

private:
    uint8_t* m_Registers;
    uint8_t m_Pointer = 0;
};

// A 64 KiB EEPROM with a 16-bit address, high byte first; every byte
// written goes to the log, reads of the unreadable addresses are refused.
class CSimEeprom : public CSimI2cDevice {
public:
    // Holds references to the device's own containers, so an address made unreadable later counts
    // from the next read on. The memory must have all 65536 bytes, since the pointer can reach
    // each 16-bit address.
    CSimEeprom(std::vector<uint8_t>& memory, const std::set<uint16_t>& unreadable, std::vector<uint16_t>& writes)
        : m_Memory(memory), m_Unreadable(unreadable), m_WriteLog(writes)
    {
    }
    bool Write(const uint8_t* data, size_t count) override
    {
        // The two address bytes are the least a write can have; with nothing after them the write
        // just sets the pointer for a read.
        if (count < 2)
            return false;
        m_Pointer = uint16_t(data[0] << 8 | data[1]);
        for (size_t i = 2; i < count; ++i) {
            // Logged before the pointer moves on, so the log holds the address the byte went to.
            // After 0xFFFF the pointer wraps to 0 and stays inside the memory.
            m_WriteLog.push_back(m_Pointer);
            m_Memory[m_Pointer++] = data[i];
        }
        return true;
    }
    bool Read(uint8_t* data, size_t count) override
    {
        // The test is on the address the read starts at, not on those it runs over.
        if (m_Unreadable.count(m_Pointer))
            return false;
        for (size_t i = 0; i < count; ++i)
            data[i] = m_Memory[m_Pointer++];
        return true;
    }

private:
    std::vector<uint8_t>& m_Memory;
    const std::set<uint16_t>& m_Unreadable;
    std::vector<uint16_t>& m_WriteLog;
    uint16_t m_Pointer = 0;
};

}  // namespace

// One bulk transfer, shared by the caller's CSimFx3Urb and, while it waits, by m_Pending. The data
// buffer stays the caller's and has to live until the transfer has ended. Its fields are read and
// changed under the device's m_Lock.
struct CSimFx3Device::URB {
    uint8_t endpoint = 0;
    uint8_t* data = nullptr;
    size_t length = 0;
    // Index of the transfer's record in m_Transcript, where End enters the outcome; SIZE_MAX when
    // nothing was being recorded, which End's range check then skips.
    size_t transcript = 0;
    bool ended = false;
    // A held transfer is passed over by Serve until Release lets it go, and its waiter blocks in
    // real time. A stuck one gets no data at all and ends by a cancel, an abort or the loss of
    // power.
    bool held = false;
    bool stuck = false;
    bool halve = false;
    uint32_t readyAt = kNever;  // a frame due on the test clock
    // Reads as completed with 0 bytes until End sets it, so the result means something only once
    // Wait has returned true or the transfer was cancelled.
    USBRESULT result{USB_COMPLETED, 0};
};

// ---- the seam -----------------------------------------------------------------------------

class CSimFx3Urb : public CUsbUrb {
public:
    CSimFx3Urb(std::shared_ptr<CSimFx3Device> device, std::shared_ptr<CSimFx3Device::URB> urb)
        : m_Device(std::move(device)), m_Urb(std::move(urb))
    {
    }
    // Takes the transfer out of the pending list, so that Serve cannot write into a buffer its
    // caller has given up. For a transfer that has ended, Cancel does nothing.
    ~CSimFx3Urb() override { m_Device->Cancel(m_Urb); }
    bool Wait(uint32_t ms) override { return m_Device->Wait(m_Urb, ms); }
    void Cancel() override { m_Device->Cancel(m_Urb); }
    USBRESULT Result() const override { return m_Device->Result(m_Urb); }

private:
    std::shared_ptr<CSimFx3Device> m_Device;
    std::shared_ptr<CSimFx3Device::URB> m_Urb;
};

class CSimFx3Handle : public CUsbDevice {
public:
    explicit CSimFx3Handle(std::shared_ptr<CSimFx3Device> device) : m_Device(std::move(device)) {}
    USBRESULT Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length, uint32_t timeoutMs) override
    {
        return m_Device->Control(requestType, request, value, index, data, length, timeoutMs);
    }
    int32_t AbortEndpoint(uint8_t endpoint) override { return m_Device->AbortEndpoint(endpoint); }
    int32_t ClearHalt(uint8_t endpoint) override { return m_Device->ClearHalt(endpoint); }
    int32_t Reset() override { return m_Device->Reset(); }
    int32_t Speed() override { return m_Device->Speed(); }

protected:
    std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t endpoint, uint8_t* data, size_t length, USBRESULT&) override
    {
        // A failed submit also gives an object: the URB has then already ended, and its status
        // comes out through Result, not through the last parameter.
        return std::make_unique<CSimFx3Urb>(m_Device, m_Device->Submit(endpoint, data, length));
    }

private:
    std::shared_ptr<CSimFx3Device> m_Device;
};

// ---- FPGA ---------------------------------------------------------------------------------

bool CSimFpga::Write(const uint8_t* data, size_t count)
{
    if (count == 0)
        return false;
    m_Pointer = data[0];
    // A register write is (register, skipped byte, value); one or two bytes just set the pointer
    // for a read.
    if (count >= 3) {
        // Refused writes count too, so m_RefuseWritesFrom = 2 lets writes 0 and 1 through and
        // refuses each one from the third on. A refused write changes no register and is not
        // logged, but the pointer has moved.
        const int32_t index = m_WriteCount++;
        if (m_RefusedWrites.count(data[0]) || (m_RefuseWritesFrom >= 0 && index >= m_RefuseWritesFrom))
            return false;
        Store(data[0], data[2]);
        m_Writes.emplace_back(data[0], data[2]);
        // Runs after Store, so the callback finds the registers with the effects of this write
        // already in them.
        if (m_OnWrite)
            m_OnWrite(data[0], data[2]);
    }
    return true;
}

namespace {

constexpr uint8_t kHeadStrobe = 0xA0;
constexpr uint8_t kHeadBusy = 0x20;
constexpr uint8_t kConversionLow = 0xA9;
constexpr uint8_t kStrobeTemperature = 2;
constexpr uint8_t kStrobeLineLength = 8;
constexpr uint8_t kStrobeExposure = 4;
constexpr uint8_t kExposureWritten = 226;
constexpr uint8_t kExposureShown = 98;
constexpr uint8_t kThermistorCommand = 82;
constexpr uint8_t kThermistorMode = 84;
constexpr uint8_t kThermistorLow = 4;
constexpr uint8_t kSetPointLow = 80;
constexpr uint8_t kSetPointHigh = 83;
constexpr uint8_t kLineSend = 0x30;
constexpr uint8_t kLineCount = 0x31;
constexpr uint8_t kBoardSent = 224;
constexpr uint8_t kBoardShown = 96;

// The next value of a scripted register into value (the last one stays);
// false for a refused read (-1). Registers without a script keep value.
template <typename Key>
bool NextScripted(std::map<Key, std::deque<int32_t>>& scripts, Key key, uint32_t& value)
{
    const auto script = scripts.find(key);
    if (script == scripts.end() || script->second.empty())
        return true;
    // The last value is kept in the queue: a script of 1, 0 answers 1, 0, 0 and so on. A refusal
    // as the last value likewise repeats.
    const int32_t next = script->second.front();
    if (script->second.size() > 1)
        script->second.pop_front();
    if (next < 0)
        return false;
    value = uint32_t(next);
    return true;
}

uint32_t BigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

// Sets a register and then plays out what the write starts. Values written to the register windows
// wait there until a strobe in 0xA0 passes them on, and another strobe brings them back to be
// read. The steps run in a fixed order, so that each one finds the register already set.
void CSimFpga::Store(uint8_t reg, uint8_t value)
{
    // Kept for the line command below, which goes out when bit 0 rises and not on each write.
    const uint8_t before = m_Registers[reg];
    m_Registers[reg] = value;
    // One bit for each of the 32 window registers, so that the strobe passes on just those written
    // since the last one; the others keep their value in m_Head.
    if (reg >= 0xC0 && reg <= 0xDF)
        m_WindowWritten |= 1u << (reg - 0xC0);
    if (reg >= kBoardSent)
        m_BoardWritten |= 1u << (reg - kBoardSent);
    if (reg == kHeadStrobe && value == kStrobeExposure && m_Kn58Board)
        SendBoard();
    // Comes before the exposure copy further down, which writes 98 to 101 again. These are bytes 2
    // to 5 of the board (224 + 2 = 226, 96 + 2 = 98), the same places the exposure has in both
    // windows.
    if (reg == kHeadStrobe && value == kStrobeLineLength && m_Kn58Board)
        std::copy(std::begin(m_Board), std::end(m_Board), m_Registers + kBoardShown);
    if (reg == kHeadStrobe && value == 1) {
        for (uint8_t i = 0; i < 32; ++i) {
            if (m_WindowWritten & (1u << i))
                m_Head[i] = m_Registers[0xC0 + i];
        }
        m_WindowWritten = 0;
    }
    if (reg == kHeadStrobe && value == 2)
        std::copy(std::begin(m_Head), std::end(m_Head), m_Registers + 0x40);
    // The exposure written at 226 to 229 reaches the head with this strobe and shows at 98 to 101
    // after the line length strobe, so a read back without both strobes gives older bytes.
    if (reg == kHeadStrobe && value == kStrobeExposure)
        std::copy(m_Registers + kExposureWritten, m_Registers + kExposureWritten + 4, m_HeadExposure);
    if (reg == kHeadStrobe && value == kStrobeLineLength)
        std::copy(std::begin(m_HeadExposure), std::end(m_HeadExposure), m_Registers + kExposureShown);
    if (reg == kHeadStrobe)
        Convert(value);
    if (reg == kThermistorCommand && m_ThermistorHead)
        CommandThermistor(value);
    // Needs bit 0 to go from 0 to 1. Writing 1 twice in a row sends one command; the bit must be
    // cleared before the next can go out.
    if (reg == kLineSend && (value & 1) && !(before & 1)) {
        const uint8_t* frame = m_Registers + 0x20;
        SIMLINECOMMAND command;
        command.count = m_Registers[kLineCount];
        // Four bytes packed as a 10-bit register and a 22-bit value: 01 40 00 05 gives register 1
        // << 2 | 1 = 5 and value 5. With another count, the eight bytes are two 32-bit numbers,
        // high byte first.
        if (command.count == 3) {
            command.reg = uint32_t(frame[0]) << 2 | frame[1] >> 6;
            command.value = uint32_t(frame[1] & 0x3F) << 16 | uint32_t(frame[2]) << 8 | frame[3];
        } else {
            command.reg = BigEndian(frame);
            command.value = BigEndian(frame + 4);
        }
        m_Commands.push_back(command);
    }
}

void CSimFpga::SendBoard()
{
    for (uint8_t i = 0; i < 32; ++i) {
        if (!(m_BoardWritten & (1u << i)))
            continue;
        // Drops the send of the first board byte as often as the test asked for. Its written bit
        // is cleared below all the same, so the byte is lost until it is written again.
        if (i == 0 && m_CodeSendsIgnored > 0) {
            --m_CodeSendsIgnored;
            continue;
        }
        m_Board[i] = m_Registers[kBoardSent + i];
    }
    m_BoardWritten = 0;
}

bool CSimFpga::Read(uint8_t* data, size_t count)
{
    // Counted before the script is asked, so refused reads are in the count too.
    ++m_ReadCounts[m_Pointer];
    uint32_t value = m_Registers[m_Pointer];
    if (!NextScripted(m_Scripts, m_Pointer, value))
        return false;
    // The answer is the register's number and then its value. The pointer does not move, so
    // repeated reads poll the same register.
    if (count > 0)
        data[0] = m_Pointer;
    if (count > 1)
        data[1] = uint8_t(value);
    return true;
}

void CSimFpga::Script(uint8_t reg, const std::vector<int32_t>& values)
{
    m_Scripts[reg].assign(values.begin(), values.end());
}

void CSimFpga::SetConversion(int32_t busyReads, int32_t code)
{
    m_BusyReads = busyReads;
    m_ConversionCode = code;
}

void CSimFpga::Convert(uint8_t strobe)
{
    // Two strobes start a conversion. With no busy reads and a negative code nothing was set up,
    // and the busy register keeps whatever value or script it has.
    if ((strobe != kStrobeTemperature && strobe != kStrobeLineLength) || (m_BusyReads == 0 && m_ConversionCode < 0))
        return;  // a head that converts at once
    // The code is in place from the strobe on, low byte first: 0x1234 puts 0x34 in 0xA9 and 0x12
    // in 0xAA. The busy register alone tells a reader to wait.
    if (strobe == kStrobeTemperature && m_ConversionCode >= 0) {
        m_Registers[kConversionLow] = uint8_t(m_ConversionCode);
        m_Registers[kConversionLow + 1] = uint8_t(m_ConversionCode >> 8);
    }
    // Three busy reads make the script 1, 1, 1, 0, and the final 0 then stays. A new strobe
    // replaces what is left of the old script.
    std::vector<int32_t> busy(size_t(std::max(m_BusyReads, 0)), 1);
    busy.push_back(0);
    Script(kHeadBusy, busy);
}

void CSimFpga::ActAsThermistorHead(uint16_t thermistorCode)
{
    m_ThermistorHead = true;
    m_ThermistorCode = thermistorCode;
}

void CSimFpga::CommandThermistor(uint8_t command)
{
    // Command and mode have to agree: 2 with mode 2 shows the thermistor code and the set point, 1
    // with mode 0 takes a new set point. Other pairs do nothing, so the mode must be written
    // before the command.
    if (command == 2 && m_Registers[kThermistorMode] == 2) {
        m_Registers[kThermistorLow] = uint8_t(m_ThermistorCode);
        m_Registers[kThermistorLow + 1] = uint8_t(m_ThermistorCode >> 8);
        // The two set point bytes lie apart, at 80 and 83, unlike the thermistor code at 4 and 5.
        m_Registers[kSetPointLow] = uint8_t(m_ControllerSetPoint);
        m_Registers[kSetPointHigh] = uint8_t(m_ControllerSetPoint >> 8);
    } else if (command == 1 && m_Registers[kThermistorMode] == 0) {
        m_ControllerSetPoint = uint16_t(m_Registers[kSetPointHigh] << 8 | m_Registers[kSetPointLow]);
    }
}

int32_t CSimFpga::ReadsOf(uint8_t reg) const
{
    return ValueOr0(m_ReadCounts, reg);
}

// ---- sensor chips and the converter -------------------------------------------------------

CSimSensorChip::CSimSensorChip(int32_t addressBytes, int32_t valueBytes)
    : m_AddressBytes(addressBytes), m_ValueBytes(valueBytes)
{
}

bool CSimSensorChip::Write(const uint8_t* data, size_t count)
{
    // Comes before the other checks, so a refused write leaves the pointer where it was and is not
    // logged.
    if (m_NakWrites > 0) {
        --m_NakWrites;
        return false;
    }
    // Accepts the address alone (it sets the pointer for a read) or the address with one value. A
    // write of several registers in a row is refused.
    if (count != size_t(m_AddressBytes) && count != size_t(m_AddressBytes + m_ValueBytes))
        return false;
    m_Pointer = m_AddressBytes == 2 ? uint32_t(data[0] << 8 | data[1]) : data[0];
    if (count == size_t(m_AddressBytes))
        return true;
    // The pointer has moved by now, so a read after the refused write answers from this register.
    if (m_RefusedRegisters.count(m_Pointer))
        return false;
    const uint8_t* v = data + m_AddressBytes;
    const uint32_t value = m_ValueBytes == 2 ? uint32_t(v[0] << 8 | v[1]) : v[0];
    m_Registers[m_Pointer] = value;
    m_Writes.emplace_back(m_Pointer, value);
    // A nonzero write starts something that takes time: with two busy reads, writing 1 makes the
    // register read 1, 1, 0 and then stay at 0. Writing 0 starts nothing.
    if (m_Pointer == m_BusyRegister && value != 0) {
        std::vector<int32_t> busy(size_t(std::max(m_BusyReads, 0)), int32_t(value));
        busy.push_back(0);
        Script(m_Pointer, busy);
    }
    return true;
}

void CSimSensorChip::Script(uint32_t reg, const std::vector<int32_t>& values)
{
    m_Scripts[reg].assign(values.begin(), values.end());
}

void CSimSensorChip::SetBusyRegister(uint32_t reg, int32_t busyReads)
{
    m_BusyRegister = reg;
    m_BusyReads = busyReads;
}

bool CSimSensorChip::Read(uint8_t* data, size_t count)
{
    ++m_Reads;
    // Spends one refusal per read; the read is already counted in m_Reads.
    if (m_NakReads > 0) {
        --m_NakReads;
        return false;
    }
    if (count != size_t(m_ValueBytes))
        return false;
    uint32_t value = m_Registers[m_Pointer];
    if (!NextScripted(m_Scripts, m_Pointer, value))
        return false;
    if (m_ValueBytes == 2) {
        data[0] = uint8_t(value >> 8);
        data[1] = uint8_t(value);
    } else {
        data[0] = uint8_t(value);
    }
    return true;
}

bool CSimConverter::Write(const uint8_t* data, size_t count)
{
    // Recorded before it is checked, so m_Frames also holds malformed messages, while m_Commands
    // gets just the text of the good ones.
    m_Frames.emplace_back(data, data + count);
    if (count == 1 && data[0] == 0x40)
        return true;
    // A command is a length, 0x02, the text and 0x03, the length counting the text and one byte
    // more. The text AB makes 5 bytes: 3, 0x02, A, B, 0x03. The test for 3 bytes comes first, so
    // count - 2 cannot wrap.
    if (count < 3 || data[0] != count - 2 || data[1] != 0x02 || data[count - 1] != 0x03)
        return false;
    m_Commands.emplace_back(reinterpret_cast<const char*>(data + 2), count - 3);
    // Tells the host through the FPGA that an answer waits: bit 0 of register 3 is set with its
    // other bits kept, then register 4 gets the length. Both go through Write, so they are logged
    // and refused like the host's own writes, and they move the FPGA's pointer.
    uint8_t reply[3] = {3, 0, m_Fpga.m_Registers[3]};
    reply[2] |= 1;
    m_Fpga.Write(reply, 3);
    const uint8_t length[3] = {4, 0, uint8_t(m_Reply.size())};
    m_Fpga.Write(length, 3);
    return true;
}

bool CSimConverter::Read(uint8_t* data, size_t count)
{
    // A read longer than the reply is filled up with zeros, and the reply stays for the next read.
    for (size_t i = 0; i < count; ++i)
        data[i] = i < m_Reply.size() ? m_Reply[i] : 0;
    return true;
}

// ---- device -------------------------------------------------------------------------------

CSimFx3Device::CSimFx3Device(uint16_t productId, const std::string& model, const std::string& serial)
    : m_ProductId(productId), m_Serial(serial), m_Eeprom(kEepromBytes, 0xFF), m_Fpga(std::make_shared<CSimFpga>())
{
    m_Info[2] = uint8_t(productId);
    m_Info[3] = uint8_t(productId >> 8);
    // At most 16 bytes of the model are taken, without a terminator when it fills them all.
    std::memcpy(m_Info + 8, model.data(), std::min<size_t>(model.size(), 16));
    m_Info[24] = 0x01;  // firmware version 1.0
    m_I2c[kFpgaBus] = m_Fpga;
    m_I2c[kAuxBus] = std::make_shared<CSimRegisterFile>(m_Aux);
    // The register file and the EEPROM work on members of this device by pointer or reference, so
    // those members must not be replaced or move while the bus map holds them.
    m_I2c[kEepromBus] = std::make_shared<CSimEeprom>(m_Eeprom, m_UnreadableEeprom, m_EepromWrites);
    if (!serial.empty())
        SetSerialInEeprom(serial);
    // One frame per Trigger, so that AwaitSourceFrame decides when the sensor makes a frame.
    m_Frames.SetTriggerMode(true);
}

CSimFx3Device::~CSimFx3Device()
{
    m_Frames.Stop();
}

void CSimFx3Device::SetSerialInEeprom(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The text and its terminating zero must fit between 0x1040 and the end of the 64 KiB. A
    // shorter serial leaves the tail of a longer one behind the zero.
    std::copy(text.begin(), text.end(), m_Eeprom.begin() + 0x1040);
    m_Eeprom[0x1040 + text.size()] = 0;
}

void CSimFx3Device::AddI2cDevice(uint8_t address, std::shared_ptr<CSimI2cDevice> device)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Bit 0 of an I2C address byte tells reads from writes; I2c masks it too, so 0x41 and 0x40
    // name the same device. A device already at the address is replaced.
    m_I2c[uint8_t(address & 0xFE)] = std::move(device);
}

void CSimFx3Device::ScriptStatus(const std::vector<uint8_t>& statuses)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Statuses.assign(statuses.begin(), statuses.end());
}

void CSimFx3Device::QueueControlReply(const std::vector<uint8_t>& reply)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ControlReplies.push_back(reply);
}

void CSimFx3Device::SetFrameRate(int32_t fps)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Fps = fps;
    // The period is cut to whole milliseconds: 30 frames a second gives 33. With a rate of 0 no
    // frame comes by time, and request 0xC2 asks for each one.
    m_NextFrameAt = Now() + (fps > 0 ? 1000 / uint32_t(fps) : 0);
}

void CSimFx3Device::SetPayloadBytes(int64_t bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_PayloadBytes = bytes;
}

void CSimFx3Device::SetAuxBytes(uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_AuxBytes = bytes;
}

uint8_t CSimFx3Device::MemoryPattern(uint64_t address)
{
    return uint8_t(address * 7 + (address >> 12));
}

// MemoryPattern over a range, a page at a time: within a page the bytes
// step by 7, so each page is a piece of one table (7 is odd: every start
// value lies in its first 256 bytes).
void CSimFx3Device::FillMemoryPattern(uint64_t address, uint8_t* out, size_t count)
{
    constexpr size_t kPage = 4096;
    constexpr uint8_t kInverseOfSeven = 183;  // 7 x 183 = 1 (mod 256)
    // One more table entry for each possible start: a run begins at entry 255 at most and is 4096
    // bytes at most, which stays within 256 + 4096.
    static const std::vector<uint8_t> steps = [] {
        std::vector<uint8_t> table(256 + kPage);
        for (size_t k = 0; k < table.size(); ++k)
            table[k] = uint8_t(7 * k);
        return table;
    }();
    while (count > 0) {
        const size_t run = std::min<size_t>(count, kPage - address % kPage);
        // Finds where in the table the page's first value lies. For address 4096 the pattern is
        // 28672 + 1, which is 1 in 8 bits; 1 x 183 = 183, and entry 183 is 1281, again 1 in 8
        // bits.
        const auto start = uint8_t(uint8_t(MemoryPattern(address)) * kInverseOfSeven);
        std::memcpy(out, steps.data() + start, run);
        address += run;
        out += run;
        count -= run;
    }
}

uint8_t CSimFx3Device::MemoryAt(uint64_t address) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto written = m_Written.find(address);
    return written != m_Written.end() ? written->second : MemoryPattern(address);
}

void CSimFx3Device::SetFault(uint8_t endpoint, int32_t fault, int32_t times, int32_t after)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Faults.Set(endpoint, fault, times, after);
}

void CSimFx3Device::Release()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& urb : m_Pending)
        urb->held = false;
    // Released transfers get their data here, in the order submitted. The notify is still needed
    // for those that found none: their waiters must wake and go on with their time-out.
    Serve();
    m_Changed.notify_all();
}

void CSimFx3Device::Unplug()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LosePower();
}

void CSimFx3Device::Replug()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Only the bus comes back. Transfers ended by the unplugging stay ended, and registers and
    // written memory keep their contents.
    m_Unplugged = false;
}

bool CSimFx3Device::IsUnplugged() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Unplugged;
}

std::vector<SIMFX3TRANSFER> CSimFx3Device::Transcript() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Transcript;
}

size_t CSimFx3Device::TranscriptSize() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Transcript.size();
}

void CSimFx3Device::ClearTranscript()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Transcript.clear();
    m_Pending.clear();  // pending transfers keep their own record
}

void CSimFx3Device::SetTranscribing(bool on)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Transcribing = on;
}

uint32_t CSimFx3Device::VendorD0Register(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return ValueOr0(m_VendorD0, address);
}

uint16_t CSimFx3Device::Vendor3ERegister(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return ValueOr0(m_Vendor3E, address);
}

int32_t CSimFx3Device::Interleaves() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Interleaves;
}

// A chip addressed by one thread must see that thread's read next.
void CSimFx3Device::WatchInterleaves(uint8_t request, uint16_t value, uint16_t index)
{
    const std::thread::id self = std::this_thread::get_id();
    // A control request from another thread, whatever it asks, breaks all pairs still open. Each
    // is counted once and dropped, so the late read that follows does not count again.
    for (auto open = m_AddressedBy.begin(); open != m_AddressedBy.end();) {
        if (open->second != self) {
            ++m_Interleaves;
            open = m_AddressedBy.erase(open);
        } else {
            ++open;
        }
    }
    const uint8_t bus = uint8_t(index & 0xFE);
    if (request == 0x31) {
        m_AddressedBy.erase(bus);
        return;
    }
    // A pair opens when a sensor chip gets its address bytes alone; value is the byte count of the
    // write. Other bus devices, such as the FPGA, are not watched.
    const auto device = m_I2c.find(bus);
    const auto* chip = device == m_I2c.end() ? nullptr : dynamic_cast<const CSimSensorChip*>(device->second.get());
    if (request == 0x30 && chip && value == chip->AddressBytes())
        m_AddressedBy[bus] = self;
}

int32_t CSimFx3Device::RequestCount(uint8_t request) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return ValueOr0(m_Requests, request);
}

int32_t CSimFx3Device::Resets() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Resets;
}

int32_t CSimFx3Device::Opens() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Opens;
}

void CSimFx3Device::SetClock(CFakeClock* clock)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Clock = clock;
}

std::shared_ptr<CUsbDevice> CSimFx3Device::Open()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Unplugged || !m_Openable)
        return nullptr;
    ++m_Opens;
    // Handles come from a pool of the process's own, which outlives them
    // all: a camera opens its device for each of its hundreds of requests.
    static auto* const pool = new std::pmr::synchronized_pool_resource;
    // The handle shares ownership of the device, so the device lives as long as a handle or a
    // transfer of it does. This needs the device itself to be held by a shared_ptr.
    return std::allocate_shared<CSimFx3Handle>(std::pmr::polymorphic_allocator<CSimFx3Handle>(pool),
                                               shared_from_this());
}

uint32_t CSimFx3Device::Now() const
{
    return m_Clock ? m_Clock->Now() : 0;
}

void CSimFx3Device::AdvanceTo(uint32_t time)
{
    // Moves the clock forward and not back. The signed difference also holds when the 32-bit time
    // wraps: from 0xFFFFFFF0 to 10 is a step of 26.
    if (m_Clock && int32_t(time - m_Clock->Now()) > 0)
        m_Clock->Set(time);
}

int32_t CSimFx3Device::TakeFault(uint8_t endpoint)
{
    return m_Faults.Take(endpoint);
}

// ---- control endpoint ---------------------------------------------------------------------

USBRESULT CSimFx3Device::Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                                 uint16_t length, uint32_t timeoutMs)
{
    // A unique_lock, because request 0xC2 lets it go while the sensor makes a frame.
    std::unique_lock<std::mutex> guard(m_Lock);
    const uint32_t time = Now();
    const bool in = requestType & 0x80;
    std::vector<uint8_t> sent;
    if (!in && m_Transcribing)
        sent.assign(data, data + length);
    // Stays the answer when the device is unplugged, before the request or by the fault taken for
    // it. An unplugged device spends no fault and counts no request.
    USBRESULT result{USB_NO_DEVICE, 0};
    if (!m_Unplugged) {
        ++m_Requests[request];
        WatchInterleaves(request, value, index);
        switch (TakeFault(0)) {
        case SIMFX3_STALL:
            result = {USB_STALL, 0};
            break;
        case SIMFX3_REFUSED:
            result = {USB_REFUSED, 0};
            break;
        case SIMFX3_STUCK:
        case SIMFX3_HOLD:
            // The time-out passes on the test clock alone; the caller gets its answer at once.
            AdvanceTo(Now() + timeoutMs);
            result = {USB_TIMED_OUT, 0};
            break;
        case SIMFX3_UNPLUG:
            LosePower();
            break;
        case SIMFX3_SHORT:
            // The request takes full effect and just the byte count is halved, so a register write
            // is stored although the caller sees it cut short.
            result = Dispatch(request, value, index, data, length, guard);
            result.bytes /= 2;
            break;
        default:
            // Queued replies go to reads whatever their request, in the order queued. Such a read
            // does not reach Dispatch, so it has no effect on the devices.
            if (in && !m_ControlReplies.empty()) {
                const std::vector<uint8_t> reply = std::move(m_ControlReplies.front());
                m_ControlReplies.pop_front();
                result = {USB_COMPLETED, uint32_t(std::min<size_t>(reply.size(), length))};
                std::copy_n(reply.begin(), result.bytes, data);
            } else {
                result = Dispatch(request, value, index, data, length, guard);
            }
            break;
        }
    }
    // Written when the request is over, with the time at which it began. A request that waited for
    // a frame may thus stand after transfers that began later.
    if (m_Transcribing) {
        SIMFX3TRANSFER record;
        record.requestType = requestType;
        record.request = request;
        record.value = value;
        record.index = index;
        record.length = length;
        record.time = time;
        record.data = in ? std::vector<uint8_t>(data, data + result.bytes) : std::move(sent);
        record.status = result.status;
        record.bytes = result.bytes;
        m_Transcript.push_back(std::move(record));
    }
    if (m_AddressPauseMs > 0) {
        // WatchInterleaves may just have dropped the pair another thread lingers over; this wakes
        // it before its time is up.
        m_Changed.notify_all();
        LingerAfterAddress(guard, uint8_t(index & 0xFE));
    }
    return result;
}

// Between the halves of a register read the bus stays free for a while: the
// addressing thread waits (real time, bounded) for another thread's transfer.
void CSimFx3Device::LingerAfterAddress(std::unique_lock<std::mutex>& guard, uint8_t bus)
{
    // Goes on just when this thread has an open address on this bus, that is, right after its
    // address write.
    const auto open = m_AddressedBy.find(bus);
    if (open == m_AddressedBy.end() || open->second != std::this_thread::get_id())
        return;
    // The wait lets m_Lock go, which gives other threads their chance to come between. It ends
    // early once one of them has broken the pair.
    m_Changed.wait_for(guard, std::chrono::milliseconds(m_AddressPauseMs),
                       [&] { return m_AddressedBy.find(bus) == m_AddressedBy.end(); });
}

USBRESULT CSimFx3Device::I2c(bool read, uint16_t value, uint16_t index, uint8_t* data)
{
    const auto device = m_I2c.find(uint8_t(index & 0xFE));
    // The count is in value, not in the length of the control transfer; more than 64 bytes are
    // refused.
    if (device == m_I2c.end() || value > 64)
        return {USB_STALL, 0};
    const bool acked = read ? device->second->Read(data, value) : device->second->Write(data, value);
    if (!acked)
        return {USB_STALL, 0};
    // A write reports 64 bytes however many it carried, while a read reports the count asked for.
    return {USB_COMPLETED, read ? uint32_t(value) : 64u};
}

USBRESULT CSimFx3Device::Dispatch(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length,
                                  std::unique_lock<std::mutex>& guard)
{
    const USBRESULT sent{USB_COMPLETED, length};
    switch (request) {
    case 0x30:
        return I2c(false, value, index, data);
    case 0x31:
        return I2c(true, value, index, data);
    case 0x3C:
        m_Vendor3C = data[0];
        return sent;
    case 0x3D:
        data[0] = m_Vendor3C;
        return {USB_COMPLETED, 1};
    case 0x3E:
        // Address and value come high byte first, yet 0x3F answers low byte first: 12 34 AB CD
        // stores 0xABCD under 0x1234, and the read gives CD AB.
        m_Vendor3E[uint16_t(data[0] << 8 | data[1])] = uint16_t(data[2] << 8 | data[3]);
        return sent;
    case 0x3F:
        data[0] = uint8_t(m_Vendor3E[value]);
        data[1] = uint8_t(m_Vendor3E[value] >> 8);
        return {USB_COMPLETED, 2};
    case 0xB0:
    case 0xB1:
        if (m_Silent)
            return {USB_STALL, 0};
        std::memcpy(data, m_Info, std::min<size_t>(length, sizeof m_Info));
        return {USB_COMPLETED, uint32_t(std::min<size_t>(length, sizeof m_Info))};
    case 0xC2:
        // Makes a frame when none comes by time, nothing waits to be sent and none is being made.
        // The last test matters because the lock is free while the sensor works, and a second
        // request would queue a second frame.
        if (m_Fps == 0 && m_DataIn.empty() && !m_MakingFrame)
            QueueFrame(&guard);
        return sent;
    case 0xC0:
    case 0xCC:
        return sent;
    case 0xC3:
        std::memset(data, 0, length);
        // The last status stays and answers all later requests; without a script the answer is all
        // zeros.
        if (!m_Statuses.empty()) {
            data[0] = m_Statuses.front();
            if (m_Statuses.size() > 1)
                m_Statuses.pop_front();
        }
        return {USB_COMPLETED, length};
    case 0xD0:
        // Bit 0 of value becomes bit 15 of the address: value 1 and index 0x0010 give 0x8010. The
        // read by 0xD1 takes the whole address from index and returns the low 16 bits of what was
        // stored.
        m_VendorD0[uint16_t((value & 1) << 15 | (index & 0x7FFF))] = GetU32(data);
        return sent;
    case 0xD1:
        std::memset(data, 0, length);
        data[0] = uint8_t(m_VendorD0[index]);
        data[1] = uint8_t(m_VendorD0[index] >> 8);
        return {USB_COMPLETED, length};
    default:
        return {USB_STALL, 0};
    }
}

// ---- bulk endpoints ---------------------------------------------------------------------------

void CSimFx3Device::ActAsHead(int32_t orientation)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Head = true;
    m_Orientation = orientation;
}

void CSimFx3Device::PulseTrigger()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The same register MakeFrame raises for each frame it takes, unless CountOnlyPulses leaves
    // the counting to this call. Being 8 bits wide, it goes from 255 back to 0.
    ++m_Fpga->m_Registers[8];
}

void CSimFx3Device::CountOnlyPulses(bool only)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CountOnlyPulses = only;
}

int32_t CSimFx3Device::FpgaReadsOf(uint8_t reg) const
{
    // Bus requests change the read counts under m_Lock, so they are read under it too.
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Fpga->ReadsOf(reg);
}

// The size and depth the FPGA was told; a change restarts the frame source.
void CSimFx3Device::ApplyHeadFormat()
{
    const uint8_t* r = m_Fpga->m_Registers;
    const bool kp73 = m_ProductId == 0x31E0;
    // Low byte first in both layouts: 0x80 and 0x02 make 640.
    const int32_t width = kp73 ? r[156] | r[157] << 8 : r[68] | r[69] << 8;
    const int32_t height = kp73 ? r[154] | r[155] << 8 : r[64] | r[65] << 8;
    const int32_t depth = r[60] == 2 ? 16 : 8;
    // A size not yet written leaves the source as it is.
    if (width == 0 || height == 0)
        return;
    if (width == m_Frames.Width() && height == m_Frames.Height() && depth == m_HeadDepth)
        return;
    // The source takes size and depth at its next start, so it has to stop here; AwaitSourceFrame
    // starts it again. m_HeadDepth keeps the depth for this comparison and for the pixel size in
    // Orient and ShapeOf.
    m_Frames.Stop();
    m_Frames.SetSize(width, height);
    m_Frames.SetDepth(depth);
    m_HeadDepth = depth;
}

// The rows as the head reads them out; each row carries its number (bytes
// 4 and 5, low byte first) after the frame's sequence number.
void CSimFx3Device::Orient(std::vector<uint8_t>& frame) const
{
    const size_t pixel = size_t(m_HeadDepth / 8);
    const size_t row = size_t(m_Frames.Width()) * pixel;
    const size_t rows = row ? frame.size() / row : 0;
    // Numbered before the turning, so each number moves with its row and shows where the row came
    // from. Rows under 6 bytes have no room for it.
    for (size_t y = 0; row >= 6 && y < rows; ++y) {
        frame[y * row + 4] = uint8_t(y);
        frame[y * row + 5] = uint8_t(y >> 8);
    }
    // Orientation 3 turns the rows upside down, 2 mirrors each row and 4 does both; other values
    // leave the frame as made. An odd middle row stays in place.
    if (m_Orientation == 3 || m_Orientation == 4) {
        for (size_t y = 0; y < rows / 2; ++y)
            std::swap_ranges(frame.begin() + ptrdiff_t(y * row), frame.begin() + ptrdiff_t((y + 1) * row),
                             frame.begin() + ptrdiff_t((rows - 1 - y) * row));
    }
    if (m_Orientation == 2 || m_Orientation == 4) {
        for (size_t y = 0; y < rows; ++y) {
            uint8_t* line = frame.data() + y * row;
            // Swaps whole pixels, so the two bytes of a 16-bit pixel keep their order. The stamps
            // at the start of the row end up at its end.
            for (size_t a = 0, b = row - pixel; a < b; a += pixel, b -= pixel)
                std::swap_ranges(line + a, line + a + pixel, line + b);
        }
    }
}

// How the source's frames lie in the bytes sent: as the head turns them
// (Orient), else as made.
CSimFx3Device::FRAMESHAPE CSimFx3Device::ShapeOf(size_t bytes) const
{
    FRAMESHAPE shape;
    shape.bytes = bytes;
    const size_t width = size_t(m_Frames.Width());
    shape.rows = size_t(m_Frames.Height());
    // Without a head the pixel size follows from the frame: 3072 bytes at 64 x 48 give 1. Width
    // and height must not be 0 here.
    shape.pixel = m_Head ? size_t(m_HeadDepth / 8) : bytes / (width * shape.rows);
    shape.rowBytes = width * shape.pixel;
    shape.flipped = m_Head && (m_Orientation == 3 || m_Orientation == 4);
    shape.mirrored = m_Head && (m_Orientation == 2 || m_Orientation == 4);
    return shape;
}

// The newest frame of the source into `frame`, turned by the head. When
// `frame` still holds the one made before and the source's pixels have not
// changed since, only the sequence stamps (the first 4 bytes of each source
// row) are new: they are written where the head put them.
void CSimFx3Device::TakeSourceFrame(std::vector<uint8_t>& frame, const MADEFRAME& before)
{
    const size_t bytes = m_Frames.FrameBytes();
    const FRAMESHAPE shape = ShapeOf(bytes);
    const bool whole = shape.rowBytes * shape.rows == bytes;
    // The short way needs the very storage of the frame made before, at the same size and shape,
    // with known pixels. If one of these differs, stamping alone would leave old or misplaced
    // pixels.
    if (whole && before.pixels != 0 && before.data == frame.data() && frame.size() == bytes &&
        before.shape == shape) {
        // Asks for sequence and generation without copying. If the pixels have changed after all,
        // the code below takes the newest frame again, this time in full.
        const SIMNEWEST newest = m_Frames.TakeNewest(nullptr, 0, m_FrameSeen);
        if (newest.pixels == before.pixels) {
            for (size_t y = 0; y < shape.rows; ++y) {
                uint8_t* row = frame.data() + (shape.flipped ? shape.rows - 1 - y : y) * shape.rowBytes;
                for (size_t b = 0; b < 4; ++b) {
                    // Byte b of pixel p; mirrored, the pixel sits at width - 1 - p.
                    const size_t p = b / shape.pixel;
                    // With 64 pixels mirrored, byte 1 lies in pixel 1 at 8 bits and goes to 62. At
                    // 16 bits byte 3 is the high byte of pixel 1 and goes to 62 x 2 + 1 = 125.
                    const size_t at = (shape.mirrored ? shape.rowBytes / shape.pixel - 1 - p : p) * shape.pixel +
                                      b % shape.pixel;
                    row[at] = uint8_t(newest.sequence >> (8 * b));
                }
            }
            m_Made = {frame.data(), shape, newest.pixels};
            return;
        }
    }
    frame.resize(bytes);  // storage of the same size is used as it is: no clearing
    const SIMNEWEST newest = m_Frames.TakeNewest(frame.data(), frame.size(), m_FrameSeen);
    // The storage may hold an older frame, so what the source did not fill has to be cleared.
    std::fill(frame.begin() + ptrdiff_t(newest.bytes), frame.end(), uint8_t(0));
    if (m_Head)
        Orient(frame);
    // Generation 0 for a frame that is not complete keeps the next call from stamping it as if it
    // were.
    m_Made = {frame.data(), shape, whole && newest.bytes == bytes ? newest.pixels : 0};
}

// Under m_Lock: whether the sensor has a frame newer than the last one sent.
// It makes one on its own thread; the lock is let go while it does, so that
// the bus stays free. A caller that cannot let go (one walking the pending
// transfers) takes only a frame already made.
bool CSimFx3Device::AwaitSourceFrame(std::unique_lock<std::mutex>* guard)
{
    // Waits on a copy: m_FrameSeen moves when the frame is taken, so a frame that comes too late
    // for this wait still counts as new for the next.
    uint32_t seen = m_FrameSeen;
    // Start answers false when the source already runs, hence the second question.
    const bool running = m_Frames.Start() || m_Frames.IsRunning();
    if (running)
        m_Frames.Trigger();
    if (!guard)
        return running && m_Frames.WaitNewer(seen, 0) == SIMWAIT_FRAME;
    guard->unlock();
    const bool made = running && m_Frames.WaitNewer(seen, kFrameWaitMs) == SIMWAIT_FRAME;
    guard->lock();
    return made && !m_Unplugged;  // a frame under way is lost with the power
}

std::vector<uint8_t> CSimFx3Device::MakeFrame(std::unique_lock<std::mutex>* guard)
{
    // Emptied first, so that a failure on the way, or another thread while the lock is free, does
    // not find a description of storage no longer in place.
    const MADEFRAME before = std::exchange(m_Made, MADEFRAME{});
    std::vector<uint8_t> frame;
    frame.swap(m_SpareFrame);  // the storage of a frame already sent: no fresh pages per frame
    // Must come before the trigger, or the frame would be made in the old size.
    if (m_Head)
        ApplyHeadFormat();
    // No frame in time gives an empty one, not an error: QueueFrame then still sends a status
    // packet, with size 0 unless a payload size was set.
    if (!AwaitSourceFrame(guard)) {
        frame.clear();
        return frame;
    }
    TakeSourceFrame(frame, before);
    if (m_Head && !m_CountOnlyPulses)
        ++m_Fpga->m_Registers[8];  // the trigger counter
    return frame;
}

void CSimFx3Device::QueueFrame(std::unique_lock<std::mutex>* guard)
{
    m_MakingFrame = true;
    std::vector<uint8_t> frame = MakeFrame(guard);
    m_MakingFrame = false;
    // The lock may have been free during MakeFrame. With the power gone in between, nothing may be
    // queued, or it would turn up after the replug.
    if (m_Unplugged) {
        m_Made = MADEFRAME{};
        return;
    }
    // A set payload size replaces the frame's own. For a frame of 3072 bytes, 4000 adds 928 zeros,
    // kept as a count and written out by Serve; 1000 cuts the frame and adds none.
    const size_t payload = m_PayloadBytes >= 0 ? size_t(m_PayloadBytes) : frame.size();
    if (payload != frame.size())
        m_Made = MADEFRAME{};  // not the frame as made
    const size_t zeros = payload > frame.size() ? payload - frame.size() : 0;
    frame.resize(payload - zeros);
    std::vector<uint8_t> status(kStatusBytes, 0);
    status[4] = uint8_t(m_FrameSeen);
    PutU32(status.data() + 16, uint32_t(payload));
    PutU32(status.data() + 32, m_FrameSeen);
    PutU32(status.data() + 44, Now());
    // The status packet goes first, so the reader learns the size before the frame. Moving the
    // frame keeps its storage, so Serve can still know it by the address in m_Made.
    m_DataIn.push_back({std::move(status)});
    if (payload > 0)
        m_DataIn.push_back({std::move(frame), zeros});
}

// Bytes asked for by a tagged read: the frame for address 0, else memory.
void CSimFx3Device::QueueRequestedBytes(uint64_t address, uint32_t length, std::unique_lock<std::mutex>* guard)
{
    std::vector<uint8_t> bytes;
    if (address == 0) {
        // A frame is read in pieces, and a new one is made when the last was read to its end. With
        // 3072 bytes read by 2048, the second read gives 1024 bytes and 1024 zeros, and the third
        // starts a new frame.
        if (m_RequestFrameOffset == 0 || m_RequestFrameOffset >= m_RequestFrame.size()) {
            m_RequestFrame = MakeFrame(guard);
            m_Made = MADEFRAME{};  // never the spare
            if (m_Unplugged) {
                m_RequestFrame.clear();
                return;
            }
            m_RequestFrameOffset = 0;
        }
        const size_t from = std::min(m_RequestFrameOffset, m_RequestFrame.size());
        const size_t taken = std::min<size_t>(length, m_RequestFrame.size() - from);
        bytes.assign(m_RequestFrame.begin() + ptrdiff_t(from), m_RequestFrame.begin() + ptrdiff_t(from + taken));
        // Grows by the length asked for, not by the bytes there were, so a read past the end
        // finishes the frame.
        m_RequestFrameOffset += length;
        m_DataIn.push_back({std::move(bytes), length - taken});
        return;
    }
    bytes.resize(length);
    FillMemoryPattern(address, bytes.data(), length);
    // Written bytes lie over the pattern. m_Written is ordered by address, so the walk touches
    // just the entries within the range.
    for (auto w = m_Written.lower_bound(address); w != m_Written.end() && w->first < address + length; ++w)
        bytes[w->first - address] = w->second;
    m_DataIn.push_back({std::move(bytes)});
}

// What endpoint 0x01 receives: a request header, or the data of a write.
void CSimFx3Device::Receive(const uint8_t* data, size_t length, std::unique_lock<std::mutex>* guard)
{
    // While a write is open, what arrives is its data, even if it looks like a header. The data
    // may come in several transfers; bytes beyond the announced count are dropped.
    if (m_WriteLeft > 0) {
        const size_t taken = size_t(std::min<uint64_t>(m_WriteLeft, length));
        for (size_t i = 0; i < taken; ++i)
            m_Written[m_WriteAddress + i] = data[i];
        m_WriteAddress += taken;
        m_WriteLeft -= taken;
        return;
    }
    // A request is exactly 32 bytes with 2 in its second word; then come a 64-bit address at 8 and
    // the byte count at 16, low byte first. Others are ignored, though their transfer still
    // completes.
    if (length != kRequestHeaderBytes || GetU32(data + 4) != 2)
        return;
    const uint64_t address = GetU32(data + 8) | uint64_t(GetU32(data + 12)) << 32;
    const uint32_t bytes = GetU32(data + 16);
    if (std::memcmp(data, "ZU3R", 4) == 0) {
        QueueRequestedBytes(address, bytes, guard);
    } else if (std::memcmp(data, "ZU3W", 4) == 0) {
        m_WriteAddress = address;
        m_WriteLeft = bytes;
    }
}

std::shared_ptr<CSimFx3Device::URB> CSimFx3Device::Submit(uint8_t endpoint, uint8_t* data, size_t length)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    auto urb = std::make_shared<URB>();
    urb->endpoint = endpoint;
    urb->data = data;
    urb->length = length;
    // Taken before the record is added, so it is the index that record will get.
    urb->transcript = m_Transcribing ? m_Transcript.size() : SIZE_MAX;
    if (m_Transcribing) {
        SIMFX3TRANSFER record;
        record.kind = SIMFX3_BULK;
        record.endpoint = endpoint;
        record.length = length;
        if (!(endpoint & 0x80))
            record.data.assign(data, data + std::min<size_t>(length, 64));
        m_Transcript.push_back(std::move(record));
    }
    if (m_Unplugged) {
        End(*urb, {USB_NO_DEVICE, 0});
        return urb;
    }
    switch (TakeFault(endpoint)) {
    case SIMFX3_REFUSED:
        End(*urb, {USB_REFUSED, 0});
        return urb;
    case SIMFX3_STALL:
        End(*urb, {USB_STALL, 0});
        return urb;
    case SIMFX3_UNPLUG:
        LosePower();
        End(*urb, {USB_NO_DEVICE, 0});
        return urb;
    case SIMFX3_STUCK:
        // Stays in the pending list without being served, so that a cancel, an abort or an
        // unplugging can still end it.
        urb->stuck = true;
        m_Pending.push_back(urb);
        return urb;  // nothing ever comes
    case SIMFX3_HOLD:
        urb->held = true;
        break;
    case SIMFX3_SHORT:
        urb->halve = true;
        break;
    default:
        break;
    }
    // Data sent to the device is taken at once, and a short transfer delivers just its first half.
    // A held one goes to the pending list instead and is delivered by Serve after Release.
    if (!(endpoint & 0x80) && !urb->held) {
        const size_t moved = urb->halve ? length / 2 : length;
        Receive(data, moved, &guard);
        End(*urb, {USB_COMPLETED, uint32_t(moved)});
        return urb;
    }
    // With frames coming by time and nothing waiting, the transfer gets the time of the next
    // frame; Wait makes the frame when its deadline reaches that time.
    if (endpoint == 0x81 && m_Fps > 0 && m_DataIn.empty())
        urb->readyAt = m_NextFrameAt;
    m_Pending.push_back(urb);
    Serve();
    return urb;
}

// Hands waiting data to the pending transfers, in the order submitted.
void CSimFx3Device::Serve()
{
    // End marks transfers without touching the list, which keeps this walk valid; the ended ones
    // are removed after it.
    for (const auto& urb : m_Pending) {
        if (urb->ended || urb->held || urb->stuck)
            continue;
        if (urb->endpoint == 0x83) {
            const size_t bytes = std::min<size_t>(urb->length, m_AuxBytes);
            for (size_t i = 0; i < bytes; ++i)
                urb->data[i] = uint8_t(i);
            End(*urb, {USB_COMPLETED, uint32_t(urb->halve ? bytes / 2 : bytes)});
            continue;
        }
        if (urb->endpoint == 0x01) {
            // Passes no guard: letting the lock go here would allow other threads to change
            // m_Pending during the walk. A frame request thus gets just a frame that is already
            // there.
            Receive(urb->data, urb->halve ? urb->length / 2 : urb->length, nullptr);
            End(*urb, {USB_COMPLETED, uint32_t(urb->halve ? urb->length / 2 : urb->length)});
            continue;
        }
        if (urb->endpoint != 0x81 || m_DataIn.empty())
            break;  // later reads must not overtake this one
        INMESSAGE& message = m_DataIn.front();
        // A read takes from one message at most. One of 1024 bytes gets the first third of a
        // 3072-byte frame, and m_DataInOffset marks where the next goes on.
        size_t bytes = std::min(urb->length, message.Size() - m_DataInOffset);
        if (urb->halve)
            bytes /= 2;
        // How much comes from the stored bytes; the rest of the read lies in the zeros that follow
        // them.
        const size_t made = m_DataInOffset < message.bytes.size() ? std::min(bytes, message.bytes.size() - m_DataInOffset) : 0;
        if (made > 0)
            std::memcpy(urb->data, message.bytes.data() + m_DataInOffset, made);
        std::memset(urb->data + made, 0, bytes - made);
        m_DataInOffset += bytes;
        // A halved read ends its message as well, so the unread rest is lost, as after a broken
        // transfer.
        if (m_DataInOffset >= message.Size() || urb->halve) {
            // The frame last made gives its storage back for the next. Status packets and cut
            // frames do not match and are freed.
            if (message.bytes.data() == m_Made.data)
                m_SpareFrame.swap(message.bytes);
            m_DataIn.pop_front();
            m_DataInOffset = 0;
        }
        End(*urb, {USB_COMPLETED, uint32_t(bytes)});
    }
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(), [](const auto& urb) { return urb->ended; }),
                    m_Pending.end());
}

void CSimFx3Device::End(URB& urb, USBRESULT result)
{
    // The first outcome stands, so a cancel after completion changes nothing.
    if (urb.ended)
        return;
    urb.ended = true;
    urb.result = result;
    if (urb.transcript < m_Transcript.size()) {
        m_Transcript[urb.transcript].status = result.status;
        m_Transcript[urb.transcript].bytes = result.bytes;
    }
    m_Changed.notify_all();
}

void CSimFx3Device::EndAll(int32_t status)
{
    for (const auto& urb : m_Pending)
        End(*urb, {status, 0});
    m_Pending.clear();
}

// Under m_Lock: gone from the bus, the bridge's buffers with it.
void CSimFx3Device::LosePower()
{
    m_Unplugged = true;
    EndAll(USB_NO_DEVICE);
    // Has to come before m_Made is emptied, since it compares with m_Made to save the frame's
    // storage.
    DropDataIn();
    m_Made = MADEFRAME{};
    // Forgets a write under way; otherwise the first header after the replug would be taken for
    // its data.
    m_WriteLeft = 0;
}

// Under m_Lock: what the bridge held to send on endpoint 0x81 (status
// packets, a frame under way, a request's bytes) is gone; the next poll or
// request starts a new frame.
void CSimFx3Device::DropDataIn()
{
    for (INMESSAGE& message : m_DataIn) {
        if (message.bytes.data() == m_Made.data)
            m_SpareFrame.swap(message.bytes);  // its storage serves the next frame
    }
    m_DataIn.clear();
    m_DataInOffset = 0;
    // The next read of address 0 begins a new frame instead of going on in the middle of this one.
    m_RequestFrame.clear();
    m_RequestFrameOffset = 0;
}

bool CSimFx3Device::Wait(const std::shared_ptr<URB>& urb, uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A held transfer keeps its waiter (a look without waiting excepted)
    // until it is released or ended; its time-out does not run.
    if (urb->held && ms > 0)
        m_Changed.wait(lock, [&] { return urb->ended || !urb->held; });
    // Reached by a look with ms = 0 at a transfer still held; the clock is left alone.
    if (urb->held && !urb->ended)
        return false;
    if (urb->ended)
        return true;
    // From here on time is the test clock's: the call does not sleep through ms but moves the
    // clock on.
    const uint32_t deadline = Now() + ms;
    // A frame due on the test clock within the wait comes now.
    if (!urb->stuck && urb->readyAt != kNever && int32_t(urb->readyAt - deadline) <= 0) {
        AdvanceTo(urb->readyAt);
        // Cleared so that this transfer does not bring a second frame if it is waited for again.
        urb->readyAt = kNever;
        if (m_DataIn.empty()) {
            // Counts from the last due time, not from now, so the rate does not drift. It is moved
            // on before QueueFrame lets the lock go, so transfers submitted meanwhile get the next
            // time. The max guards against a rate set to 0 since the submit.
            m_NextFrameAt += 1000 / uint32_t(std::max(m_Fps, 1));
            QueueFrame(&lock);
        }
        Serve();
        if (urb->ended)
            return true;
    }
    AdvanceTo(deadline);
    // May be true even here: another thread can have ended the transfer while the lock was free.
    return urb->ended;
}

void CSimFx3Device::Cancel(const std::shared_ptr<URB>& urb)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (urb->ended)
        return;
    End(*urb, {USB_CANCELLED, 0});
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), urb), m_Pending.end());
    // The cancelled transfer may have stood first in line; those behind it can now be served.
    Serve();
}

USBRESULT CSimFx3Device::Result(const std::shared_ptr<URB>& urb) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return urb->result;
}

int32_t CSimFx3Device::AbortEndpoint(uint8_t endpoint)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& urb : m_Pending) {
        if (urb->endpoint == endpoint)
            End(*urb, {USB_CANCELLED, 0});
    }
    // Also removes the transfers just ended from the pending list.
    Serve();
    return 1;
}

int32_t CSimFx3Device::Reset()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Unplugged)
        return 0;
    // Counts the reset and leaves transfers, queued data and registers as they are.
    ++m_Resets;
    return 1;
}

int32_t CSimFx3Device::ClearHalt(uint8_t endpoint)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Unplugged)
        return 0;
    // Clearing the halt of the frame endpoint also throws away what was queued on it, so the next
    // read does not begin in the middle of an old frame.
    if (endpoint == 0x81)
        DropDataIn();
    return 1;
}

int32_t CSimFx3Device::Speed()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Unplugged ? USB_SPEED_UNKNOWN : m_Speed;
}

}  // namespace zmtest
