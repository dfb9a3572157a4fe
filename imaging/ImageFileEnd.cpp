#include "imaging/ImageFileEnd.h"

#include <algorithm>

namespace {

// ---- JPEG -------------------------------------------------------------------

constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

bool IsRestart(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// The first marker after the scan data starting at `at`: in scan data 0xFF
// is followed by 0 (a data byte) or a restart marker. size when none comes.
size_t AfterScanData(const FILEBYTES& bytes, size_t at)
{
    for (; at + 1 < bytes.size(); ++at)
        if (bytes[at] == 0xFF && bytes[at + 1] != 0 && !IsRestart(bytes[at + 1]) && bytes[at + 1] != 0xFF)
            return at;
    return bytes.size();
}

// ---- TIFF -------------------------------------------------------------------

enum : uint32_t {
    TAG_WIDTH = 256,
    TAG_LENGTH = 257,
    TAG_SAMPLES = 277,
    TAG_ROWS_PER_STRIP = 278,
    TAG_STRIP_OFFSETS = 273,
    TAG_STRIP_BYTES = 279,
    TAG_PLANAR = 284,
    TAG_TILE_WIDTH = 322,
    TAG_TILE_LENGTH = 323,
    TAG_TILE_OFFSETS = 324,
    TAG_TILE_BYTES = 325,
};

// One directory entry: a count of values of 2 (SHORT) or 4 (LONG) bytes,
// in the entry itself or where it points.
struct TIFFENTRY {
    uint32_t count = 0;
    size_t size = 0;
    size_t at = 0;
    bool present = false;
};

struct TIFFDIRECTORY {
    bool big = false;
    uint32_t width = 0, length = 0, samples = 1, planar = 1;
    uint32_t rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    TIFFENTRY offsets, byteCounts;
    bool tiled = false;
    bool valuesPastEnd = false;  // values an entry points at lie past the end
};

uint32_t Value(const FILEBYTES& bytes, const TIFFENTRY& entry, uint32_t index, bool big)
{
    return ReadFileNumber(bytes, entry.at + size_t(index) * entry.size, entry.size, big);
}

// The first directory; false when it lies past the end, or before the
// header's end.
bool ReadDirectory(const FILEBYTES& bytes, TIFFDIRECTORY& d)
{
    d.big = !bytes.empty() && bytes[0] == 'M';
    const size_t directory = ReadFileNumber(bytes, 4, 4, d.big);
    const size_t count = ReadFileNumber(bytes, directory, 2, d.big);
    if (directory < 8 || directory + 2 > bytes.size() || directory + 2 + count * 12 > bytes.size())
        return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = directory + 2 + i * 12;
        const uint32_t tag = ReadFileNumber(bytes, at, 2, d.big);
        const uint32_t type = ReadFileNumber(bytes, at + 2, 2, d.big);
        TIFFENTRY entry = {ReadFileNumber(bytes, at + 4, 4, d.big), size_t(type == 3 ? 2 : 4), at + 8, true};
        if (uint64_t(entry.count) * entry.size > 4)
            entry.at = ReadFileNumber(bytes, at + 8, 4, d.big);
        d.valuesPastEnd |= entry.at + uint64_t(entry.count) * entry.size > bytes.size();
        const uint32_t first = Value(bytes, entry, 0, d.big);
        switch (tag) {
        case TAG_WIDTH: d.width = first; break;
        case TAG_LENGTH: d.length = first; break;
        case TAG_SAMPLES: d.samples = std::max(first, 1u); break;
        case TAG_PLANAR: d.planar = first; break;
        case TAG_ROWS_PER_STRIP: d.rowsPerStrip = first; break;
        case TAG_TILE_WIDTH: d.tileWidth = first; break;
        case TAG_TILE_LENGTH: d.tileLength = first; break;
        case TAG_STRIP_OFFSETS: d.offsets = entry; break;
        case TAG_STRIP_BYTES: d.byteCounts = entry; break;
        case TAG_TILE_OFFSETS: d.offsets = entry, d.tiled = true; break;
        case TAG_TILE_BYTES: d.byteCounts = entry; break;
        default: break;
        }
    }
    return true;
}

uint64_t Across(uint32_t total, uint32_t step)
{
    return step == 0 ? 1 : (uint64_t(total) + step - 1) / step;
}

// The strips or tiles the picture needs.
uint64_t PiecesNeeded(const TIFFDIRECTORY& d)
{
    const uint64_t planes = d.planar == 2 ? d.samples : 1;
    if (d.tiled)
        return Across(d.width, d.tileWidth) * Across(d.length, d.tileLength) * planes;
    return Across(d.length, d.rowsPerStrip == 0 ? d.length : d.rowsPerStrip) * planes;
}

}  // namespace

uint32_t ReadFileNumber(const FILEBYTES& bytes, size_t at, size_t count, bool big)
{
    if (at > bytes.size() || count > bytes.size() - at)
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * (big ? count - 1 - i : i));
    return value;
}

bool JpegEndsEarly(const FILEBYTES& bytes)
{
    size_t at = 2;
    while (at + 2 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return false;  // no marker where one belongs: damaged, not short
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == kEndOfImage)
            return false;
        if (IsRestart(marker) || marker == 0x01) {
            at += 2;
            continue;
        }
        const size_t end = at + 2 + ReadFileNumber(bytes, at + 2, 2, true);
        if (end > bytes.size())
            return true;
        at = marker == kStartOfScan ? AfterScanData(bytes, end) : end;
    }
    return true;
}

bool PngEndsEarly(const FILEBYTES& bytes)
{
    // Length, type, data and CRC of each chunk after the signature.
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint64_t end = uint64_t(at) + 12 + ReadFileNumber(bytes, at, 4, true);
        if (end > bytes.size())
            return true;
        if (ReadFileNumber(bytes, at + 4, 4, true) == 0x49454E44)  // "IEND"
            return false;
        at = size_t(end);
    }
    return true;
}

bool TiffEndsEarly(const FILEBYTES& bytes)
{
    if (bytes.size() < 8)
        return true;  // the header itself
    if (ReadFileNumber(bytes, 4, 4, bytes[0] == 'M') < 8)
        return false;  // a directory inside the header: damaged, not short
    TIFFDIRECTORY d;
    if (!ReadDirectory(bytes, d) || d.valuesPastEnd)
        return true;
    if (!d.offsets.present)
        return false;  // no picture data at all: damaged, not short
    const uint64_t needed = PiecesNeeded(d);
    if (d.offsets.count < needed)
        return true;
    const bool counted = d.byteCounts.present;
    if (counted && d.byteCounts.count < needed)
        return true;
    for (uint32_t i = 0; i < needed; ++i) {
        const uint64_t offset = Value(bytes, d.offsets, i, d.big);
        const uint64_t length = counted ? Value(bytes, d.byteCounts, i, d.big) : 1;
        if (length == 0 || offset + length > bytes.size())
            return true;
    }
    return false;
}

bool TiffPictureSize(const FILEBYTES& bytes, int64_t& width, int64_t& height)
{
    TIFFDIRECTORY d;
    if (!ReadDirectory(bytes, d) || d.width == 0 || d.length == 0)
        return false;
    width = d.width;
    height = d.length;
    return true;
}

bool BmpEndsEarly(const FILEBYTES& bytes)
{
    // File header (14 bytes) and information header (40 bytes at least).
    constexpr size_t kHeaders = 54;
    if (bytes.size() < kHeaders)
        return true;
    const uint32_t compression = ReadFileNumber(bytes, 30, 4, false);
    if (compression != 0 && compression != 3)
        return false;  // run-length rows have no fixed size
    const int64_t width = int32_t(ReadFileNumber(bytes, 18, 4, false));
    const int64_t height = int32_t(ReadFileNumber(bytes, 22, 4, false));
    const int64_t bitCount = ReadFileNumber(bytes, 28, 2, false);
    const int64_t stride = (width * bitCount + 31) / 32 * 4;
    const int64_t rows = height < 0 ? -height : height;
    return int64_t(ReadFileNumber(bytes, 10, 4, false)) + stride * rows > int64_t(bytes.size());
}
