// The AVI writer: the OpenDML layout byte for byte, segments, and what a full
// disk leaves behind; files are read back by the media framework's own AVI
// demuxer.
#include "media/AviWriter.h"
#include "platform/WideText.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VideoReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

uint32_t U32(const std::string& file, size_t offset)
{
    // The bytes go through memcpy because a field may sit at an offset not aligned for uint32_t.
    // The value comes out in the host's byte order, which matches the file on a little-endian
    // machine. The caller keeps offset + 4 within the file.
    uint32_t value = 0;
    std::memcpy(&value, file.data() + offset, 4);
    return value;
}

uint64_t U64(const std::string& file, size_t offset)
{
    return uint64_t(U32(file, offset)) | uint64_t(U32(file, offset + 4)) << 32;
}

std::string Tag(const std::string& file, size_t offset)
{
    return file.substr(offset, 4);
}

int32_t RowBytes(int32_t width)
{
    // Rows of 3-byte pixels are padded up to a multiple of four: 323 pixels take 969 bytes and
    // give (969 + 3) / 4 * 4 = 972, while 96 pixels take 288 and stay there.
    return (width * 3 + 3) / 4 * 4;
}

// The picture of frame number: 8 x 8 blocks whose bytes depend on the
// number, the block and the colour; bottom row first as a DIB.
std::vector<uint8_t> FramePixels(int32_t number, int32_t width, int32_t height)
{
    const int32_t stride = RowBytes(width);
    // Padding bytes stay zero, since the loop below writes only 3 * width bytes of each row; whole
    // frames can then be compared with memcmp.
    std::vector<uint8_t> pixels(size_t(stride) * size_t(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = pixels.data() + size_t(height - 1 - row) * size_t(stride);
        // The sum is cut to its low 8 bits: frame 7, row 63, x 95, colour 2 gives 259 + 91 + 55 +
        // 142 = 547, stored as 35. The step of 37 per frame keeps neighbouring frames apart, so a
        // swapped or repeated frame shows.
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                line[3 * x + c] = uint8_t(number * 37 + (row / 8) * 13 + (x / 8) * 5 + c * 71);
    }
    return pixels;
}

// The same picture top row first, as a reader delivers it.
std::vector<uint8_t> TopDown(const std::vector<uint8_t>& pixels, int32_t width, int32_t height)
{
    const size_t stride = size_t(RowBytes(width));
    std::vector<uint8_t> result(pixels.size());
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(result.data() + size_t(row) * stride, pixels.data() + size_t(height - 1 - row) * stride, stride);
    return result;
}

struct SEGMENT {
    uint64_t Start;       // "RIFF"
    uint64_t FirstChunk;  // first "00db"
    uint64_t MoviFourcc;
    uint32_t Frames;      // from its ix00
};

// Walks the RIFF segments of a file, checking what every segment must hold.
std::vector<SEGMENT> WalkSegments(const std::string& file, uint32_t frameBytes)
{
    std::vector<SEGMENT> segments;
    uint64_t at = 0;
    while (at < file.size()) {
        EXPECT_EQ(Tag(file, at), "RIFF") << at;
        // A RIFF size leaves out the 8 bytes of tag and size themselves, so they are added to
        // reach the next segment; the same goes for the chunks and lists below.
        const uint64_t end = at + 8 + U32(file, at + 4);
        EXPECT_EQ(Tag(file, at + 8), segments.empty() ? "AVI " : "AVIX");
        // The 'movi' list: after the header area of the first segment, or
        // after a JUNK chunk.
        uint64_t list = at + 12;
        if (segments.empty())
            list = 16864;
        EXPECT_EQ(Tag(file, list), "JUNK");
        list += 8 + U32(file, list + 4);
        EXPECT_EQ(Tag(file, list), "LIST");
        EXPECT_EQ(Tag(file, list + 8), "movi");
        const uint64_t moviEnd = list + 8 + U32(file, list + 4);
        // The braces follow the order of the fields: the first chunk, 12 bytes into the list,
        // comes before the 'movi' tag, 8 bytes into it. Frames is filled from ix00 further down.
        SEGMENT segment = {at, list + 12, list + 8, 0};
        EXPECT_EQ(segment.FirstChunk % 2048, 0u);
        // Frame chunks, then the ix00 that closes the list.
        uint64_t chunk = segment.FirstChunk;
        std::vector<uint64_t> chunks;
        while (chunk < moviEnd && Tag(file, chunk) == "00db") {
            EXPECT_EQ(U32(file, chunk + 4), frameBytes);
            chunks.push_back(chunk);
            chunk += 8 + frameBytes;
        }
        EXPECT_EQ(Tag(file, chunk), "ix00");
        EXPECT_EQ(U32(file, chunk + 4), 8 * chunks.size() + 24);
        // The low word 2 means two 32-bit values per entry, matching the 8 bytes per frame counted
        // above. The top byte 1 marks an index of chunks, as opposed to the index of indexes in
        // the header.
        EXPECT_EQ(U32(file, chunk + 8), 2u | 1u << 24);
        segment.Frames = U32(file, chunk + 12);
        EXPECT_EQ(segment.Frames, chunks.size());
        EXPECT_EQ(Tag(file, chunk + 16), "00db");
        EXPECT_EQ(U64(file, chunk + 20), list + 12);
        for (size_t i = 0; i < chunks.size(); ++i) {
            // Entries point at the pixels, 8 bytes behind the start of the chunk, so the first
            // frame has offset 8. The idx1 entries point at the chunk header and count from the
            // 'movi' tag, so there the first frame has offset 4.
            EXPECT_EQ(U32(file, chunk + 32 + 8 * i), chunks[i] + 8 - (list + 12));
            EXPECT_EQ(U32(file, chunk + 36 + 8 * i), frameBytes);
        }
        EXPECT_EQ(chunk + 8 + U32(file, chunk + 4), moviEnd);
        if (segments.empty()) {
            // idx1 after the first 'movi' list, the same frames.
            EXPECT_EQ(Tag(file, moviEnd), "idx1");
            EXPECT_EQ(U32(file, moviEnd + 4), 16 * chunks.size());
            for (size_t i = 0; i < chunks.size(); ++i) {
                const uint64_t entry = moviEnd + 8 + 16 * i;
                EXPECT_EQ(Tag(file, entry), "00db");
                EXPECT_EQ(U32(file, entry + 4), 0x10u);
                EXPECT_EQ(U32(file, entry + 8), chunks[i] - segment.MoviFourcc);
                EXPECT_EQ(U32(file, entry + 12), frameBytes);
            }
            EXPECT_EQ(moviEnd + 8 + 16 * chunks.size(), end);
        } else {
            EXPECT_EQ(moviEnd, end);
        }
        // The super index entry of this segment points at its ix00.
        const size_t entry = 244 + 16 * segments.size();
        EXPECT_EQ(U64(file, entry), chunk);
        // This length includes the 8-byte header of ix00, unlike the chunk's own size field: three
        // frames give 56 here and 48 there.
        EXPECT_EQ(U32(file, entry + 8), 8 * chunks.size() + 32);
        EXPECT_EQ(U32(file, entry + 12), chunks.size());
        segments.push_back(segment);
        if (end <= at)
            break;
        at = end;
    }
    EXPECT_EQ(at, file.size());
    return segments;
}

class AviWriterTest : public ::testing::Test {
protected:
    std::u16string Path(const char* name) const { return FromUtf8(m_Folder / name); }

    // Writes frames numbered 0..count-1 and closes at rate.
    int32_t Record(CAviWriter& writer, const char* name, int32_t width, int32_t height, int32_t count,
                   uint32_t closingRate = 3000)
    {
        writer.m_Width = width;
        writer.m_Height = height;
        writer.m_BitCount = 24;
        // The rate is in whole frames per second at Open but in hundredths at Close, so 30 here
        // and the default closing rate of 3000 are the same speed.
        writer.m_Rate = 30;
        if (!writer.Open(Path(name).c_str()))
            return -1;
        int32_t written = 0;
        for (int32_t i = 0; i < count; ++i)
            written += writer.WriteFrame(FramePixels(i, width, height).data());
        writer.m_Rate = closingRate;
        EXPECT_EQ(writer.Close(), 0);
        return written;
    }

    CTempFolder m_Folder;
};

TEST_F(AviWriterTest, OneSegmentIsByteExact)
{
    CAviWriter writer;
    ASSERT_EQ(Record(writer, "a.avi", 640, 480, 3), 3);
    EXPECT_EQ(writer.GetLastError(), 0);
    const std::string file = ReadFileBytes(m_Folder / "a.avi");
    const uint32_t d = 921600;
    // Header area, three chunks of 8 + d bytes, ix00 with 24 fixed bytes and 8 per frame, idx1
    // with 16 per frame; with their chunk headers both indexes come to 56 bytes for three frames.
    ASSERT_EQ(file.size(), 18432 + 3 * (8 + d) + (8 + 3 * 8 + 24) + (8 + 3 * 16));

    // The sizes nest: the header list ends at 20 + 16844 = 16864, where JUNK starts; the super
    // index ends at 220 + 16376 = 16596, where the odml list starts; and JUNK ends at 16872 + 1548
    // = 18420. The super index has 24 bytes before its entries, leaving room for (16376 - 24) / 16
    // = 1022 of them.
    const std::pair<size_t, uint32_t> fields[] = {
        {4, uint32_t(file.size() - 8)}, {16, 16844}, {28, 56},
        {32, 33333},                            // 100,000,000 / 3000
        {36, uint32_t(uint64_t(d + 8) * (d + 8))},  // truncated to 32 bits
        {40, 0}, {44, 0x10010}, {48, 3}, {52, 0}, {56, 1}, {60, 0}, {64, 640}, {68, 480},
        {92, 16500}, {104, 56}, {116, 0}, {120, 0}, {124, 0},
        {128, 333333},  // 1,000,000,000 / 3000
        {132, 10000000}, {136, 0}, {140, 3}, {144, d + 8}, {148, 0}, {152, 0},
        {168, 40}, {172, 40}, {176, 640}, {180, 480}, {184, 1u | 24u << 16}, {188, 0}, {192, 0},
        {216, 16376}, {220, 4}, {224, 1}, {232, 0},
        {16600, 260}, {16612, 248}, {16616, 3}, {16620, 0},
        {16868, 1548}, {18424, uint32_t(4 + 3 * (8 + d) + 8 + 3 * 8 + 24)}, {18436, d},
    };
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(U32(file, offset), value) << "offset " << offset;
    const std::pair<size_t, const char*> tags[] = {
        {0, "RIFF"}, {8, "AVI "}, {12, "LIST"}, {20, "hdrl"}, {24, "avih"}, {88, "LIST"}, {96, "strl"},
        {100, "strh"}, {108, "vids"}, {112, "DIB "}, {164, "strf"}, {212, "indx"}, {228, "00db"},
        {16596, "LIST"}, {16604, "odml"}, {16608, "dmlh"}, {16864, "JUNK"}, {18420, "LIST"},
        {18428, "movi"}, {18432, "00db"},
    };
    for (const auto& [offset, tag] : tags)
        EXPECT_EQ(Tag(file, offset), tag) << "offset " << offset;
    // Unused super-index entries and the rest of dmlh stay zero.
    EXPECT_EQ(file.find_first_not_of('\0', 260), 16596u);
    EXPECT_EQ(file.find_first_not_of('\0', 16620), 16864u);

    const auto segments = WalkSegments(file, d);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].FirstChunk, 18432u);
    EXPECT_EQ(std::memcmp(file.data() + 18440, FramePixels(0, 640, 480).data(), d), 0);
}

TEST_F(AviWriterTest, SegmentLengthFollowsTheFrameSize)
{
    struct CASE {
        int32_t Width, Height;
        uint32_t FrameBytes, FramesPerSegment;
    } cases[] = {
        {640, 480, 921600, 2322},
        {323, 480, 466560, 4586},      // rows of 972 bytes
        {323, 2, 1944, 1086750},       // small frames: bounded by headers and indexes
        {1, 1, 4, 59650503},           // chunk headers and indexes bound tiny frames
        {1920, 1080, 6220800, 344},
    };
    // A frame costs its own bytes plus 32: 8 of chunk header, 8 in ix00 and 16 in idx1. For 1 x 1
    // that makes 36 bytes, and 59650503 * 36 + 20480 = 2147438588, still below 2^31 = 2147483648.
    for (const CASE& c : cases) {
        CAviWriter writer;
        writer.m_Width = c.Width;
        writer.m_Height = c.Height;
        writer.m_Rate = 30;
        EXPECT_EQ(writer.FrameBytes(), c.FrameBytes) << c.Width;
        ASSERT_EQ(writer.Open(Path("s.avi").c_str()), 1);
        EXPECT_EQ(writer.GetFramesPerSegment(), c.FramesPerSegment) << c.Width;
        // Every full segment stays below 2^31 bytes.
        EXPECT_LT(uint64_t(c.FramesPerSegment) * (c.FrameBytes + 32) + 18432 + 2048, uint64_t(1) << 31);
        writer.Reset();
    }
}

TEST_F(AviWriterTest, PaddedRowsTravelWhole)
{
    CAviWriter writer;
    ASSERT_EQ(Record(writer, "p.avi", 323, 5, 2), 2);
    const std::string file = ReadFileBytes(m_Folder / "p.avi");
    EXPECT_EQ(U32(file, 18436), 972u * 5);
    const auto frame = FramePixels(1, 323, 5);
    // The second frame's pixels follow the whole first chunk, 8 + 4860 bytes, and their own 8-byte
    // header, hence 16 + 972 * 5.
    EXPECT_EQ(std::memcmp(file.data() + 18432 + 16 + 972 * 5, frame.data(), frame.size()), 0);
    WalkSegments(file, 972 * 5);
}

TEST_F(AviWriterTest, SegmentsAreIndexedAndReadBackInOrder)
{
    const int32_t width = 96, height = 64;
    const uint32_t d = uint32_t(RowBytes(width) * height);
    CAviWriter writer(3 * d);  // three frames fill a segment
    ASSERT_EQ(Record(writer, "m.avi", width, height, 8), 8);
    const std::string file = ReadFileBytes(m_Folder / "m.avi");
    const auto segments = WalkSegments(file, d);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].Frames, 3u);
    EXPECT_EQ(segments[1].Frames, 3u);
    EXPECT_EQ(segments[2].Frames, 2u);
    // Offset 224 counts the super-index entries in use, one per segment; the totals at 48 and
    // 16616 cover the frames of all segments, not just the first.
    EXPECT_EQ(U32(file, 224), 3u);
    EXPECT_EQ(U32(file, 48), 8u);
    EXPECT_EQ(U32(file, 16616), 8u);

    const auto video = zmtest::ReadVideoFile(m_Folder / "m.avi", "BGR");
    ASSERT_TRUE(video.Ok) << video.Error;
    EXPECT_EQ(video.Width, width);
    EXPECT_EQ(video.Height, height);
    ASSERT_EQ(video.Frames.size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(video.Frames[size_t(i)].Pixels, TopDown(FramePixels(i, width, height), width, height))
            << "frame " << i;
}

TEST_F(AviWriterTest, TheSegmentLimitEndsTheFile)
{
    // One 4-byte frame per segment: the super index is full after 1022.
    CAviWriter writer(4);
    writer.m_Width = 1;
    writer.m_Height = 1;
    writer.m_Rate = 30;
    ASSERT_EQ(writer.Open(Path("full.avi").c_str()), 1);
    const uint8_t pixel[4] = {1, 2, 3, 0};
    for (uint32_t i = 0; i < CAviWriter::kMaxSegments; ++i)
        ASSERT_EQ(writer.WriteFrame(pixel), 1) << i;
    // Taking the last frame that fits already closes the file, without a call to Close.
    EXPECT_FALSE(writer.IsOpen());
    int32_t reason = 0;
    // A frame refused because the super index is full gets EFBIG as its reason, while one refused
    // after a call to Close gets EBADF, as the full-disk test shows.
    EXPECT_EQ(writer.WriteFrame(pixel, &reason), 0);
    EXPECT_EQ(reason, EFBIG);
    EXPECT_EQ(writer.GetLastError(), EFBIG);
    EXPECT_EQ(writer.Close(), EFBIG);  // the recording did not take every frame
    const std::string file = ReadFileBytes(m_Folder / "full.avi");
    EXPECT_EQ(U32(file, 224), CAviWriter::kMaxSegments);
    EXPECT_EQ(U32(file, 48), CAviWriter::kMaxSegments);
    EXPECT_EQ(U32(file, 32), 33333u);  // the opening rate: 30.00 fps
    const auto segments = WalkSegments(file, 4);
    EXPECT_EQ(segments.size(), size_t(CAviWriter::kMaxSegments));
}

TEST_F(AviWriterTest, OpenRefusesWhatItCannotWrite)
{
    struct CASE {
        const char* Name;
        int32_t Width, Height;
        uint32_t Rate;
        uint32_t SegmentBytes;
    } cases[] = {
        {"no width", 0, 10, 30, CAviWriter::kSegmentBytes},
        {"no rate", 10, 10, 0, CAviWriter::kSegmentBytes},
        {"frame above the segment", 100, 100, 30, 1000},
        {"frame bytes past 32 bits", 65536, 65536, 30, CAviWriter::kSegmentBytes},
    };
    // A row of 65536 pixels takes 196608 bytes; times 65536 rows that is exactly 3 * 2^32, which
    // would wrap to 0 in 32 bits and look small. The 100 x 100 frame takes 30000 bytes, above its
    // segment size of 1000.
    for (const CASE& c : cases) {
        CAviWriter writer(c.SegmentBytes);
        writer.m_Width = c.Width;
        writer.m_Height = c.Height;
        writer.m_Rate = c.Rate;
        EXPECT_EQ(writer.Open(Path("r.avi").c_str()), 0) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(m_Folder / "r.avi")) << c.Name;
        EXPECT_EQ(writer.WriteFrame("abcd"), 0) << c.Name;
    }
    CAviWriter writer;
    writer.m_Width = writer.m_Height = 4;
    writer.m_Rate = 30;
    EXPECT_EQ(writer.Open(Path("missing/r.avi").c_str()), 0);
    EXPECT_EQ(writer.GetLastError(), ENOENT);
    EXPECT_EQ(writer.Close(), 0);  // nothing open: nothing happens
}

TEST_F(AviWriterTest, AFullDiskKeepsEveryAcknowledgedFrame)
{
    const int32_t width = 64, height = 48;
    const uint32_t d = uint32_t(RowBytes(width) * height);
    CAviWriter writer;
    writer.m_Width = width;
    writer.m_Height = height;
    writer.m_Rate = 30;
    int32_t acknowledged = 0;
    {
        // With d = 9216 the limit is 64592 bytes. After five frames 40 bytes are left, too few for
        // a sixth chunk and for ix00, which needs 8 + 24 + 5 * 8 = 72.
        zmtest::CFileSizeLimit limit(18432 + 5 * (8 + d) + 40);  // no room for the index
        ASSERT_EQ(writer.Open(Path("disk.avi").c_str()), 1);
        for (int32_t i = 0; i < 8; ++i) {
            if (writer.WriteFrame(FramePixels(i, width, height).data()))
                acknowledged = i + 1;
            else
                EXPECT_EQ(writer.GetLastError(), EFBIG);
        }
        writer.m_Rate = 2500;
        // Close runs while the limit still holds, so the index meets the same full disk; the
        // header fields lie inside the existing file and can still be rewritten.
        EXPECT_EQ(writer.Close(), EFBIG);  // the index did not fit
    }
    EXPECT_EQ(acknowledged, 5);
    EXPECT_EQ(writer.GetLastError(), EFBIG);  // the index did not fit
    // A frame refused once the file is closed has its own reason.
    int32_t reason = 0;
    EXPECT_EQ(writer.WriteFrame(FramePixels(0, width, height).data(), &reason), 0);
    EXPECT_EQ(reason, EBADF);
    const std::string file = ReadFileBytes(m_Folder / "disk.avi");
    ASSERT_EQ(file.size(), 18432 + 5 * (8 + d));
    EXPECT_EQ(U32(file, 4), file.size() - 8);
    EXPECT_EQ(U32(file, 18424), file.size() - 18428);
    EXPECT_EQ(U32(file, 48), 5u);
    EXPECT_EQ(U32(file, 140), 5u);
    EXPECT_EQ(U32(file, 224), 0u);  // no index: readers scan
    // Bit 0x10 announces an idx1 index; a file whose index was written has it set, as in the
    // 0x10010 of the one-segment test.
    EXPECT_EQ(U32(file, 44) & 0x10, 0u);
    // 100,000,000 / 2500 = 40000 microseconds per frame: the closing rate is stored even though
    // Close answers with an error.
    EXPECT_EQ(U32(file, 32), 40000u);

    const auto video = zmtest::ReadVideoFile(m_Folder / "disk.avi", "BGR");
    ASSERT_TRUE(video.Ok) << video.Error;
    ASSERT_EQ(video.Frames.size(), 5u);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(video.Frames[size_t(i)].Pixels, TopDown(FramePixels(i, width, height), width, height));
}

TEST_F(AviWriterTest, AHeaderThatDoesNotFitLeavesNoFile)
{
    CAviWriter writer;
    writer.m_Width = writer.m_Height = 16;
    writer.m_Rate = 30;
    {
        // 4000 bytes are fewer than the 18432 that come before the first frame, so Open itself
        // fails, and the file it began must be gone afterwards.
        zmtest::CFileSizeLimit limit(4000);
        EXPECT_EQ(writer.Open(Path("h.avi").c_str()), 0);
    }
    EXPECT_EQ(writer.GetLastError(), EFBIG);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "h.avi"));
    EXPECT_FALSE(writer.IsOpen());
}

}  // namespace
