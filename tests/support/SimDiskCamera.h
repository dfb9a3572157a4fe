#pragma once
// A USB disk as the program sees it: a disk-image file in a folder, read
// and written through the program's own descriptor reader. A camera disk
// carries the identification sector and firmware behind it that answers
// each command sector before the write returns, one transfer at a time (it
// runs on the thread of the transfer, under its own lock). The firmware
// writes its status sector to the file only when it has changed and a read
// is about to see it, as a camera's answers cost the host nothing until read:
//   16      frames start (a free-running camera needs none); they come on the tick clock at the set rate, each
//           not-ready status poll costing 100 us of camera time. Every row
//           of a frame begins with the frame's sequence number (32 bits,
//           little-endian), the rest of the row is the level. Byte 256 of
//           the status sector is set when a frame is ready and cleared by
//           the image read.
//   32, 33  the register file, in the 8-bit or the 16-bit form, with the
//           sensor's chip version at register 0. A model can send frames of
//           the output size its window registers hold, only on request (one
//           frame per start command, without the ready flag), and rows with
//           fill bytes after the pixels.
// A user disk holds bytes of its own and no signature. Every sector moved
// is logged, with every open. Faults: the n-th transfer fails, a status
// read held until released, a flag never set, unplug, 4K sectors, and
// variants of the identity.
#include "platform/BlockDeviceList.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zmtest {

struct SIMDISKIO {
    std::string disk;
    uint64_t offset = 0;
    size_t bytes = 0;
    bool write = false;
};

struct SIMDISKOPEN {
    std::string disk;
    BLOCKACCESS access = BLOCKACCESS::ReadShared;
};

// The camera a disk stands for; modelCode 0 makes a user disk.
struct SIMDISKMODEL {
    uint16_t modelCode = 0;
    int32_t width = 64;
    int32_t height = 48;
    bool registers16 = false;  // the 16-bit register forms
    int32_t fps = 30;          // 0: a frame at every poll
    uint16_t chipVersion = 0;  // register 0
    // Once both hold a value, frames are this wide and high (0: fixed).
    uint16_t widthRegister = 0;
    uint16_t heightRegister = 0;
    bool framePerStart = false;  // each start command makes one frame
    bool freeRunning = false;    // frames come without a start command
    int32_t rowBytes = 0;        // bytes of a row sent, fill after the pixels (0: width)
    bool twoOutputs = false;     // rows sent as two outputs (TwoOutputBytes)
    // Each frame in two transfers of half its bytes, each marked in its
    // first byte (HalfTransfer) with the frame's sequence modulo 16 as tag.
    bool halfTransfers = false;
};

constexpr uint8_t SIMDISK_FILL = 0xF1;

class CSimDiskCamera {
public:
    // Makes an image file in folder.
    CSimDiskCamera(const std::string& folder, const BLOCKDEVICE& identity, const SIMDISKMODEL& model);
    ~CSimDiskCamera();
    CSimDiskCamera(const CSimDiskCamera&) = delete;
    CSimDiskCamera& operator=(const CSimDiskCamera&) = delete;

    const BLOCKDEVICE& Identity() const { return m_Identity; }
    const SIMDISKMODEL& Model() const { return m_Model; }
    // A device over the image file, or null (unplugged; exclusively held by
    // another open; refused by the reader).
    std::unique_ptr<IBlockDevice> Open(BLOCKACCESS access);

    // ---- faults ---------------------------------------------------------------
    // The n-th transfer from now (1: the next) fails.
    void FailTransfer(int32_t n);
    // The first status read after `frames` more image reads waits until
    // ReleaseReads; IsHolding tells when one waits.
    void HoldReads(int32_t frames);
    void ReleaseReads();
    bool IsHolding() const;
    void SetNeverReady(bool never);
    // Every transfer answers "gone" from now on, the disk no longer opens
    // and the lister no longer lists it.
    void Unplug();
    bool IsUnplugged() const;
    void SetSectorSize(uint32_t bytes);
    // The identification text at a byte offset of the sector, and the code.
    void SetIdentity(const std::string& text, size_t offset, uint16_t modelCode);
    // Frames carry the same bytes after the first (only the ready flag moves).
    void SetFixedFrames(bool fixed);
    // The bytes frame `sequence` carries from now on (padded to whole
    // sectors), in place of the stamped rows; null restores those.
    using FRAMESOURCE = std::function<std::vector<uint8_t>(uint32_t sequence)>;
    void SetFrameSource(FRAMESOURCE source);
    // Register reads answer the value with its lowest bit turned over.
    void SetReadBacksDiffer(bool differ);

    // ---- what happened ------------------------------------------------------------
    std::vector<SIMDISKIO> Log() const;
    std::vector<SIMDISKOPEN> Opens() const;
    int64_t FramesMade() const;
    int64_t ImageReads() const;
    uint8_t Register8(uint16_t address) const;
    uint16_t Register16(uint16_t address) const;
    // A 16-bit value in the firmware's form: the word, or the 8-bit pair
    // (high byte at the address).
    uint16_t Word(uint16_t address) const;
    void SetWord(uint16_t address, uint16_t value);
    // Each register write as the firmware took it (address, value).
    std::vector<std::pair<uint16_t, uint16_t>> RegisterWrites() const;
    int64_t StartCommands() const;
    // The frame size sent now.
    int32_t FrameWidth() const;
    int32_t FrameHeight() const;
    void SetRegister8(uint16_t address, uint8_t value);
    // The bytes of frame `sequence` as the camera sends them (whole sectors).
    std::vector<uint8_t> FrameBytes(uint32_t sequence) const;
    size_t TransferBytes() const;
    // The last command sector the firmware took.
    std::vector<uint8_t> LastCommand() const;

private:
    class CPort;
    friend class CPort;
    BLOCKIO Transfer(uint64_t offset, size_t bytes, bool write, const std::function<BLOCKIO()>& io);
    void BeforeStatusRead();
    void AfterImageRead();
    void AfterCommand(const uint8_t* sector);
    void Released(bool exclusive);
    // Runs job as the firmware, one job at a time.
    void Firmware(const std::function<void()>& job);
    // Firmware only (under m_FirmwareLock).
    void PollFrame();
    void Answer(const uint8_t* command);
    void MakeFrame();
    void LayOut(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
    static void PlaceBytes(std::unique_ptr<CAlignedBuffer>& buffer, const uint8_t* bytes, size_t count, size_t size);
    void StampRows(uint32_t sequence, int32_t width, int32_t height);
    // Under m_Lock.
    uint16_t WordLocked(uint16_t address) const;
    void FrameSizeLocked(int32_t& width, int32_t& height) const;
    // Writes the status sector when it differs from the file's.
    void FlushStatus();
    void WriteSector(uint64_t offset, const void* bytes, size_t size);

    const BLOCKDEVICE m_Identity;
    const SIMDISKMODEL m_Model;
    const std::string m_Path;

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<SIMDISKIO> m_Log;
    std::vector<SIMDISKOPEN> m_Opens;
    int64_t m_Transfers = 0;
    int64_t m_FailAt = -1;
    int64_t m_ImageReads = 0;
    int64_t m_HoldAt = -1;
    bool m_Holding = false;
    bool m_NeverReady = false;
    bool m_Unplugged = false;
    bool m_ExclusiveHeld = false;
    uint32_t m_SectorSize = 512;
    bool m_FixedFrames = false;
    bool m_ReadBacksDiffer = false;
    FRAMESOURCE m_FrameSource;
    std::vector<std::pair<uint16_t, uint16_t>> m_RegisterWrites;
    int64_t m_StartCommands = 0;
    std::map<uint16_t, uint8_t> m_Registers8;
    std::map<uint16_t, uint16_t> m_Registers16;
    std::vector<uint8_t> m_LastCommand;

    // Firmware state (under m_FirmwareLock; under m_Lock too where read outside).
    std::unique_ptr<IBlockDevice> m_Media;
    std::unique_ptr<CAlignedBuffer> m_Status;
    // The frame as sent, kept from one frame to the next: the whole frame,
    // or its first half and its second, each in whole sectors. The
    // built-in rows are laid out once for a frame size (m_RowsWidth x
    // m_RowsHeight; 0 while they hold a frame source's bytes), and each
    // frame only stamps them.
    std::unique_ptr<CAlignedBuffer> m_Frame;
    std::unique_ptr<CAlignedBuffer> m_SecondHalf;
    bool m_SecondHalfDue = false;  // sent once the first half was read
    int32_t m_RowsWidth = 0;
    int32_t m_RowsHeight = 0;
    std::vector<uint8_t> m_StatusOnDisk;
    bool m_Started = false;
    bool m_Ready = false;
    int64_t m_Sequence = 0;
    uint64_t m_DebtUs = 0;
    uint64_t m_DueUs = 0;
    uint16_t m_PendingAddress = 0;

    std::mutex m_FirmwareLock;  // taken before m_Lock
};

// A picture of width x height bytes as a camera reading its sensor through
// two outputs sends it: each row's pixels j and width - 1 - j as the pair j.
std::vector<uint8_t> TwoOutputBytes(const std::vector<uint8_t>& picture, int32_t width, int32_t height);
// Where pixel (0 to width - 1) of a row lies among the bytes TwoOutputBytes
// sends for it.
size_t TwoOutputPosition(int32_t pixel, int32_t width);
// One half-frame transfer of bytes (half of a frame's) whose first byte is
// the mark: the half (0x0 first, 0xF second, else unknown) in the low four
// bits, the frame's tag in the high four.
std::vector<uint8_t> HalfTransfer(const uint8_t* bytes, size_t count, uint8_t mark);

// Disks for the program's lister: cameras and user disks in name order.
// While it lives it is the process-wide lister.
class CSimDiskLister : public CBlockDeviceLister {
public:
    explicit CSimDiskLister(std::string folder);
    ~CSimDiskLister() override;

    // Attaches a disk named sdb, sdc ... in order; its identity's vendor
    // and model make it a camera of `pattern` (ZORVIK, USB3.0_<pattern>),
    // empty for a user disk. Its serial number is S<name> unless given (the
    // disks of a camera that shows two carry the camera's one).
    CSimDiskCamera& AddCamera(const std::string& pattern, const SIMDISKMODEL& model, const std::string& serial = "");
    // The camera of disk index is unplugged (when it was not yet) and
    // plugged in again: a fresh camera of the same identity and model, with
    // blank sectors, in its place. The unplugged one stays reachable as
    // its old Disk reference.
    CSimDiskCamera& Replug(size_t index);
    CSimDiskCamera& AddUserDisk(const BLOCKDEVICE& identity = {});
    // Puts a user disk where disk index was (the camera was unplugged and
    // another disk took its name).
    CSimDiskCamera& ReplaceWithUserDisk(size_t index);
    CSimDiskCamera& Disk(size_t index);
    size_t Count() const;
    // Every transfer and open of every disk ever attached.
    std::vector<SIMDISKIO> Log() const;
    std::vector<SIMDISKOPEN> Opens() const;

    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override;
    std::unique_ptr<IBlockDevice> OpenBlockDevice(const BLOCKDEVICE& disk, BLOCKACCESS access) const override;

private:
    // Under m_Lock.
    std::string NextName() const;
    // Disks are attached and replugged while the program lists and opens them.
    mutable std::mutex m_Lock;
    std::string m_Folder;
    std::vector<std::shared_ptr<CSimDiskCamera>> m_Disks;
    std::vector<std::shared_ptr<CSimDiskCamera>> m_Gone;
};

}  // namespace zmtest
