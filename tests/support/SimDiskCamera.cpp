/*
 * Plays a camera that shows itself as a USB disk, over an image file opened by real block-device
 * readers. Transfer logs each access and may refuse it; hooks around the real read or write then
 * act as firmware: a status read may make a frame, an image read uses one up, a command write sets
 * registers or starts the camera. The hooks change the status sector in memory, and FlushStatus
 * copies it to the file before a read that covers it. m_FirmwareLock runs these jobs one at a time
 * and is taken before m_Lock. CSimDiskLister owns the disks and hands them out.
 */
#include "tests/support/SimDiskCamera.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zmtest {

namespace {

constexpr uint64_t kDiskStatus = 0x20000;
constexpr uint64_t kCommand = 0x20200;
constexpr uint64_t kImage = 0x20400;
constexpr size_t kSector = 512;
constexpr uint64_t kPollCostUs = 100;
constexpr uint8_t kUserByte = 0xA5;
constexpr char kSignature[] = "ZORVIK USB 3.0 Camera V1.0";

std::atomic<int32_t> g_ImageNumber{0};

// Rounds up: 1500 bytes become 1536, and 1536 stay 1536.
size_t WholeSectors(size_t bytes)
{
    return (bytes + kSector - 1) / kSector * kSector;
}

// A model whose rowBytes is 0 or below its width has rows of just the width.
size_t RowBytes(const SIMDISKMODEL& model)
{
    return size_t(std::max(model.rowBytes, model.width));
}

}  // namespace

// A device handed to the program: the real reader over the image file,
// with the firmware's answers around each transfer.
class CSimDiskCamera::CPort : public IBlockDevice {
public:
    CPort(CSimDiskCamera& disk, std::unique_ptr<IBlockDevice> reader, bool exclusive)
        : m_Disk(disk), m_Reader(std::move(reader)), m_Exclusive(exclusive)
    {
    }
    // Closing the port frees the exclusive place. m_Disk is a plain reference, so the disk must
    // outlive its ports.
    ~CPort() override { m_Disk.Released(m_Exclusive); }

    BLOCKIO Read(uint64_t offset, void* buffer, size_t bytes) override
    {
        return m_Disk.Transfer(offset, bytes, false, [&] {
            // A read that starts at the status sector is a poll and may make a frame. One that
            // merely runs over it, such as 256 KiB from offset 0, just gets the current status
            // bytes brought up to date.
            if (offset == kDiskStatus)
                m_Disk.BeforeStatusRead();
            else if (offset < kDiskStatus + kSector && offset + bytes > kDiskStatus)
                m_Disk.Firmware([this] { m_Disk.FlushStatus(); });
            const BLOCKIO result = m_Reader->Read(offset, buffer, bytes);
            // A failed read leaves the frame ready, so a retry still finds it.
            if (offset == kImage && result == BLOCKIO::Done)
                m_Disk.AfterImageRead();
            return result;
        });
    }

    BLOCKIO Write(uint64_t offset, const void* buffer, size_t bytes) override
    {
        return m_Disk.Transfer(offset, bytes, true, [&] {
            const BLOCKIO result = m_Reader->Write(offset, buffer, bytes);
            // A command takes effect once its write has succeeded, and only when it starts at
            // exactly this offset.
            if (offset == kCommand && result == BLOCKIO::Done)
                m_Disk.AfterCommand(static_cast<const uint8_t*>(buffer));
            return result;
        });
    }

private:
    CSimDiskCamera& m_Disk;
    std::unique_ptr<IBlockDevice> m_Reader;
    bool m_Exclusive;
};

// A modelCode of 0 makes a user disk: filled with its own bytes, given no signature and not
// started by any command. The number in the file name keeps paths apart when Replug makes a second
// disk of the same name while the first still exists; on a shared path the new one would truncate
// the old one's file.
CSimDiskCamera::CSimDiskCamera(const std::string& folder, const BLOCKDEVICE& identity, const SIMDISKMODEL& model)
    : m_Identity(identity), m_Model(model), m_Path(folder + "/" + identity.name + "-" + std::to_string(++g_ImageNumber) + ".img")
{
    const size_t frame = WholeSectors(RowBytes(model) * size_t(model.height));
    const int fd = open(m_Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A user disk is full of its own bytes; a camera's sectors start blank.
    if (fd >= 0) {
        if (model.modelCode) {
            (void)!ftruncate(fd, off_t(kImage + frame));
        } else {
            const std::vector<uint8_t> fill(kImage + frame, kUserByte);
            (void)!pwrite(fd, fill.data(), fill.size(), 0);
        }
        close(fd);
    }
    m_Media = AdoptBlockDescriptor(OpenBlockNode(m_Path, O_RDWR), 512);
    m_Status = std::make_unique<CAlignedBuffer>(kSector);
    // Matches what was just put into the file, so FlushStatus can tell whether the sector has
    // changed.
    m_StatusOnDisk.assign(kSector, model.modelCode ? 0 : kUserByte);
    m_Started = model.freeRunning && model.modelCode;
    if (model.modelCode)
        SetIdentity(kSignature, 0, model.modelCode);
    SetWord(0, model.chipVersion);
}

CSimDiskCamera::~CSimDiskCamera()
{
    ReleaseReads();
    unlink(m_Path.c_str());
}

std::unique_ptr<IBlockDevice> CSimDiskCamera::Open(BLOCKACCESS access)
{
    const bool exclusive = access == BLOCKACCESS::ReadWriteExclusive;
    uint32_t sectorSize = 512;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Noted before the checks, so refused opens are in the list too.
        m_Opens.push_back({m_Identity.name, access});
        if (m_Unplugged || (exclusive && m_ExclusiveHeld))
            return nullptr;
        sectorSize = m_SectorSize;
    }
    std::unique_ptr<IBlockDevice> reader =
        AdoptBlockDescriptor(OpenBlockNode(m_Path, exclusive ? O_RDWR : O_RDONLY), sectorSize);
    if (!reader)
        return nullptr;
    // The exclusive place is taken only after the node has opened, so a failed open does not block
    // later ones.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ExclusiveHeld = m_ExclusiveHeld || exclusive;
    return std::make_unique<CPort>(*this, std::move(reader), exclusive);
}

void CSimDiskCamera::Released(bool exclusive)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (exclusive)
        m_ExclusiveHeld = false;
}

// A transfer is logged even when it is refused, one on an unplugged disk does not count towards
// FailTransfer, and the one chosen to fail reaches neither the file nor the hooks. io runs after
// m_Lock is released because the hooks take that lock again.
BLOCKIO CSimDiskCamera::Transfer(uint64_t offset, size_t bytes, bool write, const std::function<BLOCKIO()>& io)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Log.push_back({m_Identity.name, offset, bytes, write});
        if (m_Unplugged)
            return BLOCKIO::Gone;
        if (++m_Transfers == m_FailAt)
            return BLOCKIO::Failed;
    }
    return io();
}

void CSimDiskCamera::BeforeStatusRead()
{
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The reader waits here before it takes m_FirmwareLock, so other ports can still send
        // commands meanwhile. After 5 image reads, HoldReads(2) stops the first status read that
        // comes once 7 are done; ReleaseReads, or HoldReads with a number above 0, lets it go on.
        if (m_HoldAt >= 0 && m_ImageReads >= m_HoldAt) {
            m_Holding = true;
            m_Changed.notify_all();
            m_Changed.wait(lock, [this] { return m_HoldAt < 0 || m_ImageReads < m_HoldAt; });
            m_Holding = false;
        }
    }
    Firmware([this] {
        PollFrame();
        FlushStatus();
    });
}

void CSimDiskCamera::PollFrame()
{
    bool never = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        never = m_NeverReady;
    }
    // No new frame is made while the last one is unread, so a slow reader delays frames instead of
    // losing them. framePerStart models get theirs from AfterCommand.
    if (!m_Started || never || m_Ready || m_Model.framePerStart)
        return;
    // Each poll that comes too early adds 100 us to this clock, so a reader that polls quickly
    // need not wait for real time. At 100 fps the period is 10000 us: if the tick count stands
    // still, 100 polls find nothing and the next one makes the frame.
    const uint64_t nowUs = uint64_t(GetTickCount()) * 1000 + m_DebtUs;
    if (m_Model.fps > 0 && nowUs < m_DueUs) {
        m_DebtUs += kPollCostUs;
        return;
    }
    // Counted from this poll and not from the previous due time, so missed periods are not caught
    // up.
    m_DueUs = nowUs + (m_Model.fps > 0 ? 1000000 / uint64_t(m_Model.fps) : 0);
    MakeFrame();
}

void CSimDiskCamera::AfterImageRead()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_ImageReads;
    }
    Firmware([this] {
        // The second half goes to the same offset as the first, and the ready byte stays 1 until
        // that half is read as well. Such a frame therefore counts as two in m_ImageReads.
        if (m_SecondHalfDue) {
            WriteSector(kImage, m_SecondHalf->Data(), m_SecondHalf->Size());
            m_SecondHalfDue = false;
            return;
        }
        if (!m_Ready)
            return;
        m_Ready = false;
        std::lock_guard<std::mutex> lock(m_Lock);
        // Cleared in memory; the file follows with the next FlushStatus.
        m_Status->Data()[256] = 0;
    });
}

void CSimDiskCamera::AfterCommand(const uint8_t* sector)
{
    // Copies a whole sector, so a command write must be at least 512 bytes long.
    const std::vector<uint8_t> command(sector, sector + kSector);
    Firmware([&] {
        Answer(command.data());
        // Done here and not in Answer, because Answer holds m_Lock and MakeFrame takes it itself.
        if (command[0] == 16 && m_Model.framePerStart && m_Model.modelCode)
            MakeFrame();
    });
}

void CSimDiskCamera::Answer(const uint8_t* command)
{
    // Commands carry addresses and values high byte first, whereas the 16-bit answer in the status
    // sector goes out low byte first.
    const uint16_t address = uint16_t(command[1] << 8 | command[2]);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LastCommand.assign(command, command + kSector);
    // Flips the lowest bit of what is read back, so 0x10 reads as 0x11; the register keeps its
    // value.
    const uint16_t differ = m_ReadBacksDiffer ? 1 : 0;
    if (command[0] == 16 && m_Model.modelCode) {
        m_Started = true;
        ++m_StartCommands;
    } else if (command[0] == 32 && !m_Model.registers16) {
        m_Registers8[address] = command[3];
        m_RegisterWrites.emplace_back(address, command[3]);
    } else if (command[0] == 33 && !m_Model.registers16) {
        m_Status->Data()[257] = uint8_t(m_Registers8[address] ^ differ);
    } else if (command[0] == 32 && command[1] == 0) {
        // A 16-bit write takes two commands: 32, 0, 0x30, 0x12 keeps the address 0x3012, then 32,
        // 1, 0x01, 0xF4 writes 500 to it. The 8-bit models were dealt with by the branches above.
        m_PendingAddress = uint16_t(command[2] << 8 | command[3]);
    } else if (command[0] == 32 && command[1] == 1) {
        m_Registers16[m_PendingAddress] = uint16_t(command[2] << 8 | command[3]);
        m_RegisterWrites.emplace_back(m_PendingAddress, m_Registers16[m_PendingAddress]);
    } else if (command[0] == 33 && command[1] == 0) {
        const uint16_t value = uint16_t(m_Registers16[uint16_t(command[2] << 8 | command[3])] ^ differ);
        m_Status->Data()[258] = uint8_t(value);
        m_Status->Data()[259] = uint8_t(value >> 8);
    }
}

void CSimDiskCamera::MakeFrame()
{
    int64_t sequence = 0;
    bool fixed = false;
    bool ownRows = false;
    int32_t width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        sequence = ++m_Sequence;
        // Frame 1 is written even with fixed frames, since the file holds no picture before it.
        // Later ones still count up and raise the ready byte but leave the image alone.
        fixed = m_FixedFrames && sequence > 1;
        ownRows = !m_FrameSource;
        FrameSizeLocked(width, height);
    }
    if (!fixed) {
        // A frame of 28 megapixels took seconds to make afresh under
        // ThreadSanitizer; the built-in rows are made once for a size.
        if (!ownRows || m_RowsWidth != width || m_RowsHeight != height) {
            // The built-in rows are asked for with sequence 0, because StampRows puts in the real
            // number below. FrameBytes takes m_Lock, so it must be called without it.
            LayOut(FrameBytes(ownRows ? 0 : uint32_t(sequence)), width, height);
            // Zero sizes forget the kept rows, so going back from a frame source to the built-in
            // rows lays them out afresh.
            m_RowsWidth = ownRows ? width : 0;
            m_RowsHeight = ownRows ? height : 0;
        }
        if (ownRows)
            StampRows(uint32_t(sequence), width, height);
        if (m_Model.halfTransfers) {
            // The tag replaces the first byte of each half and comes after StampRows, which would
            // overwrite it: frame 18 gives 0x20 and 0x2F.
            const uint8_t tag = uint8_t(sequence % 16 << 4);
            m_Frame->Data()[0] = tag;
            m_SecondHalf->Data()[0] = tag | 0x0F;
            m_SecondHalfDue = true;
        }
        WriteSector(kImage, m_Frame->Data(), m_Frame->Size());
    }
    m_Ready = true;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Set last, so that a ready status goes with an image already in the file.
    m_Status->Data()[256] = 1;
}

// A frame of width x height goes out in one transfer of bytes, or in two
// halves of width x height / 2 bytes, each padded to whole sectors.
void CSimDiskCamera::LayOut(const std::vector<uint8_t>& bytes, int32_t width, int32_t height)
{
    // For 100 x 30 pixels a half is 1500 bytes and goes out as 1536, with zeros at the end. The
    // std::min calls cover a frame source that gives fewer bytes than the size asks for.
    const size_t half = size_t(width) * size_t(height) / 2;
    const size_t first = m_Model.halfTransfers ? WholeSectors(half) : bytes.size();
    PlaceBytes(m_Frame, bytes.data(), std::min(bytes.size(), m_Model.halfTransfers ? half : first), first);
    if (m_Model.halfTransfers) {
        const size_t from = std::min(bytes.size(), half);
        PlaceBytes(m_SecondHalf, bytes.data() + from, std::min(bytes.size() - from, half), WholeSectors(half));
    }
}

// Keeps count bytes in a buffer of size bytes, zeros after them; the
// buffer is made anew only for another size.
void CSimDiskCamera::PlaceBytes(std::unique_ptr<CAlignedBuffer>& buffer, const uint8_t* bytes, size_t count,
                                size_t size)
{
    if (!buffer || buffer->Size() != size)
        buffer = std::make_unique<CAlignedBuffer>(size);
    // count must not exceed size, or the copy would run past the buffer.
    std::memcpy(buffer->Data(), bytes, count);
    std::memset(buffer->Data() + count, 0, buffer->Size() - count);
}

// Writes the sequence into the first four pixels of every row, where the
// frame laid out by FrameBytes carries it: only those bytes change from one
// frame of the built-in rows to the next.
void CSimDiskCamera::StampRows(uint32_t sequence, int32_t width, int32_t height)
{
    const size_t row = std::max<size_t>(size_t(width), size_t(m_Model.rowBytes));
    const size_t half = size_t(width) * size_t(height) / 2;
    const int32_t stamped = std::min(4, width);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t i = 0; i < stamped; ++i) {
            // Offsets run through the whole frame, so those from half on belong to the second
            // buffer, which starts again at 0. The sequence goes in low byte first: 258 is stamped
            // as 2, 1, 0, 0.
            const size_t at = size_t(y) * row + (m_Model.twoOutputs ? TwoOutputPosition(i, width) : size_t(i));
            const uint8_t value = uint8_t(sequence >> (8 * i));
            if (m_Model.halfTransfers && at >= half)
                m_SecondHalf->Data()[at - half] = value;
            else
                m_Frame->Data()[at] = value;
        }
    }
}

void CSimDiskCamera::FlushStatus()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // m_StatusOnDisk mirrors the sector in the file, so a poll that changes nothing costs no
    // write.
    if (std::memcmp(m_Status->Data(), m_StatusOnDisk.data(), kSector) == 0)
        return;
    WriteSector(kDiskStatus, m_Status->Data(), kSector);
    m_StatusOnDisk.assign(m_Status->Data(), m_Status->Data() + kSector);
}

void CSimDiskCamera::WriteSector(uint64_t offset, const void* bytes, size_t size)
{
    // Goes straight to the file and not through Transfer, so the firmware's own writes are neither
    // logged nor counted.
    m_Media->Write(offset, bytes, size);
}

void CSimDiskCamera::SetFrameSource(FRAMESOURCE source)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_FrameSource = std::move(source);
}

std::vector<uint8_t> CSimDiskCamera::FrameBytes(uint32_t sequence) const
{
    int32_t width = 0;
    int32_t height = 0;
    FRAMESOURCE source;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        FrameSizeLocked(width, height);
        source = m_FrameSource;
    }
    // Called on a copy and without m_Lock, so the source may use the camera's getters. It must not
    // call SetIdentity, which would wait for the firmware lock that MakeFrame's caller already
    // holds.
    if (source) {
        std::vector<uint8_t> bytes = source(sequence);
        bytes.resize(WholeSectors(bytes.size()), 0);
        return bytes;
    }
    const size_t row = std::max<size_t>(size_t(width), size_t(m_Model.rowBytes));
    std::vector<uint8_t> bytes(row * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = bytes.data() + size_t(y) * row;
        std::memset(line, SIMDISK_FILL, row);
        std::memset(line, 0x40, size_t(width));
        std::memcpy(line, &sequence, std::min<size_t>(4, size_t(width)));
    }
    if (m_Model.twoOutputs)
        bytes = TwoOutputBytes(bytes, width, height);
    bytes.resize(WholeSectors(bytes.size()), 0);
    return bytes;
}

void CSimDiskCamera::FrameSizeLocked(int32_t& width, int32_t& height) const
{
    width = m_Model.width;
    height = m_Model.height;
    // A register address of 0 means that the model has no adjustable size.
    if (!m_Model.widthRegister || !m_Model.heightRegister)
        return;
    const int32_t w = WordLocked(m_Model.widthRegister);
    const int32_t h = WordLocked(m_Model.heightRegister);
    // Both values must fit the model or neither counts: with a width set and the height still 0,
    // the full frame goes out.
    if (w > 0 && h > 0 && w <= m_Model.width && h <= m_Model.height) {
        width = w;
        height = h;
    }
}

int32_t CSimDiskCamera::FrameWidth() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int32_t width = 0, height = 0;
    FrameSizeLocked(width, height);
    return width;
}

int32_t CSimDiskCamera::FrameHeight() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int32_t width = 0, height = 0;
    FrameSizeLocked(width, height);
    return height;
}

std::vector<uint8_t> CSimDiskCamera::LastCommand() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LastCommand;
}

// The size of the model's full frame, whatever smaller size the registers set.
size_t CSimDiskCamera::TransferBytes() const
{
    return WholeSectors(RowBytes(m_Model) * size_t(m_Model.height));
}

void CSimDiskCamera::Firmware(const std::function<void()>& job)
{
    // This is the outer lock: a job may take m_Lock, but code that holds m_Lock must not come
    // here, and a job must not call Firmware again, as the mutex is not recursive.
    std::lock_guard<std::mutex> firmware(m_FirmwareLock);
    job();
}

// ---- faults --------------------------------------------------------------------------

void CSimDiskCamera::FailTransfer(int32_t n)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Counts from now: after 7 transfers, FailTransfer(2) fails the ninth and no other, and
    // FailTransfer(0) fails none.
    m_FailAt = m_Transfers + n;
}

void CSimDiskCamera::HoldReads(int32_t frames)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_HoldAt = m_ImageReads + frames;
    m_Changed.notify_all();
}

void CSimDiskCamera::ReleaseReads()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_HoldAt = -1;
    m_Changed.notify_all();
}

bool CSimDiskCamera::IsHolding() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Holding;
}

void CSimDiskCamera::SetNeverReady(bool never)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_NeverReady = never;
}

void CSimDiskCamera::Unplug()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Nothing sets this back; Replug puts a new disk in place of the old one. A reader held in
    // BeforeStatusRead is not woken by it.
    m_Unplugged = true;
}

bool CSimDiskCamera::IsUnplugged() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Unplugged;
}

void CSimDiskCamera::SetSectorSize(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Counts for ports opened from now on; those already open keep their sector size.
    m_SectorSize = bytes;
}

void CSimDiskCamera::SetIdentity(const std::string& text, size_t offset, uint16_t modelCode)
{
    Firmware([&] {
        std::lock_guard<std::mutex> lock(m_Lock);
        uint8_t* sector = m_Status->Data();
        // Only the first 256 bytes are replaced, so the ready byte and the register answers behind
        // them stay. The text is cut at byte 256, and the model code then overwrites bytes 26 and
        // 27; the 26 characters of kSignature at offset 0 end just before them.
        std::memset(sector, 0, 256);
        std::memcpy(sector + offset, text.data(), std::min(text.size(), 256 - std::min<size_t>(offset, 256)));
        sector[26] = uint8_t(modelCode);
        sector[27] = uint8_t(modelCode >> 8);
    });
}

void CSimDiskCamera::SetFixedFrames(bool fixed)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_FixedFrames = fixed;
}

void CSimDiskCamera::SetReadBacksDiffer(bool differ)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ReadBacksDiffer = differ;
}

// ---- what happened ----------------------------------------------------------------------

std::vector<SIMDISKIO> CSimDiskCamera::Log() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Log;
}

std::vector<SIMDISKOPEN> CSimDiskCamera::Opens() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Opens;
}

int64_t CSimDiskCamera::FramesMade() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Sequence;
}

int64_t CSimDiskCamera::ImageReads() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ImageReads;
}

uint8_t CSimDiskCamera::Register8(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Registers8.find(address);
    return found == m_Registers8.end() ? 0 : found->second;
}

uint16_t CSimDiskCamera::Register16(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Registers16.find(address);
    return found == m_Registers16.end() ? 0 : found->second;
}

void CSimDiskCamera::SetRegister8(uint16_t address, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Not added to m_RegisterWrites, which lists what came in by command.
    m_Registers8[address] = value;
}

uint16_t CSimDiskCamera::WordLocked(uint16_t address) const
{
    if (m_Model.registers16) {
        const auto found = m_Registers16.find(address);
        return found == m_Registers16.end() ? 0 : found->second;
    }
    // On 8-bit models a word is two registers with the high byte at the lower address: 0x02 and
    // 0x80 read as 640.
    const auto high = m_Registers8.find(address);
    const auto low = m_Registers8.find(uint16_t(address + 1));
    return uint16_t((high == m_Registers8.end() ? 0 : high->second) << 8
                    | (low == m_Registers8.end() ? 0 : low->second));
}

uint16_t CSimDiskCamera::Word(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return WordLocked(address);
}

void CSimDiskCamera::SetWord(uint16_t address, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Model.registers16) {
        m_Registers16[address] = value;
    } else {
        m_Registers8[address] = uint8_t(value >> 8);
        m_Registers8[uint16_t(address + 1)] = uint8_t(value);
    }
}

std::vector<std::pair<uint16_t, uint16_t>> CSimDiskCamera::RegisterWrites() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_RegisterWrites;
}

int64_t CSimDiskCamera::StartCommands() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_StartCommands;
}

// ---- the lister ---------------------------------------------------------------------------

CSimDiskLister::CSimDiskLister(std::string folder) : m_Folder(std::move(folder))
{
    // Makes this the one lister in use until the destructor takes it away, so two must not be
    // alive at the same time.
    SetBlockDeviceLister(this);
}

CSimDiskLister::~CSimDiskLister()
{
    SetBlockDeviceLister(nullptr);
}

std::string CSimDiskLister::NextName() const
{
    // Replaced disks count too, so their number is not given out again: with two disks in place
    // and one replaced, the next is sde. The caller holds m_Lock.
    return "sd" + std::string(1, char('b' + m_Disks.size() + m_Gone.size()));
}

CSimDiskCamera& CSimDiskLister::AddCamera(const std::string& pattern, const SIMDISKMODEL& model, const std::string& serial)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const std::string name = NextName();
    const BLOCKDEVICE identity = {name, "/dev/" + name, "ZORVIK", "USB3.0_" + pattern, "1.00",
                                  serial.empty() ? "S" + name : serial};
    m_Disks.push_back(std::make_shared<CSimDiskCamera>(m_Folder, identity, model));
    return *m_Disks.back();
}

CSimDiskCamera& CSimDiskLister::AddUserDisk(const BLOCKDEVICE& identity)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    BLOCKDEVICE named = identity;
    named.name = NextName();
    named.node = "/dev/" + named.name;
    if (named.vendor.empty())
        named.vendor = "Generic";
    if (named.model.empty())
        named.model = "Flash_Disk";
    m_Disks.push_back(std::make_shared<CSimDiskCamera>(m_Folder, named, SIMDISKMODEL{}));
    return *m_Disks.back();
}

// Keeps name and node but changes the serial. OpenBlockDevice compares name and serial, so the
// camera's old identity, with another serial, finds nothing. index must be below Count().
CSimDiskCamera& CSimDiskLister::ReplaceWithUserDisk(size_t index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<CSimDiskCamera> camera = m_Disks[index];
    camera->Unplug();
    // Kept alive because open ports and references handed out earlier still point to it, and Log
    // and Opens still read from it.
    m_Gone.push_back(camera);
    const BLOCKDEVICE identity = {camera->Identity().name, camera->Identity().node, "Generic", "Flash_Disk", "1.00", "U1"};
    m_Disks[index] = std::make_shared<CSimDiskCamera>(m_Folder, identity, SIMDISKMODEL{});
    return *m_Disks[index];
}

CSimDiskCamera& CSimDiskLister::Replug(size_t index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<CSimDiskCamera> camera = m_Disks[index];
    camera->Unplug();
    m_Gone.push_back(camera);
    // The same identity over a fresh image: registers, counters and logs start again, while
    // transfers on the old disk's ports answer Gone.
    m_Disks[index] = std::make_shared<CSimDiskCamera>(m_Folder, camera->Identity(), camera->Model());
    return *m_Disks[index];
}

CSimDiskCamera& CSimDiskLister::Disk(size_t index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return *m_Disks[index];
}

size_t CSimDiskLister::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Disks.size();
}

std::vector<SIMDISKIO> CSimDiskLister::Log() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<SIMDISKIO> log;
    // Replaced disks come first and each disk's entries stay together, so the result is not in
    // order of time across disks.
    for (const auto* list : {&m_Gone, &m_Disks}) {
        for (const auto& disk : *list) {
            const std::vector<SIMDISKIO> part = disk->Log();
            log.insert(log.end(), part.begin(), part.end());
        }
    }
    return log;
}

std::vector<SIMDISKOPEN> CSimDiskLister::Opens() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<SIMDISKOPEN> opens;
    for (const auto* list : {&m_Gone, &m_Disks}) {
        for (const auto& disk : *list) {
            const std::vector<SIMDISKOPEN> part = disk->Opens();
            opens.insert(opens.end(), part.begin(), part.end());
        }
    }
    return opens;
}

std::vector<BLOCKDEVICE> CSimDiskLister::ListUnusedUsbDisks() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<BLOCKDEVICE> disks;
    for (const auto& disk : m_Disks) {
        // An unplugged disk keeps its place in m_Disks, so the indexes of the others do not move.
        if (!disk->IsUnplugged())
            disks.push_back(disk->Identity());
    }
    return disks;
}

std::unique_ptr<IBlockDevice> CSimDiskLister::OpenBlockDevice(const BLOCKDEVICE& disk, BLOCKACCESS access) const
{
    std::shared_ptr<CSimDiskCamera> found;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const auto& attached : m_Disks) {
            if (attached->Identity().name == disk.name && attached->Identity().serial == disk.serial)
                found = attached;
        }
    }
    // Runs after the lister's lock is released. An unplugged disk is still found here, so that its
    // own Open logs the attempt and refuses it.
    return found ? found->Open(access) : nullptr;
}

// Where a pixel lands when a row is sent from both ends at once: the left half takes the even
// places, the right half the odd ones, counted from the right edge, and an odd middle pixel goes
// last. With width 5, pixels 0 to 4 go to places 0, 2, 4, 3 and 1.
size_t TwoOutputPosition(int32_t pixel, int32_t width)
{
    if (width % 2 && pixel == width / 2)
        return size_t(width - 1);
    if (pixel < width / 2)
        return size_t(2 * pixel);
    return size_t(2 * (width - 1 - pixel) + 1);
}

// Must agree with TwoOutputPosition, by which StampRows finds the pixels in rows laid out here. A
// row a b c d e becomes a e b d c.
std::vector<uint8_t> TwoOutputBytes(const std::vector<uint8_t>& picture, int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(picture.size());
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = picture.data() + size_t(y) * size_t(width);
        uint8_t* out = bytes.data() + size_t(y) * size_t(width);
        for (int32_t j = 0; j < width / 2; ++j) {
            out[2 * j] = row[j];
            out[2 * j + 1] = row[width - 1 - j];
        }
        if (width % 2)
            out[width - 1] = row[width / 2];
    }
    return bytes;
}

// The mark replaces the first byte just as MakeFrame's tag does in each half; empty input stays
// empty.
std::vector<uint8_t> HalfTransfer(const uint8_t* bytes, size_t count, uint8_t mark)
{
    std::vector<uint8_t> half(bytes, bytes + count);
    if (!half.empty())
        half[0] = mark;
    return half;
}

}  // namespace zmtest
