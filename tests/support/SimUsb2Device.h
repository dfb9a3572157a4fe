#pragma once
// A simulated USB2 driver camera behind the USB seam (CSimUsbBackend): tagged
// with its model's device base name and its unit, three bulk endpoints (0x01
// commands, 0x81 replies, 0x82 frames). It decodes every command code of the
// wire protocol into register files whose layout the simulated model sets
// (sensor register and value widths, byte order, the page register, timing
// words, 8- or 16-bit FPGA registers), plus board memory on bus device 0x51,
// I/O ports, the mode byte, the clock flag and the control bank. A command
// that answers leaves one reply, given to every reply read until the next
// command. After {1} or {2} it owes one frame of exactly the announced size
// (command 9, doubled by command 10), ready at its rate on the test clock
// (or, for a live program, on the steady clock: SetRealTime); each raw line
// holds the frame number at its number column (0 unless set), the rest is a
// (line, column) pattern. Faults per pipe: short, time-out, stall, refused submission,
// unplug at submission or in the middle of the transfer. A handle opened
// before an unplug stays dead after the replug, as the kernel's does. Every
// transfer goes to a transcript (unless it is turned off) and is counted.
#include "platform/UsbDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimFaultTable.h"
#include "tests/support/SimUsbBackend.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zmtest {

// A test vendor id: no real maker's.
constexpr uint16_t SIMUSB2_VENDOR_ID = 0xFFF2;

enum SIMUSB2FAULT : int32_t {
    SIMUSB2_NONE = 0,
    SIMUSB2_SHORT,       // moves half the bytes
    SIMUSB2_TIMEOUT,     // never ends until cancelled
    SIMUSB2_STALL,
    SIMUSB2_REFUSED,     // the submission is refused
    SIMUSB2_UNPLUG,      // the device goes away at the submission
    SIMUSB2_UNPLUG_MID,  // the device goes away in the middle of the transfer
    SIMUSB2_HANG,        // holds its waiter, the test clock standing, until cancelled or aborted
    SIMUSB2_CUT,         // a frame read ends short at half its bytes and the rest of the frame
                         // follows on the next read (elsewhere as SIMUSB2_SHORT)
};

// How command 4 and command 12 lay out a sensor register.
enum SIMUSB2SERIAL : int32_t {
    SIMUSB2_REG8 = 0,      // register, value high, value low
    SIMUSB2_REG8_LE,       // register, value low, value high
    SIMUSB2_REG8_BYTE,     // register, 8-bit value
    SIMUSB2_ADDR16,        // address high, low, value high, low
    SIMUSB2_ADDR16_BYTE,   // address high, low, 8-bit value
};

struct SIMUSB2MODEL {
    std::string deviceBase;
    int32_t serial = SIMUSB2_REG8;
    bool paged = false;   // register 0xF0 selects the page of the 8-bit registers
    bool timing = false;  // command 4 with 16, 26 or 32 bits (or 0x30 0xFE) is a timing word
    bool fpga16 = false;  // FPGA values of 16 bits, low byte first
    bool statusBlock = false;  // a read of register 0 answers registers 0 and 1 (little-endian words)
    bool alwaysWide = false;   // frames of 16-bit samples whatever command 10 asked (a YCbCr sensor)
};

class CSimUsb2Device;

// A model's own handling of command blocks over the generic decoding
// (the per-model profiles of SimKezProfiles). Called under the device's lock.
class CSimUsb2Behaviour {
public:
    virtual ~CSimUsb2Behaviour() = default;
    // Before the generic decoding: true when the block was handled here
    // (it then leaves no reply).
    virtual bool Take(CSimUsb2Device& device, const uint8_t* block) = 0;
    // After the generic decoding.
    virtual void After(CSimUsb2Device& device, const uint8_t* block) = 0;
};

// One transfer as the device saw it.
struct SIMUSB2TRANSFER {
    int32_t handle = 0;  // which open of the device
    uint32_t pipe = 0;
    uint8_t code = 0;    // byte 0 of a command block; 0 for reads
    size_t length = 0;   // bytes asked for
    std::vector<uint8_t> data;  // pipe 0: the block sent
    int32_t status = -1;        // USBSTATUS once ended
    uint32_t bytes = 0;
    uint32_t time = 0;          // test clock at the submission
};

class CSimUsb2Device : public CSimUsbPeripheral, public std::enable_shared_from_this<CSimUsb2Device> {
public:
    CSimUsb2Device(SIMUSB2MODEL model, int32_t unit);

    // Whether a submission lets the process's other threads run first, as a
    // transfer takes the bus a while (on unless turned off; a program of
    // one thread, such as a fuzz target, has nobody to let run).
    static void SetYieldOnSubmit(bool on);

    // ---- identity (set before the device is listed) ----------------------------------
    uint16_t m_VendorId = SIMUSB2_VENDOR_ID;
    uint16_t m_ProductId = 0x0002;
    std::map<std::string, std::string> m_Properties;  // ZM_DEVICE_BASE, ZM_UNIT from the constructor
    std::vector<uint8_t> m_Endpoints{0x01, 0x81, 0x82};  // bulk endpoints in descriptor order
    bool m_Openable = true;

    // ---- register files (read and written under Lock()) -------------------------------
    std::mutex& Lock() const { return m_Lock; }
    // The register files' entries come from the device's own pool, hashed:
    // a camera's open writes hundreds of registers, a timing programme's
    // thousands.
    std::pmr::unsynchronized_pool_resource m_RegisterPool;
    std::pmr::unordered_map<uint32_t, uint32_t> m_Sensor{&m_RegisterPool};  // by (page x 256 +) register or address
    std::pmr::unordered_map<uint32_t, uint32_t> m_Timing{&m_RegisterPool};  // timing-generator registers
    std::pmr::unordered_map<uint32_t, uint32_t> m_Fpga{&m_RegisterPool};
    std::vector<uint8_t> m_Board;           // 64 KiB on bus device 0x51
    std::map<uint32_t, uint8_t> m_BusDevices;  // other bus devices: device x 256 + address
    uint8_t m_Io[256] = {};
    uint8_t m_Control[256] = {};
    uint8_t m_Mode = 0;
    uint8_t m_Clock = 0;
    std::vector<uint32_t> m_Words;          // commands 49 and 50
    uint32_t m_FrameSize = 0;               // command 9
    bool m_Wide = false;                    // command 10
    int32_t m_Resets = 0;
    void PutBoardText(uint32_t address, const std::string& text);
    // A model's own handling of blocks (null: the generic decoding only).
    void SetBehaviour(std::shared_ptr<CSimUsb2Behaviour> behaviour);
    std::shared_ptr<CSimUsb2Behaviour> Behaviour() const;

    // ---- frames -----------------------------------------------------------------------
    // 0: a frame is ready as soon as it is owed; else at that rate on the test clock.
    void SetFrameRate(int32_t fps);
    // Bytes of one raw line of the pattern (at least 4).
    void SetLineBytes(uint32_t bytes);
    // Where in each line the frame number's four bytes begin (the first
    // active byte, say); kept within the line.
    void SetNumberColumn(uint32_t byte);
    // Frames come at their rate on the steady clock and a read without a
    // frame waits out its time: the device of a live program.
    void SetRealTime(bool on);
    // The byte at offset of frame number `frame` with lines of lineBytes.
    static uint8_t FrameByte(uint32_t frame, size_t offset, uint32_t lineBytes, uint32_t numberColumn = 0);
    // Whether the bytes are one whole frame of the pattern; its number.
    static bool IsWholeFrame(const uint8_t* data, size_t size, uint32_t lineBytes, uint32_t* frame,
                             uint32_t numberColumn = 0);
    // A device with its own picture paints each frame (its number, the
    // frame's bytes, 16-bit samples or not) instead of the pattern; the
    // painter runs under Lock().
    using FramePainter = std::function<void(uint32_t number, std::vector<uint8_t>& frame, bool wide)>;
    void SetFramePainter(FramePainter painter);
    uint32_t FramesSent() const;
    uint32_t FrameBytes() const;  // what one frame is now

    // ---- faults -------------------------------------------------------------------------
    // The fault hits `times` transfers of the pipe (-1 all) once `after` more passed.
    void SetFault(uint32_t pipe, int32_t fault, int32_t times = -1, int32_t after = 0);
    void Unplug();
    void Replug();
    bool IsUnplugged() const override;

    // ---- what happened ----------------------------------------------------------------------
    std::vector<SIMUSB2TRANSFER> Transcript() const;
    void ClearTranscript();
    // Whether transfers go to the transcript (on unless turned off: a fuzz
    // target whose camera makes thousands of transfers an input asks only
    // how many there were).
    void SetTranscribing(bool on);
    uint64_t Transfers() const;  // submitted in all, transcribed or not
    int32_t LiveHandles() const;  // opens of the device not yet let go
    int32_t Opens() const;        // opens in all

    // ---- the seam ---------------------------------------------------------------------------------
    USBDEVICEINFO Info() const override;
    std::shared_ptr<CUsbDevice> Open() override;
    void SetClock(CFakeClock* clock) override;

private:
    friend class CSimUsb2Handle;
    friend class CSimUsb2Urb;
    struct URB;

    // The URB of a transfer left pending; null when it ended at its
    // submission (ended says how), which is most of them.
    std::shared_ptr<URB> Submit(int32_t handle, int32_t plug, uint8_t endpoint, uint8_t* data, size_t length,
                                USBRESULT& ended);
    bool Wait(const std::shared_ptr<URB>& urb, uint32_t ms);
    void Cancel(const std::shared_ptr<URB>& urb);
    // Cancels the pending transfers of the endpoint.
    void Abort(uint8_t endpoint);
    USBRESULT Result(const std::shared_ptr<URB>& urb) const;
    void Closed();

    // Under m_Lock.
    int32_t PipeOf(uint8_t endpoint) const;
    // Takes a submitted transfer: its fault, the command it carries, the
    // reply it can have at once; ends it when it can.
    void Start(URB& urb, int32_t pipe, int32_t plug);
    int32_t TakeFault(uint32_t pipe);
    void Receive(const uint8_t* block, size_t length);
    void Decode(const uint8_t* b);
    void DecodeSerial(const uint8_t* b);
    void AnswerRegister(const uint8_t* b);
    void Answer(std::initializer_list<uint8_t> bytes);
    void AnswerBytes(const uint8_t* bytes, size_t count);
    void ServeReply(URB& urb);
    bool ServeFrame(URB& urb, uint32_t deadline);
    // Serves the transfer if it can be now; true once it ended.
    bool TryServe(const std::shared_ptr<URB>& urb, uint32_t deadline);
    // Until the next frame is due or the deadline, whichever comes first.
    uint32_t WaitMs(uint32_t deadline) const;
    bool SendsWide() const;  // 16-bit samples in the frames now
    void StartFrame();
    void PaintPattern(size_t bytes);
    void End(URB& urb, USBRESULT result);
    void EndAll(int32_t status);
    // The cable comes out: what is pending ends "no device", and handles
    // opened before stay dead after a replug.
    void GoAway();
    uint32_t Now() const;
    void AdvanceTo(uint32_t time);

    mutable std::mutex m_Lock;
    std::condition_variable m_Ended;  // a held transfer ended
    SIMUSB2MODEL m_Model;
    std::shared_ptr<CSimUsb2Behaviour> m_Behaviour;
    CFakeClock* m_ClockSource = nullptr;
    uint32_t m_Page = 0;
    bool m_HasReply = false;
    std::array<uint8_t, 64> m_Reply{};
    CSimFaultTable<3> m_Faults;  // by pipe
    std::vector<SIMUSB2TRANSFER> m_Transcript;
    bool m_Transcribing = true;
    uint64_t m_Transfers = 0;
    std::vector<std::shared_ptr<URB>> m_Pending;
    // frames
    int32_t m_Fps = 0;
    uint32_t m_LineBytes = 2048;
    uint32_t m_NumberColumn = 0;
    bool m_RealTime = false;
    uint32_t m_Owed = 0;
    uint32_t m_NextFrameAt = 0;
    uint32_t m_FrameNumber = 0;
    uint32_t m_Sent = 0;
    std::vector<uint8_t> m_Frame;  // the frame being sent
    size_t m_FrameOffset = 0;
    bool m_Sending = false;
    std::vector<uint8_t> m_Template;  // the pattern without frame numbers
    FramePainter m_Painter;
    bool m_Unplugged = false;
    int32_t m_Plug = 0;  // unplugs so far
    int32_t m_Opens = 0;
    int32_t m_Live = 0;
};

}  // namespace zmtest
