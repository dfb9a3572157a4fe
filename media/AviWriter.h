#pragma once
// Writes a recording as an OpenDML (AVI 2.0) file of uncompressed bottom-up
// DIB frames: one 'indx' super index in the stream header, an 'ix00' chunk
// index at the end of every RIFF segment, the legacy 'idx1' index after the
// first segment, and 'AVIX' continuation segments once a segment is full.
//
// Frame chunks and indexes are written whole at the end of the file; sizes,
// counts and the header are patched in place by positional writes. A chunk
// that could be written only in part is cut off again, so the sizes and
// indexes always describe exactly the frames that are in the file. When an
// index no longer fits (full disk), the sizes and counts are still patched
// and the index flags cleared, so that players find the frames by scanning.
//
// The writer's lock serialises the display thread's frames against opening
// and closing on the user-interface thread.
#include "imaging/FileBuffer.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class CAviWriter : public CFileBuffer {
public:
    // Bytes of frame chunks after which a RIFF segment is finished.
    static constexpr uint32_t kSegmentBytes = 2140000000u;
    // Entries of the super index, so segments of one file.
    static constexpr uint32_t kMaxSegments = 1022;
    static constexpr uint32_t kHeaderAreaBytes = 16852;  // offset 12 to the end of 'dmlh'
    static constexpr uint32_t kSuperIndexOffset = 212;   // file offset of 'indx'
    static constexpr uint32_t kSuperIndexBytes = 16384;  // 'indx' with its header

    // segmentBytes: the frame bytes of one segment (tests pass small values).
    explicit CAviWriter(uint32_t segmentBytes = kSegmentBytes);
    ~CAviWriter();

    // Creates or truncates the file and writes the header for the frame
    // format in m_Width, m_Height, m_BitCount and m_Rate (frames per second).
    // 1 when written; 0 (the file removed) when the file cannot be created,
    // the format is unusable (no bytes, more than one segment per frame, no
    // rate) or a header write fails.
    int32_t Open(const char16_t* path);
    // Appends one frame of FrameBytes() bytes, bottom row first. 1 when the
    // frame is in the file (and, at a segment's end, the next segment was
    // started); 0 when it is not, with the reason in GetLastError() and, when
    // reason is given, in *reason: the reason of this frame even when another
    // thread opens or closes the file right after. opening, when not 0, is
    // the GetOpening() the frame was made for: once that file is closed the
    // frame is refused with EBADF in *reason alone, also when another file
    // is open by then (its frames may be of another size).
    int32_t WriteFrame(const void* pixels, int32_t* reason = nullptr, uint64_t opening = 0);
    // Finishes the current segment with its indexes and, when startNext is
    // set, starts an 'AVIX' segment. 1, or 0 when a write failed.
    int32_t CloseSegment(int32_t startNext);
    // Finishes the file with m_Rate in hundredths of frames per second (0
    // counts as 30.00) and closes it. Returns the errno of the last failed
    // write since Open as it stands at the closing (0 when none failed), so
    // that a frame refused after the closing does not change it; 0 when no
    // file is open and the segment limit did not finish one.
    int32_t Close();
    // Closes without finishing, forgets the index, zeroes header and counts.
    void Reset();
    void ResetHeader();

    bool IsOpen() const;
    // The number of the open file's opening, new at every Open that
    // succeeds; 0 when no file is open.
    uint64_t GetOpening() const;
    // Frames in the file since Open.
    uint32_t GetTotalFrames() const;
    // errno of the last failed write since Open; 0 when none failed.
    int32_t GetLastError() const;
    // Frame bytes of the current format: DIB rows (padded to 4 bytes) times
    // height; 0 when that does not fit in 32 bits.
    uint32_t FrameBytes() const;
    // Frames that fill one segment of the open file.
    uint32_t GetFramesPerSegment() const;

    // Frame format, set by the caller before Open; m_Rate in frames per
    // second at opening, in hundredths of frames per second at closing.
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_BitCount = 24;
    uint32_t m_Rate = 0;

private:
    struct LEGACYENTRY {
        uint32_t ChunkId;
        uint32_t Flags;
        uint32_t Offset;  // of the chunk header from the 'movi' fourcc
        uint32_t Size;
    };
    static_assert(sizeof(LEGACYENTRY) == 16);

    void Clear();
    int32_t AppendFrame(const void* pixels);
    bool FinishSegment(bool startNext);
    void FillHeader();
    bool StartSegment();
    bool WriteChunkIndex();
    bool WriteLegacyIndex();
    void PatchSegmentSizes();
    // rate: hundredths of frames per second; 0 counts as 30.00.
    void FinishFile(uint32_t rate);
    // Appends bytes at the end; on failure cuts the file back to where it was
    // and keeps errno in m_LastError.
    bool Append(const void* data, size_t bytes);
    bool Append2(const void* head, size_t headBytes, const void* data, size_t dataBytes);
    bool Patch32(uint64_t offset, uint32_t value);
    void Fail();
    void Put32(uint32_t fileOffset, uint32_t value);

    mutable std::mutex m_Lock;
    const uint32_t m_SegmentBytes;
    std::array<uint8_t, kHeaderAreaBytes> m_HeaderArea{};
    uint32_t m_FrameBytes = 0;
    uint32_t m_FramesPerSegment = 0;
    uint32_t m_ClosedSegments = 0;
    uint32_t m_TotalFrames = 0;
    uint64_t m_End = 0;              // end of the file: where the next chunk goes
    uint64_t m_SuperIndexPos = 0;
    uint64_t m_RiffSizePos = 0;
    uint64_t m_MoviSizePos = 0;
    uint64_t m_MoviBase = 0;         // just after the current 'movi' fourcc
    bool m_InSegment = false;        // a segment's 'movi' list is open
    bool m_Finished = false;         // the last segment was taken: frames refused
    bool m_IndexLost = false;        // a segment's 'ix00' did not fit
    bool m_LegacyIndexLost = false;  // the 'idx1' did not fit
    int32_t m_LastError = 0;
    uint64_t m_Openings = 0;  // files opened in the writer's life
    uint64_t m_Opening = 0;   // the open file's number among them
    std::vector<LEGACYENTRY> m_Index;
};
