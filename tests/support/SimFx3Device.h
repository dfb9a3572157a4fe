#pragma once
// A simulated USB3-J5 camera behind its FX3 bridge, reached through the USB
// seam (CSimUsbBackend). It answers every vendor request of the bridge: I2C
// by bus address (an FPGA register file with hooks at 0x40, an auxiliary
// device at 0x5A, a 64 KiB EEPROM at 0xA2, more devices pluggable), the
// device information blocks, the status byte of 0xC3 from a script and the
// commands 0xC0, 0xC2 and 0xCC, counted. Endpoint 0x81 carries a 64-byte
// status packet and then the frame's payload, or the bytes a tagged read
// request on endpoint 0x01 asked for; endpoint 0x83 the auxiliary bytes.
// Frames come from a CSimFrameSource (sequence number in every row), one per
// 0xC2 poll or at a rate on the test clock. Faults: a transfer that never
// ends until cancelled, one that ends short, a stall, a refused submission,
// one held until released, an unplug. An endpoint reset of 0x81 drops what
// the bridge held to send there (a frame under way), as a power loss does.
// Every transfer goes to a transcript.
#include "platform/UsbDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimFaultTable.h"
#include "tests/support/SimFrameSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zmtest {

// A test vendor id: no real maker's.
constexpr uint16_t SIMFX3_VENDOR_ID = 0xFFF3;

enum SIMFX3FAULT : int32_t {
    SIMFX3_NONE = 0,
    SIMFX3_STUCK,    // never ends until cancelled
    SIMFX3_SHORT,    // ends with half the bytes
    SIMFX3_STALL,
    SIMFX3_REFUSED,  // the submission is refused
    SIMFX3_HOLD,     // pending until Release(); its waiter waits for that
    SIMFX3_UNPLUG,   // the device goes away at this transfer
};

enum SIMFX3KIND : int32_t {
    SIMFX3_CONTROL = 0,
    SIMFX3_BULK = 1,
};

// One transfer as the device saw it.
struct SIMFX3TRANSFER {
    int32_t kind = SIMFX3_CONTROL;
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint8_t endpoint = 0;
    size_t length = 0;          // bytes asked for
    std::vector<uint8_t> data;  // control: the data area sent or the reply; bulk out: up to 64 bytes sent
    int32_t status = -1;        // USBSTATUS once ended, -1 while pending
    uint32_t bytes = 0;
    uint32_t time = 0;          // the test clock when it was sent
};

// A device on the simulated I2C bus. Write gets the bytes of one write
// request, Read fills count bytes; false is a NAK.
class CSimI2cDevice {
public:
    virtual ~CSimI2cDevice() = default;
    virtual bool Write(const uint8_t* data, size_t count) = 0;
    virtual bool Read(uint8_t* data, size_t count) = 0;
};

// A sensor chip on the I2C bus: 1- or 2-byte register addresses, 1- or
// 2-byte values, both high byte first. A write of the address alone points
// at a register, a write of address and value sets it, a read answers the
// register pointed at. Other counts are refused (NAK), and so are the next
// m_NakWrites writes and m_NakReads reads. Scripted registers answer their
// values in order (the last one stays; -1 is a refused read). A busy
// register keeps the non-zero value written to it for a number of reads,
// then reads 0, as a conversion that ends.
class CSimSensorChip : public CSimI2cDevice {
public:
    CSimSensorChip(int32_t addressBytes, int32_t valueBytes);
    bool Write(const uint8_t* data, size_t count) override;
    bool Read(uint8_t* data, size_t count) override;
    int32_t AddressBytes() const { return m_AddressBytes; }
    void Script(uint32_t reg, const std::vector<int32_t>& values);
    void SetBusyRegister(uint32_t reg, int32_t busyReads);

    std::map<uint32_t, uint32_t> m_Registers;
    std::vector<std::pair<uint32_t, uint32_t>> m_Writes;  // register, value
    int32_t m_NakWrites = 0;
    std::set<uint32_t> m_RefusedRegisters;  // writes of a value to these are refused
    int32_t m_NakReads = 0;
    int32_t m_Reads = 0;

private:
    int32_t m_AddressBytes;
    int32_t m_ValueBytes;
    uint32_t m_Pointer = 0;
    std::map<uint32_t, std::deque<int32_t>> m_Scripts;
    uint32_t m_BusyRegister = UINT32_MAX;
    int32_t m_BusyReads = 0;
};

// A command frame of the line-sensor heads as the FPGA sent it on a rising
// bit 0 of register 0x30: the count in register 0x31 (7 for the 8-byte frame,
// 3 for the 4-byte one) and the register and value it carries.
struct SIMLINECOMMAND {
    int32_t count = 0;
    uint32_t reg = 0;
    uint32_t value = 0;
};

// The FPGA register file: a write of (register, 0, value) sets a register, a
// write of (register) points at it, a read of two bytes answers (register,
// value). Scripted registers answer their values in order (the last one
// stays; -1 is a refused read). It also plays the KN58 head behind its
// register window (0xC0-0xDF written, strobe 0xA0: 1 stores the registers
// written since the last one, 2 shows the head's registers at 0x40-0x5F) and sends the line
// heads' command frames. The head converts on strobe 2 (a temperature, into
// 0xA9/0xAA when one is set) and on strobe 8 (its line length, registers
// 102/103 as they stand): bit 0 of the busy flag 0x20 then reads 1 for the
// set number of reads. As a G1467x head its temperature controller answers
// the command registers: 84 = 2 then 82 = 2 loads the thermistor code into
// 4/5 and the controller's set point into 80/83; 84 = 0 then 82 = 1 takes
// 80/83 as the set point.
class CSimFpga : public CSimI2cDevice {
public:
    bool Write(const uint8_t* data, size_t count) override;
    bool Read(uint8_t* data, size_t count) override;
    void Script(uint8_t reg, const std::vector<int32_t>& values);
    // The next conversions: busy for `busyReads` reads; the temperature code (-1: none).
    void SetConversion(int32_t busyReads, int32_t code);
    void ActAsThermistorHead(uint16_t thermistorCode);
    uint16_t m_ThermistorCode = 0;
    uint16_t m_ControllerSetPoint = 0;
    // Reads of the register so far.
    int32_t ReadsOf(uint8_t reg) const;
    uint8_t m_Registers[256] = {};
    std::vector<std::pair<uint8_t, uint8_t>> m_Writes;
    std::function<void(uint8_t reg, uint8_t value)> m_OnWrite;  // called after each register write
    uint8_t m_Head[32] = {};  // the KN58 head's registers 0x40-0x5F
    // Writes refused (a NAK that changes nothing): to these registers, and
    // every write from the m_RefuseWritesFrom-th one on (counted from 0; -1
    // for none).
    std::set<uint8_t> m_RefusedWrites;
    int32_t m_RefuseWritesFrom = -1;
    int32_t m_WriteCount = 0;
    // The head's exposure: request 4 on 0xA0 takes registers 226-229, request
    // 8 shows it in 98-101.
    uint8_t m_HeadExposure[4] = {};
    std::vector<SIMLINECOMMAND> m_Commands;
    // As a KN58 board: request 4 on 0xA0 sends the registers 224-255 written
    // since the last send to the board, request 8 mirrors the board at
    // 96-127. The board ignores the first m_CodeSendsIgnored sends of its
    // register 0 (the mode code).
    void ActAsKn58Board() { m_Kn58Board = true; }
    uint8_t m_Board[32] = {};
    int32_t m_CodeSendsIgnored = 0;

private:
    void SendBoard();
    bool m_Kn58Board = false;
    uint32_t m_BoardWritten = 0;  // bank registers written since the last send, by bit
    void Store(uint8_t reg, uint8_t value);
    void Convert(uint8_t strobe);
    void CommandThermistor(uint8_t command);
    uint8_t m_Pointer = 0;
    int32_t m_BusyReads = 0;
    int32_t m_ConversionCode = -1;
    bool m_ThermistorHead = false;
    uint32_t m_WindowWritten = 0;  // window registers written since the last strobe 1, by bit
    std::map<uint8_t, std::deque<int32_t>> m_Scripts;
    std::map<uint8_t, int32_t> m_ReadCounts;
};

// The PK28's converter at its bus address: a text frame {n + 1, 0x02, the
// characters, 0x03} is taken as a command, after which FPGA register 3 shows
// bit 0 and register 4 the reply's length; a write of 0x40 alone starts the
// reply, which reads back in full.
class CSimConverter : public CSimI2cDevice {
public:
    explicit CSimConverter(CSimFpga& fpga) : m_Fpga(fpga) {}
    bool Write(const uint8_t* data, size_t count) override;
    bool Read(uint8_t* data, size_t count) override;
    std::vector<std::string> m_Commands;
    std::vector<uint8_t> m_Reply;  // answered to every command
    std::vector<std::vector<uint8_t>> m_Frames;

private:
    CSimFpga& m_Fpga;
};

class CSimFx3Device : public std::enable_shared_from_this<CSimFx3Device> {
public:
    CSimFx3Device(uint16_t productId, const std::string& model, const std::string& serial = "");
    ~CSimFx3Device();

    // ---- identity (set before the device is listed) -----------------------------------
    uint16_t m_VendorId = SIMFX3_VENDOR_ID;
    uint16_t m_ProductId;
    std::string m_Serial;
    std::string m_Ports;            // set by the backend when "" ("2-<n>")
    bool m_Tagged = true;           // carries ZM_FX3=1
    bool m_Openable = true;
    int32_t m_Speed = USB_SPEED_SUPER;
    uint8_t m_Info[64] = {};        // answered to 0xB0 and 0xB1
    bool m_Silent = false;          // 0xB0 and 0xB1 stall

    // ---- buses ------------------------------------------------------------------------
    CSimFpga& Fpga() { return *m_Fpga; }
    uint8_t m_Aux[256] = {};
    std::vector<uint8_t> m_Eeprom;  // 64 KiB, 0xFF when new
    std::set<uint16_t> m_UnreadableEeprom;  // addresses whose reads fail
    std::vector<uint16_t> m_EepromWrites;   // the address of every byte written, in order
    void SetSerialInEeprom(const std::string& text);
    void AddI2cDevice(uint8_t address, std::shared_ptr<CSimI2cDevice> device);
    // The replies of 0xC3 in order; the last one stays.
    void ScriptStatus(const std::vector<uint8_t>& statuses);
    // Replies of the next IN vendor requests, whatever they ask (any length).
    void QueueControlReply(const std::vector<uint8_t>& reply);
    // The register files behind vendor requests 0xD0/0xD1 and 0x3E/0x3F.
    uint32_t VendorD0Register(uint16_t address) const;
    uint16_t Vendor3ERegister(uint16_t address) const;
    // Times a thread's transfer came between another thread's address write
    // to a sensor chip and that thread's data read.
    int32_t Interleaves() const;
    // Real milliseconds an address write to a chip holds its thread, giving
    // other threads the bus before the data read (0: none).
    std::atomic<int32_t> m_AddressPauseMs{0};

    // ---- frames -------------------------------------------------------------------------
    CSimFrameSource& Frames() { return m_Frames; }
    // 0: one frame per 0xC2 poll; else frames at that rate on the test clock.
    void SetFrameRate(int32_t fps);
    // The payload length the status packets announce (-1: the frame's size).
    void SetPayloadBytes(int64_t bytes);
    void SetAuxBytes(uint32_t bytes);
    // The byte at a device address of the tagged requests (until written).
    static uint8_t MemoryPattern(uint64_t address);
    static void FillMemoryPattern(uint64_t address, uint8_t* out, size_t count);
    uint8_t MemoryAt(uint64_t address) const;

    // ---- as a camera head ----------------------------------------------------------------
    // Frames then take their size from the FPGA size registers (68/69 the
    // width, 64/65 the height, low byte first; 156/157 and 154/155 on the
    // 0x31E0 head) and their depth from register 60 (2: 16 bits, else 8), and
    // leave the head in its readout orientation: 3 and 4 send the rows
    // bottom-up, 2 and 4 each row mirrored; every row carries its number in
    // bytes 4 and 5 (low byte first), after the frame's sequence number (bytes
    // 0 to 3), before the head turns it. Every frame sent adds one to the
    // trigger counter, FPGA register 8 (a script of register 8 still wins),
    // unless the head counts only pulses.
    void ActAsHead(int32_t orientation);
    // A pulse on the trigger input: the trigger counter advances.
    void PulseTrigger();
    // As a head in trigger mode, the counter counts only the pulses (the
    // head waits for them), not the frames sent.
    void CountOnlyPulses(bool only);
    // Reads of an FPGA register so far (the FPGA's ReadsOf, under the
    // device's lock: for threads other than the one using the device).
    int32_t FpgaReadsOf(uint8_t reg) const;

    // ---- faults --------------------------------------------------------------------------
    // Endpoint 0 stands for the vendor requests. The fault hits `times`
    // transfers (-1 all) once `after` more transfers of the endpoint passed.
    void SetFault(uint8_t endpoint, int32_t fault, int32_t times = -1, int32_t after = 0);
    void Release();  // held transfers end as they would have
    // Unplugged, every pending transfer ends with no device and what the
    // bridge held to send or was receiving (a frame under way, a request's
    // bytes) is lost with its power: plugged in again, it sends from the
    // next frame on.
    void Unplug();
    void Replug();
    bool IsUnplugged() const;

    // ---- what happened ----------------------------------------------------------------------
    std::vector<SIMFX3TRANSFER> Transcript() const;
    size_t TranscriptSize() const;
    void ClearTranscript();
    // Whether transfers go to the transcript (on unless turned off: a fuzz
    // target whose camera makes hundreds of requests an input reads none).
    void SetTranscribing(bool on);
    int32_t RequestCount(uint8_t request) const;
    int32_t Resets() const;
    int32_t Opens() const;

    // ---- the seam (CSimUsbBackend) ------------------------------------------------------------
    void SetClock(CFakeClock* clock);
    std::shared_ptr<CUsbDevice> Open();

private:
    friend class CSimFx3Handle;
    friend class CSimFx3Urb;
    struct URB;
    // How a frame of the source lies in the bytes sent.
    struct FRAMESHAPE {
        size_t bytes = 0;
        size_t rowBytes = 0;
        size_t rows = 0;
        size_t pixel = 1;
        bool flipped = false;   // rows bottom-up
        bool mirrored = false;  // each row's pixels reversed
        bool operator==(const FRAMESHAPE&) const = default;
    };
    // The frame last made, while its storage is on its way out or back as
    // the spare: the next one of the same pixels only needs its stamps.
    struct MADEFRAME {
        const uint8_t* data = nullptr;
        FRAMESHAPE shape;
        uint64_t pixels = 0;
    };

    USBRESULT Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length, uint32_t timeoutMs);
    std::shared_ptr<URB> Submit(uint8_t endpoint, uint8_t* data, size_t length);
    bool Wait(const std::shared_ptr<URB>& urb, uint32_t ms);
    void Cancel(const std::shared_ptr<URB>& urb);
    USBRESULT Result(const std::shared_ptr<URB>& urb) const;
    int32_t AbortEndpoint(uint8_t endpoint);
    int32_t Reset();
    int32_t ClearHalt(uint8_t endpoint);
    int32_t Speed();

    // Under m_Lock.
    int32_t TakeFault(uint8_t endpoint);
    USBRESULT Dispatch(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length,
                       std::unique_lock<std::mutex>& guard);
    USBRESULT I2c(bool read, uint16_t value, uint16_t index, uint8_t* data);
    void WatchInterleaves(uint8_t request, uint16_t value, uint16_t index);
    void LingerAfterAddress(std::unique_lock<std::mutex>& guard, uint8_t bus);
    // The calls that make a frame let go of the lock while the sensor makes
    // it when given the caller's guard (see AwaitSourceFrame).
    void Receive(const uint8_t* data, size_t length, std::unique_lock<std::mutex>* guard);
    bool AwaitSourceFrame(std::unique_lock<std::mutex>* guard);
    std::vector<uint8_t> MakeFrame(std::unique_lock<std::mutex>* guard);
    void TakeSourceFrame(std::vector<uint8_t>& frame, const MADEFRAME& before);
    FRAMESHAPE ShapeOf(size_t bytes) const;
    void ApplyHeadFormat();
    void Orient(std::vector<uint8_t>& frame) const;
    void QueueFrame(std::unique_lock<std::mutex>* guard);
    void QueueRequestedBytes(uint64_t address, uint32_t length, std::unique_lock<std::mutex>* guard);
    void Serve();
    void End(URB& urb, USBRESULT result);
    void EndAll(int32_t status);
    void LosePower();
    void DropDataIn();
    void AdvanceTo(uint32_t time);
    uint32_t Now() const;

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    CFakeClock* m_Clock = nullptr;
    std::shared_ptr<CSimFpga> m_Fpga;
    std::map<uint8_t, std::shared_ptr<CSimI2cDevice>> m_I2c;
    std::map<uint8_t, std::thread::id> m_AddressedBy;  // chips between address write and read
    int32_t m_Interleaves = 0;
    std::deque<uint8_t> m_Statuses;
    std::deque<std::vector<uint8_t>> m_ControlReplies;
    uint8_t m_Vendor3C = 0;
    std::map<uint16_t, uint16_t> m_Vendor3E;
    std::map<uint16_t, uint32_t> m_VendorD0;
    std::map<uint8_t, int32_t> m_Requests;
    CSimFaultTable<256> m_Faults;  // by endpoint
    std::vector<SIMFX3TRANSFER> m_Transcript;
    bool m_Transcribing = true;
    std::vector<std::shared_ptr<URB>> m_Pending;
    // A message waiting on endpoint 0x81: its bytes, then as many zeros (a
    // payload announced longer than the frame is padded without being made).
    struct INMESSAGE {
        std::vector<uint8_t> bytes;
        size_t zeros = 0;
        size_t Size() const { return bytes.size() + zeros; }
    };
    std::deque<INMESSAGE> m_DataIn;             // messages waiting on endpoint 0x81
    std::vector<uint8_t> m_SpareFrame;          // a sent frame's storage, used again
    MADEFRAME m_Made;                           // the frame in m_SpareFrame or on its way there
    size_t m_DataInOffset = 0;
    std::map<uint64_t, uint8_t> m_Written;      // device memory written by tagged writes
    uint64_t m_WriteAddress = 0;
    uint64_t m_WriteLeft = 0;
    std::vector<uint8_t> m_RequestFrame;
    size_t m_RequestFrameOffset = 0;
    uint32_t m_FrameSeen = 0;
    int32_t m_Fps = 0;
    uint32_t m_NextFrameAt = 0;
    int64_t m_PayloadBytes = -1;
    bool m_MakingFrame = false;  // a poll's frame is under way, the lock let go
    uint32_t m_AuxBytes = 256;
    bool m_Unplugged = false;
    bool m_Head = false;
    bool m_CountOnlyPulses = false;
    int32_t m_Orientation = 0;
    int32_t m_HeadDepth = 8;
    int32_t m_Resets = 0;
    int32_t m_Opens = 0;
    CSimFrameSource m_Frames;
};

}  // namespace zmtest
