/*
 * Reads the whole file into memory and narrows down why it did not load, from the plainest cause
 * to the subtlest: readability, emptiness, extension, leading bytes, claimed size and lastly a
 * missing end. Each test relies on the ones before it, since the size and end checks interpret the
 * bytes by the type that the extension names and the signature confirms. When no test finds a
 * cause, the answer stays at its default, Damaged.
 */
#include "imaging/ImageFileProblem.h"

#include "imaging/DibImage.h"
#include "imaging/ImageFile.h"
#include "imaging/ImageFileEnd.h"
#include "platform/WideText.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum class FILETYPE { None, Bmp, Jpeg, Gif, Png, Tiff };

// The extensions here must match those LoadByExtension accepts in ImageFile.cpp; one added only
// there would be reported as an unknown type.
FILETYPE TypeOf(const char16_t* path)
{
    if (HasExtension(path, u".bmp"))
        return FILETYPE::Bmp;
    if (HasExtension(path, u".jpg") || HasExtension(path, u".jpeg"))
        return FILETYPE::Jpeg;
    if (HasExtension(path, u".gif"))
        return FILETYPE::Gif;
    if (HasExtension(path, u".png"))
        return FILETYPE::Png;
    if (HasExtension(path, u".tif") || HasExtension(path, u".tiff"))
        return FILETYPE::Tiff;
    return FILETYPE::None;
}

// The length is passed because the TIFF signatures contain a zero byte, where a string length
// would stop. The size test comes first so that memcmp stays inside a short file.
bool Begins(const FILEBYTES& head, const char* magic, size_t length)
{
    return head.size() >= length && std::memcmp(head.data(), magic, length) == 0;
}

bool HasMagic(FILETYPE type, const FILEBYTES& head)
{
    switch (type) {
    case FILETYPE::Bmp:
        return Begins(head, "BM", 2);
    case FILETYPE::Jpeg:
        return Begins(head, "\xFF\xD8\xFF", 3);
    case FILETYPE::Gif:
        // The common start of "GIF87a" and "GIF89a".
        return Begins(head, "GIF8", 4);
    case FILETYPE::Png:
        return Begins(head, "\x89PNG\r\n\x1A\n", 8);
    case FILETYPE::Tiff:
        return Begins(head, "II*\0", 4) || Begins(head, "MM\0*", 4);
    default:
        return false;
    }
}

// The frame header of a JPEG: the first start-of-frame segment (C0 to CF
// but C4, C8 and CC) that the segments before it lead to.
bool JpegSize(const FILEBYTES& head, int64_t& width, int64_t& height)
{
    // Skips the two bytes of the start-of-image marker.
    size_t at = 2;
    // Nine bytes reach to the end of the width: marker 2, length 2, precision 1, height 2, width
    // 2.
    while (at + 9 <= head.size() && head[at] == 0xFF) {
        const uint8_t marker = head[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = ReadFileNumber(head, at + 5, 2, true);
            width = ReadFileNumber(head, at + 7, 2, true);
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + ReadFileNumber(head, at + 2, 2, true);
    }
    return false;
}

// The size the header claims; false when it tells none.
bool ClaimedSize(FILETYPE type, const FILEBYTES& head, int64_t& width, int64_t& height)
{
    switch (type) {
    case FILETYPE::Bmp:
        // A bottom-up bitmap's height is positive, a top-down one's negative.
        width = int32_t(ReadFileNumber(head, 18, 4, false));
        height = int32_t(ReadFileNumber(head, 22, 4, false));
        // The 64-bit type lets the lowest 32-bit height be negated without overflow.
        height = height < 0 ? -height : height;
        // Numbers past the end read as 0, so the length can be tested after reading; 26 is the end
        // of the height field. On false the caller must ignore both outputs.
        return head.size() >= 26;
    case FILETYPE::Png:
        width = ReadFileNumber(head, 16, 4, true);
        height = ReadFileNumber(head, 20, 4, true);
        return head.size() >= 24 && std::memcmp(head.data() + 12, "IHDR", 4) == 0;
    case FILETYPE::Gif:
        width = ReadFileNumber(head, 6, 2, false);
        height = ReadFileNumber(head, 8, 2, false);
        return head.size() >= 10;
    case FILETYPE::Jpeg:
        return JpegSize(head, width, height);
    case FILETYPE::Tiff:
        return TiffPictureSize(head, width, height);
    default:
        return false;
    }
}

// A GIF has no end check and gives false, so a broken one stays Damaged.
bool EndsEarly(FILETYPE type, const FILEBYTES& bytes)
{
    switch (type) {
    case FILETYPE::Bmp:
        return BmpEndsEarly(bytes);
    case FILETYPE::Jpeg:
        return JpegEndsEarly(bytes);
    case FILETYPE::Png:
        return PngEndsEarly(bytes);
    case FILETYPE::Tiff:
        return TiffEndsEarly(bytes);
    default:
        return false;
    }
}

// The whole file; false when it cannot be read.
bool ReadWhole(const std::string& name, FILEBYTES& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    uint8_t chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread answers 0 both at the end and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

IMAGEFILEDIAGNOSIS DiagnoseImageFile(const char16_t* path)
{
    IMAGEFILEDIAGNOSIS diagnosis;
    const std::string name = path ? ToUtf8(path) : std::string();
    struct stat info = {};
    FILEBYTES head;
    // The order matters: stat runs before the open, so a directory or pipe is never opened. A null
    // path has become an empty name and stops here too, which lets TypeOf use path below.
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadWhole(name, head)) {
        diagnosis.Problem = IMAGEFILEPROBLEM::Unreadable;
        return diagnosis;
    }
    const FILETYPE type = TypeOf(path);
    if (head.empty())
        diagnosis.Problem = IMAGEFILEPROBLEM::Empty;
    else if (type == FILETYPE::None)
        diagnosis.Problem = IMAGEFILEPROBLEM::UnknownType;
    else if (!HasMagic(type, head))
        diagnosis.Problem = IMAGEFILEPROBLEM::NotItsType;
    else if (int64_t width = 0, height = 0; ClaimedSize(type, head, width, height)) {
        // The claimed size is kept even when it is within the limit, so the caller can show it for
        // a damaged file as well.
        diagnosis.Width = width;
        diagnosis.Height = height;
        if (width * height > kDibMaxPixels)
            diagnosis.Problem = IMAGEFILEPROBLEM::TooLarge;
    }
    // Runs only while no earlier test has set a cause, so the signature has matched by now, as the
    // end checks require.
    if (diagnosis.Problem == IMAGEFILEPROBLEM::Damaged && EndsEarly(type, head))
        diagnosis.Problem = IMAGEFILEPROBLEM::CutShort;
    return diagnosis;
}
