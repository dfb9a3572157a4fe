/*
 * Appends frames to an AVI file and fills in sizes and counts afterwards. Open checks the format,
 * writes the header with an empty first segment and notes the positions to patch later. WriteFrame
 * adds one chunk and one m_Index entry per frame; a full segment goes through FinishSegment, which
 * turns m_Index into the indexes on disk. m_End marks where new data goes and moves only after a
 * successful append. The header is kept in m_HeaderArea and written in Open and again in
 * FinishFile. The private methods take no lock: their caller must hold m_Lock.
 */
#include "media/AviWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Puts the first letter in the lowest byte, so that a little-endian write leaves the letters in
// reading order in the file.
constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16
           | uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t kFlagHasIndex = 0x10;
constexpr uint32_t kFlagsAtOpening = 0x10010;  // has index, was capture file
constexpr uint32_t kKeyFrame = 0x10;
constexpr uint32_t kFrameChunk = FourCC("00db");
// A segment with its chunk headers and both indexes stays below 2^31 bytes.
constexpr uint64_t kSegmentRoom = (uint64_t(1) << 31) - 65536;
constexpr uint32_t kRateAtClosing = 3000;  // 30.00 fps when nothing was measured

// Little-endian bytes appended to a block.
class CByteBlock {
public:
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void U64(uint64_t value)
    {
        U32(uint32_t(value));
        U32(uint32_t(value >> 32));
    }
    void Zeros(size_t count) { m_Bytes.insert(m_Bytes.end(), count, 0); }
    void Set32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
    size_t Size() const { return m_Bytes.size(); }
    const uint8_t* Data() const { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// A "JUNK" chunk starting at file offset position that makes the data after
// it and the 12 bytes of a 'movi' list header start at a multiple of 2048.
void AddJunk(CByteBlock& block, uint64_t position)
{
    // 2028 is 2048 less the 8 byte JUNK header and the 12 byte list header. In Open the position
    // is 16864, 480 past a multiple of 2048, so pad is 1548 and the frames start at 18432. Past
    // remainder 2028 the pad would be negative and moves on to the next multiple.
    int64_t pad = 2028 - int64_t(position % 2048);
    if (pad < 0)
        pad += 2048;
    block.U32(FourCC("JUNK"));
    block.U32(uint32_t(pad));
    block.Zeros(size_t(pad));
}

// A 'movi' list header holding nothing yet.
void AddMoviHeader(CByteBlock& block)
{
    block.U32(FourCC("LIST"));
    // The size counts the 'movi' fourcc itself, so an empty list has size 4; FinishSegment patches
    // in the real one.
    block.U32(4);
    block.U32(FourCC("movi"));
}

}  // namespace

CAviWriter::CAviWriter(uint32_t segmentBytes) : m_SegmentBytes(segmentBytes) {}

// An open file is closed here without its last indexes and counts, so Close must come first to
// finish it.
CAviWriter::~CAviWriter()
{
    Reset();
}

void CAviWriter::Reset()
{
    std::lock_guard lock(m_Lock);
    Clear();
}

// Separate from Reset because Open calls it with m_Lock already held, and a std::mutex must not be
// locked twice by one thread.
void CAviWriter::Clear()
{
    CFileBuffer::Close();
    m_Index.clear();
    ResetHeader();
    m_FrameBytes = m_FramesPerSegment = m_ClosedSegments = m_TotalFrames = 0;
    m_End = m_SuperIndexPos = m_RiffSizePos = m_MoviSizePos = m_MoviBase = 0;
    m_InSegment = m_Finished = m_IndexLost = m_LegacyIndexLost = false;
    m_LastError = 0;
    // m_Openings is not cleared: a number used again would let a late frame of an earlier file
    // pass the check in WriteFrame.
    m_Opening = 0;
}

void CAviWriter::ResetHeader()
{
    m_HeaderArea.fill(0);
}

bool CAviWriter::IsOpen() const
{
    std::lock_guard lock(m_Lock);
    return m_hFile != INVALID_FILE;
}

uint64_t CAviWriter::GetOpening() const
{
    std::lock_guard lock(m_Lock);
    return m_hFile != INVALID_FILE ? m_Opening : 0;
}

uint32_t CAviWriter::GetTotalFrames() const
{
    std::lock_guard lock(m_Lock);
    return m_TotalFrames;
}

uint32_t CAviWriter::GetFramesPerSegment() const
{
    std::lock_guard lock(m_Lock);
    return m_FramesPerSegment;
}

int32_t CAviWriter::GetLastError() const
{
    std::lock_guard lock(m_Lock);
    return m_LastError;
}

uint32_t CAviWriter::FrameBytes() const
{
    if (m_Width <= 0 || m_Height <= 0 || m_BitCount <= 0)
        return 0;
    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words
    // or 16 bytes.
    const uint64_t row = (uint64_t(m_Width) * uint64_t(m_BitCount) + 31) / 32 * 4;
    const uint64_t bytes = row * uint64_t(m_Height);
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

void CAviWriter::Put32(uint32_t fileOffset, uint32_t value)
{
    // m_HeaderArea begins after the 12 bytes of RIFF, size and "AVI ", so callers pass offsets as
    // they are in the file. Only memory changes here.
    uint8_t* p = m_HeaderArea.data() + (fileOffset - 12);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

void CAviWriter::FillHeader()
{
    const uint32_t d = m_FrameBytes;
    ResetHeader();
    Put32(12, FourCC("LIST"));
    // List sizes leave out their own 8 byte header: 20 + 16844 is 16864, the end of the header
    // area. Any change in the layout must keep these sizes and the fixed offsets in step.
    Put32(16, 16844);
    Put32(20, FourCC("hdrl"));
    Put32(24, FourCC("avih"));
    Put32(28, 56);
    Put32(32, 1000000u / m_Rate);
    Put32(36, uint32_t(uint64_t(d + 8u) * uint64_t(d + 8u)));
    Put32(44, kFlagsAtOpening);
    Put32(56, 1);
    Put32(64, uint32_t(m_Width));
    Put32(68, uint32_t(m_Height));
    Put32(88, FourCC("LIST"));
    Put32(92, 16500);
    Put32(96, FourCC("strl"));
    Put32(100, FourCC("strh"));
    Put32(104, 56);
    Put32(108, FourCC("vids"));
    Put32(112, FourCC("DIB "));
    // Scale against the rate of 10000000 below: 25 frames per second give 400000, and 10000000 /
    // 400000 is 25 again.
    Put32(128, 10000000u / m_Rate);
    Put32(132, 10000000u);
    Put32(144, d + 8u);
    Put32(164, FourCC("strf"));
    Put32(168, 40);
    Put32(172, 40);
    Put32(176, uint32_t(m_Width));
    Put32(180, uint32_t(m_Height));
    Put32(184, 1u | uint32_t(m_BitCount) << 16);  // planes, bit count
    Put32(212, FourCC("indx"));
    Put32(216, kSuperIndexBytes - 8);
    Put32(220, 4);  // wLongsPerEntry 4, sub type 0, index of indexes
    Put32(224, 1);
    Put32(228, kFrameChunk);
    Put32(16596, FourCC("LIST"));
    Put32(16600, 260);
    Put32(16604, FourCC("odml"));
    Put32(16608, FourCC("dmlh"));
    Put32(16612, 248);
}

bool CAviWriter::Append(const void* data, size_t bytes)
{
    return Append2(data, bytes, nullptr, 0);
}

bool CAviWriter::Append2(const void* head, size_t headBytes, const void* data, size_t dataBytes)
{
    // Header and pixels go out in two writes, which spares copying the frame into one block.
    if (WriteAt(m_End, head, headBytes) && (dataBytes == 0 || WriteAt(m_End + headBytes, data, dataBytes))) {
        m_End += headBytes + dataBytes;
        return true;
    }
    // Must come before the truncation, whose own system calls could change errno.
    Fail();
    TruncateAt(m_End);  // what was written in part goes again
    return false;
}

bool CAviWriter::Patch32(uint64_t offset, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (WriteAt(offset, bytes, 4))
        return true;
    Fail();
    return false;
}

void CAviWriter::Fail()
{
    // EIO stands in when errno is 0, so that a failure never leaves m_LastError at 0, which means
    // success.
    m_LastError = errno ? errno : EIO;
}

int32_t CAviWriter::Open(const char16_t* path)
{
    std::lock_guard lock(m_Lock);
    Clear();
    m_FrameBytes = FrameBytes();
    if (m_FrameBytes == 0 || m_FrameBytes > m_SegmentBytes || m_Rate == 0 || !path) {
        m_LastError = EINVAL;
        return 0;
    }
    // The 32 bytes per frame are its chunk header (8), 'ix00' entry (8) and 'idx1' entry (16).
    // With the default segment size, 1920 x 1080 at 24 bits has 6220800 bytes a frame: the first
    // limit gives 344, the second 345, so 344 holds. For tiny frames the second limit is the
    // smaller one.
    m_FramesPerSegment = uint32_t(
        std::min<uint64_t>(m_SegmentBytes / m_FrameBytes, kSegmentRoom / (uint64_t(m_FrameBytes) + 32)));
    // The first quotient is at least 1 after the check above; the second is 0 when a single frame
    // exceeds kSegmentRoom, which takes a larger m_SegmentBytes than the default.
    if (m_FramesPerSegment == 0) {
        m_LastError = EINVAL;
        return 0;
    }
    if (OpenWrite(path) == INVALID_FILE) {
        Fail();
        return 0;
    }
    FillHeader();
    CByteBlock block;
    block.U32(FourCC("RIFF"));
    block.U32(0);
    block.U32(FourCC("AVI "));
    block.Zeros(kHeaderAreaBytes);
    std::memcpy(const_cast<uint8_t*>(block.Data()) + 12, m_HeaderArea.data(), kHeaderAreaBytes);
    AddJunk(block, block.Size());
    AddMoviHeader(block);
    block.Set32(4, uint32_t(block.Size() - 8));
    m_End = 0;
    if (!Append(block.Data(), block.Size())) {
        const int32_t error = m_LastError;
        CFileBuffer::Close();
        ::unlink(PathToUtf8(path).c_str());
        m_LastError = error;
        return 0;
    }
    m_SuperIndexPos = kSuperIndexOffset;
    m_RiffSizePos = 4;
    // The list header is the last 12 bytes written, with its size field 4 bytes in, so 8 before
    // the end.
    m_MoviSizePos = m_End - 8;
    m_MoviBase = m_End;
    m_InSegment = true;
    m_Opening = ++m_Openings;
    return 1;
}

bool CAviWriter::StartSegment()
{
    const uint64_t start = m_End;
    CByteBlock block;
    block.U32(FourCC("RIFF"));
    block.U32(0);
    block.U32(FourCC("AVIX"));
    AddJunk(block, start + block.Size());
    AddMoviHeader(block);
    block.Set32(4, uint32_t(block.Size() - 8));
    if (!Append(block.Data(), block.Size()))
        return false;
    // Set only once the header is in the file. After a failure m_InSegment stays false, and the
    // next frame tries to start the segment again.
    m_RiffSizePos = start + 4;
    m_MoviSizePos = m_End - 8;
    m_MoviBase = m_End;
    m_InSegment = true;
    return true;
}

int32_t CAviWriter::WriteFrame(const void* pixels, int32_t* reason, uint64_t opening)
{
    std::lock_guard lock(m_Lock);
    if (opening != 0 && (opening != m_Opening || m_hFile == INVALID_FILE)) {
        // A frame of a file closed since: the file open now, if any, knows
        // nothing of it.
        if (reason)
            *reason = EBADF;
        return 0;
    }
    const int32_t written = AppendFrame(pixels);
    if (!written && reason)
        *reason = m_LastError;
    return written;
}

int32_t CAviWriter::AppendFrame(const void* pixels)
{
    if (m_hFile == INVALID_FILE || !pixels) {
        m_LastError = !pixels ? EINVAL : m_Finished ? EFBIG : EBADF;
        return 0;
    }
    if (!m_InSegment && !StartSegment())
        return 0;
    const uint64_t chunk = m_End;
    const uint32_t head[2] = {kFrameChunk, m_FrameBytes};
    if (!Append2(head, sizeof head, pixels, m_FrameBytes))
        return 0;
    // Added only after the chunk is written, so a failed frame leaves no entry. The first frame of
    // a segment lies at m_MoviBase and gets offset 4, just past the 'movi' fourcc.
    m_Index.push_back({kFrameChunk, kKeyFrame, uint32_t(chunk - (m_MoviBase - 4)), m_FrameBytes});
    ++m_TotalFrames;
    if (m_Index.size() < m_FramesPerSegment)
        return 1;
    if (m_ClosedSegments + 1 >= kMaxSegments) {
        // The super index is full: the file is finished here and later
        // frames are refused.
        FinishFile(m_Rate * 100);  // the opening rate: nothing was measured yet
        m_Finished = true;
        return m_LastError == 0 ? 1 : 0;
    }
    return FinishSegment(true) ? 1 : 0;
}

bool CAviWriter::WriteChunkIndex()
{
    const uint32_t n = uint32_t(m_Index.size());
    CByteBlock block;
    block.U32(FourCC("ix00"));
    // The whole chunk is 32 bytes of header and 8 per frame, less the 8 not counted in a size: 3
    // frames give 48.
    block.U32(8 * n + 24);
    block.U32(2 | 1u << 24);  // wLongsPerEntry 2, sub type 0, index of chunks
    block.U32(n);
    block.U32(kFrameChunk);
    block.U64(m_MoviBase);
    block.U32(0);
    for (const LEGACYENTRY& entry : m_Index) {
        // 'ix00' points at the pixels, counted from m_MoviBase: 4 less for the other base and 8
        // more for the chunk header. The first frame's 4 becomes 8.
        block.U32(entry.Offset + 4);
        block.U32(entry.Size);
    }
    const uint64_t position = m_End;
    if (!Append(block.Data(), block.Size()))
        return false;
    // Reached only when the index is in the file, so a lost one leaves its entry zero. The first
    // entry is at 244; the 1022nd ends at 16596, where the 'odml' list begins.
    const uint32_t entry = kSuperIndexOffset + 32 + 16 * m_ClosedSegments;
    Put32(entry, uint32_t(position));
    Put32(entry + 4, uint32_t(position >> 32));
    Put32(entry + 8, 8 * n + 32);
    Put32(entry + 12, n);
    return true;
}

bool CAviWriter::WriteLegacyIndex()
{
    CByteBlock block;
    block.U32(FourCC("idx1"));
    block.U32(uint32_t(16 * m_Index.size()));
    for (const LEGACYENTRY& entry : m_Index) {
        block.U32(entry.ChunkId);
        block.U32(entry.Flags);
        block.U32(entry.Offset);
        block.U32(entry.Size);
    }
    return Append(block.Data(), block.Size());
}

int32_t CAviWriter::CloseSegment(int32_t startNext)
{
    std::lock_guard lock(m_Lock);
    if (m_hFile == INVALID_FILE)
        return 0;
    return FinishSegment(startNext != 0) ? 1 : 0;
}

bool CAviWriter::FinishSegment(bool startNext)
{
    if (!m_InSegment)
        return !startNext || StartSegment();
    bool ok = WriteChunkIndex();
    m_IndexLost |= !ok;
    // Taken between the two indexes: 'ix00' belongs inside the 'movi' list, while 'idx1' follows
    // it and counts only in the RIFF size.
    const uint64_t moviEnd = m_End;
    if (m_ClosedSegments == 0 && !WriteLegacyIndex()) {
        m_LegacyIndexLost = true;
        ok = false;
    }
    m_Index.clear();
    // The &= does not short-circuit: both sizes are patched, and the next segment is started, even
    // when an index was lost.
    ok &= Patch32(m_RiffSizePos, uint32_t(m_End - m_RiffSizePos - 4));
    ok &= Patch32(m_MoviSizePos, uint32_t(moviEnd - m_MoviSizePos - 4));
    m_InSegment = false;
    ++m_ClosedSegments;
    if (startNext)
        ok &= StartSegment();
    return ok;
}

void CAviWriter::FinishFile(uint32_t rate)
{
    FinishSegment(false);
    if (rate == 0)
        rate = kRateAtClosing;
    // The constants are 100 times those in FillHeader because rate is in hundredths: 2997 gives
    // 33366 microseconds and a scale of 333667, which is 29.97 frames per second.
    Put32(32, 100000000u / rate);
    Put32(128, 1000000000u / rate);
    Put32(48, m_TotalFrames);
    Put32(140, m_TotalFrames);
    Put32(16616, m_TotalFrames);
    Put32(224, m_ClosedSegments);
    if (m_IndexLost || m_LegacyIndexLost) {
        // Readers that trust an index would miss frames: they scan instead.
        Put32(44, kFlagsAtOpening & ~kFlagHasIndex);
        // Losing only 'idx1' leaves the super index valid, so it is kept. One missing 'ix00'
        // empties it whole, since its entries would no longer cover every segment.
        if (m_IndexLost) {
            Put32(224, 0);
            std::fill(m_HeaderArea.begin() + (kSuperIndexOffset + 32 - 12),
                      m_HeaderArea.begin() + (kSuperIndexOffset + kSuperIndexBytes - 12), 0);
        }
    }
    if (!WriteAt(12, m_HeaderArea.data(), kHeaderAreaBytes))
        Fail();
    CFileBuffer::Close();
}

int32_t CAviWriter::Close()
{
    std::lock_guard lock(m_Lock);
    // When the segment limit has already finished the file, only the error is left to report.
    if (m_hFile != INVALID_FILE)
        FinishFile(m_Rate);
    else if (!m_Finished)
        return 0;
    return m_LastError;
}
